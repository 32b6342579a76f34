#ifndef CARTRIDGEF6_HPP
#define CARTRIDGEF6_HPP

#include "CartridgeHotSpotBanks.hpp"

// Instantiated once, in CartridgeF6.cpp.
extern template class CartridgeHotSpotBanks<4, 0x0FF6, 0>;

// 16 KB of ROM in 4 banks of 4 KB.
// Touching (reading or writing) offsets $FF6..$FF9 selects banks 0..3.
// Starts in bank 0 after install and reset.
class CartridgeF6 final : public CartridgeHotSpotBanks<4, 0x0FF6, 0>
{
  public:
    // Takes the first 16384 bytes of the image (zero-padded when shorter).
    CartridgeF6(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeF6"; }
};

#endif
