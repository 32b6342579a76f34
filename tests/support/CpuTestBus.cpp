/*
 * Maps each of two 64 KiB test RAMs over every page of the bus, one through direct pointers, the
 * other through calls that record each access.
 */
#include "CpuTestBus.hpp"

namespace cputest {

void FlatRam::install(System& system)
{
  mySystem = &system;
  const uInt16 pageSize = uInt16(system.pageMask() + 1);
  for(uInt32 page = 0; page < system.numberOfPages(); ++page)
  {
    PageAccess access;
    access.directPeekBase = &myRam[page * pageSize];
    access.directPokeBase = &myRam[page * pageSize];
    access.device = this;
    system.setPageAccess(uInt16(page), access);
  }
}

void FlatRam::loadImage(const std::vector<uint8_t>& image, uInt16 at)
{
  // Bytes that would land past 0xFFFF are dropped, not wrapped round to address 0.
  for(size_t i = 0; i < image.size() && at + i < myRam.size(); ++i)
    myRam[at + i] = image[i];
}

void LoggingRam::install(System& system)
{
  mySystem = &system;
  for(uInt32 page = 0; page < system.numberOfPages(); ++page)
  {
    PageAccess access;
    // Only the device is set, so the CPU has no pointer to bypass the log with.
    access.device = this;
    system.setPageAccess(uInt16(page), access);
  }
}

uInt8 LoggingRam::peek(uInt16 address)
{
  const uInt8 value = myRam[address];
  log.push_back({address, value, false});
  logCycles.push_back(mySystem->cycles());
  return value;
}

void LoggingRam::poke(uInt16 address, uInt8 value)
{
  myRam[address] = value;
  log.push_back({address, value, true});
  logCycles.push_back(mySystem->cycles());
}

}  // namespace cputest
