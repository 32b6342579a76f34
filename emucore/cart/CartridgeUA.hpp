#ifndef CARTRIDGEUA_HPP
#define CARTRIDGEUA_HPP

#include "Cartridge.hpp"

// 8 KB of ROM in 2 banks of 4 KB filling the window, switched by touching (reading or
// writing) bus address $0220 (bank 0) or $0240 (bank 1), both in the TIA's range. The
// cartridge takes over the pages holding them and hands every access there on to the
// TIA (the page's owner before install), the switching access included.
class CartridgeUA final : public Cartridge
{
  public:
    // Takes the first 8192 bytes of the image (zero-padded when shorter).
    CartridgeUA(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeUA"; }
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;

    // Banks past 1 are ignored.
    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myCurrentBank; }
    uInt16 numberOfBanks() const override { return 2; }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    // Switches on the two hot spots; true for an access outside the window.
    bool checkHotSpot(uInt16 address);

    uInt8 myImage[8192];
    uInt16 myCurrentBank;
    Device* myTia;   // owner of the page of $0220 before install
};

#endif
