#ifndef CARTRIDGEBFSC_HPP
#define CARTRIDGEBFSC_HPP

#include "CartridgeHotSpotBanksRam.hpp"

// Instantiated once, in CartridgeBFSC.cpp.
extern template class CartridgeHotSpotBanks<64, 0x0F80, 63, 0x1100>;
extern template class CartridgeHotSpotBanksRam<64, 0x0F80, 63, 128, 0x1100>;

// 256 KB of ROM in 64 banks of 4 KB (a large member of the F8 family made for homebrew),
// plus 128 bytes of RAM written at $1000-$107F and read at $1080-$10FF.
// Touching (reading or writing) offsets $F80..$FBF selects banks 0..63.
// Starts in bank 63 after install and reset: the power-on bank of the boards is not
// documented; the last bank is where the F8 family starts, and the batari Basic builds
// of this size put a reset vector into every bank.
class CartridgeBFSC final : public CartridgeHotSpotBanksRam<64, 0x0F80, 63, 128, 0x1100>
{
  public:
    // Takes the first 262144 bytes of the image (zero-padded when shorter).
    CartridgeBFSC(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeBFSC"; }
};

#endif
