#ifndef CARTRIDGE3E_HPP
#define CARTRIDGE3E_HPP

#include "Cartridge3F.hpp"

// Cartridge3F plus 32 KB of RAM in 32 blocks of 1 KB that can replace the lower
// segment: a write to offset $3F selects ROM bank `value`, a write to offset $3E RAM
// block (value & 31), read at $1000-$13FF and written at $1400-$17FF. Other offsets
// select nothing; every write still goes on to the TIA.
class Cartridge3E final : public Cartridge3F
{
  public:
    // Copies the whole image as Cartridge3F does; the RAM starts random.
    Cartridge3E(const uInt8* image, uInt32 size);

    const char* name() const override { return "Cartridge3E"; }
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    void poke(uInt16 address, uInt8 value) override;
    const uInt8* accessRam(int& size) override;

    // Banks below 256 are ROM banks as in Cartridge3F; 256 + n is RAM block (n & 31).
    // numberOfBanks counts the ROM banks only.
    void selectBank(uInt16 bank) override;

  private:
    static constexpr uInt16 kRamBank = 256;

    uInt8* ramBlock() { return myRam + ((myCurrentBank - kRamBank) << 10); }
    // With a RAM block selected, the lower segment's ports both show its bytes.
    uInt8& windowByte(uInt16 address) override
    {
      if(myCurrentBank >= kRamBank && !(address & 0x0800))
        return ramBlock()[address & 0x03FF];
      return Cartridge3F::windowByte(address);
    }

    uInt8 myRam[32768];
};

#endif
