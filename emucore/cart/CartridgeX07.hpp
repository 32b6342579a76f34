#ifndef CARTRIDGEX07_HPP
#define CARTRIDGEX07_HPP

#include "BusTap.hpp"
#include "Cartridge.hpp"

// The X07 cartridge: 64 KB of ROM in 16 banks of 4 KB switched by accesses outside the
// window, which the TIA and RIOT answer as usual:
// - A12 = 0, A11 = 1 and A3-A0 = %1101 ($080D, $081D ... $08FD and their mirrors under
//   A10-A8) select bank A7-A4. The one public description also gives "$080B" as an
//   example; the bit pattern is followed here.
// - A12 = 0, A11 = 0, A7 = 0 (TIA space) while bank 14 or 15 is shown select bank
//   14 + A6: so a program there moves between its last two banks with plain TIA
//   accesses ($00-$3F: 14, $40-$7F: 15).
// The power-up bank is not documented: bank 0 is chosen (install and reset).
class CartridgeX07 final : public Cartridge
{
  public:
    static constexpr uInt32 kImageSize = 65536;
    static constexpr const char* kTypeName = "X07";

    CartridgeX07(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeX07"; }
    void reset() override { selectBank(0); }
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;

    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myBank; }
    uInt16 numberOfBanks() const override { return 16; }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    void checkHotSpot(uInt16 address);

    uInt8 myImage[kImageSize];
    uInt16 myBank;
    BusTap myTap;
};

#endif
