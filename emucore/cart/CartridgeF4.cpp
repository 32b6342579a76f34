/*
 * Eight-bank cartridge on the shared template; offset 0x0FF6 selects bank 2.
 */
#include "CartridgeF4.hpp"

template class CartridgeHotSpotBanks<8, 0x0FF4, 7>;

CartridgeF4::CartridgeF4(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanks(image, size, "(0x1000 & mask) == 0")
{
}
