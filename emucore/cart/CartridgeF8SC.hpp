#ifndef CARTRIDGEF8SC_HPP
#define CARTRIDGEF8SC_HPP

#include "CartridgeHotSpotBanksRam.hpp"

// Instantiated once, in CartridgeF8SC.cpp.
extern template class CartridgeHotSpotBanks<2, 0x0FF8, 1, 0x1100>;
extern template class CartridgeHotSpotBanksRam<2, 0x0FF8, 1, 128, 0x1100>;

// 8 KB of ROM in 2 banks of 4 KB,
// plus 128 bytes of RAM written at $1000-$107F and read at $1080-$10FF.
// Touching (reading or writing) offset $FF8 selects bank 0, offset $FF9 bank 1.
// Starts in bank 1 after install and reset.
class CartridgeF8SC final : public CartridgeHotSpotBanksRam<2, 0x0FF8, 1, 128, 0x1100>
{
  public:
    // Takes the first 8192 bytes of the image (zero-padded when shorter).
    CartridgeF8SC(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeF8SC"; }
};

#endif
