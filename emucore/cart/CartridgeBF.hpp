#ifndef CARTRIDGEBF_HPP
#define CARTRIDGEBF_HPP

#include "CartridgeHotSpotBanks.hpp"

// Instantiated once, in CartridgeBF.cpp.
extern template class CartridgeHotSpotBanks<64, 0x0F80, 63>;

// 256 KB of ROM in 64 banks of 4 KB (a large member of the F8 family made for homebrew),
// Touching (reading or writing) offsets $F80..$FBF selects banks 0..63.
// Starts in bank 63 after install and reset: the power-on bank of the boards is not
// documented; the last bank is where the F8 family starts, and the batari Basic builds
// of this size put a reset vector into every bank.
class CartridgeBF final : public CartridgeHotSpotBanks<64, 0x0F80, 63>
{
  public:
    // Takes the first 262144 bytes of the image (zero-padded when shorter).
    CartridgeBF(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeBF"; }
};

#endif
