#ifndef CARTRIDGE0840_HPP
#define CARTRIDGE0840_HPP

#include "CartridgeTappedBanks.hpp"

// The 0840 ("Econobanking") cartridge: 8 KB of ROM in two 4 KB banks switched by
// accesses outside the window: $0800 selects bank 0, $0840 bank 1. The decoding of the
// other addresses is not documented; the one consistent with the code patterns these
// games carry (NOP $0FFF switching too) is taken: A12 = 0 and A11 = 1 switch, A6 gives
// the bank. The TIA/RIOT mirrors there still answer. Bank 0 at power-up (a choice).
class Cartridge0840 final : public CartridgeTappedBanks<Cartridge0840, 2>
{
  public:
    static constexpr const char* kTypeName = "0840";
    // Each page of $0800-$0FFF selects one bank: A6 must be a page bit.
    static constexpr uInt16 kFitMask = 0x1040;
    static constexpr const char* kFitText = "((0x1000 & mask) == 0) && ((0x0040 & mask) == 0)";

    Cartridge0840(const uInt8* image, uInt32 size) : CartridgeTappedBanks(image, size) {}

    const char* name() const override { return "Cartridge0840"; }

    static bool watched(uInt16 pageAddress) { return (pageAddress & 0x0800) != 0; }
    void checkHotSpot(uInt16 address)
    {
      if(address & 0x0800)
        selectBank((address >> 6) & 1);
    }
};

#endif
