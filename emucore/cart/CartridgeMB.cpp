/*
 * Steps through the ROM banks on accesses to the hotspot, whose page is mapped without direct
 * pointers so that they arrive at peek and poke.
 */
#include "CartridgeMB.hpp"

#include "System.hpp"

void CartridgeMB::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT_TEXT((0x1000 & mask) == 0, "(0x1000 & mask) == 0");
  mapPages(0x1FF0, 0x2000, nullptr, nullptr, 0);
  selectBank(1);
}

void CartridgeMB::advance()
{
  showBank(uInt16((myBank + 1) & 15), 0x1FF0);
}

void CartridgeMB::selectBank(uInt16 bank)
{
  // Bank 0 gives 15 here, and the step then wraps to 0.
  myBank = uInt16((bank - 1) & 15);
  advance();
}

uInt8 CartridgeMB::peek(uInt16 address)
{
  if((address & 0x0FFF) == 0x0FF0)
    advance();
  return myImage[romOffset(address)];
}

void CartridgeMB::poke(uInt16 address, uInt8)
{
  if((address & 0x0FFF) == 0x0FF0)
    advance();
}
