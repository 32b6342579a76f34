#ifndef CARTRIDGEEF_HPP
#define CARTRIDGEEF_HPP

#include "CartridgeHotSpotBanks.hpp"

// Instantiated once, in CartridgeEF.cpp.
extern template class CartridgeHotSpotBanks<16, 0x0FE0, 15>;

// 64 KB of ROM in 16 banks of 4 KB (a large member of the F8 family made for homebrew),
// Touching (reading or writing) offsets $FE0..$FEF selects banks 0..15.
// Starts in bank 15 after install and reset: the power-on bank of the boards is not
// documented; the last bank is where the F8 family starts, and the batari Basic builds
// of this size put a reset vector into every bank.
class CartridgeEF final : public CartridgeHotSpotBanks<16, 0x0FE0, 15>
{
  public:
    // Takes the first 65536 bytes of the image (zero-padded when shorter).
    CartridgeEF(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeEF"; }
};

#endif
