/*
 * Instantiates the shared hot-spot banking and forwards the image to it.
 */
#include "CartridgeDF.hpp"

template class CartridgeHotSpotBanks<32, 0x0FC0, 31>;

CartridgeDF::CartridgeDF(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanks(image, size, "(0x1000 & mask) == 0")
{
}
