#include "CartridgeMB.hpp"

#include "System.hpp"

CartridgeMB::CartridgeMB(const uInt8* image, uInt32 size)
  : myCurrentBank(1)
{
  copyImage(myImage, sizeof(myImage), image, size);
}

void CartridgeMB::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT_TEXT((0x1000 & mask) == 0, "(0x1000 & mask) == 0");
  mapPages(0x1FF0, 0x2000, nullptr, nullptr, 0);
  selectBank(1);
}

void CartridgeMB::advance()
{
  myCurrentBank = (myCurrentBank + 1) & 15;
  mapPages(0x1000, 0x1FF0, myImage + (uInt32(myCurrentBank) << 12), nullptr, 0x0FFF);
}

void CartridgeMB::selectBank(uInt16 bank)
{
  myCurrentBank = (bank - 1) & 15;
  advance();
}

uInt8 CartridgeMB::peek(uInt16 address)
{
  const uInt16 offset = address & 0x0FFF;
  if(offset == 0x0FF0)
    advance();
  return myImage[(uInt32(myCurrentBank) << 12) + offset];
}

void CartridgeMB::poke(uInt16 address, uInt8)
{
  if((address & 0x0FFF) == 0x0FF0)
    advance();
}

bool CartridgeMB::save(Serializer& out)
{
  return saveBankRecord(out, 16, myCurrentBank, nullptr, 0);
}

bool CartridgeMB::load(Deserializer& in)
{
  uInt16 bank;
  if(!loadBankRecord(in, 16, bank, nullptr, 0))
    return false;
  selectBank(bank);
  return true;
}

bool CartridgeMB::patchByte(uInt16 address, uInt8 value)
{
  myImage[(uInt32(myCurrentBank) << 12) + (address & 0x0FFF)] = value;
  return true;
}

const uInt8* CartridgeMB::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}
