/*
 * Four banks plus RAM, where RAM index 5 is written at 0x1005 and read at 0x1085.
 */
#include "CartridgeF6SC.hpp"

template class CartridgeHotSpotBanks<4, 0x0FF6, 0, 0x1100>;
template class CartridgeHotSpotBanksRam<4, 0x0FF6, 0, 128, 0x1100>;

CartridgeF6SC::CartridgeF6SC(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanksRam(image, size, "((0x1080 & mask) == 0) && ((0x1100 & mask) == 0)")
{
}
