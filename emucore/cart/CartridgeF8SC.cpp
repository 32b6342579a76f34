/*
 * Two banks plus RAM; the RAM layer maps the ports, the base layer does the switching.
 */
#include "CartridgeF8SC.hpp"

template class CartridgeHotSpotBanks<2, 0x0FF8, 1, 0x1100>;
template class CartridgeHotSpotBanksRam<2, 0x0FF8, 1, 128, 0x1100>;

CartridgeF8SC::CartridgeF8SC(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanksRam(image, size, "((0x1080 & mask) == 0) && ((0x1100 & mask) == 0)")
{
}
