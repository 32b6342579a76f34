/*
 * Two-bank cartridge that adds only its constructor and name to CartridgeHotSpotBanks.
 */
#include "CartridgeF8.hpp"

template class CartridgeHotSpotBanks<2, 0x0FF8, 1>;

CartridgeF8::CartridgeF8(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanks(image, size, "(0x1000 & mask) == 0")
{
}
