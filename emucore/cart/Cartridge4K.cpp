/*
 * Compiles the 4096-byte ROM template once and forwards construction to it.
 */
#include "Cartridge4K.hpp"

template class CartridgeFixedRom<4096>;

Cartridge4K::Cartridge4K(const uInt8* image, uInt32 size)
  : CartridgeFixedRom(image, size)
{
}
