/*
 * Shows one 4 KB bank in the window and switches on accesses to $0800-$0FFF, where the low address
 * bits are the bank number. install must run before peek or poke see those pages, as it fills
 * myKept and sets myPageShift. Both then switch first and pass the access to the kept record.
 */
#include "CartridgeSB.hpp"

#include "System.hpp"

CartridgeSB::CartridgeSB(const uInt8* image, uInt32 size)
  : myImage(image && size > 131072 ? 262144 : 131072),
    myCurrentBank(0),
    myPageShift(6)
{
  copyImage(myImage.data(), uInt32(myImage.size()), image, size);
  // The image's padded length sets the bank count, so this is bank 31 or 63.
  myCurrentBank = uInt16(numberOfBanks() - 1);
}

void CartridgeSB::reset()
{
  selectBank(uInt16(numberOfBanks() - 1));
}

void CartridgeSB::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  // A11 must be a page bit, so that $0800 begins a page and no lower address shares it.
  VCS_ASSERT_TEXT((0x0800 & mask) == 0, "(0x0800 & mask) == 0");
  myPageShift = system.pageShift();
  // Keep what answered $0800-$0FFF (TIA and RIOT mirrors), then watch those pages.
  myKept.clear();
  // The copies have to be made before takeOverPages changes the records, or kept() would lead back
  // to this cartridge.
  for(uInt32 page = 0x0800 >> myPageShift; page < (0x1000u >> myPageShift); ++page)
    myKept.push_back(system.getPageAccess(uInt16(page)));
  takeOverPages(0x0800, 0x0FFF);
  selectBank(myCurrentBank);
}

const PageAccess& CartridgeSB::kept(uInt16 address) const
{
  // With a page shift of 6, $0880 gives ($880 - $800) >> 6 = entry 2.
  return myKept[((address & 0x0FFF) - 0x0800) >> myPageShift];
}

void CartridgeSB::selectBank(uInt16 bank)
{
  if(bank >= numberOfBanks())
    return;
  myCurrentBank = bank;
  mapPages(0x1000, 0x2000, myImage.data() + (uInt32(bank) << 12), nullptr, 0x0FFF);
}

uInt8 CartridgeSB::peek(uInt16 address)
{
  // Only the watched pages reach peek (the window is read directly).
  selectBank(uInt16(address & (numberOfBanks() - 1)));
  const PageAccess& a = kept(address);
  if(a.directPeekBase)
    return a.directPeekBase[address & mySystem->pageMask()];
  return a.device->peek(address);
}

void CartridgeSB::poke(uInt16 address, uInt8 value)
{
  if((address & 0x1000) != 0)
    return;  // ROM
  // $0865 selects bank 5 of 32 but bank 37 of 64, as one more address bit counts.
  selectBank(uInt16(address & (numberOfBanks() - 1)));
  const PageAccess& a = kept(address);
  if(a.directPokeBase)
    a.directPokeBase[address & mySystem->pageMask()] = value;
  else
    a.device->poke(address, value);
}

bool CartridgeSB::save(Serializer& out)
{
  return saveBankRecord(out, numberOfBanks(), myCurrentBank, nullptr, 0);
}

bool CartridgeSB::load(Deserializer& in)
{
  uInt16 bank;
  if(!loadBankRecord(in, numberOfBanks(), bank, nullptr, 0))
    return false;
  selectBank(bank);
  return true;
}

bool CartridgeSB::patchByte(uInt16 address, uInt8 value)
{
  myImage[(uInt32(myCurrentBank) << 12) + (address & 0x0FFF)] = value;
  return true;
}

const uInt8* CartridgeSB::imageData(int& size)
{
  size = int(myImage.size());
  return myImage.data();
}
