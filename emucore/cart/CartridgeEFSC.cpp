/*
 * Sixteen banks plus RAM; both template layers are instantiated here because the header declares
 * them extern.
 */
#include "CartridgeEFSC.hpp"

template class CartridgeHotSpotBanks<16, 0x0FE0, 15, 0x1100>;
template class CartridgeHotSpotBanksRam<16, 0x0FE0, 15, 128, 0x1100>;

CartridgeEFSC::CartridgeEFSC(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanksRam(image, size, "((0x1080 & mask) == 0) && ((0x1100 & mask) == 0)")
{
}
