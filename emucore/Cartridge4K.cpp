/*
 * Maps a 4 KB image into the window once, at install; with no bank or RAM, a saved state holds
 * just the name.
 */
#include "Cartridge4K.hpp"

#include "System.hpp"

Cartridge4K::Cartridge4K(const uInt8* image, uInt32 size)
{
  copyImage(myImage, sizeof(myImage), image, size);
}

void Cartridge4K::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  // mapPages rounds both ends down to a page boundary, so $1000 must be one.
  VCS_ASSERT((0x1000 & mask) == 0);
  // Every page of the window reads straight from the image; writes reach poke.
  mapPages(0x1000, 0x2000, myImage, nullptr, 0x0FFF);
}

bool Cartridge4K::save(Serializer& out)
{
  return saveBankRecord(out, 0, 0, nullptr, 0);
}

bool Cartridge4K::load(Deserializer& in)
{
  // Needed only as an argument: with 0 banks it comes back as 0.
  uInt16 bank;
  return loadBankRecord(in, 0, bank, nullptr, 0);
}

uInt8 Cartridge4K::peek(uInt16 address)
{
  return myImage[address & 0x0FFF];
}

void Cartridge4K::poke(uInt16, uInt8)
{
}

bool Cartridge4K::patchByte(uInt16 address, uInt8 value)
{
  // The mapped pages point into this array, so reads see the patch without remapping.
  myImage[address & 0x0FFF] = value;
  return true;
}

const uInt8* Cartridge4K::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}
