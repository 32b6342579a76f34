#ifndef CARTRIDGEROMBANKS_HPP
#define CARTRIDGEROMBANKS_HPP

#include "Cartridge.hpp"

// What the schemes with `Banks` banks of 4 KB of ROM, one shown in the window, and no
// RAM share: the image (zero-padded when shorter), the bank shown, its state record (the
// 4 KB bank family's: the name and the bank), patching and the image for debuggers. How
// a bank is chosen is each scheme's own (its install, peek, poke and selectBank).
template<uInt16 Banks>
class CartridgeRomBanks : public Cartridge
{
  public:
    static constexpr uInt32 kImageSize = uInt32(Banks) << 12;

    bool save(Serializer& out) override { return saveBankRecord(out, Banks, myBank, nullptr, 0); }
    bool load(Deserializer& in) override
    {
      uInt16 bank;
      if(!loadBankRecord(in, Banks, bank, nullptr, 0))
        return false;
      selectBank(bank);
      return true;
    }

    uInt16 currentBank() const override { return myBank; }
    uInt16 numberOfBanks() const override { return Banks; }
    bool patchByte(uInt16 address, uInt8 value) override
    {
      myImage[romOffset(address)] = value;
      return true;
    }
    const uInt8* imageData(int& size) override
    {
      size = int(kImageSize);
      return myImage;
    }

  protected:
    CartridgeRomBanks(const uInt8* image, uInt32 size, uInt16 bank)
      : myBank(bank)
    {
      copyImage(myImage, kImageSize, image, size);
    }

    // The image byte the window shows at `address`.
    uInt32 romOffset(uInt16 address) const { return (uInt32(myBank) << 12) + (address & 0x0FFF); }
    // Shows `bank` (below Banks) in the window's pages from $1000 up to `end`.
    void showBank(uInt16 bank, uInt16 end = 0x2000)
    {
      myBank = bank;
      mapPages(0x1000, end, myImage + (uInt32(bank) << 12), nullptr, 0x0FFF);
    }

    uInt8 myImage[kImageSize];
    uInt16 myBank;
};

#endif
