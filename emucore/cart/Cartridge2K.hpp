#ifndef CARTRIDGE2K_HPP
#define CARTRIDGE2K_HPP

#include "CartridgeFixedRom.hpp"

// Instantiated once, in Cartridge2K.cpp.
extern template class CartridgeFixedRom<2048>;

// A 2 KB ROM without banks, seen twice in the 4 KB window.
class Cartridge2K final : public CartridgeFixedRom<2048>
{
  public:
    // Takes the first 2048 bytes of the image (zero-padded when shorter).
    Cartridge2K(const uInt8* image, uInt32 size);

    const char* name() const override { return "Cartridge2K"; }
};

#endif
