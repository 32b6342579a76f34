#ifndef CARTRIDGE3F_HPP
#define CARTRIDGE3F_HPP

#include "Cartridge.hpp"

#include <vector>

// An image of any length in 2 KB banks. The lower segment $1000-$17FF shows the
// selected bank, the upper segment $1800-$1FFF always the image's last 2 KB. Every
// write the cartridge receives (it watches the TIA's page $00-$3F as well as its own
// window) goes on to the TIA with the offset as address; a write whose offset is $3F
// or less first selects bank `value` (wrapped to the banks there are). Reads of the
// TIA's page go on to the TIA.
class Cartridge3F : public Cartridge
{
  public:
    // Copies the whole image, zero-padded to a whole number of 2 KB banks (at least one).
    Cartridge3F(const uInt8* image, uInt32 size);

    const char* name() const override { return "Cartridge3F"; }
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    bool inspect(uInt16 address, uInt8& value) const override
    {
      if(!(address & 0x1000))
        return false;
      // windowByte only picks the byte (it hands out a reference for patchByte).
      value = const_cast<Cartridge3F*>(this)->windowByte(address);
      return true;
    }
    void poke(uInt16 address, uInt8 value) override;

    // A bank past the image's end is taken modulo the number of banks.
    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myCurrentBank; }
    uInt16 numberOfBanks() const override { return uInt16(myImage.size() >> 11); }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  protected:
    // The byte a read of the window returns and patchByte overwrites.
    virtual uInt8& windowByte(uInt16 address)
    {
      return myImage[(address & 0x0800) ? myImage.size() - 2048 + (address & 0x07FF)
                                        : (uInt32(myCurrentBank) << 11) + (address & 0x07FF)];
    }

    std::vector<uInt8> myImage;
    uInt16 myCurrentBank;
    bool myBankMapped;   // the lower segment's pages show ROM bank myCurrentBank
    Device* myTia;   // owner of the TIA's page before install: reads and writes go on there
};

#endif
