/*
 * Decodes every access to the window afresh, so a slice change needs no remapping. After install,
 * peek and poke first update the boot lock, then forward TIA accesses or look up the segment's
 * slice register. The lock overrides segment 3's register without changing it.
 */
#include "CartridgeMC.hpp"

#include "RandomSource.hpp"
#include "System.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

CartridgeMC::CartridgeMC(const uInt8* image, uInt32 size)
  : mySlice{ 0, 0, 0, 0 },
    myBootLock(false),
    myTia(nullptr)
{
  if(!image)
    size = 0;
  VCS_ASSERT_TEXT(size <= kMaxImageSize, "size <= 128 * 1024");
  std::memset(myImage, 0, sizeof(myImage));
  // Aligned to the array's end, so the image's last byte is where the boot lock looks: a 32 KB
  // image starts at offset 96 KB.
  if(size > 0)
    std::memcpy(myImage + sizeof(myImage) - size, image, size);
  RandomSource::fill(myRam, sizeof(myRam));
}

void CartridgeMC::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  // Each 1 KB segment must begin on a page boundary.
  VCS_ASSERT_TEXT(((0x1000 & mask) == 0) && ((0x1400 & mask) == 0) &&
                  ((0x1800 & mask) == 0) && ((0x1C00 & mask) == 0),
                  "((0x1000 & mask) == 0) && ((0x1400 & mask) == 0) && "
                  "((0x1800 & mask) == 0) && ((0x1C00 & mask) == 0)");
  myTia = takeOverPages(0x0000, 0x003F);
  mapPages(0x1000, 0x2000, nullptr, nullptr, 0);
}

// Leaves the boot lock as it stands: inspecting $1FFC does not set it.
bool CartridgeMC::inspect(uInt16 address, uInt8& value) const
{
  const uInt16 bus = address & 0x1FFF;
  if(bus < 0x1000)
    return false;
  const uInt16 segment = (bus >> 10) & 3;
  const uInt8 r = mySlice[segment];
  if(myBootLock && segment == 3)
    value = myImage[sizeof(myImage) - 1024 + (bus & 0x03FF)];
  else if(r & 0x80)
    value = myImage[(uInt32(r & 0x7F) << 10) + (bus & 0x03FF)];
  else  // a read of the write half gives 0 (and clears the byte, which this does not)
    value = (bus & 0x0200) ? myRam[(uInt32(r & 0x3F) << 9) + (bus & 0x01FF)] : 0;
  return true;
}

uInt8 CartridgeMC::peek(uInt16 address)
{
  const uInt16 bus = address & 0x1FFF;
  // Must precede the lookup, so that the read of $1FFC that sets the lock already gets its byte
  // from the last 1 KB.
  watchBootLock(bus);
  if(bus < 0x1000)
    return myTia->peek(address);

  const uInt16 segment = (bus >> 10) & 3;
  if(myBootLock && segment == 3)
    return myImage[sizeof(myImage) - 1024 + (bus & 0x03FF)];
  const uInt8 r = mySlice[segment];
  if(r & 0x80)
    return myImage[(uInt32(r & 0x7F) << 10) + (bus & 0x03FF)];
  // Example: r = $03 and bus $1234 give $600 + $034 = $634; bit $0200 is set, so this is a plain
  // read.
  uInt8& ram = myRam[(uInt32(r & 0x3F) << 9) + (bus & 0x01FF)];
  if(bus & 0x0200)
    return ram;
  // Reading the write half strobes a write as well: the byte becomes 0, and so does
  // the value read.
  ram = 0;
  return 0;
}

void CartridgeMC::poke(uInt16 address, uInt8 value)
{
  const uInt16 bus = address & 0x1FFF;
  watchBootLock(bus);
  if(bus < 0x1000)
  {
    // The TIA still receives the write as well.
    if(bus >= 0x003C && bus <= 0x003F)
      mySlice[bus - 0x003C] = value;
    myTia->poke(address, value);
    return;
  }

  const uInt16 segment = (bus >> 10) & 3;
  // While locked, segment 3 drops writes even if its register selects RAM.
  if(myBootLock && segment == 3)
    return;
  const uInt8 r = mySlice[segment];
  if(!(r & 0x80) && !(bus & 0x0200))
    myRam[(uInt32(r & 0x3F) << 9) + (bus & 0x01FF)] = value;
}

const uInt8* CartridgeMC::accessRam(int& size)
{
  size = int(sizeof(myRam));
  return myRam;
}

bool CartridgeMC::save(Serializer& out)
{
  return saveRecord(out, [this](Serializer& fields) {
    putList(fields, mySlice, 4);
    putList(fields, myRam, sizeof(myRam));
  });
}

// The boot lock is not part of the record; a loaded machine runs with it clear, as
// any program does once its start-up code has touched the lower segments.
bool CartridgeMC::load(Deserializer& in)
{
  return loadRecord(in, [this](Deserializer& fields) {
    uInt8 slices[4];
    std::vector<uInt8> ram(sizeof(myRam));
    // Both lists go into temporaries first, so a failed read leaves registers, RAM and lock
    // unchanged.
    if(!getList(fields, 4, 0xFF, slices) || !getList(fields, uInt32(ram.size()), 0xFF, ram.data()))
      return false;
    std::copy(slices, slices + 4, mySlice);
    std::copy(ram.begin(), ram.end(), myRam);
    myBootLock = false;
    return true;
  });
}

const uInt8* CartridgeMC::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}
