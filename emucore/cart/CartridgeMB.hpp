#ifndef CARTRIDGEMB_HPP
#define CARTRIDGEMB_HPP

#include "Cartridge.hpp"

// 64 KB of ROM in 16 banks of 4 KB stepped one at a time: touching (reading or
// writing) offset $FF0 advances to the next bank, after bank 15 back to 0. Install and
// reset start in bank 1.
class CartridgeMB final : public Cartridge
{
  public:
    // Takes the first 65536 bytes of the image (zero-padded when shorter).
    CartridgeMB(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeMB"; }
    void reset() override { selectBank(1); }
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    bool inspect(uInt16 address, uInt8& value) const override
    {
      value = myImage[(uInt32(myCurrentBank) << 12) + (address & 0x0FFF)];
      return true;
    }
    void poke(uInt16 address, uInt8 value) override;

    // Bank (bank & 15): the bank before it, then one step.
    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myCurrentBank; }
    uInt16 numberOfBanks() const override { return 16; }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

  private:
    void advance();

    uInt8 myImage[65536];
    uInt16 myCurrentBank;
};

#endif
