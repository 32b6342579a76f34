/*
 * Instantiates the 2 KB ROM template and forwards construction to it.
 */
#include "Cartridge2K.hpp"

template class CartridgeFixedRom<2048>;

Cartridge2K::Cartridge2K(const uInt8* image, uInt32 size)
  : CartridgeFixedRom(image, size)
{
}
