#include "CartridgeDPCPlus.hpp"

#include "Deserializer.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <cstring>
#include <iostream>
#include <memory>

namespace {

constexpr uInt32 kDriverSize = 0x0C00;        // flash bytes before bank 0
constexpr uInt32 kCustomEntry = 0x0C00;       // custom code, ARM state
constexpr uInt32 kDriverReturn = 0x40000644;  // where custom code returns into the driver
constexpr uInt32 kCustomStack = 0x40001FDC - 36;

uInt32 rotateRight(uInt32 v, int n) { return (v >> n) | (v << (32 - n)); }

}  // namespace

// Images without the driver hold only the banks and tables: they go after it.
CartridgeDPCPlus::CartridgeDPCPlus(const uInt8* image, uInt32 size)
  : CartridgeArm(image, size, image && size == kImageSize - kDriverSize ? kDriverSize : 0)
{
  reset();
}

void CartridgeDPCPlus::reset()
{
  // The board's start-up: the driver (flash $0000-$0BFF) and the display data and
  // frequency table (flash $6C00-$7FFF) copied into the SRAM, the driver's variables
  // cleared, then its fixed start values.
  std::memcpy(myRam, myImage, kDriverSize);
  std::memcpy(myRam + kDisplayData, myImage + 0x6C00, kImageSize - 0x6C00);
  std::memset(myRam + kPointers, 0, kWaveforms + 12 - kPointers);
  setWord(kRandom, kRandomReset);
  myRam[kParamCount] = 3;
  for(int v = 0; v < 3; ++v)
    setWord(kWaveforms + 4 * v, 0x00000C00);  // into flash until a WAVEFORM write

  myFastFetch = false;
  myLdaPending = false;
  myLdaAddress = 0;
  resetArm();
  selectBank(5);
}

void CartridgeDPCPlus::install(System& system)
{
  CartridgeArm::install(system);
  selectBank(myBank);
}

void CartridgeDPCPlus::selectBank(uInt16 bank)
{
  if(bank < 6)
    myBank = bank;
}

const uInt8* CartridgeDPCPlus::accessRam(int& size)
{
  size = 4096;
  return myRam + kDisplayData;
}

// ---- registers ----------------------------------------------------------------------

bool CartridgeDPCPlus::insideWindow(int i) const
{
  // With P the pointer's low byte, T the top and B the bottom (8-bit arithmetic):
  // inside when T - P > T - B, which with the tool chain's TOP = first line - 1 and
  // BOTTOM = first line + height gives `height` lines from the first.
  const uInt32 w = word(kWindows + 4 * i);
  const uInt8 top = uInt8(w >> 24), bottom = uInt8(w >> 16);
  const uInt8 p = uInt8(word(kPointers + 4 * i) >> 20);
  return uInt8(top - p) > uInt8(top - bottom);
}

// The data fetchers' reads ($1008-$101F), which fast fetch makes most of the reads.
inline uInt8 CartridgeDPCPlus::readFetcher(uInt8 r)
{
  const int i = r & 7;
  if(r < 0x18)
  {
    // DFxDATA, DFxDATAW (0 outside the window): the byte at the pointer, which moves on.
    const uInt32 pw = word(kPointers + 4 * i);
    const uInt16 p = uInt16(pw >> 20);
    uInt8 value = myRam[kDisplayData + p];
    if(r >= 0x10 && !insideWindow(i))
      value = 0;
    setWord(kPointers + 4 * i, (uInt32((p + 1) & 0x0FFF) << 20) | (pw & 0x000FFFFF));
    return value;
  }
  // DFxFRACDATA: integer part in bits 31-20, fraction in 19-12.
  const uInt32 f = word(kFracPointers + 4 * i);
  const uInt8 value = myRam[kDisplayData + (f >> 20)];
  const uInt32 step = uInt32(myRam[kFracIncrements + 4 * i]) << 12;
  setWord(kFracPointers + 4 * i, (f + step) & 0xFFFFF000);
  return value;
}

uInt8 CartridgeDPCPlus::readRegister(uInt8 r)
{
  const int i = r & 7;
  switch(r >> 3)
  {
    case 0:
    {
      uInt32 rng = word(kRandom);
      if(r == 0)
      {
        rng = rotateRight(rng, 11);
        if(rng & 0x80000000)
          rng ^= 0x10ADAB1E;
        setWord(kRandom, rng);
        return uInt8(rng);
      }
      if(r == 1)
      {
        if(rng & 0x80000000)
          rng ^= 0x10ADAB1E;
        rng = rotateRight(rng, 21);
        setWord(kRandom, rng);
        return uInt8(rng);
      }
      if(r <= 4)
        return uInt8(rng >> (8 * (r - 1)));
      // AMPLITUDE ($1005-$1007): each voice's 32-byte waveform indexed by the top five
      // bits of its phase; a waveform pointer may point into flash or SRAM.
      updateMusic();
      uInt32 sum = 0;
      for(int v = 0; v < 3; ++v)
        sum += armByte(word(kWaveforms + 4 * v) + (myPhase[v] >> 27));
      return uInt8(sum);
    }
    case 1:  // DFxDATA
    case 2:  // DFxDATAW
    case 3:  // DFxFRACDATA
      return readFetcher(r);
    default:  // DFxFLAG: no increment
      return insideWindow(i) ? 0xFF : 0x00;
  }
}

void CartridgeDPCPlus::writeRegister(uInt8 r, uInt8 v)
{
  const int i = r & 7;
  auto setPointer = [this](int n, uInt16 p) {
    const uInt32 pw = word(kPointers + 4 * n);
    setWord(kPointers + 4 * n, (uInt32(p & 0x0FFF) << 20) | (pw & 0x000FFFFF));
  };
  switch(r >> 3)
  {
    case 5:  // $1028 DFxFRACLOW: integer bits 7-0, fraction cleared
    {
      const uInt32 f = word(kFracPointers + 4 * i);
      setWord(kFracPointers + 4 * i, (f & 0xF0000000) | (uInt32(v) << 20));
      return;
    }
    case 6:  // $1030 DFxFRACHI: integer bits 11-8, fraction kept
    {
      const uInt32 f = word(kFracPointers + 4 * i);
      setWord(kFracPointers + 4 * i, (f & 0x0FFFF000) | (uInt32(v & 0x0F) << 28));
      return;
    }
    case 7:  // $1038 DFxFRACINC: the increment; the pointer's fraction cleared
      myRam[kFracIncrements + 4 * i] = v;
      setWord(kFracPointers + 4 * i, word(kFracPointers + 4 * i) & 0xFFF00000);
      return;
    case 8:  // $1040 DFxTOP
      myRam[kWindows + 4 * i + 3] = v;
      return;
    case 9:  // $1048 DFxBOT
      myRam[kWindows + 4 * i + 2] = v;
      return;
    case 10:  // $1050 DFxLOW
      setPointer(i, uInt16((pointer(i) & 0x0F00) | v));
      return;
    case 11:
      switch(r)
      {
        case 0x58: myFastFetch = v == 0; return;
        case 0x59:
          // PARAMETER: the count goes on past the buffer; only seven bytes are kept.
          if(++myRam[kParamCount] < 11)
            myRam[kParamCount + myRam[kParamCount]] = v;
          return;
        case 0x5A: callFunction(v); return;
        case 0x5B: setPointer(3, uInt16((pointer(3) & 0x00FF) | ((v & 0x0F) << 8))); return;
        case 0x5C: updateMusic(); myPhase[2] = 0; return;
        default:   // $105D-$105F WAVEFORM0-2: a 32-byte table in the display data
          setWord(kWaveforms + 4 * (r - 0x5D), kRamBase + kDisplayData + 32u * v);
          return;
      }
    case 12:  // $1060 DFxPUSH: decrement, then store
    {
      const uInt16 p = uInt16((pointer(i) - 1) & 0x0FFF);
      setPointer(i, p);
      myRam[kDisplayData + p] = v;
      return;
    }
    case 13:  // $1068 DFxHI
      setPointer(i, uInt16((pointer(i) & 0x00FF) | ((v & 0x0F) << 8)));
      return;
    case 14:
      if(r == 0x70)
        setWord(kRandom, kRandomReset);
      else if(r <= 0x74)
        myRam[kRandom + (r - 0x71)] = v;
      else
      {
        // NOTE0-2: the frequency is word v of the frequency table in SRAM.
        updateMusic();
        myFrequency[r - 0x75] = word(kFrequencies + 4u * v);
      }
      return;
    default:  // $1078 DFxWRITE: store, then increment
    {
      const uInt16 p = pointer(i);
      myRam[kDisplayData + p] = v;
      setPointer(i, uInt16(p + 1));
      return;
    }
  }
}

void CartridgeDPCPlus::callFunction(uInt8 function)
{
  const uInt8* param = myRam + kParamCount + 4;  // P0..P6
  switch(function)
  {
    case 1:
    case 2:
    {
      // 1: copy flash to display data, 2: fill; count 0 moves one byte; the fetcher's
      // pointer is where the bytes go and is left as it was.
      const uInt16 dest = pointer(param[2] & 7);
      const int count = param[3] ? param[3] : 1;
      const uInt32 source = ((uInt32(param[1]) << 8 | param[0]) + 0x0C00) & 0x7FFF;
      for(int k = 0; k < count; ++k)
        myRam[kDisplayData + ((dest + k) & 0x0FFF)] =
          function == 1 ? myImage[(source + uInt32(k)) & 0x7FFF] : param[0];
      break;
    }
    default:
      break;
  }
  myRam[kParamCount] = 3;
  myRam[kParamCount + 1] = function;
  // 254/255 run the custom code as the driver enters it: ARM state at $0C00, r0 = the
  // function, LR into the driver. With 254 the board also plays music during the call
  // (it feeds LDA #amplitude / STA AUDV0 on its timer); that feeding is not modelled.
  const bool custom = function == 254 || function == 255;
  startCall(custom ? kCustomEntry : 0, kDriverReturn, kCustomStack, function);
}

// ---- the bus ------------------------------------------------------------------------

uInt8 CartridgeDPCPlus::peek(uInt16 address)
{
  // Most reads: a ROM byte outside the registers and hot spots, no call being fed and
  // no fast-fetch operand due. They take no call; the rest goes to peekSlow.
  const uInt16 offset = address & 0x0FFF;
  if(!feeding() && !myLdaPending && uInt16(offset - 0x80) < 0x0FF6 - 0x80)
  {
    const uInt8 value = romByte(offset);
    if(value == 0xA9 && myFastFetch)
    {
      myLdaPending = true;
      myLdaAddress = address & 0x1FFF;
    }
    return value;
  }
  if(myLdaPending && !feeding() && ((address ^ (myLdaAddress + 1)) & 0x07FF) == 0 && offset >= 0x80)
  {
    // The operand of a fast-fetch LDA #, when it names a data fetcher (as peekSlow
    // takes it).
    const uInt8 operand = romByte(offset);
    if(operand >= 0x08 && operand < 0x20)
    {
      myLdaPending = false;
      return readFetcher(operand);
    }
  }
  return peekSlow(address);
}

__attribute__((noinline)) uInt8 CartridgeDPCPlus::peekSlow(uInt16 address)
{
  address &= 0x1FFF;
  uInt8 fed;
  if(feedByte(address, fed))
    return fed;

  const uInt16 offset = address & 0x0FFF;
  if(myLdaPending)
  {
    myLdaPending = false;
    // Compared on A0-A10, as the driver does.
    if(((address ^ (myLdaAddress + 1)) & 0x07FF) == 0 && offset >= 0x80)
    {
      const uInt8 operand = romByte(offset);
      if(operand >= 0x08 && operand < 0x20)
        return readFetcher(operand);
      if(operand < 0x28)
        return readRegister(operand);
      return operand;
    }
  }
  if(offset < 0x28)
    return readRegister(uInt8(offset));
  if(offset < 0x80)
  {
    // A read of a write register writes whatever is on the bus.
    writeRegister(uInt8(offset), mySystem ? mySystem->getDataBusState() : 0);
    return mySystem ? mySystem->getDataBusState() : 0;
  }
  if(offset >= 0x0FF6 && offset <= 0x0FFB)
    selectBank(uInt16(offset - 0x0FF6));
  const uInt8 value = romByte(offset);
  if(myFastFetch && value == 0xA9)
  {
    myLdaPending = true;
    myLdaAddress = address;
  }
  return value;
}

void CartridgeDPCPlus::poke(uInt16 address, uInt8 value)
{
  if(feeding())
    return;
  myLdaPending = false;
  const uInt16 offset = address & 0x0FFF;
  if(offset < 0x28)
    readRegister(uInt8(offset));  // the read's side effects
  else if(offset < 0x80)
    writeRegister(uInt8(offset), value);
  else if(offset >= 0x0FF6 && offset <= 0x0FFB)
    selectBank(uInt16(offset - 0x0FF6));
}

// ---- state --------------------------------------------------------------------------

bool CartridgeDPCPlus::save(Serializer& out)
{
  return saveRecord(out, [this](Serializer& fields) {
    saveArmVersion(fields);
    fields.putInt(myBank);
    fields.putBool(myFastFetch);
    fields.putBool(myLdaPending);
    fields.putInt(myLdaAddress);
    saveArmState(fields);
  });
}

bool CartridgeDPCPlus::load(Deserializer& in)
{
  return loadRecord(in, [this](Deserializer& fields) {
    // Everything into locals first: a refused or truncated record changes nothing.
    if(!loadArmVersion(fields))
      return false;
    const int bank = fields.getInt();
    const bool fast = fields.getBool();
    const bool ldaPending = fields.getBool();
    const int ldaAddress = fields.getInt();
    std::unique_ptr<ArmState> arm(new ArmState);
    if(bank < 0 || bank > 5 || ldaAddress < 0 || ldaAddress > 0x1FFF || !loadArmState(fields, *arm))
      return false;
    myBank = uInt16(bank);
    myFastFetch = fast;
    myLdaPending = ldaPending;
    myLdaAddress = uInt16(ldaAddress);
    applyArmState(*arm);
    return true;
  });
}
