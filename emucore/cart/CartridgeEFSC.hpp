#ifndef CARTRIDGEEFSC_HPP
#define CARTRIDGEEFSC_HPP

#include "CartridgeHotSpotBanksRam.hpp"

// Instantiated once, in CartridgeEFSC.cpp.
extern template class CartridgeHotSpotBanks<16, 0x0FE0, 15, 0x1100>;
extern template class CartridgeHotSpotBanksRam<16, 0x0FE0, 15, 128, 0x1100>;

// 64 KB of ROM in 16 banks of 4 KB (a large member of the F8 family made for homebrew),
// plus 128 bytes of RAM written at $1000-$107F and read at $1080-$10FF.
// Touching (reading or writing) offsets $FE0..$FEF selects banks 0..15.
// Starts in bank 15 after install and reset: the power-on bank of the boards is not
// documented; the last bank is where the F8 family starts, and the batari Basic builds
// of this size put a reset vector into every bank.
class CartridgeEFSC final : public CartridgeHotSpotBanksRam<16, 0x0FE0, 15, 128, 0x1100>
{
  public:
    // Takes the first 65536 bytes of the image (zero-padded when shorter).
    CartridgeEFSC(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeEFSC"; }
};

#endif
