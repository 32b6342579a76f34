/*
 * Sixteen-bank ROM cartridge whose switching all comes from CartridgeHotSpotBanks.
 */
#include "CartridgeEF.hpp"

template class CartridgeHotSpotBanks<16, 0x0FE0, 15>;

CartridgeEF::CartridgeEF(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanks(image, size, "(0x1000 & mask) == 0")
{
}
