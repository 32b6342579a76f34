/*
 * Instantiates the banking template and its RAM layer for this layout; the constructor only
 * forwards.
 */
#include "CartridgeBFSC.hpp"

template class CartridgeHotSpotBanks<64, 0x0F80, 63, 0x1100>;
template class CartridgeHotSpotBanksRam<64, 0x0F80, 63, 128, 0x1100>;

CartridgeBFSC::CartridgeBFSC(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanksRam(image, size, "((0x1080 & mask) == 0) && ((0x1100 & mask) == 0)")
{
}
