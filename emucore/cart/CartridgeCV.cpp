/*
 * Maps the ROM and the two RAM ports straight onto the arrays at install, with no bank state to
 * follow later. The other methods save, restore, patch or expose those same arrays.
 */
#include "CartridgeCV.hpp"

#include "RandomSource.hpp"
#include "System.hpp"

#include <cstring>

CartridgeCV::CartridgeCV(const uInt8* image, uInt32 size)
{
  if(!image)
    size = 0;
  const uInt32 taken = size < sizeof(myRom) ? size : uInt32(sizeof(myRom));
  std::memset(myRom, 0, sizeof(myRom));
  // Aligned to the end: a 4096-byte image supplies its bytes 2048-4095, a 1024-byte one fills
  // myRom from index 1024.
  if(taken > 0)
    std::memcpy(myRom + sizeof(myRom) - taken, image + size - taken, taken);

  if(size == 4096)
    std::memcpy(myRam, image, sizeof(myRam));
  else
    RandomSource::fill(myRam, sizeof(myRam));
}

void CartridgeCV::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT_TEXT((0x1800 & mask) == 0, "(0x1800 & mask) == 0");
  mapPages(0x1800, 0x2000, myRom, nullptr, 0x07FF);
  // Both ports share one array: a byte stored at $1405 reads back at $1005, index 5 in each.
  mapPages(0x1400, 0x1800, nullptr, myRam, 0x03FF);
  mapPages(0x1000, 0x1400, myRam, nullptr, 0x03FF);
}

const uInt8* CartridgeCV::accessRam(int& size)
{
  size = int(sizeof(myRam));
  return myRam;
}

bool CartridgeCV::save(Serializer& out)
{
  return saveBankRecord(out, 0, 0, myRam, sizeof(myRam));
}

bool CartridgeCV::load(Deserializer& in)
{
  uInt16 bank;
  return loadBankRecord(in, 0, bank, myRam, sizeof(myRam));
}

bool CartridgeCV::patchByte(uInt16 address, uInt8 value)
{
  myRom[address & 0x07FF] = value;
  return true;
}

const uInt8* CartridgeCV::imageData(int& size)
{
  size = int(sizeof(myRom));
  return myRom;
}
