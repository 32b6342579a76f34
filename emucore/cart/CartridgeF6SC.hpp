#ifndef CARTRIDGEF6SC_HPP
#define CARTRIDGEF6SC_HPP

#include "CartridgeHotSpotBanksRam.hpp"

// Instantiated once, in CartridgeF6SC.cpp.
extern template class CartridgeHotSpotBanks<4, 0x0FF6, 0, 0x1100>;
extern template class CartridgeHotSpotBanksRam<4, 0x0FF6, 0, 128, 0x1100>;

// 16 KB of ROM in 4 banks of 4 KB,
// plus 128 bytes of RAM written at $1000-$107F and read at $1080-$10FF.
// Touching (reading or writing) offsets $FF6..$FF9 selects banks 0..3.
// Starts in bank 0 after install and reset.
class CartridgeF6SC final : public CartridgeHotSpotBanksRam<4, 0x0FF6, 0, 128, 0x1100>
{
  public:
    // Takes the first 16384 bytes of the image (zero-padded when shorter).
    CartridgeF6SC(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeF6SC"; }
};

#endif
