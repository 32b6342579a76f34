/*
 * Maps four independent 1 KB slots onto ROM or RAM banks. mySlots records what each slot holds;
 * after construction mapSlot() alone updates it and points the bus pages to match, so reset,
 * install, bank-selecting writes and load all go through it. ROM reads and RAM port accesses then
 * use direct pointers, and peek and poke get the rest.
 */
#include "Cartridge3EPlus.hpp"

#include "RandomSource.hpp"
#include "System.hpp"

Cartridge3EPlus::Cartridge3EPlus(const uInt8* image, uInt32 size)
  : myTia(nullptr)
{
  if(!image)
    size = 0;
  // Rounds up to whole banks: 3000 bytes make 3 banks of 3072 bytes in all. No image still makes
  // one bank, so the modulo in mapSlot() never divides by zero.
  uInt32 banks = (size + 1023) / 1024;
  banks = banks < 1 ? 1 : banks > 64 ? 64 : banks;
  myImage.resize(banks * 1024);
  copyImage(myImage.data(), uInt32(myImage.size()), image, size);
  RandomSource::fill(myRam, kRamSize);
  mySlots[0] = 3; mySlots[1] = 2; mySlots[2] = 1; mySlots[3] = 0;
}

// Only the slots return to their start banks; the RAM keeps its contents.
void Cartridge3EPlus::reset()
{
  for(int s = 0; s < 4; ++s)
    mapSlot(s, false, uInt8(3 - s));
}

void Cartridge3EPlus::install(System& system)
{
  mySystem = &system;
  // A RAM slot changes from read port to write port after 512 bytes, so A9 must be a page bit.
  VCS_ASSERT_TEXT((0x0200 & system.pageMask()) == 0, "(0x0200 & mask) == 0");
  // Writes to $3E/$3F come here first, then go on to the TIA.
  myTia = takeOverPages(0x0000, 0x003F);
  for(int s = 0; s < 4; ++s)
    mapSlot(s, (mySlots[s] & 0x40) != 0, mySlots[s] & 0x3F);
}

void Cartridge3EPlus::mapSlot(int slot, bool ram, uInt8 bank)
{
  bank &= 0x3F;
  if(!ram)
    bank = uInt8(bank % numberOfBanks());
  mySlots[slot] = uInt8((ram ? 0x40 : 0) | bank);
  const uInt16 base = uInt16(0x1000 + 0x400 * slot);
  if(ram)
  {
    uInt8* r = myRam + 512u * bank;
    mapPages(base, uInt16(base + 0x200), r, nullptr, 0x01FF);
    mapPages(uInt16(base + 0x200), uInt16(base + 0x400), nullptr, r, 0x01FF);
  }
  else
    mapPages(base, uInt16(base + 0x400), myImage.data() + 1024u * bank, nullptr, 0x03FF);
}

uInt8 Cartridge3EPlus::peek(uInt16 address)
{
  if((address & 0x1000) == 0)
    return myTia->peek(address);
  // Only what has no direct pointer gets here: the write half of a RAM slot.
  return mySystem->getDataBusState();
}

void Cartridge3EPlus::poke(uInt16 address, uInt8 value)
{
  if((address & 0x1000) != 0)
    return;  // ROM, or the read half of a RAM slot
  const uInt16 offset = address & 0x003F;
  // The top two bits pick the slot: $45 written to $3E puts RAM bank 5 in slot 1, read at
  // $1400-$15FF and written at $1600-$17FF.
  if(offset == 0x3F || offset == 0x3E)
    mapSlot(value >> 6, offset == 0x3E, value & 0x3F);
  myTia->poke(address, value);
}

const uInt8* Cartridge3EPlus::accessRam(int& size)
{
  size = int(kRamSize);
  return myRam;
}

bool Cartridge3EPlus::patchByte(uInt16 address, uInt8 value)
{
  const int s = (address >> 10) & 3;
  if(mySlots[s] & 0x40)
    myRam[512u * (mySlots[s] & 0x3F) + (address & 0x1FF)] = value;
  else
    myImage[1024u * (mySlots[s] & 0x3F) + (address & 0x3FF)] = value;
  return true;
}

const uInt8* Cartridge3EPlus::imageData(int& size)
{
  size = int(myImage.size());
  return myImage.data();
}

bool Cartridge3EPlus::save(Serializer& out)
{
  return saveRecord(out, [this](Serializer& fields) {
    putList(fields, mySlots, 4);
    putList(fields, myRam, kRamSize);
  });
}

bool Cartridge3EPlus::load(Deserializer& in)
{
  return loadRecord(in, [this](Deserializer& fields) {
    uInt8 slots[4];
    std::vector<uInt8> ram(kRamSize);
    // A slot is RAM (bit 6) or a ROM bank the image has.
    if(!getList(fields, 4, 0x7F, slots) || !getList(fields, kRamSize, 0xFF, ram.data()))
      return false;
    // mapSlot() would silently wrap a ROM bank that is too high, so the record is refused here,
    // before RAM or slots change.
    for(uInt8 s : slots)
      if(!(s & 0x40) && (s & 0x3F) >= numberOfBanks())
        return false;
    std::copy(ram.begin(), ram.end(), myRam);
    for(int s = 0; s < 4; ++s)
      mapSlot(s, (slots[s] & 0x40) != 0, slots[s] & 0x3F);
    return true;
  });
}
