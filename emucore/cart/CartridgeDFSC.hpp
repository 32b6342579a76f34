#ifndef CARTRIDGEDFSC_HPP
#define CARTRIDGEDFSC_HPP

#include "CartridgeHotSpotBanksRam.hpp"

// Instantiated once, in CartridgeDFSC.cpp.
extern template class CartridgeHotSpotBanks<32, 0x0FC0, 31, 0x1100>;
extern template class CartridgeHotSpotBanksRam<32, 0x0FC0, 31, 128, 0x1100>;

// 128 KB of ROM in 32 banks of 4 KB (a large member of the F8 family made for homebrew),
// plus 128 bytes of RAM written at $1000-$107F and read at $1080-$10FF.
// Touching (reading or writing) offsets $FC0..$FDF selects banks 0..31.
// Starts in bank 31 after install and reset: the power-on bank of the boards is not
// documented; the last bank is where the F8 family starts, and the batari Basic builds
// of this size put a reset vector into every bank.
class CartridgeDFSC final : public CartridgeHotSpotBanksRam<32, 0x0FC0, 31, 128, 0x1100>
{
  public:
    // Takes the first 131072 bytes of the image (zero-padded when shorter).
    CartridgeDFSC(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeDFSC"; }
};

#endif
