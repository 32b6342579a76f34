#ifndef CARTRIDGEARM_HPP
#define CARTRIDGEARM_HPP

#include "ArmThumb.hpp"
#include "Cartridge.hpp"

#include <memory>

class Serializer;
class Deserializer;

// What the ARM-assisted cartridges (DPC+, CDFJ) share: 32 KB of flash, 8 KB of SRAM at
// ARM address 0x40000000 with the ArmThumb core on both, the three-voice music
// generator of their drivers, and the way a call of the game's ARM code looks to the
// 6507: the cartridge drives $EA (NOP) until the call's time has passed, then JMP and
// the return address (the byte on the bus changes only when the address does, as the
// driver waits for each address change), so the CPU ends where it left off with the
// ARM's run time elapsed. Every access of the window reaches peek/poke.
class CartridgeArm : public Cartridge
{
  public:
    static constexpr uInt32 kImageSize = 32768;
    static constexpr uInt32 kRamSize = 8192;
    static constexpr uInt32 kRamBase = 0x40000000;

    void adjustForCycleReset() override;
    void install(System& system) override;
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

    // ARM clocks and 6507 cycles of the last custom-code call.
    uInt64 lastArmClocks() const { return myLastArmClocks; }
    uInt32 lastCallCycles() const { return myLastCallCycles; }

  protected:
    // The image zero-padded or cut to 32 KB, placed `at` bytes into the flash.
    CartridgeArm(const uInt8* image, uInt32 size, uInt32 at);

    // The image offset of the window's byte `offset` in the current bank.
    virtual uInt32 bankOffset(uInt16 offset) const = 0;

    uInt32 word(uInt32 offset) const
    {
      return uInt32(myRam[offset]) | uInt32(myRam[offset + 1]) << 8 |
             uInt32(myRam[offset + 2]) << 16 | uInt32(myRam[offset + 3]) << 24;
    }
    void setWord(uInt32 offset, uInt32 v)
    {
      for(int i = 0; i < 4; ++i)
        myRam[offset + i] = uInt8(v >> (8 * i));
    }
    // The byte at an ARM address of flash or SRAM (0 elsewhere).
    uInt8 armByte(uInt32 address) const
    {
      if(address - kRamBase < kRamSize)
        return myRam[address - kRamBase];
      return address < kImageSize ? myImage[address] : 0;
    }

    // Music and call state back to power-on.
    void resetArm();
    // Steps the voices' phases up to the current system cycle: 70 MHz / 3501 ticks a
    // second against the 6507's 1193182 cycles.
    void updateMusic();

    // Starts a call as the 6507 sees it. With `entry` non-zero the ARM code there runs
    // first (ARM state at entry, r0 = `arg`, LR = `returnAddress`, SP = `stack`) and the
    // NOPs last its run time; without, a single NOP and the JMP follow.
    void startCall(uInt32 entry, uInt32 returnAddress, uInt32 stack, uInt32 arg);
    // While a call is fed: true with the byte for this read.
    bool feedByte(uInt16 address, uInt8& value);
    bool feeding() const { return myFeed != 0; }

    // The shared part of the state records (after the scheme's own fields): load reads
    // into `loaded` and checks it; apply takes it over.
    struct ArmState
    {
      uInt32 phase[3], frequency[3], musicCycles, feedUntil, callCycles;
      uInt64 remainder;
      int feed, feedAddress, returnAddress;
      uInt8 ram[kRamSize];
    };
    void saveArmState(Serializer& out) const;
    bool loadArmState(Deserializer& in, ArmState& loaded) const;
    void applyArmState(const ArmState& loaded);

    uInt8 myImage[kImageSize];
    uInt8 myRam[kRamSize];
    std::unique_ptr<ArmThumb> myArm;

    uInt32 myPhase[3];
    uInt32 myFrequency[3];

  private:
    uInt32 myMusicCycles;       // system cycle the generator has reached
    uInt64 myMusicRemainder;    // tick fraction, in units of 1 / (3501 * 1193182)
    // A running call: 0 none, 1 NOPs, 2-4 the JMP's three bytes.
    int myFeed;
    uInt16 myFeedAddress;       // address of the last read while feeding
    uInt16 myReturnAddress;     // the JMP's target (0xFFFF until the first read)
    uInt32 myFeedUntil;         // system cycle at which the NOPs may end
    uInt64 myLastArmClocks;
    uInt32 myLastCallCycles;
    bool myArmWarned;
};

#endif
