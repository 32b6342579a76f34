#ifndef CARTRIDGEF8_HPP
#define CARTRIDGEF8_HPP

#include "CartridgeHotSpotBanks.hpp"

// Instantiated once, in CartridgeF8.cpp.
extern template class CartridgeHotSpotBanks<2, 0x0FF8, 1>;

// 8 KB of ROM in 2 banks of 4 KB.
// Touching (reading or writing) offset $FF8 selects bank 0, offset $FF9 bank 1.
// Starts in bank 1 after install and reset.
class CartridgeF8 final : public CartridgeHotSpotBanks<2, 0x0FF8, 1>
{
  public:
    // Takes the first 8192 bytes of the image (zero-padded when shorter).
    CartridgeF8(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeF8"; }
};

#endif
