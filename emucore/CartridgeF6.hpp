#ifndef CARTRIDGEF6_HPP
#define CARTRIDGEF6_HPP

#include "Cartridge.hpp"

// 16 KB of ROM in 4 banks of 4 KB.
// Touching (reading or writing) offsets $FF6..$FF9 selects banks 0..3.
// Starts in bank 0 after install and reset.
class CartridgeF6 : public Cartridge
{
  public:
    // Takes the first 16384 bytes of the image (zero-padded when shorter).
    CartridgeF6(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeF6"; }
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
    static constexpr uInt16 kBanks = 4;
    static constexpr uInt16 kFirstHotSpot = 0x0FF6;  // offset selecting bank 0
    static constexpr uInt16 kStartBank = 0;
    static constexpr uInt16 kBankStart = 0x1000;

    // Switches on the hot-spot offsets; any other offset is left alone.
    void checkHotSpot(uInt16 offset)
    {
      if(offset >= kFirstHotSpot && offset < kFirstHotSpot + kBanks)
        selectBank(uInt16(offset - kFirstHotSpot));
    }

    uInt8 myImage[16384];
    uInt16 myCurrentBank;
};

#endif
