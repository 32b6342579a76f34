#ifndef CARTRIDGEX07_HPP
#define CARTRIDGEX07_HPP

#include "CartridgeTappedBanks.hpp"

// The X07 cartridge: 64 KB of ROM in 16 banks of 4 KB switched by accesses outside the
// window, which the TIA and RIOT answer as usual:
// - A12 = 0, A11 = 1 and A3-A0 = %1101 ($080D, $081D ... $08FD and their mirrors under
//   A10-A8) select bank A7-A4. The one public description also gives "$080B" as an
//   example; the bit pattern is followed here.
// - A12 = 0, A11 = 0, A7 = 0 (TIA space) while bank 14 or 15 is shown select bank
//   14 + A6: so a program there moves between its last two banks with plain TIA
//   accesses ($00-$3F: 14, $40-$7F: 15).
// The power-up bank is not documented: bank 0 is chosen (install and reset).
class CartridgeX07 final : public CartridgeTappedBanks<CartridgeX07, 16>
{
  public:
    static constexpr const char* kTypeName = "X07";
    static constexpr uInt16 kFitMask = 0x0800;
    static constexpr const char* kFitText = "(0x0800 & mask) == 0";

    CartridgeX07(const uInt8* image, uInt32 size) : CartridgeTappedBanks(image, size) {}

    const char* name() const override { return "CartridgeX07"; }

    // $0800-$0FFF (form 1) and the TIA pages of $0000-$07FF (form 2); the RIOT RAM at
    // $0080-$00FF keeps its direct pointers.
    static bool watched(uInt16 pageAddress)
    {
      return (pageAddress & 0x0800) != 0 || (pageAddress & 0x0080) == 0;
    }
    void checkHotSpot(uInt16 address)
    {
      if((address & 0x080F) == 0x080D)
        selectBank((address >> 4) & 0x0F);
      else if((address & 0x0880) == 0 && myBank >= 14)
        selectBank(uInt16(14 + ((address >> 6) & 1)));
    }
};

#endif
