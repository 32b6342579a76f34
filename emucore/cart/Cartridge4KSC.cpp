/*
 * Compiles the one-bank templates once and hands the base its page-alignment condition as text.
 */
#include "Cartridge4KSC.hpp"

template class CartridgeHotSpotBanks<1, 0x0FFF, 0, 0x1100>;
template class CartridgeHotSpotBanksRam<1, 0x0FFF, 0, 128, 0x1100>;

Cartridge4KSC::Cartridge4KSC(const uInt8* image, uInt32 size)
  : CartridgeHotSpotBanksRam(image, size, "((0x1080 & mask) == 0) && ((0x1100 & mask) == 0)")
{
}
