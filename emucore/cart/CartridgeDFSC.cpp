/*
 * Instantiates the hot-spot banking and its RAM layer here; the constructor only forwards the
 * image.
 */
#include "CartridgeDFSC.hpp"

template class CartridgeHotSpotBanks<32, 0x0FC0, 31, 0x1100>;
template class CartridgeHotSpotBanksRam<32, 0x0FC0, 31, 128, 0x1100>;

CartridgeDFSC::CartridgeDFSC(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanksRam(image, size, "((0x1080 & mask) == 0) && ((0x1100 & mask) == 0)")
{
}
