/*
 * Switches two 4 KB banks when $0220 or $0240 is touched. install takes over the pages of both
 * addresses, so accesses there arrive at peek and poke. These call checkHotSpot first, which
 * switches if needed and tells them whether to pass the access to myTia.
 */
#include "CartridgeUA.hpp"

#include "System.hpp"

CartridgeUA::CartridgeUA(const uInt8* image, uInt32 size)
  : myCurrentBank(0),
    myTia(nullptr)
{
  copyImage(myImage, sizeof(myImage), image, size);
}

void CartridgeUA::reset()
{
  selectBank(0);
}

void CartridgeUA::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT_TEXT((0x1000 & mask) == 0, "(0x1000 & mask) == 0");

  // Only the first result is kept, so myTia is the owner found before any page was taken; accesses
  // to both pages go to it.
  myTia = takeOverPages(0x0220, 0x0220);
  takeOverPages(0x0240, 0x0240);
  selectBank(0);
}

void CartridgeUA::selectBank(uInt16 bank)
{
  if(bank > 1)
    return;
  myCurrentBank = bank;
  mapPages(0x1000, 0x2000, myImage + (uInt32(bank) << 12), nullptr, 0x0FFF);
}

bool CartridgeUA::checkHotSpot(uInt16 address)
{
  // Address bits above A12 are dropped, so $2220 also selects bank 0; $0221 matches neither spot.
  const uInt16 bus = address & 0x1FFF;
  if(bus == 0x0220)
    selectBank(0);
  else if(bus == 0x0240)
    selectBank(1);
  return (bus & 0x1000) == 0;
}

// Only the taken-over pages reach peek through the bus (the window reads directly);
// a write to the window changes nothing and is not handed on.
uInt8 CartridgeUA::peek(uInt16 address)
{
  if(checkHotSpot(address))
    return myTia->peek(address & 0x1FFF);
  // In bank 1, $F123 reads image offset $1000 + $123 = $1123.
  return myImage[(uInt32(myCurrentBank) << 12) + (address & 0x0FFF)];
}

void CartridgeUA::poke(uInt16 address, uInt8 value)
{
  if(checkHotSpot(address))
    myTia->poke(address & 0x1FFF, value);
}

bool CartridgeUA::save(Serializer& out)
{
  return saveBankRecord(out, 2, myCurrentBank, nullptr, 0);
}

bool CartridgeUA::load(Deserializer& in)
{
  uInt16 bank;
  if(!loadBankRecord(in, 2, bank, nullptr, 0))
    return false;
  selectBank(bank);
  return true;
}

bool CartridgeUA::patchByte(uInt16 address, uInt8 value)
{
  myImage[(uInt32(myCurrentBank) << 12) + (address & 0x0FFF)] = value;
  selectBank(myCurrentBank);
  return true;
}

const uInt8* CartridgeUA::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}
