#ifndef CARTRIDGECDFJ_HPP
#define CARTRIDGECDFJ_HPP

#include "CartridgeArm.hpp"

// The CDF family of cartridges, in three driver versions: early CDF, CDFJ and CDFJ+.
// Flash holds a 2 KB ARM driver at $0000, the game's ARM code and seven 4 KB banks for
// the 6507; SRAM holds the driver's copy at $0000-$07FF and the display data from $0800.
// The driver is modelled here natively, the game's ARM code runs on the ArmThumb core
// (CALLFN), and the driver's four music helpers that code calls (Thumb entries $0751,
// $0755, $0759, $075D) are provided natively too.
//
// 6507 side: DSWRITE $1FF0, DSPTR $1FF1, SETMODE $1FF2 and CALLFN $1FF3 take the value
// on the bus whatever the access; the rest of the window is ROM. No read registers:
// with fast fetch on (SETMODE low nibble 0) the operand of a ROM LDA # is replaced by a
// byte of a data stream or the audio sample, and the operands of a ROM JMP $0000 (and
// JMP $0001) by two bytes of a jump stream (fast jump).
//
// CDFJ: 32 KB; banks at image $1000 + $1000 k, bank 6 at power-on, $1FF4 selects 6 and
// $1FF5-$1FFB 0-6. Stream n's pointer (SRAM $0098 + 4 n) is 12.8 fixed point in bits
// 31-12, its increment ($0124 + 4 n) whole << 8 | fraction, added << 12 per read.
// Operands $00-$22 read streams 0-34 (32: the DSPTR/DSWRITE one, 33/34 the jump
// streams), $23 the audio sample. CALLFN runs the ARM code at $0800 (ARM state).
//
// Early CDF: as CDFJ but with one jump stream (33, JMP $0000 only) and the audio
// sample at operand $22 ($23 is a constant). Where its driver keeps the stream tables
// is not documented: CDFJ's places are used.
//
// CDFJ+: 32 KB to 512 KB (images past 32 KB get 32 KB of SRAM, 32 KB images 8 KB); banks
// at image $0800 + $1000 k, bank 0 at power-on, $1FF4-$1FFA select 0-6 and $1FFB 0.
// Pointers are 16.16 (byte offset in bits 31-16), increments are added << 8. Fast fetch
// takes LDA # and the two opcodes the game's build patched in at image $034C and $0350
// ($A2 LDX #, $A0 LDY #, or $A9 again for none); an operand o reads stream o - OFF
// (OFF = image byte $03E0) when that is 0-34 and the sample when it is 35, which lags
// one read behind (each read returns the sample computed at the read before). CALLFN
// runs the Thumb/ARM code whose address is the word at flash $17F8, with the stack at
// the word at $17F4; a call with the value 0 leaves the bus alone (no NOPs fed). Its
// code may use the microcontroller's Timer1 (T1TCR, T1TC, T1PR at 0xE0008004-0C) to
// budget its time: it counts the ARM clock through the peripheral divider (APBDIV at
// 0xE01FC100, which the driver leaves at 0: a quarter) and the prescaler.
class CartridgeCDFJ final : public CartridgeArm
{
  public:
    enum class Version { CDF, CDFJ, CDFJPlus };

    static constexpr uInt32 kDisplayData = 0x0800;   // SRAM offsets
    static constexpr uInt32 kPointers = 0x0098;
    static constexpr uInt32 kIncrements = 0x0124;
    static constexpr uInt32 kWaveforms = 0x01B0;

    // Null after an "ERROR: ..." line when the image size does not fit the version.
    static Cartridge* create(const uInt8* image, uInt32 size, Version version);

    CartridgeCDFJ(const uInt8* image, uInt32 size, Version version = Version::CDFJ);

    const char* name() const override;
    void adjustForCycleReset() override;
    void reset() override;
    void install(System& system) override;
    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    // The program's ROM byte (a fast fetch's operand as written); unknown for the
    // ports the driver samples the bus at and while it feeds the 6507.
    bool inspect(uInt16 address, uInt8& value) const override
    {
      const uInt16 offset = address & 0x0FFF;
      if(!(address & 0x1000) || feeding() || (offset >= 0x0FF0 && offset <= 0x0FF3))
        return false;
      value = romByte(offset);
      return true;
    }
    void poke(uInt16 address, uInt8 value) override;
    const uInt8* accessRam(int& size) override;

    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myBank; }
    uInt16 numberOfBanks() const override { return 7; }

    // Register view for tests.
    Version version() const { return myVersion; }
    uInt32 streamPointer(int n) const { return word(kPointers + 4 * n); }
    uInt8 displayData(uInt32 offset) const { return ramByte(kDisplayData + offset); }
    uInt8 mode() const { return myMode; }
    uInt32 frequency(int v) const { return myFrequency[v]; }
    // What the game's ARM code does to point stream n somewhere.
    void setStream(int n, uInt32 pointer, uInt32 increment)
    {
      setWord(kPointers + 4 * n, pointer);
      setWord(kIncrements + 4 * n, increment);
    }

  private:
    bool plus() const { return myVersion == Version::CDFJPlus; }
    uInt32 bankOffset(uInt16 offset) const override
    {
      return (plus() ? 0x0800 : 0x1000) + (uInt32(myBank) << 12) + offset;
    }
    uInt8 romByte(uInt16 offset) const { return myImage[bankOffset(offset)]; }
    uInt8 ramByte(uInt32 offset) const { return offset < ramSize() ? myRam[offset] : 0; }
    // The display-data byte at the pointer's offset, and the pointer's step of one byte.
    uInt32 ddOffset(uInt32 pointer) const { return pointer >> (plus() ? 16 : 20); }
    uInt32 oneByte() const { return plus() ? 0x10000u : 0x100000u; }
    // The stream an LDA # (or LDX #/LDY # in CDFJ+) operand reads: 0-34, 35 for the
    // audio sample, or -1 for an ordinary constant.
    int operandStream(uInt8 operand) const;
    // peek for the reads its fast path leaves: calls, registers, hot spots, fast fetch.
    uInt8 peekSlow(uInt16 address);
    uInt8 readStream(int n);
    uInt8 amplitude();
    uInt8 sample();
    void writeRegister(uInt16 offset, uInt8 value);
    void checkHotSpot(uInt16 offset);
    static void helper(void* context, ArmThumb& arm, uInt32 address);
    static bool peripheral(void* context, ArmThumb& arm, uInt32 address, uInt32& value,
                           bool write);
    // ARM clocks since cycle 0 of the bus: the 6507's time, and the running call's.
    uInt64 clockNow(const ArmThumb* arm) const;
    // Timer1 brought up to the present.
    void updateTimer(const ArmThumb* arm);

    const Version myVersion;
    // CDFJ+ build options read from the driver: the opcodes that fast fetch takes
    // besides LDA #, and the operand offset.
    uInt8 myFastOpcodes[2];
    uInt8 myOperandOffset;

    uInt16 myBank;
    uInt8 myMode;           // SETMODE: low nibble 0 = fast fetch, high nibble 0 = samples
    uInt8 myWaveShift[3];   // the phase bits a music voice skips (27: 32-byte waves)
    uInt8 myAmplitude;      // CDFJ+: the sample the next AMPLITUDE read returns
    // Fast fetch in progress: 0 none, 1 an LDA # operand next, 2/3 the low/high byte of
    // a fast jump next; at the address after myFetchAddress.
    int myFetch;
    uInt16 myFetchAddress;
    int myJumpStream;

    // CDFJ+ Timer1: control (bit 0 counts, bit 1 holds it at 0), prescaler, count, the
    // ARM clocks not yet counted, and the clock it was last brought up to; APBDIV.
    uInt32 myTimerControl;
    uInt32 myTimerPrescale;
    uInt32 myTimerCount;
    uInt64 myTimerRemainder;
    uInt64 myTimerClock;
    uInt32 myApbDivider;
};

#endif
