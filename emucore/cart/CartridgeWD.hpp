#ifndef CARTRIDGEWD_HPP
#define CARTRIDGEWD_HPP

#include "BusTap.hpp"
#include "Cartridge.hpp"

// The Wickstead Design cartridge: 8 KB of ROM in eight 1 KB banks, shown through four
// 1 KB segments ($1000, $1400, $1800, $1C00) in one of eight arrangements, plus 64
// bytes of RAM read at $1000-$103F and written at $1040-$107F (over whatever bank
// segment 0 holds). An access to $30-$3F (TIA space; A3 is not decoded, so $30 and
// $38 pick the same arrangement) selects arrangement (address & 7). The TIA still
// answers those accesses (collision reads).
//
// Choices where nothing is documented: the hot spots are decoded on A12 = A7 = A6 = 0,
// A5 = A4 = 1 (so the TIA mirrors $0130, $0230 ... switch too); arrangement 0 at power-up;
// a read of the write port returns the RAM byte (the RAM answers both halves).
class CartridgeWD final : public Cartridge
{
  public:
    static constexpr uInt32 kImageSize = 8192;
    static constexpr const char* kTypeName = "WD";
    static constexpr uInt32 kRamSize = 64;

    CartridgeWD(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeWD"; }
    void reset() override { selectBank(0); }
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    bool inspect(uInt16 address, uInt8& value) const override;
    void poke(uInt16 address, uInt8 value) override;
    const uInt8* accessRam(int& size) override;

    // The arrangement (0-7).
    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myArrangement; }
    uInt16 numberOfBanks() const override { return 8; }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    // Image offset of the byte the window shows at `address`.
    uInt32 romOffset(uInt16 address) const;

    uInt8 myImage[kImageSize];
    uInt8 myRam[kRamSize];
    uInt16 myArrangement;
    BusTap myTap;
};

#endif
