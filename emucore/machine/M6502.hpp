#ifndef M6502_HPP
#define M6502_HPP

#include "StateRecord.hpp"
#include "bspf.hpp"

class Device;
class System;
class M6532;

// The console's NMOS 6502 (a 6507: same instruction set, 13 address lines).
// Two interpreters derive from it: M6502High performs every bus cycle of the chip and
// times each one; M6502Low performs the data accesses and adds whole instruction times.
//
// Registers and flags are plain fields; the flags are unpacked (zero kept inverted in
// notZ) so instructions set them without bit work, and PS is composed only when pushed,
// read or saved.
class M6502
{
  public:
    // Bits of myExecutionStatus.
    enum
    {
      StopExecutionBit = 0x01,
      FatalErrorBit = 0x02,
      MaskableInterruptBit = 0x04,
      NonmaskableInterruptBit = 0x08
    };

    // Addressing modes, numbered as the mode table uses them.
    enum AddressingMode
    {
      Absolute, AbsoluteX, AbsoluteY, Immediate, Implied, Indirect, IndirectX,
      IndirectY, Invalid, Relative, Zero, ZeroX, ZeroY
    };

    explicit M6502(uInt32 systemCyclesPerProcessorCycle);
    virtual ~M6502();
    M6502(const M6502&) = delete;
    M6502& operator=(const M6502&) = delete;

    virtual void install(System& system);
    virtual void reset();
    virtual void requestMaskableInterrupt();
    virtual void requestNonMaskableInterrupt();
    virtual bool save(Serializer& out) = 0;
    virtual bool load(Deserializer& in) = 0;
    virtual const char* name() const = 0;
    // Runs at most `number` instructions. False when a fatal error (halting opcode in
    // M6502Low) stopped the CPU; true otherwise, also when stop() ended it early.
    virtual bool execute(uInt32 number) = 0;

    // The bus's page table changed (System::setPageAccess; a bank switch, also in the
    // middle of an instruction): the page kept for fetching is looked up again.
    void pageTableChanged() { myCodePage.page = myCodePage.devicePage = CodePage::kNone; }

    // Ends execute at the next instruction boundary (callable from inside a bus access).
    void stop()
    {
      myExecutionStatus |= StopExecutionBit;
      holdBudget();
    }

    // Status byte: N V 1 B D I Z C. Bit 5 always reads 1 and is ignored when set.
    // B is a stored flag (set by BRK, loaded by PLP and RTI); the byte PHP and BRK
    // push has bit 4 set whatever B holds, as the chip pushes it.
    uInt8 PS() const
    {
      return uInt8((N ? 0x80 : 0) | (V ? 0x40 : 0) | 0x20 | (B ? 0x10 : 0) |
                   (D ? 0x08 : 0) | (I ? 0x04 : 0) | (notZ ? 0 : 0x02) | (C ? 0x01 : 0));
    }
    void PS(uInt8 ps)
    {
      N = ps & 0x80; V = ps & 0x40; B = ps & 0x10; D = ps & 0x08; I = ps & 0x04;
      notZ = !(ps & 0x02); C = ps & 0x01;
    }

    // Room for the direct peek and poke tables of a bus of the console's shape (13
    // lines, 64-byte pages; see System::Geometry) in an interpreter whose loop reaches
    // them at a fixed offset from itself rather than through a pointer it would have to
    // keep; System::attach moves them there. None by default.
    static constexpr uInt32 kConsoleBusPages = 128;
    virtual uintptr_t* consoleDirectTables() { return nullptr; }

    // Number of bus accesses whose address differed from the previous one. Only
    // M6502High counts them; M6502Low answers 0.
    uInt32 distinctAccesses() const { return myDistinctAccessCounter ? *myDistinctAccessCounter : 0; }

    // Register access for tests, tools and debuggers (not used by the emulation).
    uInt8 a() const { return A; }
    uInt8 x() const { return X; }
    uInt8 y() const { return Y; }
    uInt8 sp() const { return SP; }
    uInt8 ir() const { return IR; }
    uInt16 pc() const { return PC; }
    void setA(uInt8 value) { A = value; }
    void setX(uInt8 value) { X = value; }
    void setY(uInt8 value) { Y = value; }
    void setSP(uInt8 value) { SP = value; }
    void setPC(uInt16 value) { PC = value; }
    uInt8 executionStatus() const { return myExecutionStatus; }

    // A loop that only reads the RIOT's timer or flag and branches back to the read
    // (`LDA INTIM` / `BNE` back) is run by arithmetic: its iterations up to the one that
    // leaves it are skipped, with the clock, the instruction budget, the registers, the
    // bus byte, the access count and the RIOT as if each had run. On by default; off
    // runs every iteration (to compare the two).
    void setTimerWaitSkipping(bool on) { mySkipTimerWaits = on; }
    // Loop iterations (two instructions each) skipped so far.
    uInt64 skippedWaitIterations() const { return mySkippedWaitIterations; }

    // BCD to number in entries 0-255 ((i & 0x0F) + (i >> 4) * 10, so invalid BCD maps
    // above 99), number to BCD in entries 256-511. Decimal ADC/SBC compute digit by
    // digit instead: the same results as these tables for valid BCD operands, and the
    // chip's results for invalid ones, where table arithmetic differs.
    static uInt8 ourBcdTable[512];
    // Base processor cycles per opcode (M6502Low adds them at fetch).
    static const uInt32 ourInstructionCycleTable[256];
    // Mnemonic per opcode: upper case documented, lower case undocumented, "n/a" halts.
    static const char* const ourInstructionMnemonicTable[256];
    static const AddressingMode ourAddressingModeTable[256];
    // Seven-character operand notation per addressing mode ("$nnnn,X" ...).
    static const char* const ourAddressingModeNotation[13];

  protected:
    // The state record after the name, in record order: the registers both
    // interpreters save, then the fields `extra` visits (an interpreter's own).
    template<class Visitor> void visitRegisters(Visitor& field)
    {
      field(A); field(X); field(Y); field(SP); field(IR); field(PC);
      field(N); field(V); field(B); field(D); field(I); field(notZ); field(C);
      field(myExecutionStatus);
    }
    // False (with the standard message) when the stream fails.
    template<class Extra> bool saveRecord(Serializer& out, Extra extra)
    {
      return StateRecord::save(out, name(), [&] {
        StateRecord::write(out, [&](auto& field) { visitRegisters(field); extra(field); });
        return true;
      });
    }
    // All or nothing: false with no message for another CPU's record; false with the
    // standard message, the CPU unchanged, for a truncated or corrupt record (a value
    // out of range, or `valid` refusing the loaded registers).
    template<class Extra, class Valid> bool loadRecord(Deserializer& in, Extra extra, Valid valid)
    {
      return StateRecord::load(in, name(), [&] {
        auto fields = [&](auto& field) { visitRegisters(field); extra(field); };
        StateRecord::Rollback loading(fields);
        if(!StateRecord::read(in, fields) || myExecutionStatus > 0x0F || !valid())
          throw StateError("CPU record out of range");
        loading.commit();
        return true;
      });
    }

    // The shared interpreter loop (M6502Execute.hpp), instantiated by each interpreter
    // with its bus-access policy.
    template<class Bus> bool run(uInt32 number, Bus& bus);

    // A timer-wait loop found at `pc`, the target of the branch just taken back to it.
    // period and accesses count one iteration's processor cycles and bus accesses.
    struct TimerWait
    {
      M6532* riot;
      uInt16 address;      // the timer register read
      uInt8 readOpcode;    // LDA, LDX, LDY or BIT absolute
      uInt8 mask;          // the branch is taken while ((value & mask) != 0) == whileNonzero
      bool whileNonzero;
      uInt32 period;
      uInt32 accesses;
    };
    // everyCycle: the interpreter performs the branch's dummy reads too (M6502High).
    bool findTimerWait(uInt16 pc, uInt8 branchOpcode, bool everyCycle, uInt8 a, bool c,
                       TimerWait& wait) const;
    // Branch sites known to be no timer wait, by the host address of their first code
    // byte (so per bank) and the branch taken back to them; direct-mapped.
    struct NotTimerWait
    {
      const uInt8* site;
      uInt8 branchOpcode;
    };
    static constexpr uInt32 kNotTimerWaitSites = 64;
    mutable NotTimerWait myNotTimerWaits[kNotTimerWaitSites] = {};
    NotTimerWait& notTimerWaitSlot(const uInt8* site) const
    {
      return myNotTimerWaits[reinterpret_cast<uintptr_t>(site) % kNotTimerWaitSites];
    }
    // The site at pc (through the bus's direct table, as its fetch reads it) is known to
    // be no timer wait for this branch: the search is not run again (M6502Execute.hpp).
    template<class Bus> bool knownNotTimerWait(const Bus& bus, uInt16 pc, uInt8 branchOpcode);

    uInt8 A, X, Y;
    uInt8 SP;
    uInt8 IR;
    uInt16 PC;
    bool N, V, B, D, I, notZ, C;
    uInt8 myExecutionStatus;
    // The instructions run has left, counted down at each boundary. A stop or interrupt
    // request, or a fatal error, is looked at by the next boundary: all but one
    // instruction of the budget are held back until then (holdBudget), so the boundary
    // test is this count alone. Both are 0 outside run.
    uInt32 myBudget = 0;
    uInt32 myHeldBudget = 0;
    void holdBudget()
    {
      if(myBudget > 1)
      {
        myHeldBudget += myBudget - 1;
        myBudget = 1;
      }
    }
    System* mySystem;
    uInt32 mySystemCyclesPerProcessorCycle;
    uInt32 myInstructionSystemCycleTable[256];
    bool mySkipTimerWaits = true;
    uInt64 mySkippedWaitIterations = 0;

    // Points at M6502High's counter so distinctAccesses works through an M6502&.
    const uInt32* myDistinctAccessCounter = nullptr;

    // The page the loop fetches instructions from (M6502KeptBus::codeHit): its number (an
    // address shifted by the page shift, before the bus's mask) or kNone, and the page's
    // direct pointer less its first address; and the last page without a direct pointer
    // it fetched an opcode from, with its device. Kept here rather than in the loop's
    // registers, which the emulated chip's registers need more.
    struct CodePage
    {
      static constexpr uInt32 kNone = ~0u;
      uInt32 page = kNone;
      uInt32 devicePage = kNone;
      uintptr_t base = 0;
      Device* device = nullptr;
    };
    CodePage myCodePage;
    template<class, bool> friend struct M6502KeptBus;
};

#endif
