#ifndef CARTRIDGEDPC_HPP
#define CARTRIDGEDPC_HPP

#include "Cartridge.hpp"

// A cartridge with a display processor chip: 8 KB of program ROM in two 4 KB banks
// switched like F8 (touching offset $FF8 selects bank 0, $FF9 bank 1; bank 1 after
// install and reset), plus 2 KB of display ROM read through eight data fetchers, a
// random-number register and a three-voice music amplitude register.
//
// The chip answers reads at $1000-$103F and writes at $1040-$107F; those pages and the
// hot-spot page reach peek/poke, the rest of the window is read directly. Every write
// anywhere in the window (the ROM pages have no direct write) steps the random number.
//
// Fetcher i reads display[2047 - counter i] and then counts down (11 bits, wrapping);
// its flag turns $FF when the counter's low byte meets the top register and $00 when it
// meets the bottom register. Fetchers 5-7 in music mode keep their counters.
class CartridgeDPC final : public Cartridge
{
  public:
    static constexpr uInt32 kProgramSize = 8192;
    static constexpr uInt32 kDisplaySize = 2048;
    // The image length imageData reports; bytes past the two ROMs are kept as received
    // but not used.
    static constexpr uInt32 kImageCopySize = 10495;

    // Program ROM from image bytes 0-8191, display ROM from 8192-10239; an image shorter
    // than that reads as zeros where it ends.
    CartridgeDPC(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeDPC"; }
    void reset() override;
    void adjustForCycleReset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    // A record with a bank other than 0 or 1, a group count other than the register
    // count, or a byte register outside 0-255 is refused with nothing changed; the
    // counters are kept to their 11 bits.
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    // The program ROM; the fetchers' registers ($1000-$103F) move when read.
    bool inspect(uInt16 address, uInt8& value) const override
    {
      const uInt16 offset = address & 0x0FFF;
      if(!(address & 0x1000) || offset <= 0x03F)
        return false;
      value = myProgramImage[(uInt32(myCurrentBank) << 12) + offset];
      return true;
    }
    void poke(uInt16 address, uInt8 value) override;

    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myCurrentBank; }
    uInt16 numberOfBanks() const override { return 2; }
    bool patchByte(uInt16 address, uInt8 value) override;
    // The image as received (10495 bytes, zero-padded), with the program and display
    // ROMs as they are now (patches included) over its first 10240 bytes.
    const uInt8* imageData(int& size) override;

    // Register view for tests and debuggers.
    uInt8 top(int i) const { return myTops[i]; }
    uInt8 bottom(int i) const { return myBottoms[i]; }
    uInt16 counter(int i) const { return myCounters[i]; }
    uInt8 flag(int i) const { return myFlags[i]; }
    bool musicMode(int i) const { return i >= 5 && myMusicMode[i - 5]; }
    uInt8 randomNumber() const { return myRandomNumber; }

  private:
    // The random number's next value: a left shift taking in bit 0 from bits 0, 3, 5
    // and 6 of the mask $69 as selected by the low four bits.
    void clockRandomNumber()
    {
      const uInt8 r = myRandomNumber;
      myRandomNumber = uInt8((r << 1) | ((1u << (r & 15)) & 0x69));
    }

    uInt16 myCurrentBank;
    uInt8 myProgramImage[kProgramSize];
    uInt8 myDisplayImage[kDisplaySize];
    uInt8 myImageCopy[kImageCopySize];

    uInt8 myTops[8];
    uInt8 myBottoms[8];
    uInt16 myCounters[8];
    uInt8 myFlags[8];
    bool myMusicMode[3];   // fetchers 5, 6, 7
    uInt8 myRandomNumber;

    // System cycle of the last music read or reset.
    uInt32 mySystemCycles;
    // Carried through state records only (× 100000000 as an integer).
    double myFractionalClocks;
};

#endif
