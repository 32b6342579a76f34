#ifndef CARTRIDGE4KSC_HPP
#define CARTRIDGE4KSC_HPP

#include "CartridgeHotSpotBanksRam.hpp"

// Instantiated once, in Cartridge4KSC.cpp.
extern template class CartridgeHotSpotBanks<1, 0x0FFF, 0, 0x1100>;
extern template class CartridgeHotSpotBanksRam<1, 0x0FFF, 0, 128, 0x1100>;

// A 4 KB ROM without banks plus the Superchip's 128 bytes of RAM, written at
// $1000-$107F and read at $1080-$10FF (as F8SC). The one "bank" has its selecting
// offset at $FFF, where selecting it changes nothing.
class Cartridge4KSC final : public CartridgeHotSpotBanksRam<1, 0x0FFF, 0, 128, 0x1100>
{
  public:
    static constexpr uInt32 kImageSize = 4096;
    static constexpr const char* kTypeName = "4KSC";

    // Takes the first 4096 bytes of the image (zero-padded when shorter).
    Cartridge4KSC(const uInt8* image, uInt32 size);

    const char* name() const override { return "Cartridge4KSC"; }
};

#endif
