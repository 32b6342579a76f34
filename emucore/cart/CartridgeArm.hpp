#ifndef CARTRIDGEARM_HPP
#define CARTRIDGEARM_HPP

#include "ArmThumb.hpp"
#include "Cartridge.hpp"

#include <memory>
#include <vector>

class Serializer;
class Deserializer;

// What the ARM-assisted cartridges (DPC+, the CDF family) share: flash (32 KB, more for
// large CDFJ+ images) and SRAM at ARM address 0x40000000 (8 KB, 32 KB for those) with the
// ArmThumb core on both, the three-voice music
// generator of their drivers, and the way a call of the game's ARM code looks to the
// 6507: the cartridge drives $EA (NOP) until the call's time has passed, then JMP and
// the return address (the byte on the bus changes only when the address does, as the
// driver waits for each address change), so the CPU ends where it left off with the
// ARM's run time elapsed. A call long enough for the NOPs to reach the end of the
// window ($xFFD) gets a JMP back to the return address there and the NOPs go on from
// it, so the CPU never walks out of the cartridge. Every access of the window reaches
// peek/poke.
//
// Time: the ARM has an allowance of clocks that the 6507's time earns (70 MHz against
// 1.19 MHz), of which at most one frame's worth (262 lines) is kept. A call runs until
// it returns, faults or has used the allowance; it is then cut short, the game is told
// nothing (the driver returns as usual) and one warning per kind is printed. So a
// frame never emulates much more ARM time than the real chip had, whatever the code.
class CartridgeArm : public Cartridge
{
  public:
    static constexpr uInt32 kImageSize = 32768;
    static constexpr uInt32 kRamSize = 8192;
    static constexpr uInt32 kRamBase = 0x40000000;
    static constexpr uInt64 kArmHz = 70000000;
    static constexpr uInt64 k6507Hz = 1193182;
    // One NTSC frame (262 lines of 76 cycles) of ARM clocks: 1168185.
    static constexpr uInt64 kFrameClocks = 262 * 76 * kArmHz / k6507Hz;

    void adjustForCycleReset() override;
    void install(System& system) override;
    bool patchByte(uInt16 address, uInt8 value) override;
    const uInt8* imageData(int& size) override;

    // ARM clocks and 6507 cycles of the last custom-code call, and how it stopped
    // (arm().message() says why for a fault or a cut).
    uInt64 lastArmClocks() const { return myLastArmClocks; }
    uInt32 lastCallCycles() const { return myLastCallCycles; }
    ArmThumb::Stop lastArmStop() const { return myLastStop; }
    const ArmThumb& arm() const { return *myArm; }

    // Gives the ARM 1 / `share` of its time: the allowance is earned at that part of its
    // clock and keeps that part of a frame's worth (share 1 at power-on). A quick run
    // of the program that only watches its frames (the TV-format check) lowers it.
    void limitArm(uInt32 share);

  protected:
    // The image zero-padded or cut to the flash size (32 KB unless given), placed `at`
    // bytes into the flash; `ramSize` bytes of SRAM (8 KB unless given).
    CartridgeArm(const uInt8* image, uInt32 size, uInt32 at, uInt32 flashSize = kImageSize,
                 uInt32 ramSize = kRamSize);

    uInt32 flashSize() const { return myImageSize; }
    uInt32 ramSize() const { return myRamSize; }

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
      if(address - kRamBase < myRamSize)
        return myRam[address - kRamBase];
      return address < myImageSize ? myImage[address] : 0;
    }

    // Music and call state back to power-on.
    void resetArm();
    // Steps the voices' phases up to the current system cycle: 70 MHz / 3501 ticks a
    // second against the 6507's 1193182 cycles.
    void updateMusic();

    // Starts a call as the 6507 sees it. With `entry` non-zero the ARM code there runs
    // first (ARM state at entry, r0 = `arg`, LR = `returnAddress`, SP = `stack`) within
    // the allowance, and the NOPs last its run time; without, a single NOP and the JMP
    // follow. With `feed` false the code runs and the 6507 is fed nothing (the driver
    // leaves the bus alone). A fault or a cut prints its warning once per cartridge.
    void startCall(uInt32 entry, uInt32 returnAddress, uInt32 stack, uInt32 arg,
                   bool feed = true);
    // While a call is fed: true with the byte for this read.
    bool feedByte(uInt16 address, uInt8& value);
    bool feeding() const { return myFeed != 0; }

    // The shared parts of the state records: the version first (records without it,
    // from before the ARM registers were kept, are refused with a message), then the
    // scheme's own fields, then the ARM state: load reads into `loaded` and checks it;
    // apply takes it over.
    static void saveArmVersion(Serializer& out);
    bool loadArmVersion(Deserializer& in) const;
    struct ArmState
    {
      uInt32 phase[3], frequency[3], musicCycles, feedUntil, callCycles, creditCycles;
      uInt64 remainder, credit;
      int feed, feedAddress, returnAddress;
      ArmThumb::Context arm;
      std::vector<uInt8> ram;
    };
    void saveArmState(Serializer& out) const;
    bool loadArmState(Deserializer& in, ArmState& loaded) const;
    void applyArmState(const ArmState& loaded);

    // The flash (myImageSize bytes) and the SRAM (myRamSize bytes), in myStore.
    uInt8* myImage;
    uInt8* myRam;
    std::unique_ptr<ArmThumb> myArm;

    uInt32 myPhase[3];
    uInt32 myFrequency[3];

  private:
    std::vector<uInt8> myStore;
    uInt32 myImageSize;
    uInt32 myRamSize;
    uInt32 myMusicCycles;       // system cycle the generator has reached
    uInt64 myMusicRemainder;    // tick fraction, in units of 1 / (3501 * 1193182)
    // A running call: 0 none, 1 NOPs, 2-4 the JMP's three bytes.
    int myFeed;
    uInt16 myFeedAddress;       // address of the last read while feeding
    uInt16 myReturnAddress;     // the JMP's target (0xFFFF until the first read)
    uInt32 myFeedUntil;         // system cycle at which the NOPs may end
    uInt64 myLastArmClocks;
    uInt32 myLastCallCycles;
    ArmThumb::Stop myLastStop;
    // The allowance, in units of 1 / k6507Hz ARM clocks so that it is earned exactly,
    // up to the system cycle myCreditCycles; and the ARM's share of its time (1 / n).
    uInt64 myCredit;
    uInt32 myCreditCycles;
    uInt32 myArmShare;
    bool myFaultWarned;
    bool myCutWarned;
};

#endif
