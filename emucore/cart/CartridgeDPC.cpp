/*
 * Register accesses and writes come through peek and poke, while selectBank maps the rest of the
 * program ROM for direct reads. A register read refreshes the addressed fetcher's flag, forms the
 * result and only then counts down, so data and flag belong to the same counter position. Writes
 * set the tops, bottoms, counters and music modes that those reads use. State records hold the
 * registers but not the ROMs, and loading ends in selectBank so that the mapping follows the
 * restored bank.
 */
#include "CartridgeDPC.hpp"

#include "Deserializer.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <cstring>

namespace {

// Music amplitude by the three voices' on bits (bit 0 voice 5, bit 1 voice 6, bit 2
// voice 7): the sum of their weights 4, 5 and 6.
const uInt8 ourMusicAmplitudes[8] = { 0x00, 0x04, 0x05, 0x09, 0x06, 0x0A, 0x0B, 0x0F };

// Records hold integers, so a fraction of 0.25 is stored as 25000000.
const double kFractionScale = 100000000.0;

}  // namespace

CartridgeDPC::CartridgeDPC(const uInt8* image, uInt32 size)
  : myCurrentBank(1),
    myRandomNumber(1),
    mySystemCycles(0),
    myFractionalClocks(0.0)
{
  if(!image)
    size = 0;
  copyImage(myProgramImage, kProgramSize, image, size);
  // A 9000-byte image leaves 808 bytes for the display ROM; one of 8192 or less passes null and
  // length 0.
  copyImage(myDisplayImage, kDisplaySize, size > kProgramSize ? image + kProgramSize : nullptr,
            size > kProgramSize ? size - kProgramSize : 0);
  copyImage(myImageCopy, kImageCopySize, image, size);

  std::memset(myTops, 0, sizeof(myTops));
  std::memset(myBottoms, 0, sizeof(myBottoms));
  std::memset(myCounters, 0, sizeof(myCounters));
  std::memset(myFlags, 0, sizeof(myFlags));
  for(bool& m : myMusicMode)
    m = false;
}

// Restarts the timing and the bank only; fetcher registers, music modes and the random number keep
// their values.
void CartridgeDPC::reset()
{
  mySystemCycles = mySystem ? mySystem->cycles() : 0;
  myFractionalClocks = 0.0;
  selectBank(1);
}

void CartridgeDPC::adjustForCycleReset()
{
  // Keeps the stamp's distance from the clock: 900 at cycle 1000 becomes -100 modulo 2^32, still
  // 100 cycles before a count restarted at 0.
  if(mySystem)
    mySystemCycles -= mySystem->cycles();
}

void CartridgeDPC::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT_TEXT(((0x1080 & mask) == 0) && ((0x1100 & mask) == 0),
                  "((0x1080 & mask) == 0) && ((0x1100 & mask) == 0)");

  // The chip's registers and the hot-spot page reach peek/poke.
  mapPages(0x1000, 0x1080, nullptr, nullptr, 0);
  mapPages(0x1FF8, 0x2000, nullptr, nullptr, 0);
  selectBank(1);
}

void CartridgeDPC::selectBank(uInt16 bank)
{
  if(bank > 1)
    return;
  myCurrentBank = bank;
  // The null write pointer leaves writes to poke, which must see each one to step the random
  // number.
  mapPages(0x1080, 0x1FF8, myProgramImage + (uInt32(bank) << 12), nullptr, 0x0FFF);
}

uInt8 CartridgeDPC::peek(uInt16 address)
{
  const uInt16 offset = address & 0x0FFF;
  if(offset > 0x03F)
  {
    // The switch comes before the fetch, so reading $1FF8 while bank 1 shows returns bank 0's
    // byte.
    if(offset == 0x0FF8)
      selectBank(0);
    else if(offset == 0x0FF9)
      selectBank(1);
    return myProgramImage[(uInt32(myCurrentBank) << 12) + offset];
  }

  const int i = address & 0x07;
  const uInt8 low = uInt8(myCounters[i]);
  // Between the two matches the flag holds its last value: with top $50 and bottom $40 it is $FF
  // from $50 down to $41. The top is tested first, so it wins when both are equal.
  if(low == myTops[i])
    myFlags[i] = 0xFF;
  else if(low == myBottoms[i])
    myFlags[i] = 0x00;

  uInt8 result = 0;
  switch(offset >> 3)
  {
    case 0:
      if(i < 4)
      {
        clockRandomNumber();
        result = myRandomNumber;
      }
      else
      {
        mySystemCycles = mySystem ? mySystem->cycles() : 0;
        // Voices 5 and 7 on give index 5, amplitude $0A (4 + 6).
        const uInt32 voices = ((myMusicMode[0] && myFlags[5]) ? 1u : 0u) |
                              ((myMusicMode[1] && myFlags[6]) ? 2u : 0u) |
                              ((myMusicMode[2] && myFlags[7]) ? 4u : 0u);
        result = ourMusicAmplitudes[voices];
      }
      break;
    case 1:
      // The index stays in range because poke, load and the countdown all keep counters within
      // 0-2047.
      result = myDisplayImage[2047 - myCounters[i]];
      break;
    case 2:
      result = myDisplayImage[2047 - myCounters[i]] & myFlags[i];
      break;
    case 7:
      result = myFlags[i];
      break;
    default:  // groups 3-6
      result = 0;
      break;
  }

  // Every register group counts down, even a random-number read; counter 0 wraps to $7FF. Testing
  // i < 5 first keeps the index into the three music modes valid.
  if(i < 5 || !myMusicMode[i - 5])
    myCounters[i] = uInt16((myCounters[i] - 1) & 0x07FF);
  return result;
}

void CartridgeDPC::poke(uInt16 address, uInt8 value)
{
  // Stepped before decoding, so a write to the random reset register leaves exactly 1.
  clockRandomNumber();

  const uInt16 offset = address & 0x0FFF;
  if(offset >= 0x040 && offset <= 0x07F)
  {
    const int i = address & 0x07;
    const bool music = i >= 5 && myMusicMode[i - 5];
    switch(offset >> 3)
    {
      case 0x08:  // top
        myTops[i] = value;
        // Clears the flag until a later read finds the counter's low byte at the new top.
        myFlags[i] = 0x00;
        break;
      case 0x09:  // bottom
        myBottoms[i] = value;
        break;
      case 0x0A:  // counter low byte; a music voice restarts from its top
        myCounters[i] = uInt16((myCounters[i] & 0x0700) | (music ? myTops[i] : value));
        break;
      case 0x0B:  // counter bits 8-10; bit 4 switches a voice's music mode
        myCounters[i] = uInt16((uInt16(value & 0x07) << 8) | (myCounters[i] & 0x00FF));
        if(i >= 5)
          myMusicMode[i - 5] = (value & 0x10) != 0;
        break;
      case 0x0E:
        myRandomNumber = 1;
        break;
      default:  // $60-$6F and $78-$7F
        break;
    }
  }
  else if(offset == 0x0FF8)
    selectBank(0);
  else if(offset == 0x0FF9)
    selectBank(1);
}

bool CartridgeDPC::patchByte(uInt16 address, uInt8 value)
{
  // Changes the bank now showing; the mapped pages point into this array, so direct reads see the
  // new byte at once.
  myProgramImage[(uInt32(myCurrentBank) << 12) + (address & 0x0FFF)] = value;
  return true;
}

const uInt8* CartridgeDPC::imageData(int& size)
{
  std::memcpy(myImageCopy, myProgramImage, kProgramSize);
  std::memcpy(myImageCopy + kProgramSize, myDisplayImage, kDisplaySize);
  size = int(kImageCopySize);
  return myImageCopy;
}

bool CartridgeDPC::save(Serializer& out)
{
  return saveRecord(out, [this](Serializer& fields) {
    fields.putInt(myCurrentBank);
    // Each group is preceded by its length, which load checks; the order of fields must match
    // there.
    fields.putInt(8);
    for(uInt8 v : myTops) fields.putInt(v);
    fields.putInt(8);
    for(uInt8 v : myBottoms) fields.putInt(v);
    fields.putInt(8);
    for(uInt16 v : myCounters) fields.putInt(v);
    fields.putInt(8);
    for(uInt8 v : myFlags) fields.putInt(v);
    fields.putInt(3);
    for(bool m : myMusicMode) fields.putBool(m);
    fields.putInt(myRandomNumber);
    fields.putInt(int(mySystemCycles));
    fields.putInt(int(myFractionalClocks * kFractionScale));
  });
}

bool CartridgeDPC::load(Deserializer& in)
{
  return loadRecord(in, [&](Deserializer&) {
    // Read into locals first: a refused or truncated record changes nothing.
    const int bank = in.getInt();
    if(bank != 0 && bank != 1)
      return false;
    auto readBytes = [&in](uInt8 (&dest)[8]) {
      if(in.getInt() != 8)
        return false;
      for(uInt8& d : dest)
      {
        const int v = in.getInt();
        if(v < 0 || v > 0xFF)
          return false;
        d = uInt8(v);
      }
      return true;
    };
    uInt8 tops[8], bottoms[8], flags[8];
    uInt16 counters[8];
    bool music[3];
    if(!readBytes(tops) || !readBytes(bottoms))
      return false;
    if(in.getInt() != 8)
      return false;
    for(uInt16& c : counters)
      c = uInt16(in.getInt() & 0x07FF);
    if(!readBytes(flags))
      return false;
    if(in.getInt() != 3)
      return false;
    for(bool& m : music)
      m = in.getBool();
    const int random = in.getInt();
    if(random < 0 || random > 0xFF)
      return false;
    const uInt32 cycles = uInt32(in.getInt());
    const int fraction = in.getInt();

    std::memcpy(myTops, tops, sizeof(tops));
    std::memcpy(myBottoms, bottoms, sizeof(bottoms));
    std::memcpy(myCounters, counters, sizeof(counters));
    std::memcpy(myFlags, flags, sizeof(flags));
    std::memcpy(myMusicMode, music, sizeof(music));
    myRandomNumber = uInt8(random);
    mySystemCycles = cycles;
    myFractionalClocks = fraction / kFractionScale;
    // Goes through selectBank rather than setting the field, since the pages must be remapped to
    // the restored bank.
    selectBank(uInt16(bank));
    return true;
  });
}
