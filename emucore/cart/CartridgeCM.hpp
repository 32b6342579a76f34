#ifndef CARTRIDGECM_HPP
#define CARTRIDGECM_HPP

#include "BusTap.hpp"
#include "Cartridge.hpp"

// The Spectravideo CompuMate: 16 KB of ROM in four 4 KB banks and 2 KB of RAM, switched
// not by cartridge addresses but by the RIOT's port A, whose lines run to the cartridge
// as well as to the keyboard (CompuMate in the controllers). The cartridge watches the
// program's writes to SWCHA and SWACNT on their way to the RIOT (it takes over the
// RIOT's register pages and hands every access on) and follows the lines they drive:
// an output pin as written, an input pin floating high.
//   D1-D0  bank shown at $1000-$1FFF
//   D4     RAM enable: 0 = the RAM at $1800-$1FFF, 1 = the bank's ROM there
//   D5     while the RAM is on, its direction: 1 = writes store, 0 = writes are lost
// So at power-on (port A all inputs) bank 3 shows and the RAM is off.
//
// Choices where the one description is silent or contradicts itself (each tested):
// - D4 low enables the RAM (as its line for D4 says; its notes on D5 read the other
//   way round); D5 is the direction only while the RAM is on (the keyboard's counter
//   reset otherwise).
// - The RAM has one port: a read gives the RAM byte in either direction, a write
//   while it reads is lost.
class CartridgeCM final : public Cartridge
{
  public:
    static constexpr uInt32 kImageSize = 16384;
    static constexpr const char* kTypeName = "CM";
    static constexpr uInt32 kRamSize = 2048;

    CartridgeCM(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeCM"; }
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;
    const uInt8* accessRam(int& size) override;

    // Shows a bank until the program drives D1-D0 again.
    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myBank; }
    uInt16 numberOfBanks() const override { return 4; }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

    // Port A's levels as the cartridge sees them.
    uInt8 portLevels() const { return uInt8((mySwcha & mySwacnt) | ~mySwacnt); }

  private:
    // Follows the port's levels: bank and RAM mapping.
    void followPort();
    void mapWindow();
    bool ramOn() const { return (portLevels() & 0x10) == 0; }
    bool ramWrites() const { return ramOn() && (portLevels() & 0x20) != 0; }

    uInt8 myImage[kImageSize];
    uInt8 myRam[kRamSize];
    uInt8 mySwcha;     // port A as last written, and its directions (1 = output)
    uInt8 mySwacnt;
    uInt16 myBank;
    BusTap myTap;
};

#endif
