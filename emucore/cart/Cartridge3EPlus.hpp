#ifndef CARTRIDGE3EPLUS_HPP
#define CARTRIDGE3EPLUS_HPP

#include "Cartridge.hpp"

#include <vector>

// The successor of 3E: the window is four 1 KB slots ($1000, $1400, $1800, $1C00), each
// holding one 1 KB ROM bank (up to 64, image bytes 1024 n ...) or one 512-byte RAM bank
// (64 of them, 32 KB). A write to $3F maps ROM bank (value & $3F) into slot value >> 6,
// a write to $3E maps RAM bank (value & $3F) there; both writes go on to the TIA (they
// are no TIA registers), as do reads of the TIA's page the cartridge watches. A RAM slot
// is read at its first 512 bytes and written at the second 512; a read of the write
// half returns the value on the bus, a write to the read half changes nothing.
//
// Power-on: ROM bank 0 in slot 3 (the reset vector is image bytes $3FC-$3FD), and, as
// one tool chain's header has it, ROM banks 3, 2, 1 in slots 0, 1, 2; programs map each
// slot before they use it. A ROM bank past the image's end wraps. RAM starts random.
class Cartridge3EPlus final : public Cartridge
{
  public:
    // The image zero-padded to whole 1 KB banks, at most 64 of them.
    Cartridge3EPlus(const uInt8* image, uInt32 size);

    const char* name() const override { return "Cartridge3EPlus"; }
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;
    const uInt8* accessRam(int& size) override;

    // The ROM bank shown in slot 3 (the "current bank" of a debugger's view).
    void selectBank(uInt16 bank) override { mapSlot(3, false, uInt8(bank)); }
    uInt16 currentBank() const override { return mySlots[3] & 0x3F; }
    uInt16 numberOfBanks() const override { return uInt16(myImage.size() >> 10); }
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

    // Slot s's contents: bit 6 set for RAM, bits 5-0 the bank.
    uInt8 slot(int s) const { return mySlots[s & 3]; }

  private:
    static constexpr uInt32 kRamSize = 64 * 512;
    void mapSlot(int slot, bool ram, uInt8 bank);

    std::vector<uInt8> myImage;
    uInt8 myRam[kRamSize];
    uInt8 mySlots[4];
    Device* myTia;
};

#endif
