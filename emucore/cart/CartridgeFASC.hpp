#ifndef CARTRIDGEFASC_HPP
#define CARTRIDGEFASC_HPP

#include "CartridgeHotSpotBanksRam.hpp"

// Instantiated once, in CartridgeFASC.cpp.
extern template class CartridgeHotSpotBanks<3, 0x0FF8, 2, 0x1200>;
extern template class CartridgeHotSpotBanksRam<3, 0x0FF8, 2, 256, 0x1200>;

// 12 KB of ROM in 3 banks of 4 KB,
// plus 256 bytes of RAM written at $1000-$10FF and read at $1100-$11FF.
// Touching (reading or writing) offsets $FF8..$FFA selects banks 0..2.
// Starts in bank 2 after install and reset.
class CartridgeFASC final : public CartridgeHotSpotBanksRam<3, 0x0FF8, 2, 256, 0x1200>
{
  public:
    // Takes the first 12288 bytes of the image (zero-padded when shorter).
    CartridgeFASC(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeFASC"; }
};

#endif
