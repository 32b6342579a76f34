/*
 * Shows a switchable 2 KB bank in the lower half of the window and the image's last 2 KB in the
 * upper half. Taking over the TIA's pages lets poke() see writes to $00-$3F, select a bank by the
 * value written and pass the write on. install() must come before any such access, because it sets
 * myTia.
 */
#include "Cartridge3F.hpp"

#include "System.hpp"

#include <algorithm>

// 5000 bytes round up to 6144, three banks; a null image gives one bank of zeros.
Cartridge3F::Cartridge3F(const uInt8* image, uInt32 size)
  : myImage(std::max<uInt32>(2048, (uInt32(image ? size : 0) + 2047) & ~2047u)),
    myCurrentBank(0),
    myBankMapped(false),
    myTia(nullptr)
{
  copyImage(myImage.data(), uInt32(myImage.size()), image, size);
}

void Cartridge3F::reset()
{
  selectBank(0);
}

void Cartridge3F::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT_TEXT((0x1800 & mask) == 0, "(0x1800 & mask) == 0");

  // Accesses to the TIA's addresses $00-$3F come here first.
  myTia = takeOverPages(0x0000, 0x003F);
  mapPages(0x1800, 0x2000, myImage.data() + myImage.size() - 2048, nullptr, 0x07FF);
  // Forces selectBank(0) to map its pages even though bank 0 may already be current, as after
  // construction.
  myBankMapped = false;
  selectBank(0);
}

void Cartridge3F::selectBank(uInt16 bank)
{
  if(bank >= numberOfBanks())
    bank = uInt16(bank % numberOfBanks());
  // Every TIA write selects a bank, mostly the one already shown: keep its pages then.
  if(bank == myCurrentBank && myBankMapped)
    return;
  myCurrentBank = bank;
  // Stays false before install(), when mapPages() does nothing.
  myBankMapped = mySystem != nullptr;
  mapPages(0x1000, 0x1800, myImage.data() + (uInt32(bank) << 11), nullptr, 0x07FF);
}

uInt8 Cartridge3F::peek(uInt16 address)
{
  if((address & 0x1000) == 0)
    return myTia->peek(address);
  return windowByte(address);
}

void Cartridge3F::poke(uInt16 address, uInt8 value)
{
  const uInt16 offset = address & 0x0FFF;
  if(offset <= 0x003F)
    selectBank(value);
  myTia->poke(offset, value);
}

bool Cartridge3F::save(Serializer& out)
{
  return saveBankRecord(out, numberOfBanks(), myCurrentBank, nullptr, 0);
}

bool Cartridge3F::load(Deserializer& in)
{
  uInt16 bank;
  if(!loadBankRecord(in, numberOfBanks(), bank, nullptr, 0))
    return false;
  selectBank(bank);
  return true;
}

bool Cartridge3F::patchByte(uInt16 address, uInt8 value)
{
  windowByte(address) = value;
  return true;
}

const uInt8* Cartridge3F::imageData(int& size)
{
  size = int(myImage.size());
  return myImage.data();
}
