#ifndef CARTRIDGEFE_HPP
#define CARTRIDGEFE_HPP

#include "Cartridge.hpp"

// 8 KB of ROM in 2 banks of 4 KB chosen by the address the CPU uses: with bit 13 of
// the full address set ($F000-$FFFF) the window shows the first 4 KB, with it clear
// ($D000-$DFFF, $1000-$1FFF) the second. A program moves between them with JSR/RTS.
// Every read of the window therefore reaches peek; writes change nothing.
class CartridgeFE final : public Cartridge
{
  public:
    // Takes the first 8192 bytes of the image (zero-padded when shorter).
    CartridgeFE(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeFE"; }
    void reset() override {}
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override { return myImage[imageIndex(address)]; }
    // The bank is the address's line 13 itself: give the whole address.
    bool inspect(uInt16 address, uInt8& value) const override
    {
      value = myImage[imageIndex(address)];
      return true;
    }
    void poke(uInt16, uInt8) override {}

    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    static uInt32 imageIndex(uInt16 address)
    {
      return ((address & 0x2000) ? 0 : 0x1000) + (address & 0x0FFF);
    }

    uInt8 myImage[8192];
};

#endif
