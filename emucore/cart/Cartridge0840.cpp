/*
 * Shows one of two 4 KB halves of a private ROM copy in the window and switches between them on
 * accesses below it. Window reads use direct pointers; accesses to the pages with A11 set arrive
 * in peek and poke, which hand them to myTap and then call selectBank. install() has to run first,
 * since it gives myTap the system.
 */
#include "Cartridge0840.hpp"

#include "System.hpp"

Cartridge0840::Cartridge0840(const uInt8* image, uInt32 size)
  : myBank(0)
{
  copyImage(myImage, sizeof(myImage), image, size);
}

void Cartridge0840::install(System& system)
{
  mySystem = &system;
  // Each page of $0800-$0FFF selects one bank: A6 must be a page bit.
  VCS_ASSERT_TEXT((0x1000 & system.pageMask()) == 0 && (0x0040 & system.pageMask()) == 0,
                  "((0x1000 & mask) == 0) && ((0x0040 & mask) == 0)");
  myTap.take(system, this, [](uInt16 a) { return (a & 0x0800) != 0; });
  selectBank(0);
}

void Cartridge0840::selectBank(uInt16 bank)
{
  if(bank >= 2)
    return;
  myBank = bank;
  mapPages(0x1000, 0x2000, myImage + (uInt32(bank) << 12), nullptr, 0x0FFF);
}

uInt8 Cartridge0840::peek(uInt16 address)
{
  if(address & 0x1000)
    return myImage[(uInt32(myBank) << 12) + (address & 0x0FFF)];
  // The value is fetched before the switch. A6 then gives the bank: $0880 selects 0, $08C0 selects
  // 1.
  const uInt8 value = myTap.peek(address);
  if(address & 0x0800)
    selectBank((address >> 6) & 1);
  return value;
}

void Cartridge0840::poke(uInt16 address, uInt8 value)
{
  if(address & 0x1000)
    return;
  myTap.poke(address, value);
  if(address & 0x0800)
    selectBank((address >> 6) & 1);
}

bool Cartridge0840::save(Serializer& out)
{
  return saveBankRecord(out, 2, myBank, nullptr, 0);
}

bool Cartridge0840::load(Deserializer& in)
{
  uInt16 bank;
  if(!loadBankRecord(in, 2, bank, nullptr, 0))
    return false;
  selectBank(bank);
  return true;
}

bool Cartridge0840::patchByte(uInt16 address, uInt8 value)
{
  myImage[(uInt32(myBank) << 12) + (address & 0x0FFF)] = value;
  return true;
}

const uInt8* Cartridge0840::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}
