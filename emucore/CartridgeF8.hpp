#ifndef CARTRIDGEF8_HPP
#define CARTRIDGEF8_HPP

#include "Cartridge.hpp"

// 8 KB of ROM in 2 banks of 4 KB.
// Touching (reading or writing) offset $FF8 selects bank 0, offset $FF9 bank 1.
// Starts in bank 1 after install and reset.
class CartridgeF8 : public Cartridge
{
  public:
    // Takes the first 8192 bytes of the image (zero-padded when shorter).
    CartridgeF8(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeF8"; }
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;

    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myCurrentBank; }
    uInt16 numberOfBanks() const override { return kBanks; }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    static constexpr uInt16 kBanks = 2;
    static constexpr uInt16 kFirstHotSpot = 0x0FF8;  // offset selecting bank 0
    static constexpr uInt16 kStartBank = 1;
    static constexpr uInt16 kBankStart = 0x1000;

    // Switches on the hot-spot offsets; any other offset is left alone.
    void checkHotSpot(uInt16 offset)
    {
      if(offset >= kFirstHotSpot && offset < kFirstHotSpot + kBanks)
        selectBank(uInt16(offset - kFirstHotSpot));
    }

    uInt8 myImage[8192];
    uInt16 myCurrentBank;
};

#endif
