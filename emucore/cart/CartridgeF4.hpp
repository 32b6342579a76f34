#ifndef CARTRIDGEF4_HPP
#define CARTRIDGEF4_HPP

#include "CartridgeHotSpotBanks.hpp"

// Instantiated once, in CartridgeF4.cpp.
extern template class CartridgeHotSpotBanks<8, 0x0FF4, 7>;

// 32 KB of ROM in 8 banks of 4 KB.
// Touching (reading or writing) offsets $FF4..$FFB selects banks 0..7.
// Starts in bank 7 after install and reset.
class CartridgeF4 final : public CartridgeHotSpotBanks<8, 0x0FF4, 7>
{
  public:
    // Takes the first 32768 bytes of the image (zero-padded when shorter).
    CartridgeF4(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeF4"; }
};

#endif
