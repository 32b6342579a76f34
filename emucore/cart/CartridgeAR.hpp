#ifndef CARTRIDGEAR_HPP
#define CARTRIDGEAR_HPP

#include "Cartridge.hpp"

#include <vector>

class M6502;

// The Supercharger: 6 KB of RAM in three 2 KB banks and a 2 KB BIOS ROM, games loaded
// from cassette tape. The image is a sequence of tape loads of 8448 bytes (32 pages of
// 256 bytes, then a 256-byte header). Instead of playing the tape, the requested load
// is copied into RAM when the BIOS reaches its load routine at $F850; a small BIOS of
// our own sets the machine up and starts the game.
//
// Every access in the window reaches peek/poke. RAM is written indirectly: an access
// to $1000-$10FF latches the low byte of its address, and an access exactly five
// distinct CPU bus accesses later stores the latch at that address (if writes are on
// and the segment is RAM). An access to $1FF8 instead applies the latch as the
// configuration byte: bit 0 clear powers the BIOS, bit 1 enables writes, bits 2-4 pick
// the banks of the lower ($1000-$17FF) and upper ($1800-$1FFF) segments.
//
// The timing needs the CPU's distinct-access count, which only M6502High keeps; the
// console builds that interpreter for this cartridge whatever the settings ask.
class CartridgeAR final : public Cartridge
{
  public:
    static constexpr uInt32 kLoadSize = 8448;
    static constexpr uInt32 kMaxLoads = 255;  // the load count is kept in 8 bits
    static constexpr uInt32 kBiosOffset = 6144;

    // The factory's entry: refuses (null, with a message) an image without a whole
    // tape load.
    static Cartridge* create(const uInt8* image, uInt32 size);

    // The tape is every whole load of the image (at most kMaxLoads); RAM starts random.
    CartridgeAR(const uInt8* image, uInt32 size);

    const char* name() const override { return "CartridgeAR"; }
    void reset() override;
    void adjustForCycleReset() override;
    // Needs the System's CPU attached first (the console attaches it before any device).
    void install(System& system) override;
    bool save(Serializer& out) override;
    // Refused with nothing changed: segment offsets no configuration produces, counts
    // other than the arrays' sizes, a tape of another length or a load count that does
    // not match it, bytes outside 0-255.
    bool load(Deserializer& in) override;
    uInt8 peek(uInt16 address) override;
    // The byte of the mapped segment, without the access that counts towards a write
    // (or loads the tape at $F850).
    bool inspect(uInt16 address, uInt8& value) const override
    {
      if(!(address & 0x1000))
        return false;
      value = myImage[mySegmentOffsets[(address & 0x0800) ? 1 : 0] + (address & 0x07FF)];
      return true;
    }
    void poke(uInt16 address, uInt8 value) override;

    // Applies configuration `bank` (0-31).
    void selectBank(uInt16 bank) override;
    uInt16 currentBank() const override { return myCurrentConfiguration; }
    uInt16 numberOfBanks() const override { return 32; }
    bool patchByte(uInt16, uInt8) override { return false; }
    const uInt8* imageData(int& size) override;

    // View for tests and debuggers: RAM banks 0-2 then the BIOS (8192 bytes), the
    // segment offsets into it, the flags and the hold.
    const uInt8* memory() const { return myImage; }
    uInt32 segmentOffset(int upper) const { return mySegmentOffsets[upper ? 1 : 0]; }
    bool writeEnabled() const { return myWriteEnabled; }
    bool powered() const { return myPower; }
    bool holdPending() const { return myWritePending; }
    uInt8 dataHold() const { return myDataHoldRegister; }
    uInt32 numberOfLoads() const { return myNumberOfLoads; }

  private:
    void applyConfiguration(uInt8 configuration);
    // Steps 2-5 of every access but the load trap: expiry, latching, configuration,
    // timed store.
    void access(uInt16 address);
    // Copies the first load numbered `load` into RAM and hands its start address and
    // configuration to the BIOS through zero page.
    void loadIntoRam(uInt8 load);
    uInt32 distinctAccesses() const;

    M6502* myCpu = nullptr;
    uInt32 mySegmentOffsets[2];
    uInt8 myImage[8192];
    uInt8 myHeader[256];
    std::vector<uInt8> myLoadImages;
    uInt8 myNumberOfLoads;
    bool myWriteEnabled;
    bool myPower;
    uInt32 myPowerRomCycle;
    uInt8 myDataHoldRegister;
    uInt32 myNumberOfDistinctAccesses;  // CPU count when the hold began
    bool myWritePending;
    uInt8 myCurrentConfiguration;
};

#endif
