/*
 * Instantiates the 64-bank hot-spot template here; the constructor only forwards to it.
 */
#include "CartridgeBF.hpp"

template class CartridgeHotSpotBanks<64, 0x0F80, 63>;

CartridgeBF::CartridgeBF(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanks(image, size, "(0x1000 & mask) == 0")
{
}
