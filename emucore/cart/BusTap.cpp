/*
 * Puts a cartridge in front of selected low pages and forwards accesses to their former owners.
 * take() must run first, since peek() and poke() look up the table it saves.
 */
#include "BusTap.hpp"

#include "Device.hpp"
#include "System.hpp"

void BusTap::take(System& system, Device* owner, bool (*watched)(uInt16 pageAddress))
{
  myShift = system.pageShift();
  myOffsetMask = uInt16((1u << myShift) - 1);
  const uInt32 pages = 0x1000u >> myShift;
  myPrevious.assign(pages, PageAccess());
  PageAccess mine;
  mine.device = owner;
  for(uInt32 page = 0; page < pages; ++page)
  {
    // Must be read before setPageAccess() replaces the entry.
    myPrevious[page] = system.getPageAccess(uInt16(page));
    if(watched(uInt16(page << myShift)))
      system.setPageAccess(uInt16(page), mine);
  }
}

uInt8 BusTap::peek(uInt16 address)
{
  // With 64-byte pages, address $0285 selects entry 10 and, for a direct pointer, offset 5.
  const PageAccess& p = myPrevious[(address & 0x0FFF) >> myShift];
  if(p.directPeekBase)
    return p.directPeekBase[address & myOffsetMask];
  return p.device ? p.device->peek(address) : 0;
}

void BusTap::poke(uInt16 address, uInt8 value)
{
  const PageAccess& p = myPrevious[(address & 0x0FFF) >> myShift];
  if(p.directPokeBase)
    p.directPokeBase[address & myOffsetMask] = value;
  else if(p.device)
    p.device->poke(address, value);
}
