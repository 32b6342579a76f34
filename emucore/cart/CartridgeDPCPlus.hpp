#ifndef CARTRIDGEDPCPLUS_HPP
#define CARTRIDGEDPCPLUS_HPP

#include "CartridgeArm.hpp"

// The ARM-assisted cartridge of batari Basic's DPC+ kernel: 32 KB of flash holding a
// 3 KB ARM driver, six 4 KB banks for the 6507 (bank 5 at power-on), 4 KB of display
// data and a 1 KB frequency table, and 8 KB of ARM SRAM. The driver is modelled here
// natively; the game's own ARM code ("custom code", started by the 6507 through
// CALLFUNCTION 254/255) runs on the ArmThumb core with the board's memory map.
//
// The driver's state lives in the SRAM where the driver keeps it, so custom code sees
// and changes it as on the board: the data-fetcher pointers, windows, fractional
// pointers and increments, the random number, the parameter buffer and the waveform
// pointers (offsets below); display data is SRAM $0C00-$1BFF, the frequency table
// $1C00-$1FFF. Music phases and frequencies are the driver's FIQ registers, kept here.
//
// 6507 side ($1000-$1FFF, every access through peek/poke): read registers $1000-$1027,
// write registers $1028-$107F (a read there acts as a write of the value on the bus, a
// write to a read register has the read's side effects), ROM of the current bank above,
// bank hot spots $1FF6-$1FFB on any access. Fast fetch: with FASTFETCH = 0, a ROM byte
// $A9 (LDA #) followed by a read of the next address whose ROM byte is below $28 reads
// that register instead. CALLFUNCTION 254/255 runs the custom code as CartridgeArm
// describes.
class CartridgeDPCPlus final : public CartridgeArm
{
  public:
    static constexpr uInt32 kDisplayData = 0x0C00;    // SRAM offset of the display data
    static constexpr uInt32 kFrequencies = 0x1C00;    // SRAM offset of the frequency table
    static constexpr uInt32 kPointers = 0x029C;       // SRAM offsets of the driver's variables
    static constexpr uInt32 kWindows = 0x02BC;
    static constexpr uInt32 kFracPointers = 0x02DC;
    static constexpr uInt32 kFracIncrements = 0x02FC;
    static constexpr uInt32 kRandom = 0x031C;
    static constexpr uInt32 kParamCount = 0x0320;
    static constexpr uInt32 kWaveforms = 0x032C;
    static constexpr uInt32 kRandomReset = 0x2B435044;  // "DPC+"

    // A 32 KB image as the tool chain writes it; a 29 KB image without the driver is
    // placed after the driver's 3 KB; any other length is zero-padded or cut.
    CartridgeDPCPlus(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeDPCPlus"; }
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    // The program's ROM byte (a fast fetch's operand as written); unknown for the
    // fetcher ports and while the driver feeds the 6507.
    bool inspect(uInt16 address, uInt8& value) const override
    {
      const uInt16 offset = address & 0x0FFF;
      if(!(address & 0x1000) || feeding() || offset < 0x80)
        return false;
      value = romByte(offset);
      return true;
    }
    void poke(uInt16 address, uInt8 value) override;
    const uInt8* accessRam(int& size) override;

    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myBank; }
    uInt16 numberOfBanks() const override { return 6; }

    // Register view for tests.
    uInt32 random() const { return word(kRandom); }
    uInt16 pointer(int i) const { return uInt16(word(kPointers + 4 * i) >> 20); }
    uInt8 displayData(uInt16 offset) const { return myRam[kDisplayData + (offset & 0x0FFF)]; }
    bool fastFetch() const { return myFastFetch; }

  private:
    uInt32 bankOffset(uInt16 offset) const override { return 0x0C00 + (uInt32(myBank) << 12) + offset; }
    bool insideWindow(int i) const;
    // peek for the reads its fast path leaves: calls, registers, hot spots, operands.
    uInt8 peekSlow(uInt16 address);
    uInt8 readRegister(uInt8 r);
    uInt8 readFetcher(uInt8 r);
    void writeRegister(uInt8 r, uInt8 v);
    void callFunction(uInt8 function);
    uInt8 romByte(uInt16 offset) const { return myImage[bankOffset(offset)]; }

    uInt16 myBank;
    bool myFastFetch;
    // Fast fetch: a ROM $A9 was just read at this address.
    bool myLdaPending;
    uInt16 myLdaAddress;
};

#endif
