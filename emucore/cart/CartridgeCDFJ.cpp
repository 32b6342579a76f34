#include "CartridgeCDFJ.hpp"

#include "Deserializer.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <cstring>
#include <memory>

namespace {

constexpr uInt32 kCustomEntry = 0x0800;       // the game's ARM code, ARM state
constexpr uInt32 kDriverReturn = 0x40000594;  // where it returns into the driver
constexpr uInt32 kCustomStack = 0x40001FDC - 36;
constexpr uInt32 kCommStream = 32;            // the stream DSPTR and DSWRITE use
constexpr uInt32 kHelpers = 0x0750;           // setNote, resetWave, getWavePtr, setWaveSize

}  // namespace

CartridgeCDFJ::CartridgeCDFJ(const uInt8* image, uInt32 size)
  : CartridgeArm(image, size, 0)
{
  myArm->setNative(kHelpers, kHelpers + 15, &CartridgeCDFJ::helper, this);
  reset();
}

void CartridgeCDFJ::reset()
{
  // The driver copies itself into the SRAM; the display data starts cleared (what the
  // board holds there at power-on is not documented; games write it before use).
  std::memcpy(myRam, myImage, kDisplayData);
  std::memset(myRam + kDisplayData, 0, kRamSize - kDisplayData);
  myMode = 0xFF;  // fast fetch off, music
  for(uInt8& s : myWaveShift)
    s = 27;
  myFetch = 0;
  myFetchAddress = 0;
  myJumpStream = 33;
  resetArm();
  selectBank(6);
}

void CartridgeCDFJ::install(System& system)
{
  CartridgeArm::install(system);
  selectBank(myBank);
}

void CartridgeCDFJ::selectBank(uInt16 bank)
{
  if(bank < 7)
    myBank = bank;
}

const uInt8* CartridgeCDFJ::accessRam(int& size)
{
  size = int(kRamSize - kDisplayData);
  return myRam + kDisplayData;
}

uInt8 CartridgeCDFJ::readStream(int n)
{
  const uInt32 p = word(kPointers + 4 * n);
  const uInt8 value = myRam[kDisplayData + (p >> 20)];
  setWord(kPointers + 4 * n, p + (word(kIncrements + 4 * n) << 12));
  return value;
}

uInt8 CartridgeCDFJ::sample()
{
  updateMusic();
  if(myMode & 0xF0)
  {
    // Music: the three voices' waveforms indexed by the top bits of their phases.
    uInt32 sum = 0;
    for(int v = 0; v < 3; ++v)
      sum += armByte(word(kWaveforms + 4 * v) + (myPhase[v] >> myWaveShift[v]));
    return uInt8(sum);
  }
  // Samples: packed 4-bit values from voice 0's address, the high nibble first.
  const uInt8 b = armByte(word(kWaveforms) + (myPhase[0] >> 21));
  return (myPhase[0] & (1u << 20)) ? (b & 0x0F) : (b >> 4);
}

void CartridgeCDFJ::writeRegister(uInt16 offset, uInt8 value)
{
  const uInt32 at = kPointers + 4 * kCommStream;
  const uInt32 p = word(at);
  switch(offset)
  {
    case 0xFF0:  // DSWRITE: store through stream 32, one byte on
      myRam[kDisplayData + (p >> 20)] = value;
      setWord(at, p + (1u << 20));
      break;
    case 0xFF1:  // DSPTR: two writes set the 12-bit offset, high nibble first
      setWord(at, ((p << 8) & 0xF0000000) | (uInt32(value) << 20));
      break;
    case 0xFF2:
      myMode = value;
      break;
    default:     // CALLFN: any value runs the game's ARM code
      startCall(kCustomEntry, kDriverReturn, kCustomStack, value);
      break;
  }
}

void CartridgeCDFJ::helper(void* context, ArmThumb& arm, uInt32 address)
{
  CartridgeCDFJ& cart = *static_cast<CartridgeCDFJ*>(context);
  const int32_t r2 = int32_t(arm.reg(2));
  const int voice = r2 < 1 ? 0 : r2 == 1 ? 1 : 2;
  cart.updateMusic();
  switch((address - kHelpers) >> 2)
  {
    case 0: cart.myFrequency[voice] = arm.reg(3); break;   // setNote
    case 1: cart.myPhase[voice] = 0; break;                // resetWave
    case 2: arm.setReg(2, cart.myPhase[voice]); break;     // getWavePtr
    default:                                               // setWaveSize
    {
      const uInt32 shift = arm.reg(3);
      cart.myWaveShift[voice] = uInt8(shift < 20 ? 20 : shift > 31 ? 31 : shift);
      break;
    }
  }
}

uInt8 CartridgeCDFJ::peek(uInt16 address)
{
  address &= 0x1FFF;
  uInt8 fed;
  if(feedByte(address, fed))
    return fed;

  const uInt16 offset = address & 0x0FFF;
  if(myFetch)
  {
    const int fetch = myFetch;
    myFetch = 0;
    // The driver compares A0-A10 with the address after the opcode (A12 is set here).
    if(((address ^ (myFetchAddress + 1)) & 0x07FF) == 0)
    {
      if(fetch == 1)
      {
        const uInt8 operand = romByte(offset);
        if(operand < 0x23)
          return readStream(operand);
        return operand == 0x23 ? sample() : operand;
      }
      const uInt32 at = kPointers + 4 * uInt32(myJumpStream);
      const uInt32 p = word(at);
      if(fetch == 2)
      {
        myFetch = 3;
        myFetchAddress = address;
        return myRam[kDisplayData + (p >> 20)];
      }
      setWord(at, p + (2u << 20));  // a fast jump takes two bytes of its stream
      return myRam[kDisplayData + ((p + (1u << 20)) >> 20)];
    }
  }

  if(offset >= 0x0FF0 && offset <= 0x0FF3)
  {
    // The driver samples the bus at these addresses whatever the access.
    const uInt8 bus = mySystem ? mySystem->getDataBusState() : 0;
    writeRegister(offset, bus);
    return bus;
  }
  if(offset == 0x0FF4)
    selectBank(6);
  else if(offset >= 0x0FF5 && offset <= 0x0FFB)
    selectBank(uInt16(offset - 0x0FF5));
  const uInt8 value = romByte(offset);
  if((myMode & 0x0F) == 0)
  {
    if(value == 0xA9)
    {
      myFetch = 1;
      myFetchAddress = address;
    }
    else if(value == 0x4C)
    {
      const uInt8 low = romByte((offset + 1) & 0x0FFF), high = romByte((offset + 2) & 0x0FFF);
      if(low <= 1 && high == 0)
      {
        myFetch = 2;
        myFetchAddress = address;
        myJumpStream = 33 + low;
      }
    }
  }
  return value;
}

void CartridgeCDFJ::poke(uInt16 address, uInt8 value)
{
  if(feeding())
    return;
  myFetch = 0;
  const uInt16 offset = address & 0x0FFF;
  if(offset >= 0x0FF0 && offset <= 0x0FF3)
    writeRegister(offset, value);
  else if(offset == 0x0FF4)
    selectBank(6);
  else if(offset >= 0x0FF5 && offset <= 0x0FFB)
    selectBank(uInt16(offset - 0x0FF5));
}

bool CartridgeCDFJ::save(Serializer& out)
{
  return saveRecord(out, [this](Serializer& fields) {
    saveArmVersion(fields);
    fields.putInt(myBank);
    fields.putInt(myMode);
    for(uInt8 s : myWaveShift)
      fields.putInt(s);
    fields.putInt(myFetch);
    fields.putInt(myFetchAddress);
    fields.putInt(myJumpStream);
    saveArmState(fields);
  });
}

bool CartridgeCDFJ::load(Deserializer& in)
{
  return loadRecord(in, [this](Deserializer& fields) {
    // Everything into locals first: a refused or truncated record changes nothing.
    if(!loadArmVersion(fields))
      return false;
    const int bank = fields.getInt();
    const int mode = fields.getInt();
    int shifts[3];
    for(int& s : shifts)
      s = fields.getInt();
    const int fetch = fields.getInt();
    const int fetchAddress = fields.getInt();
    const int jumpStream = fields.getInt();
    std::unique_ptr<ArmState> arm(new ArmState);
    if(bank < 0 || bank > 6 || mode < 0 || mode > 0xFF || fetch < 0 || fetch > 3 || fetchAddress < 0 ||
       fetchAddress > 0x1FFF || (jumpStream != 33 && jumpStream != 34) || !loadArmState(fields, *arm))
      return false;
    for(int s : shifts)
      if(s < 20 || s > 31)
        return false;
    myBank = uInt16(bank);
    myMode = uInt8(mode);
    for(int v = 0; v < 3; ++v)
      myWaveShift[v] = uInt8(shifts[v]);
    myFetch = fetch;
    myFetchAddress = uInt16(fetchAddress);
    myJumpStream = jumpStream;
    applyArmState(*arm);
    return true;
  });
}
