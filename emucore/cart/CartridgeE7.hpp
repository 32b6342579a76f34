#ifndef CARTRIDGEE7_HPP
#define CARTRIDGEE7_HPP

#include "Cartridge.hpp"

// 16 KB of ROM in 8 slices of 2 KB plus 2 KB of RAM (a 1 KB block and four 256-byte
// blocks). The lower segment $1000-$17FF shows slice 0-6, or with "slice" 7 the 1 KB
// block (written at $1000-$13FF, read at $1400-$17FF). The upper segment holds the
// selected 256-byte block (written at $1800-$18FF, read at $1900-$19FF) and slice 7
// at $1A00-$1FFF. Touching offsets $FE0-$FE7 selects the lower slice, $FE8-$FEB the
// 256-byte block. Install and reset select block 0 and slice 0.
class CartridgeE7 final : public Cartridge
{
  public:
    // Takes the first 16384 bytes of the image (zero-padded when shorter); the RAM
    // starts random.
    CartridgeE7(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeE7"; }
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    bool inspect(uInt16 address, uInt8& value) const override
    {
      value = myImage[imageIndex(address)];
      return true;
    }
    void poke(uInt16 address, uInt8 value) override;
    const uInt8* accessRam(int& size) override;

    // The lower segment's slice; 7 is the 1 KB RAM block. Slices past 7 are ignored.
    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return mySlice[0]; }
    uInt16 numberOfBanks() const override { return 8; }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    void selectRamBlock(uInt16 block);
    void checkHotSpot(uInt16 offset);
    // Byte of the image the window's ROM shows at `address` (also for the RAM ports,
    // which read as ROM through peek).
    uInt32 imageIndex(uInt16 address) const
    {
      return (uInt32(mySlice[(address >> 11) & 1]) << 11) + (address & 0x07FF);
    }

    uInt8 myImage[16384];
    uInt8 myRam[2048];     // bytes 0-1023: the 1 KB block; then the four 256-byte blocks
    uInt16 mySlice[2];     // lower and upper segment (the upper is always 7)
    uInt16 myRamBlock;
};

#endif
