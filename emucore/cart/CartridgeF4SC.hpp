#ifndef CARTRIDGEF4SC_HPP
#define CARTRIDGEF4SC_HPP

#include "CartridgeHotSpotBanksRam.hpp"

// Instantiated once, in CartridgeF4SC.cpp.
extern template class CartridgeHotSpotBanks<8, 0x0FF4, 7, 0x1100>;
extern template class CartridgeHotSpotBanksRam<8, 0x0FF4, 7, 128, 0x1100>;

// 32 KB of ROM in 8 banks of 4 KB,
// plus 128 bytes of RAM written at $1000-$107F and read at $1080-$10FF.
// Touching (reading or writing) offsets $FF4..$FFB selects banks 0..7.
// Starts in bank 7 after install and reset.
class CartridgeF4SC final : public CartridgeHotSpotBanksRam<8, 0x0FF4, 7, 128, 0x1100>
{
  public:
    // Takes the first 32768 bytes of the image (zero-padded when shorter).
    CartridgeF4SC(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeF4SC"; }
};

#endif
