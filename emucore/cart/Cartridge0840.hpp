#ifndef CARTRIDGE0840_HPP
#define CARTRIDGE0840_HPP

#include "BusTap.hpp"
#include "Cartridge.hpp"

// The 0840 ("Econobanking") cartridge: 8 KB of ROM in two 4 KB banks switched by
// accesses outside the window: $0800 selects bank 0, $0840 bank 1. The decoding of the
// other addresses is not documented; the one consistent with the code patterns these
// games carry (NOP $0FFF switching too) is taken: A12 = 0 and A11 = 1 switch, A6 gives
// the bank. The TIA/RIOT mirrors there still answer. Bank 0 at power-up (a choice).
class Cartridge0840 final : public Cartridge
{
  public:
    static constexpr uInt32 kImageSize = 8192;
    static constexpr const char* kTypeName = "0840";

    Cartridge0840(const uInt8* image, uInt32 size);

    const char* name() const override { return "Cartridge0840"; }
    void reset() override { selectBank(0); }
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;

    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myBank; }
    uInt16 numberOfBanks() const override { return 2; }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    uInt8 myImage[kImageSize];
    uInt16 myBank;
    BusTap myTap;
};

#endif
