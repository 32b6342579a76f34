#ifndef CARTRIDGEFIXEDROM_HPP
#define CARTRIDGEFIXEDROM_HPP

#include "Cartridge.hpp"
#include "System.hpp"

// The common shape of the schemes without banks: `Size` bytes of ROM (2 KB or 4 KB),
// repeated through the whole 4 KB window. Every page reads straight from the image;
// writes reach poke and change nothing. The state record holds only the name.
template <uInt16 Size>
class CartridgeFixedRom : public Cartridge
{
  static_assert(Size <= 0x1000 && (Size & (Size - 1)) == 0,
                "the image must repeat evenly through the 4 KB window");

  public:
    void reset() override {}
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override { return myImage[address & kOffsetMask]; }
    void poke(uInt16, uInt8) override {}

    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  protected:
    static constexpr uInt16 kOffsetMask = Size - 1;

    // Takes the first `Size` bytes of the image; a shorter image is repeated to fill them.
    CartridgeFixedRom(const uInt8* image, uInt32 size)
    {
      repeatImage(myImage, sizeof(myImage), image, size);
    }

  private:
    uInt8 myImage[Size];
};

template <uInt16 Size>
void CartridgeFixedRom<Size>::install(System& system)
{
  mySystem = &system;
  const uInt16 mask = system.pageMask();
  VCS_ASSERT((0x1000 & mask) == 0);
  // Every page of the window reads straight from the image; writes reach poke.
  mapPages(0x1000, 0x2000, myImage, nullptr, kOffsetMask);
}

template <uInt16 Size>
bool CartridgeFixedRom<Size>::save(Serializer& out)
{
  return saveBankRecord(out, 0, 0, nullptr, 0);
}

template <uInt16 Size>
bool CartridgeFixedRom<Size>::load(Deserializer& in)
{
  uInt16 bank;
  return loadBankRecord(in, 0, bank, nullptr, 0);
}

template <uInt16 Size>
bool CartridgeFixedRom<Size>::patchByte(uInt16 address, uInt8 value)
{
  myImage[address & kOffsetMask] = value;
  return true;
}

template <uInt16 Size>
const uInt8* CartridgeFixedRom<Size>::imageData(int& size)
{
  size = int(sizeof(myImage));
  return myImage;
}

#endif
