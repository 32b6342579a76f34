#ifndef CARTRIDGE4K_HPP
#define CARTRIDGE4K_HPP

#include "CartridgeFixedRom.hpp"

// Instantiated once, in Cartridge4K.cpp.
extern template class CartridgeFixedRom<4096>;

// A 4 KB ROM filling the window, without banks.
class Cartridge4K final : public CartridgeFixedRom<4096>
{
  public:
    // Takes the first 4096 bytes of the image (zero-padded when shorter).
    Cartridge4K(const uInt8* image, uInt32 size);

    const char* name() const override { return "Cartridge4K"; }
};

#endif
