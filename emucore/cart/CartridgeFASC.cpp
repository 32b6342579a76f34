/*
 * Three banks with 256 bytes of RAM, so banked ROM starts at 0x1000 + 2 * 256 = 0x1200.
 */
#include "CartridgeFASC.hpp"

template class CartridgeHotSpotBanks<3, 0x0FF8, 2, 0x1200>;
template class CartridgeHotSpotBanksRam<3, 0x0FF8, 2, 256, 0x1200>;

CartridgeFASC::CartridgeFASC(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanksRam(image, size,
                             "((0x1100 & mask) == 0) && ((0x1200 & mask) == 0)")
{
}
