#include "CartridgeF4.hpp"

#include "System.hpp"

CartridgeF4::CartridgeF4(const uInt8* image, uInt32 size)
  : myCurrentBank(kStartBank)
{
  copyImage(myImage, sizeof(myImage), image, size);
}

void CartridgeF4::reset()
{
  selectBank(kStartBank);
}

void CartridgeF4::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT((0x1000 & mask) == 0);

  // The page holding the hot spots (and the vectors) has no direct pointer, so every
  // access to it reaches peek/poke.
  mapPages(0x1000 | kFirstHotSpot, 0x2000, nullptr, nullptr, 0);

  selectBank(kStartBank);
}

bool CartridgeF4::save(Serializer& out)
{
  return saveBankRecord(out, kBanks, myCurrentBank, nullptr, 0);
}

bool CartridgeF4::load(Deserializer& in)
{
  uInt16 bank;
  if(!loadBankRecord(in, kBanks, bank, nullptr, 0))
    return false;
  selectBank(bank);
  return true;
}

uInt8 CartridgeF4::peek(uInt16 address)
{
  const uInt16 offset = address & 0x0FFF;
  checkHotSpot(offset);
  return myImage[(uInt32(myCurrentBank) << 12) + offset];
}

void CartridgeF4::poke(uInt16 address, uInt8)
{
  checkHotSpot(address & 0x0FFF);
}

void CartridgeF4::selectBank(uInt16 bank)
{
  if(bank >= kBanks)
    return;
  myCurrentBank = bank;
  // Only the window between the RAM ports and the hot-spot page follows the bank.
  mapPages(kBankStart, 0x1000 | kFirstHotSpot, myImage + (uInt32(bank) << 12), nullptr,
           0x0FFF);
}

bool CartridgeF4::patchByte(uInt16 address, uInt8 value)
{
  myImage[(uInt32(myCurrentBank) << 12) + (address & 0x0FFF)] = value;
  return true;
}

const uInt8* CartridgeF4::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}
