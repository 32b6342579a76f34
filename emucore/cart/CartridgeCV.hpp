#ifndef CARTRIDGECV_HPP
#define CARTRIDGECV_HPP

#include "Cartridge.hpp"

// 2 KB of ROM at $1800-$1FFF and 1 KB of RAM below it, written at $1400-$17FF and
// read at $1000-$13FF. No banks; reading the write port returns ROM bytes.
class CartridgeCV final : public Cartridge
{
  public:
    // The ROM is the image's last 2048 bytes (an image shorter than that ends at the
    // ROM's end, zeros before it). A 4096-byte image brings the RAM's power-on bytes in
    // its first 1024 bytes; with any other length the RAM starts random.
    CartridgeCV(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeCV"; }
    void reset() override {}
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override { return myRom[address & 0x07FF]; }
    bool inspect(uInt16 address, uInt8& value) const override
    {
      value = myRom[address & 0x07FF];
      return true;
    }
    void poke(uInt16, uInt8) override {}
    const uInt8* accessRam(int& size) override;

    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    uInt8 myRom[2048];
    uInt8 myRam[1024];
};

#endif
