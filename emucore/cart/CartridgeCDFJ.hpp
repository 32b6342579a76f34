#ifndef CARTRIDGECDFJ_HPP
#define CARTRIDGECDFJ_HPP

#include "CartridgeArm.hpp"

// The CDFJ cartridge: 32 KB of flash holding a 2 KB ARM driver, the game's ARM code
// from $0800, and seven 4 KB banks for the 6507 at image $1000 + $1000 k (bank 6 at
// power-on); 8 KB of SRAM with the driver's copy at $0000-$07FF and the display data
// from $0800. The driver is modelled here natively, the game's ARM code runs on the
// ArmThumb core (CALLFN), and the driver's four music helpers that code calls (Thumb
// entries $0751, $0755, $0759, $075D) are provided natively too.
//
// 6507 side: DSWRITE $1FF0, DSPTR $1FF1, SETMODE $1FF2 and CALLFN $1FF3 take the value
// on the bus whatever the access; $1FF4 selects bank 6 and $1FF5-$1FFB banks 0-6; the
// rest is ROM. No read registers: with fast fetch on (SETMODE low nibble 0) the operand
// of a ROM LDA # ($A9) below $24 is replaced by a byte of data stream 0-34 ($23: the
// audio sample), and the operands of a ROM JMP $0000 / JMP $0001 by two bytes of stream
// 33 / 34 (fast jump).
//
// Streams: pointer n (12.8 fixed point in bits 31-12: byte offset into the display data
// and fraction) at SRAM $0098 + 4 n, increment n (whole << 8 | fraction) at $0124 + 4 n;
// a read returns the byte at the pointer and adds increment << 12. Stream 32 is the one
// DSPTR/DSWRITE use. These start as the driver copy's bytes (games set them up).
class CartridgeCDFJ final : public CartridgeArm
{
  public:
    static constexpr uInt32 kDisplayData = 0x0800;   // SRAM offsets
    static constexpr uInt32 kPointers = 0x0098;
    static constexpr uInt32 kIncrements = 0x0124;
    static constexpr uInt32 kWaveforms = 0x01B0;

    CartridgeCDFJ(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeCDFJ"; }
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;
    const uInt8* accessRam(int& size) override;

    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myBank; }
    uInt16 numberOfBanks() const override { return 7; }

    // Register view for tests.
    uInt32 streamPointer(int n) const { return word(kPointers + 4 * n); }
    uInt8 displayData(uInt16 offset) const { return myRam[kDisplayData + (offset & 0x0FFF)]; }
    uInt8 mode() const { return myMode; }
    uInt32 frequency(int v) const { return myFrequency[v]; }

  private:
    uInt32 bankOffset(uInt16 offset) const override { return 0x1000 + (uInt32(myBank) << 12) + offset; }
    uInt8 romByte(uInt16 offset) const { return myImage[bankOffset(offset)]; }
    uInt8 readStream(int n);
    uInt8 sample();
    void writeRegister(uInt16 offset, uInt8 value);
    static void helper(void* context, ArmThumb& arm, uInt32 address);

    uInt16 myBank;
    uInt8 myMode;           // SETMODE: low nibble 0 = fast fetch, high nibble 0 = samples
    uInt8 myWaveShift[3];   // the phase bits a music voice skips (27: 32-byte waves)
    // Fast fetch in progress: 0 none, 1 an LDA # operand next, 2/3 the low/high byte of
    // a fast jump next; at the address after myFetchAddress.
    int myFetch;
    uInt16 myFetchAddress;
    int myJumpStream;
};

#endif
