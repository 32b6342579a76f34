/*
 * Combines switchable ROM with two separately selected areas of RAM. selectBank and selectRamBlock
 * record the choice and remap the pages, and are shared by reset, load and the hot spots. The
 * hot-spot page has no pointer, so touching it reaches peek or poke and can switch either area.
 */
#include "CartridgeE7.hpp"

#include "RandomSource.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <algorithm>

CartridgeE7::CartridgeE7(const uInt8* image, uInt32 size)
  : mySlice{ 0, 7 },
    myRamBlock(0)
{
  copyImage(myImage, sizeof(myImage), image, size);
  RandomSource::fill(myRam, sizeof(myRam));
}

void CartridgeE7::reset()
{
  selectRamBlock(0);
  selectBank(0);
}

void CartridgeE7::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT_TEXT(((0x1400 & mask) == 0) && ((0x1800 & mask) == 0) &&
                  ((0x1900 & mask) == 0) && ((0x1A00 & mask) == 0),
                  "((0x1400 & mask) == 0) && ((0x1800 & mask) == 0) && "
                  "((0x1900 & mask) == 0) && ((0x1A00 & mask) == 0)");

  mapPages(0x1FE0, 0x2000, nullptr, nullptr, 0);
  mapPages(0x1A00, 0x1FE0, myImage + 7 * 2048, nullptr, 0x07FF);
  mySlice[1] = 7;
  reset();
}

void CartridgeE7::selectBank(uInt16 bank)
{
  if(bank > 7)
    return;
  mySlice[0] = bank;
  if(bank < 7)
  {
    // Bank 3 starts at image offset 3 << 11 = 0x1800.
    mapPages(0x1000, 0x1800, myImage + (uInt32(bank) << 11), nullptr, 0x07FF);
    return;
  }
  // The 1 KB block: write port below, read port above; the other half reaches peek/poke.
  mapPages(0x1000, 0x1400, nullptr, myRam, 0x03FF);
  // Both ports share one block: a byte written at 0x1005 is read back at 0x1405, index 5 in each
  // case.
  mapPages(0x1400, 0x1800, myRam, nullptr, 0x03FF);
}

void CartridgeE7::selectRamBlock(uInt16 block)
{
  myRamBlock = block;
  // The first 1024 bytes belong to the lower segment, so block 2 starts at 1024 + 512 = 1536.
  uInt8* bytes = myRam + 1024 + (block << 8);
  mapPages(0x1800, 0x1900, nullptr, bytes, 0x00FF);
  mapPages(0x1900, 0x1A00, bytes, nullptr, 0x00FF);
}

void CartridgeE7::checkHotSpot(uInt16 offset)
{
  // Offset 0x0FE5 selects bank 5 and 0x0FEA selects RAM block 2; offsets from 0x0FEC up switch
  // nothing.
  if(offset >= 0x0FE0 && offset <= 0x0FE7)
    selectBank(offset & 7);
  else if(offset >= 0x0FE8 && offset <= 0x0FEB)
    selectRamBlock(offset & 3);
}

uInt8 CartridgeE7::peek(uInt16 address)
{
  checkHotSpot(address & 0x0FFF);
  return myImage[imageIndex(address)];
}

void CartridgeE7::poke(uInt16 address, uInt8)
{
  checkHotSpot(address & 0x0FFF);
}

const uInt8* CartridgeE7::accessRam(int& size)
{
  size = int(sizeof(myRam));
  return myRam;
}

bool CartridgeE7::save(Serializer& out)
{
  return saveRecord(out, [this](Serializer& fields) {
    // load reads the fields back in this same order: slices, block, then RAM.
    putList(fields, mySlice, 2);
    fields.putInt(myRamBlock);
    putList(fields, myRam, sizeof(myRam));
  });
}

bool CartridgeE7::load(Deserializer& in)
{
  return loadRecord(in, [this](Deserializer& fields) {
    uInt16 slices[2], block;
    uInt8 ram[sizeof(myRam)];
    // The upper segment is wired to slice 7: a record saying otherwise is not ours.
    if(!getList(fields, 2, 7, slices) || slices[1] != 7 || !getValue(fields, 3, block) ||
       !getList(fields, sizeof(ram), 0xFF, ram))
      return false;
    // myRam changes only after every field has passed its check, so a bad record cannot leave it
    // half overwritten.
    std::copy(ram, ram + sizeof(ram), myRam);
    selectRamBlock(block);
    selectBank(slices[0]);
    return true;
  });
}

bool CartridgeE7::patchByte(uInt16 address, uInt8 value)
{
  myImage[imageIndex(address)] = value;
  selectBank(mySlice[0]);
  return true;
}

const uInt8* CartridgeE7::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}
