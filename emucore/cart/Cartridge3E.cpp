/*
 * Adds switchable RAM to the 3F scheme by sharing its bank register: numbers from 256 up mean RAM
 * blocks, lower ones go to Cartridge3F. poke() turns a write into such a number, selectBank() maps
 * it, and save() and load() carry it along with the whole RAM.
 */
#include "Cartridge3E.hpp"

#include "RandomSource.hpp"
#include "Serializer.hpp"

#include <algorithm>

Cartridge3E::Cartridge3E(const uInt8* image, uInt32 size)
  : Cartridge3F(image, size)
{
  RandomSource::fill(myRam, sizeof(myRam));
}

void Cartridge3E::selectBank(uInt16 bank)
{
  if(bank < kRamBank)
  {
    Cartridge3F::selectBank(bank);
    return;
  }
  // Set before ramBlock(), which computes its pointer from it. A write of 37 arrives as 293 and
  // becomes 261, block 5 at RAM byte 5120.
  myCurrentBank = uInt16(kRamBank + (bank & 31));
  // Read port below, write port above; the other half reaches peek/poke.
  mapPages(0x1000, 0x1400, ramBlock(), nullptr, 0x03FF);
  mapPages(0x1400, 0x1800, nullptr, ramBlock(), 0x03FF);
}

void Cartridge3E::poke(uInt16 address, uInt8 value)
{
  const uInt16 offset = address & 0x0FFF;
  if(offset == 0x003F)
    selectBank(value);
  else if(offset == 0x003E)
    selectBank(uInt16(value + kRamBank));
  myTia->poke(offset, value);
}

const uInt8* Cartridge3E::accessRam(int& size)
{
  size = int(sizeof(myRam));
  return myRam;
}

bool Cartridge3E::save(Serializer& out)
{
  return saveRecord(out, [this](Serializer& fields) {
    fields.putInt(myCurrentBank);
    putList(fields, myRam, sizeof(myRam));
  });
}

bool Cartridge3E::load(Deserializer& in)
{
  return loadRecord(in, [this](Deserializer& fields) {
    uInt16 bank;
    std::vector<uInt8> ram(sizeof(myRam));
    // With four ROM banks, 0-3 and 256-287 pass and 4-255 are refused.
    if(!getValue(fields, kRamBank + 31, bank) ||
       (bank < kRamBank && bank >= numberOfBanks()) ||
       !getList(fields, uInt32(ram.size()), 0xFF, ram.data()))
      return false;
    std::copy(ram.begin(), ram.end(), myRam);
    selectBank(bank);
    return true;
  });
}
