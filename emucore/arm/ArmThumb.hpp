#ifndef ARMTHUMB_HPP
#define ARMTHUMB_HPP

#include "bspf.hpp"

#include <string>
#include <vector>

// The ARM7TDMI (ARMv4T) of the coprocessor cartridges, as far as the game code they run
// needs it: every Thumb instruction format and a small ARM-state subset (data processing,
// single loads and stores, B/BL, BX) for the entry stub and the return into the
// cartridge's own firmware, which is modelled natively by the cartridge class.
//
// Memory: a read-only flash image at 0 and one SRAM block; other addresses stop the run
// with a message (custom code never touches the board's peripherals). Every access is
// checked as "size >= length and offset <= size - length", which cannot wrap, so no
// address a program computes (up to 0xFFFFFFFF) reaches past either block.
//
// Time, in ARM clocks: the ARM7TDMI cycle counts (S, N and I cycles per instruction;
// internal cycles of register shifts, multiplies and loads) with the memory model of the
// boards' microcontroller: SRAM answers in one clock; flash is read in 16-byte lines
// through an accelerator that keeps the last instruction line and prefetches the next
// (a fetch from either costs one clock, any other line `flashWaitClocks`), and keeps the
// last data line apart. This is a model of the chip's documented behaviour, not a trace
// of a real board.
//
// Speed: each Thumb halfword of flash and SRAM is decoded once, at its first execution,
// into a record of its operation and operands (PC-relative addresses worked out). The
// record keeps the halfword it came from and is made again when the memory there no
// longer holds it (SRAM code written anew, a cheat or debugger patch of the flash), so
// no write needs to tell the core.
class ArmThumb
{
  public:
    enum class Stop
    {
      Returned,   // branched to the return address
      Fault,      // undefined instruction, an access outside the memory map, or a
                  // write-back into the PC (unpredictable on the ARM7TDMI)
      Limit       // ran out of its clocks
    };

    // `flash` (read-only, at ARM address 0) and `ram` (at `ramBase`) are not owned and
    // must outlive the core.
    ArmThumb(const uInt8* flash, uInt32 flashSize, uInt8* ram, uInt32 ramBase, uInt32 ramSize,
             uInt32 flashWaitClocks = 4);

    // Runs the code at `entry` (bit 0 set: Thumb state, clear: ARM state) with r0 = `arg`,
    // SP = `sp` and LR = `returnAddress`, until it branches to `returnAddress` (any
    // state) or has used `maxClocks` ARM clocks (Limit: the instruction that reaches
    // the figure is the last). Other registers keep their values.
    Stop call(uInt32 entry, uInt32 returnAddress, uInt32 sp, uInt32 arg, uInt64 maxClocks);

    // ARM clocks and instructions of the last call.
    uInt64 clocks() const { return myClocks; }
    uInt32 instructions() const { return myInstructions; }
    // Why the last call stopped with Fault or Limit.
    // (Made when asked for: code cut at its budget call after call costs no text.)
    const std::string& message() const;

    uInt32 reg(int n) const { return myR[n & 15]; }
    void setReg(int n, uInt32 value) { myR[n & 15] = value; }
    // N Z C V in bits 31..28 and the Thumb bit 5, as the CPSR holds them.
    uInt32 cpsr() const;
    void setFlags(bool n, bool z, bool c, bool v) { myN = n; myZ = z; myC = c; myV = v; }

    // What the core keeps from one call to the next, for state files: the registers,
    // the CPSR bits above, and the flash lines its accelerator holds (they decide the
    // next fetches' clocks).
    struct Context
    {
      uInt32 r[16];
      uInt32 cpsr;
      uInt32 fetchLine, dataLine;
    };
    Context context() const;
    // False (nothing changed) for CPSR bits the core does not keep.
    bool setContext(const Context& context);

    // Code the cartridge provides itself: a call (branch) to an address in [first, last]
    // runs `handler` instead, which may read and set registers, and then returns to LR
    // as BX LR does. The firmware's helper functions are modelled this way.
    typedef void (*Native)(void* context, ArmThumb& arm, uInt32 address);
    void setNative(uInt32 first, uInt32 last, Native handler, void* context)
    {
      myNativeFirst = first;
      myNativeSpan = last - first;
      myNative = handler;
      myNativeContext = context;
      myDecoded.clear();  // the records mark the helpers' addresses
    }

    // The microcontroller's peripheral registers (0xE0000000 and up) that a cartridge
    // models: `handler` answers a word read (write false: sets value) or takes a word
    // write there, and returns false for a register it does not model, which faults as
    // any unmapped access does. Byte and halfword reads see the word's bytes; only word
    // writes reach the handler.
    typedef bool (*Peripheral)(void* context, ArmThumb& arm, uInt32 address, uInt32& value,
                               bool write);
    void setPeripheral(Peripheral handler, void* context)
    {
      myPeripheral = handler;
      myPeripheralContext = context;
    }

    // Memory as the code sees it (for tests and the cartridge): false when unmapped.
    bool read32(uInt32 address, uInt32& value);
    bool write32(uInt32 address, uInt32 value);

  private:
    // A decoded Thumb instruction: what it does (Op), its registers, and an immediate,
    // target or address worked out from the halfword and its address; `half` is the
    // halfword it was made from.
    struct Decoded
    {
      uInt32 imm;
      uInt32 half;  // in the host's byte order; above 0xFFFF before the first decoding
      uInt8 op, rd, rs, rn;
    };
    // The record of the halfword at `code` (`raw` as the host reads it) at `pc`.
    static Decoded decodeThumb(uInt16 raw, const uInt8* code, uInt32 pc);
    // One Thumb instruction at `pc` (myR[15] already past it); false when the run must
    // stop (myStop set).
    inline bool executeThumb(const Decoded& d, uInt32 pc);
    // One ARM-state instruction; false when the run must stop.
    bool stepArm();
    // Word, halfword and byte loads and stores: SRAM at once, the rest through
    // load/store.
    inline uInt32 loadWord(uInt32 address);
    inline uInt32 loadHalf(uInt32 address);
    inline uInt32 loadByte(uInt32 address);
    inline void storeWord(uInt32 address, uInt32 value);

    // Memory accesses with their cost; on an unmapped address they set the fault.
    uInt32 load(uInt32 address, int bytes);
    void store(uInt32 address, uInt32 value, int bytes);
    // The clocks of an instruction fetch at `address`.
    uInt32 fetchClocks(uInt32 address);
    uInt32 dataClocks(uInt32 address);
    // The pipeline refill after a taken branch to `target` (an N and an S fetch).
    void branchTo(uInt32 target, bool thumb);
    void fault(const char* what, uInt32 value);
    // Whether [address, address + length) lies in the block of `size` bytes at `base`.
    static bool inside(uInt32 address, uInt32 base, uInt32 size, uInt32 length)
    {
      return size >= length && address - base <= size - length;
    }
    // The instruction of `length` bytes at `pc` into `op`; false (with the fault) when
    // it is outside both blocks.
    bool fetch(uInt32 pc, uInt32 length, uInt32& op);

    // Flag helpers.
    void setNZ(uInt32 r) { myN = (r >> 31) != 0; myZ = r == 0; }
    uInt32 add(uInt32 a, uInt32 b, bool carryIn, bool setFlags);
    uInt32 sub(uInt32 a, uInt32 b, bool carryIn, bool setFlags) { return add(a, ~b, carryIn, setFlags); }
    bool condition(uInt32 cond) const;
    // Shift `value` by `amount` as the barrel shifter does (type 0 LSL, 1 LSR, 2 ASR,
    // 3 ROR); `byRegister` selects the register-specified rules for amounts 0 and >= 32.
    uInt32 shift(uInt32 value, uInt32 type, uInt32 amount, bool byRegister, bool& carry) const;

    const uInt8* myFlash;
    uInt32 myFlashSize;
    // One record per halfword of the flash, then of the SRAM (made at the first call).
    std::vector<Decoded> myDecoded;
    uInt8* myRam;
    uInt32 myRamBase;
    uInt32 myRamSize;
    uInt32 myFlashWait;

    uInt32 myR[16];
    bool myN = false, myZ = false, myC = false, myV = false;
    bool myThumb = false;

    Native myNative = nullptr;
    void* myNativeContext = nullptr;
    uInt32 myNativeFirst = 0, myNativeSpan = 0;
    Peripheral myPeripheral = nullptr;
    void* myPeripheralContext = nullptr;

    uInt32 myFetchLine = 0xFFFFFFFF;  // flash line of the last instruction fetch
    uInt32 myDataLine = 0xFFFFFFFF;   // flash line of the last data read
    uInt64 myClocks = 0;
    uInt32 myInstructions = 0;
    Stop myStop = Stop::Returned;
    bool myStopped = false;
    // What message() says: the fault's text, value, PC and state, made into
    // myMessage when myMessageDue.
    const char* myFaultWhat = nullptr;
    uInt32 myFaultValue = 0, myStopPc = 0;
    bool myStopThumb = false;
    mutable bool myMessageDue = false;
    mutable std::string myMessage;
};

#endif
