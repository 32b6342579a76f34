/*
 * Shows a 64 KB image 4 KB at a time. Accesses inside the window use the current bank, while those
 * below it pass through the bus tap to the console chips and then to checkHotSpot, which may
 * change the bank. install has to come first, because it sets up the tap that peek and poke rely
 * on.
 */
#include "CartridgeX07.hpp"

#include "System.hpp"

CartridgeX07::CartridgeX07(const uInt8* image, uInt32 size)
  : myBank(0)
{
  copyImage(myImage, sizeof(myImage), image, size);
}

void CartridgeX07::install(System& system)
{
  mySystem = &system;
  VCS_ASSERT_TEXT((0x0800 & system.pageMask()) == 0, "(0x0800 & mask) == 0");
  // $0800-$0FFF (form 1) and the TIA pages of $0000-$07FF (form 2); the RIOT RAM at
  // $0080-$00FF keeps its direct pointers.
  myTap.take(system, this, [](uInt16 a) { return (a & 0x0800) != 0 || (a & 0x0080) == 0; });
  selectBank(0);
}

void CartridgeX07::selectBank(uInt16 bank)
{
  // A number past 15 is ignored and the current bank stays mapped.
  if(bank >= 16)
    return;
  myBank = bank;
  mapPages(0x1000, 0x2000, myImage + (uInt32(bank) << 12), nullptr, 0x0FFF);
}

void CartridgeX07::checkHotSpot(uInt16 address)
{
  if(address & 0x1000)
    return;
  // $085D masks to $080D, so bits 7-4 select bank 5. With bank 14 shown, $0045 has A11 and A7
  // clear and A6 set, giving bank 15.
  if((address & 0x080F) == 0x080D)
    selectBank((address >> 4) & 0x0F);
  else if((address & 0x0880) == 0 && myBank >= 14)
    selectBank(uInt16(14 + ((address >> 6) & 1)));
}

uInt8 CartridgeX07::peek(uInt16 address)
{
  if(address & 0x1000)
    return myImage[(uInt32(myBank) << 12) + (address & 0x0FFF)];
  // The console part answers with the bank of before; the switch follows.
  const uInt8 value = myTap.peek(address);
  checkHotSpot(address);
  return value;
}

void CartridgeX07::poke(uInt16 address, uInt8 value)
{
  if(address & 0x1000)
    return;
  myTap.poke(address, value);
  checkHotSpot(address);
}

bool CartridgeX07::save(Serializer& out)
{
  return saveBankRecord(out, 16, myBank, nullptr, 0);
}

bool CartridgeX07::load(Deserializer& in)
{
  uInt16 bank;
  if(!loadBankRecord(in, 16, bank, nullptr, 0))
    return false;
  // Goes through selectBank so that the mapped pages match the restored number.
  selectBank(bank);
  return true;
}

bool CartridgeX07::patchByte(uInt16 address, uInt8 value)
{
  myImage[(uInt32(myBank) << 12) + (address & 0x0FFF)] = value;
  return true;
}

const uInt8* CartridgeX07::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}
