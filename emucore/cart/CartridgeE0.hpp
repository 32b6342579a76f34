#ifndef CARTRIDGEE0_HPP
#define CARTRIDGEE0_HPP

#include "Cartridge.hpp"

// 8 KB of ROM in 8 slices of 1 KB, seen through four 1 KB segments of the window:
// segment k covers $1000 + $400k .. $13FF + $400k. Touching (reading or writing)
// offsets $FE0-$FE7 puts slice (offset & 7) into segment 0, $FE8-$FEF into segment 1,
// $FF0-$FF7 into segment 2; segment 3 always shows slice 7. After install and reset
// segments 0-2 show slices 4, 5 and 6.
class CartridgeE0 final : public Cartridge
{
  public:
    // Takes the first 8192 bytes of the image (zero-padded when shorter).
    CartridgeE0(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeE0"; }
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

    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    // Shows `slice` in `segment` (0-2) and points the segment's pages at it.
    void setSegment(uInt16 segment, uInt16 slice);
    // Hot spots $FE0-$FF7: the segment and slice they select.
    void checkHotSpot(uInt16 offset);
    // Byte of the image the window shows at `address`.
    uInt32 imageIndex(uInt16 address) const
    {
      return (uInt32(mySlice[(address >> 10) & 3]) << 10) + (address & 0x03FF);
    }

    uInt8 myImage[8192];
    uInt16 mySlice[4];
};

#endif
