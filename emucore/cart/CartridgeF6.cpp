/*
 * Four-bank cartridge on the shared template; offset 0x0FF8 selects bank 2.
 */
#include "CartridgeF6.hpp"

template class CartridgeHotSpotBanks<4, 0x0FF6, 0>;

CartridgeF6::CartridgeF6(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanks(image, size, "(0x1000 & mask) == 0")
{
}
