#include "CartridgeF8SC.hpp"

#include "RandomSource.hpp"
#include "System.hpp"

CartridgeF8SC::CartridgeF8SC(const uInt8* image, uInt32 size)
  : myCurrentBank(kStartBank)
{
  copyImage(myImage, sizeof(myImage), image, size);
  RandomSource::fill(myRam, kRamSize);
}

void CartridgeF8SC::reset()
{
  selectBank(kStartBank);
}

void CartridgeF8SC::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT(((0x1080 & mask) == 0) && ((0x1100 & mask) == 0));

  // The page holding the hot spots (and the vectors) has no direct pointer, so every
  // access to it reaches peek/poke.
  mapPages(0x1000 | kFirstHotSpot, 0x2000, nullptr, nullptr, 0);
  // RAM write port: direct writes, reads reach peek (and return ROM bytes).
  mapPages(0x1000, 0x1000 + kRamSize, nullptr, myRam, 0x7F);
  // RAM read port: direct reads, writes reach poke (and change nothing).
  mapPages(0x1000 + kRamSize, kBankStart, myRam, nullptr, 0x7F);

  selectBank(kStartBank);
}

bool CartridgeF8SC::save(Serializer& out)
{
  return saveBankRecord(out, kBanks, myCurrentBank, myRam, kRamSize);
}

bool CartridgeF8SC::load(Deserializer& in)
{
  uInt16 bank;
  if(!loadBankRecord(in, kBanks, bank, myRam, kRamSize))
    return false;
  selectBank(bank);
  return true;
}

uInt8 CartridgeF8SC::peek(uInt16 address)
{
  const uInt16 offset = address & 0x0FFF;
  checkHotSpot(offset);
  return myImage[(uInt32(myCurrentBank) << 12) + offset];
}

void CartridgeF8SC::poke(uInt16 address, uInt8)
{
  checkHotSpot(address & 0x0FFF);
}

const uInt8* CartridgeF8SC::accessRam(int& size)
{
  size = kRamSize;
  return myRam;
}

void CartridgeF8SC::selectBank(uInt16 bank)
{
  if(bank >= kBanks)
    return;
  myCurrentBank = bank;
  // Only the window between the RAM ports and the hot-spot page follows the bank.
  mapPages(kBankStart, 0x1000 | kFirstHotSpot, myImage + (uInt32(bank) << 12), nullptr,
           0x0FFF);
}

bool CartridgeF8SC::patchByte(uInt16 address, uInt8 value)
{
  myImage[(uInt32(myCurrentBank) << 12) + (address & 0x0FFF)] = value;
  return true;
}

const uInt8* CartridgeF8SC::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}
