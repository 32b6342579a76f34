#ifndef CARTRIDGEFASC_HPP
#define CARTRIDGEFASC_HPP

#include "Cartridge.hpp"

// 12 KB of ROM in 3 banks of 4 KB,
// plus 256 bytes of RAM written at $1000-$10FF and read at $1100-$11FF.
// Touching (reading or writing) offsets $FF8..$FFA selects banks 0..2.
// Starts in bank 2 after install and reset.
class CartridgeFASC : public Cartridge
{
  public:
    // Takes the first 12288 bytes of the image (zero-padded when shorter).
    CartridgeFASC(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeFASC"; }
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;
    const uInt8* accessRam(int& size) override;

    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myCurrentBank; }
    uInt16 numberOfBanks() const override { return kBanks; }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    static constexpr uInt16 kBanks = 3;
    static constexpr uInt16 kFirstHotSpot = 0x0FF8;  // offset selecting bank 0
    static constexpr uInt16 kStartBank = 2;
    static constexpr uInt16 kRamSize = 256;
    static constexpr uInt16 kBankStart = 0x1200;  // window above the RAM ports

    // Switches on the hot-spot offsets; any other offset is left alone.
    void checkHotSpot(uInt16 offset)
    {
      if(offset >= kFirstHotSpot && offset < kFirstHotSpot + kBanks)
        selectBank(uInt16(offset - kFirstHotSpot));
    }

    uInt8 myImage[12288];
    uInt16 myCurrentBank;
    uInt8 myRam[kRamSize];
};

#endif
