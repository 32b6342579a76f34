/*
 * Eight banks plus RAM; banked ROM starts past both ports, at 0x1000 + 2 * 128 = 0x1100.
 */
#include "CartridgeF4SC.hpp"

template class CartridgeHotSpotBanks<8, 0x0FF4, 7, 0x1100>;
template class CartridgeHotSpotBanksRam<8, 0x0FF4, 7, 128, 0x1100>;

CartridgeF4SC::CartridgeF4SC(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanksRam(image, size, "((0x1080 & mask) == 0) && ((0x1100 & mask) == 0)")
{
}
