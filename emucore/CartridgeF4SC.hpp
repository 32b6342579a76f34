#ifndef CARTRIDGEF4SC_HPP
#define CARTRIDGEF4SC_HPP

#include "Cartridge.hpp"

// 32 KB of ROM in 8 banks of 4 KB,
// plus 128 bytes of RAM written at $1000-$107F and read at $1080-$10FF.
// Touching (reading or writing) offsets $FF4..$FFB selects banks 0..7.
// Starts in bank 7 after install and reset.
class CartridgeF4SC : public Cartridge
{
  public:
    // Takes the first 32768 bytes of the image (zero-padded when shorter).
    CartridgeF4SC(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeF4SC"; }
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
    static constexpr uInt16 kBanks = 8;
    static constexpr uInt16 kFirstHotSpot = 0x0FF4;  // offset selecting bank 0
    static constexpr uInt16 kStartBank = 7;
    static constexpr uInt16 kRamSize = 128;
    static constexpr uInt16 kBankStart = 0x1100;  // window above the RAM ports

    // Switches on the hot-spot offsets; any other offset is left alone.
    void checkHotSpot(uInt16 offset)
    {
      if(offset >= kFirstHotSpot && offset < kFirstHotSpot + kBanks)
        selectBank(uInt16(offset - kFirstHotSpot));
    }

    uInt8 myImage[32768];
    uInt16 myCurrentBank;
    uInt8 myRam[kRamSize];
};

#endif
