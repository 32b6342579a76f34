#ifndef CARTRIDGEMB_HPP
#define CARTRIDGEMB_HPP

#include "CartridgeRomBanks.hpp"

// 64 KB of ROM in 16 banks of 4 KB stepped one at a time: touching (reading or
// writing) offset $FF0 advances to the next bank, after bank 15 back to 0. Install and
// reset start in bank 1.
class CartridgeMB final : public CartridgeRomBanks<16>
{
  public:
    // Takes the first 65536 bytes of the image (zero-padded when shorter).
    CartridgeMB(const uInt8* image, uInt32 size) : CartridgeRomBanks(image, size, 1) {}

    const char* name() const override { return "CartridgeMB"; }
    void reset() override { selectBank(1); }
    void install(System& system) override;
    uInt8 peek(uInt16 address) override;
    bool inspect(uInt16 address, uInt8& value) const override
    {
      value = myImage[romOffset(address)];
      return true;
    }
    void poke(uInt16 address, uInt8 value) override;

    // Bank (bank & 15): the bank before it, then one step.
    void selectBank(uInt16 bank) override;

  private:
    void advance();
};

#endif
