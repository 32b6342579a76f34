/*
 * Switches four 4 KB ROM banks by watching writes to the RIOT's port A registers. myTap claims the
 * RIOT pages, so poke passes such a write on, keeps a copy of SWCHA or SWACNT, and has followPort
 * derive the bank from the port's levels. The window's upper 2 KB can show RAM instead of ROM. A
 * change to the bank or the registers has to end in mapWindow, or the mapped pages go stale.
 */
#include "CartridgeCM.hpp"

#include "Deserializer.hpp"
#include "RandomSource.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <algorithm>

namespace {

// The RIOT's register pages: A12 = 0, A9 = 1, A7 = 1 (the RIOT decodes no more).
bool isRiotPage(uInt16 address)
{
  // $0280 and $0380 match; $0080 does not, as its A9 is 0.
  return (address & 0x1280) == 0x0280;
}

}  // namespace

CartridgeCM::CartridgeCM(const uInt8* image, uInt32 size)
  : mySwcha(0),
    mySwacnt(0),
    myBank(3)
{
  copyImage(myImage, sizeof(myImage), image, size);
  RandomSource::fill(myRam, sizeof(myRam));
}

void CartridgeCM::reset()
{
  // The RIOT clears port A's register and makes every line an input.
  mySwcha = 0;
  mySwacnt = 0;
  followPort();
}

void CartridgeCM::install(System& system)
{
  mySystem = &system;
  VCS_ASSERT_TEXT((0x1800 & system.pageMask()) == 0, "(0x1800 & mask) == 0");
  myTap.take(system, this, isRiotPage);
  followPort();
}

void CartridgeCM::followPort()
{
  myBank = portLevels() & 3;
  mapWindow();
}

// Out-of-range banks are ignored; a bank set here lasts only until followPort next runs.
void CartridgeCM::selectBank(uInt16 bank)
{
  if(bank >= 4)
    return;
  myBank = bank;
  mapWindow();
}

void CartridgeCM::mapWindow()
{
  uInt8* rom = myImage + (uInt32(myBank) << 12);
  mapPages(0x1000, 0x1800, rom, nullptr, 0x0FFF);
  if(!ramOn())
    mapPages(0x1800, 0x2000, rom, nullptr, 0x0FFF);
  else
    mapPages(0x1800, 0x2000, myRam, ramWrites() ? myRam : nullptr, kRamSize - 1);
}

uInt8 CartridgeCM::peek(uInt16 address)
{
  if(!(address & 0x1000))
    return myTap.peek(address);
  // The mask repeats the RAM through the upper half, so kRamSize must be a power of two.
  if((address & 0x0800) && ramOn())
    return myRam[address & (kRamSize - 1)];
  return myImage[(uInt32(myBank) << 12) + (address & 0x0FFF)];
}

void CartridgeCM::poke(uInt16 address, uInt8 value)
{
  if(address & 0x1000)
  {
    if((address & 0x0800) && ramWrites())
      myRam[address & (kRamSize - 1)] = value;
    return;
  }
  myTap.poke(address, value);
  // SWCHA and SWACNT, as the RIOT decodes them (A2-A0 = 0 and 1).
  if((address & 0x07) == 0x00)
    mySwcha = value;
  else if((address & 0x07) == 0x01)
    mySwacnt = value;
  else
    return;
  followPort();
}

const uInt8* CartridgeCM::accessRam(int& size)
{
  size = int(sizeof(myRam));
  return myRam;
}

bool CartridgeCM::save(Serializer& out)
{
  return saveRecord(out, [&](Serializer& s) {
    s.putInt(mySwcha);
    s.putInt(mySwacnt);
    s.putInt(myBank);
    putList(s, myRam, kRamSize);
  });
}

bool CartridgeCM::load(Deserializer& in)
{
  return loadRecord(in, [&](Deserializer& d) {
    // Read into locals first, so a refused record changes nothing; selectBank comes last to remap
    // from the restored registers.
    uInt16 swcha, swacnt, bank;
    uInt8 ram[kRamSize];
    if(!getValue(d, 0xFF, swcha) || !getValue(d, 0xFF, swacnt) || !getValue(d, 3, bank) ||
       !getList(d, kRamSize, 0xFF, ram))
      return false;
    mySwcha = uInt8(swcha);
    mySwacnt = uInt8(swacnt);
    std::copy(ram, ram + kRamSize, myRam);
    selectBank(bank);
    return true;
  });
}

bool CartridgeCM::patchByte(uInt16 address, uInt8 value)
{
  // Patches RAM even while ramWrites() is false; otherwise bank 2 with $1234 patches image byte
  // $2234.
  if((address & 0x0800) && ramOn())
    myRam[address & (kRamSize - 1)] = value;
  else
    myImage[(uInt32(myBank) << 12) + (address & 0x0FFF)] = value;
  return true;
}

const uInt8* CartridgeCM::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}
