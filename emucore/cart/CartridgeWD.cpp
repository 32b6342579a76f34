/*
 * Fills the window with four 1 KB segments, whose banks come from one of eight fixed arrangements,
 * and keeps RAM ports in its first 128 bytes. The bank number in selectBank and in the state
 * record is the arrangement's number. install maps the RAM ports once, and selectBank maps only
 * the ROM around them. Accesses below the window go through myTap before a hot spot switches.
 */
#include "CartridgeWD.hpp"

#include "RandomSource.hpp"
#include "System.hpp"

namespace {

// Banks shown in segments 0-3 by each arrangement.
const uInt8 ourArrangements[8][4] = {
  { 0, 0, 1, 3 }, { 0, 1, 2, 3 }, { 4, 5, 6, 7 }, { 7, 4, 2, 3 },
  { 0, 0, 6, 7 }, { 0, 1, 7, 6 }, { 2, 3, 4, 5 }, { 6, 0, 5, 1 },
};

// A11-A8 are not decoded, so $0135 is a hot spot like $0035, while $1035 in the window is not. The
// callers take the low three bits: $0035 and $003D both choose arrangement 5.
bool isHotSpot(uInt16 address)
{
  return (address & 0x10F0) == 0x0030;
}

}  // namespace

CartridgeWD::CartridgeWD(const uInt8* image, uInt32 size)
  : myArrangement(0)
{
  copyImage(myImage, sizeof(myImage), image, size);
  RandomSource::fill(myRam, sizeof(myRam));
}

void CartridgeWD::install(System& system)
{
  mySystem = &system;
  // A6 must be a page bit because it alone separates the read port from the write port, which are
  // mapped differently.
  VCS_ASSERT_TEXT((0x1040 & system.pageMask()) == 0, "(0x1040 & mask) == 0");
  // The pages of $0000-$0FFF holding offsets $30-$3F: A7 = A6 = 0.
  myTap.take(system, this, [](uInt16 a) { return (a & 0x00C0) == 0; });
  mapPages(0x1000, 0x1040, myRam, nullptr, kRamSize - 1);
  // Writes go straight to the RAM; reads reach peek, which answers from the RAM too.
  mapPages(0x1040, 0x1080, nullptr, myRam, kRamSize - 1);
  selectBank(0);
}

uInt32 CartridgeWD::romOffset(uInt16 address) const
{
  // In arrangement 2, $1C05 lies in segment 3, which shows bank 7: 7 * 1024 + 5 = 7173.
  const uInt32 segment = (address >> 10) & 3;
  return (uInt32(ourArrangements[myArrangement][segment]) << 10) + (address & 0x03FF);
}

void CartridgeWD::selectBank(uInt16 bank)
{
  if(bank >= 8)
    return;
  myArrangement = bank;
  for(uInt16 segment = 0; segment < 4; ++segment)
  {
    const uInt16 start = uInt16(0x1000 + (segment << 10));
    // The base is the bank's start for segment 0 too, so $1080 shows offset $80, as in romOffset.
    // The bytes hidden under the RAM ports are seen only where the bank also fills another
    // segment, as bank 0 does at $1400 in arrangement 0.
    uInt8* base = myImage + (uInt32(ourArrangements[bank][segment]) << 10);
    // Segment 0 keeps the RAM ports in its first 128 bytes.
    mapPages(segment == 0 ? 0x1080 : start, uInt16(start + 0x0400), base, nullptr, 0x03FF);
  }
}

bool CartridgeWD::inspect(uInt16 address, uInt8& value) const
{
  // Addresses below the window are refused with value untouched; nothing here reaches myTap or
  // switches.
  if(!(address & 0x1000))
    return false;
  value = (address & 0x0F80) == 0 ? myRam[address & (kRamSize - 1)] : myImage[romOffset(address)];
  return true;
}

uInt8 CartridgeWD::peek(uInt16 address)
{
  if(address & 0x1000)
  {
    if((address & 0x0F80) == 0)
      return myRam[address & (kRamSize - 1)];
    return myImage[romOffset(address)];
  }
  const uInt8 value = myTap.peek(address);
  if(isHotSpot(address))
    selectBank(address & 7);
  return value;
}

void CartridgeWD::poke(uInt16 address, uInt8 value)
{
  if(address & 0x1000)
  {
    // Only $1040-$107F stores; writes to the read port and to ROM are dropped.
    if((address & 0x0FC0) == 0x0040)
      myRam[address & (kRamSize - 1)] = value;
    return;
  }
  myTap.poke(address, value);
  if(isHotSpot(address))
    selectBank(address & 7);
}

const uInt8* CartridgeWD::accessRam(int& size)
{
  size = int(sizeof(myRam));
  return myRam;
}

bool CartridgeWD::save(Serializer& out)
{
  return saveBankRecord(out, 8, myArrangement, myRam, sizeof(myRam));
}

bool CartridgeWD::load(Deserializer& in)
{
  uInt16 bank;
  if(!loadBankRecord(in, 8, bank, myRam, sizeof(myRam)))
    return false;
  selectBank(bank);
  return true;
}

bool CartridgeWD::patchByte(uInt16 address, uInt8 value)
{
  // Unlike poke, a patch reaches the RAM through either port.
  if((address & 0x0F80) == 0)
    myRam[address & (kRamSize - 1)] = value;
  else
    myImage[romOffset(address)] = value;
  return true;
}

const uInt8* CartridgeWD::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}
