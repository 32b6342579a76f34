#include "CartridgeCDFJ.hpp"

#include "Deserializer.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <cstring>
#include <iostream>
#include <memory>

namespace {

constexpr uInt32 kCustomEntry = 0x0800;       // CDFJ: the game's ARM code, ARM state
constexpr uInt32 kDriverReturn = 0x40000594;  // where it returns into the driver
constexpr uInt32 kCustomStack = 0x40001FDC - 36;
constexpr uInt32 kPlusEntryWord = 0x17F8;     // CDFJ+: flash words naming the entry
constexpr uInt32 kPlusStackWord = 0x17F4;     // and the stack
constexpr uInt32 kPlusReturn = 0x4000058C;
constexpr uInt32 kCommStream = 32;            // the stream DSPTR and DSWRITE use
constexpr uInt32 kHelpers = 0x0750;           // setNote, resetWave, getWavePtr, setWaveSize

uInt32 flashSizeFor(uInt32 size, CartridgeCDFJ::Version version)
{
  return version == CartridgeCDFJ::Version::CDFJPlus && size > 32768 ? size : 32768;
}

uInt32 ramSizeFor(uInt32 size, CartridgeCDFJ::Version version)
{
  return version == CartridgeCDFJ::Version::CDFJPlus && size > 32768 ? 32768 : 8192;
}

}  // namespace

Cartridge* CartridgeCDFJ::create(const uInt8* image, uInt32 size, Version version)
{
  if(version == Version::CDFJPlus)
  {
    if(!image || size < 32768 || size > 524288 || (size & (size - 1)) != 0)
    {
      std::cerr << "ERROR: a CDFJ+ cartridge image has 32, 64, 128, 256 or 512 KB; this one has "
                << size << " bytes" << std::endl;
      return nullptr;
    }
  }
  else if(size != 32768)
  {
    std::cerr << "ERROR: a " << (version == Version::CDF ? "CDF" : "CDFJ")
              << " cartridge image has 32768 bytes; this one has " << size << std::endl;
    return nullptr;
  }
  return new CartridgeCDFJ(image, size, version);
}

CartridgeCDFJ::CartridgeCDFJ(const uInt8* image, uInt32 size, Version version)
  : CartridgeArm(image, size, 0, flashSizeFor(size, version), ramSizeFor(size, version)),
    myVersion(version)
{
  myFastOpcodes[0] = myFastOpcodes[1] = 0xA9;
  myOperandOffset = 0;
  if(plus())
  {
    myFastOpcodes[0] = myImage[0x034C];
    myFastOpcodes[1] = myImage[0x0350];
    myOperandOffset = myImage[0x03E0];
  }
  myArm->setNative(kHelpers, kHelpers + 15, &CartridgeCDFJ::helper, this);
  if(plus())
    myArm->setPeripheral(&CartridgeCDFJ::peripheral, this);
  reset();
}

const char* CartridgeCDFJ::name() const
{
  switch(myVersion)
  {
    case Version::CDF:      return "CartridgeCDF";
    case Version::CDFJPlus: return "CartridgeCDFJPlus";
    default:                return "CartridgeCDFJ";
  }
}

void CartridgeCDFJ::reset()
{
  // The driver copies itself into the SRAM; the display data starts cleared (what the
  // board holds there at power-on is not documented; games write it before use).
  std::memcpy(myRam, myImage, kDisplayData);
  std::memset(myRam + kDisplayData, 0, ramSize() - kDisplayData);
  myMode = 0xFF;  // fast fetch off, music
  for(uInt8& s : myWaveShift)
    s = 27;
  myAmplitude = 0;
  myFetch = 0;
  myFetchAddress = 0;
  myJumpStream = 33;
  myTimerControl = myTimerPrescale = myTimerCount = 0;
  myTimerRemainder = 0;
  myTimerClock = clockNow(nullptr);
  myApbDivider = 0;
  resetArm();
  selectBank(plus() ? 0 : 6);
}

void CartridgeCDFJ::adjustForCycleReset()
{
  // The bus counts from 0 again: the timer's clock moves back by as much.
  const uInt64 shift = clockNow(nullptr);
  myTimerClock = myTimerClock > shift ? myTimerClock - shift : 0;
  CartridgeArm::adjustForCycleReset();
}

uInt64 CartridgeCDFJ::clockNow(const ArmThumb* arm) const
{
  const uInt64 cycles = mySystem ? mySystem->cycles() : 0;
  return cycles * kArmHz / k6507Hz + (arm ? arm->clocks() : 0);
}

void CartridgeCDFJ::updateTimer(const ArmThumb* arm)
{
  const uInt64 now = clockNow(arm);
  if(now <= myTimerClock)
    return;
  const uInt64 elapsed = now - myTimerClock;
  myTimerClock = now;
  if((myTimerControl & 3) != 1)
    return;
  // PCLK = CCLK / 4, / 1 or / 2 for APBDIV 0 (or 3), 1, 2; then the prescaler.
  static const uInt64 apb[4] = { 4, 1, 2, 4 };
  const uInt64 divisor = apb[myApbDivider & 3] * (uInt64(myTimerPrescale) + 1);
  const uInt64 total = myTimerRemainder + elapsed;
  myTimerCount += uInt32(total / divisor);
  myTimerRemainder = total % divisor;
}

bool CartridgeCDFJ::peripheral(void* context, ArmThumb& arm, uInt32 address, uInt32& value,
                               bool write)
{
  CartridgeCDFJ& cart = *static_cast<CartridgeCDFJ*>(context);
  const bool timer = address >= 0xE0008000u && address < 0xE0008080u;
  if(!timer && address != 0xE01FC100u)
    return false;
  cart.updateTimer(&arm);
  uInt32* reg = nullptr;
  switch(address)
  {
    case 0xE0008004u: reg = &cart.myTimerControl; break;
    case 0xE0008008u: reg = &cart.myTimerCount; break;
    case 0xE000800Cu: reg = &cart.myTimerPrescale; break;
    case 0xE01FC100u: reg = &cart.myApbDivider; break;
    default: break;  // the timer's other registers (match, capture ...): not modelled
  }
  if(write)
  {
    if(reg)
      *reg = value;
    if(address == 0xE0008004u && (value & 2))
    {
      cart.myTimerCount = 0;   // counter reset: held at 0 while the bit is set
      cart.myTimerRemainder = 0;
    }
    if(address == 0xE000800Cu || address == 0xE01FC100u)
      cart.myTimerRemainder = 0;
  }
  else
    value = reg ? *reg : 0;
  return true;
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
  size = int(ramSize() - kDisplayData);
  return myRam + kDisplayData;
}

int CartridgeCDFJ::operandStream(uInt8 operand) const
{
  if(plus())
  {
    // The driver subtracts the offset as 32-bit values: below the window is far above.
    const uInt32 k = uInt32(operand) - myOperandOffset;
    return k < 36 ? int(k) : -1;
  }
  if(myVersion == Version::CDF)
    return operand < 0x22 ? operand : operand == 0x22 ? 35 : -1;
  return operand <= 0x23 ? operand : -1;
}

uInt8 CartridgeCDFJ::readStream(int n)
{
  const uInt32 p = word(kPointers + 4 * n);
  const uInt8 value = ramByte(kDisplayData + ddOffset(p));
  const uInt32 increment = word(kIncrements + 4 * n);
  setWord(kPointers + 4 * n, p + (increment << (plus() ? 8 : 12)));
  return value;
}

uInt8 CartridgeCDFJ::amplitude()
{
  if(!plus())
    return sample();
  const uInt8 value = myAmplitude;
  myAmplitude = sample();
  return value;
}

uInt8 CartridgeCDFJ::sample()
{
  updateMusic();
  if(myMode & 0xF0)
  {
    // Music: the three voices' waveforms indexed by the top bits of their phases, the
    // 8-bit sum unmasked.
    uInt32 sum = 0;
    for(int v = 0; v < 3; ++v)
      sum += armByte(word(kWaveforms + 4 * v) + (myPhase[v] >> myWaveShift[v]));
    return uInt8(sum);
  }
  // Samples: packed 4-bit values from voice 0's address, the high nibble first. CDFJ+
  // steps through them 256 times faster on this path (its driver shifts by 13, not 21)
  // and leaves the high nibble of the second sample in place.
  if(plus())
  {
    const uInt8 b = armByte(word(kWaveforms) + (myPhase[0] >> 13));
    return (myPhase[0] & (1u << 12)) ? b : uInt8(b >> 4);
  }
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
    {
      const uInt32 dd = kDisplayData + ddOffset(p);
      if(dd < ramSize())
        myRam[dd] = value;
      setWord(at, p + oneByte());
      break;
    }
    case 0xFF1:  // DSPTR: two writes set the offset, high part first; the fraction is 0
      if(plus())
        setWord(at, ((p << 8) & 0xFF000000) | (uInt32(value) << 16));
      else
        setWord(at, ((p << 8) & 0xF0000000) | (uInt32(value) << 20));
      break;
    case 0xFF2:
      myMode = value;
      break;
    default:     // CALLFN
      if(plus())
        startCall(uInt32(myImage[kPlusEntryWord]) | uInt32(myImage[kPlusEntryWord + 1]) << 8 |
                    uInt32(myImage[kPlusEntryWord + 2]) << 16 | uInt32(myImage[kPlusEntryWord + 3]) << 24,
                  kPlusReturn,
                  uInt32(myImage[kPlusStackWord]) | uInt32(myImage[kPlusStackWord + 1]) << 8 |
                    uInt32(myImage[kPlusStackWord + 2]) << 16 | uInt32(myImage[kPlusStackWord + 3]) << 24,
                  value, value != 0);
      else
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

void CartridgeCDFJ::checkHotSpot(uInt16 offset)
{
  if(offset < 0x0FF4 || offset > 0x0FFB)
    return;
  if(plus())
    selectBank(offset == 0x0FFB ? 0 : uInt16(offset - 0x0FF4));
  else
    selectBank(offset == 0x0FF4 ? 6 : uInt16(offset - 0x0FF5));
}

uInt8 CartridgeCDFJ::peek(uInt16 address)
{
  // Most reads: a ROM byte below the registers and hot spots, no call being fed, no
  // fast fetch due, and not an opcode fast fetch looks at. They take no call; the rest
  // goes to peekSlow.
  const uInt16 offset = address & 0x0FFF;
  if(!feeding() && !myFetch && offset < 0x0FF0)
  {
    const uInt8 value = romByte(offset);
    if((myMode & 0x0F) != 0 ||
       (value != 0xA9 && value != 0x4C && value != myFastOpcodes[0] && value != myFastOpcodes[1]))
      return value;
  }
  return peekSlow(address);
}

__attribute__((noinline)) uInt8 CartridgeCDFJ::peekSlow(uInt16 address)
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
    // The driver compares the address after the opcode with A12 forced to 1: A0-A11
    // (CDFJ+), A0-A10 (the earlier drivers).
    if(((address ^ (myFetchAddress + 1)) & (plus() ? 0x0FFF : 0x07FF)) == 0)
    {
      if(fetch == 1)
      {
        const uInt8 operand = romByte(offset);
        const int stream = operandStream(operand);
        if(stream < 0)
          return operand;
        return stream == 35 ? amplitude() : readStream(stream);
      }
      const uInt32 at = kPointers + 4 * uInt32(myJumpStream);
      const uInt32 p = word(at);
      if(fetch == 2)
      {
        myFetch = 3;
        myFetchAddress = address;
        return ramByte(kDisplayData + ddOffset(p));
      }
      setWord(at, p + 2 * oneByte());  // a fast jump takes two bytes of its stream
      return ramByte(kDisplayData + ddOffset(p + oneByte()));
    }
  }

  if(offset >= 0x0FF0 && offset <= 0x0FF3)
  {
    // The driver samples the bus at these addresses whatever the access.
    const uInt8 bus = mySystem ? mySystem->getDataBusState() : 0;
    writeRegister(offset, bus);
    return bus;
  }
  checkHotSpot(offset);
  const uInt8 value = romByte(offset);
  if((myMode & 0x0F) == 0)
  {
    if(value == 0xA9 || (plus() && (value == myFastOpcodes[0] || value == myFastOpcodes[1])))
    {
      if(operandStream(romByte((offset + 1) & 0x0FFF)) >= 0)
      {
        myFetch = 1;
        myFetchAddress = address;
      }
    }
    else if(value == 0x4C)
    {
      const uInt8 low = romByte((offset + 1) & 0x0FFF), high = romByte((offset + 2) & 0x0FFF);
      if(high == 0 && (low == 0 || (low == 1 && myVersion != Version::CDF)))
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
  else
    checkHotSpot(offset);
}

bool CartridgeCDFJ::save(Serializer& out)
{
  return saveRecord(out, [this](Serializer& fields) {
    saveArmVersion(fields);
    fields.putInt(myBank);
    fields.putInt(myMode);
    for(uInt8 s : myWaveShift)
      fields.putInt(s);
    fields.putInt(myAmplitude);
    fields.putInt(myFetch);
    fields.putInt(myFetchAddress);
    fields.putInt(myJumpStream);
    for(uInt32 v : { myTimerControl, myTimerPrescale, myTimerCount, myApbDivider,
                     uInt32(myTimerRemainder >> 32), uInt32(myTimerRemainder),
                     uInt32(myTimerClock >> 32), uInt32(myTimerClock) })
      fields.putInt(int(v));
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
    const int amplitude = fields.getInt();
    const int fetch = fields.getInt();
    const int fetchAddress = fields.getInt();
    const int jumpStream = fields.getInt();
    uInt32 timer[8];
    for(uInt32& v : timer)
      v = uInt32(fields.getInt());
    std::unique_ptr<ArmState> arm(new ArmState);
    if(bank < 0 || bank > 6 || mode < 0 || mode > 0xFF || amplitude < 0 || amplitude > 0xFF ||
       fetch < 0 || fetch > 3 || fetchAddress < 0 || fetchAddress > 0x1FFF ||
       (jumpStream != 33 && jumpStream != 34) || !loadArmState(fields, *arm))
      return false;
    for(int s : shifts)
      if(s < 20 || s > 31)
        return false;
    myBank = uInt16(bank);
    myMode = uInt8(mode);
    for(int v = 0; v < 3; ++v)
      myWaveShift[v] = uInt8(shifts[v]);
    myAmplitude = uInt8(amplitude);
    myFetch = fetch;
    myFetchAddress = uInt16(fetchAddress);
    myJumpStream = jumpStream;
    myTimerControl = timer[0];
    myTimerPrescale = timer[1];
    myTimerCount = timer[2];
    myApbDivider = timer[3];
    myTimerRemainder = uInt64(timer[4]) << 32 | timer[5];
    myTimerClock = uInt64(timer[6]) << 32 | timer[7];
    applyArmState(*arm);
    return true;
  });
}
