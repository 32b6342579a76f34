/*
 * Shows four 1 KB segments of ROM, with the slice number of each kept in mySlice. setSegment
 * changes that number and the page pointers together, so direct reads and imageIndex agree. The
 * page with the hot spots has no pointer, so accesses there arrive in peek or poke, which do the
 * switching.
 */
#include "CartridgeE0.hpp"

#include "System.hpp"

CartridgeE0::CartridgeE0(const uInt8* image, uInt32 size)
  : mySlice{ 4, 5, 6, 7 }
{
  copyImage(myImage, sizeof(myImage), image, size);
}

void CartridgeE0::reset()
{
  setSegment(0, 4);
  setSegment(1, 5);
  setSegment(2, 6);
}

void CartridgeE0::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT_TEXT(((0x1000 & mask) == 0) && ((0x1400 & mask) == 0) &&
                  ((0x1800 & mask) == 0) && ((0x1C00 & mask) == 0),
                  "((0x1000 & mask) == 0) && ((0x1400 & mask) == 0) && "
                  "((0x1800 & mask) == 0) && ((0x1C00 & mask) == 0)");

  // Segment 3 reads slice 7 directly up to the page of the hot spots, which reaches peek.
  mySlice[3] = 7;
  mapPages(0x1C00, 0x1FE0, myImage + 7 * 1024, nullptr, 0x03FF);
  mapPages(0x1FE0, 0x2000, nullptr, nullptr, 0);
  reset();
}

void CartridgeE0::setSegment(uInt16 segment, uInt16 slice)
{
  mySlice[segment] = slice;
  // Segment 2 with slice 5 covers 0x1800 up to 0x1C00 and starts at image offset 0x1400.
  const uInt16 start = uInt16(0x1000 + (segment << 10));
  mapPages(start, uInt16(start + 0x400), myImage + (uInt32(slice) << 10), nullptr, 0x03FF);
}

void CartridgeE0::checkHotSpot(uInt16 offset)
{
  // Offset 0x0FEB is 11 past the first hot spot: 11 >> 3 gives segment 1, and its low three bits
  // give slice 3. Stopping before 0x0FF8 keeps segment 3 fixed.
  if(offset >= 0x0FE0 && offset < 0x0FF8)
    setSegment(uInt16((offset - 0x0FE0) >> 3), uInt16(offset & 7));
}

uInt8 CartridgeE0::peek(uInt16 address)
{
  checkHotSpot(address & 0x0FFF);
  return myImage[imageIndex(address)];
}

void CartridgeE0::poke(uInt16 address, uInt8)
{
  checkHotSpot(address & 0x0FFF);
}

bool CartridgeE0::save(Serializer& out)
{
  return saveRecord(out, [this](Serializer& fields) { putList(fields, mySlice, 4); });
}

bool CartridgeE0::load(Deserializer& in)
{
  return loadRecord(in, [this](Deserializer& fields) {
    // Read into a local array first, so a rejected list leaves mySlice and the pages alone.
    uInt16 slices[4];
    // Segment 3 is wired to slice 7: a record saying otherwise is not one of ours.
    if(!getList(fields, 4, 7, slices) || slices[3] != 7)
      return false;
    for(uInt16 segment = 0; segment < 3; ++segment)
      setSegment(segment, slices[segment]);
    return true;
  });
}

bool CartridgeE0::patchByte(uInt16 address, uInt8 value)
{
  myImage[imageIndex(address)] = value;
  return true;
}

const uInt8* CartridgeE0::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}
