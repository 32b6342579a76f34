// Single-instruction tests against recordings of the chip (testdata/cpu/singlestep:
// 1000 cases per opcode with every bus cycle; see the testdata README). Each case runs
// one instruction on 64 KiB of RAM whose pages have no direct pointers, so every access
// reaches the device and is logged.
//
// M6502High must match registers, flags, memory and the exact list of bus cycles, and
// count as distinct the accesses whose address differs from the one before.
// M6502Low must match registers, flags and memory; its accesses must be the chip's
// minus the dummy ones (a subsequence of the recording), and its cycle count (base
// table + page crossing + branch extras) must equal the recording's.
//
// Where this CPU differs from the chip on purpose, the difference is listed in
// kDeviations below, never skipped silently.
#include "CpuTestBus.hpp"
#include "M6502High.hpp"
#include "M6502Low.hpp"
#include "SingleStep.hpp"
#include "System.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

namespace {

using singlestep::Case;

// ---- deliberate differences from the chip, and faults of the recordings ------------
enum Difference
{
  None = 0,
  // Decimal ADC/SBC (and rra/isb, which end in one): N and Z are taken from the decimal
  // result and V from its sign against both operands; the chip takes them from
  // intermediate binary sums. Only N, V and Z of cases with D set are left out; A and
  // C are compared.
  DecimalFlags = 1 << 0,
  // M6502Low's base cycle table has one cycle more than the chip (lax zero page: 4,
  // chip 3): its count must be the recording's + 1.
  LowTableOneMore = 1 << 1,
  // The recordings of these nops omit the read of the effective address (abs: always;
  // abs,X: the second read after a page crossing), which the chip performs (testdata
  // README: "cycle counts"). The expected list gets that read appended.
  RecordingDropsFinalRead = 1 << 2,
  // The twelve halting opcodes: the chip locks up and the recording only shows its
  // first cycles. This CPU treats them as a one-cycle no-operation (M6502High) or a
  // fatal error (M6502Low); haltingCase() checks that.
  Halting = 1 << 3,
};

struct Deviation
{
  int opcode;
  unsigned differences;
  const char* reason;
};

// Every opcode must pass all 1000 cases once the differences listed here are taken
// into account; that holds for the undocumented opcodes too (measured: 100% on both
// interpreters, including ane/lxa with the constant 0xEE and the sh* stores, whose
// high-byte rule here matches these recordings).
const Deviation kDeviations[] = {
  {0x61, DecimalFlags, "ADC (ind,X)"}, {0x65, DecimalFlags, "ADC zp"},
  {0x69, DecimalFlags, "ADC #"},       {0x6D, DecimalFlags, "ADC abs"},
  {0x71, DecimalFlags, "ADC (ind),Y"}, {0x75, DecimalFlags, "ADC zp,X"},
  {0x79, DecimalFlags, "ADC abs,Y"},   {0x7D, DecimalFlags, "ADC abs,X"},
  {0xE1, DecimalFlags, "SBC (ind,X)"}, {0xE5, DecimalFlags, "SBC zp"},
  {0xE9, DecimalFlags, "SBC #"},       {0xED, DecimalFlags, "SBC abs"},
  {0xF1, DecimalFlags, "SBC (ind),Y"}, {0xF5, DecimalFlags, "SBC zp,X"},
  {0xF9, DecimalFlags, "SBC abs,Y"},   {0xFD, DecimalFlags, "SBC abs,X"},
  {0xEB, DecimalFlags, "sbc # (same as SBC #)"},
  {0x63, DecimalFlags, "rra (ends in ADC)"}, {0x67, DecimalFlags, "rra"}, {0x6F, DecimalFlags, "rra"},
  {0x73, DecimalFlags, "rra"}, {0x77, DecimalFlags, "rra"}, {0x7B, DecimalFlags, "rra"}, {0x7F, DecimalFlags, "rra"},
  {0xE3, DecimalFlags, "isb (ends in SBC)"}, {0xE7, DecimalFlags, "isb"}, {0xEF, DecimalFlags, "isb"},
  {0xF3, DecimalFlags, "isb"}, {0xF7, DecimalFlags, "isb"}, {0xFB, DecimalFlags, "isb"}, {0xFF, DecimalFlags, "isb"},

  {0xA7, LowTableOneMore, "lax zp: base table 4 cycles, chip 3"},

  {0x0C, RecordingDropsFinalRead, "nop abs"},
  {0x1C, RecordingDropsFinalRead, "nop abs,X"}, {0x3C, RecordingDropsFinalRead, "nop abs,X"},
  {0x5C, RecordingDropsFinalRead, "nop abs,X"}, {0x7C, RecordingDropsFinalRead, "nop abs,X"},
  {0xDC, RecordingDropsFinalRead, "nop abs,X"}, {0xFC, RecordingDropsFinalRead, "nop abs,X"},

  {0x02, Halting, "halt"}, {0x12, Halting, "halt"}, {0x22, Halting, "halt"}, {0x32, Halting, "halt"},
  {0x42, Halting, "halt"}, {0x52, Halting, "halt"}, {0x62, Halting, "halt"}, {0x72, Halting, "halt"},
  {0x92, Halting, "halt"}, {0xB2, Halting, "halt"}, {0xD2, Halting, "halt"}, {0xF2, Halting, "halt"},
};

const Deviation* deviationOf(int opcode)
{
  for(const Deviation& d : kDeviations)
    if(d.opcode == opcode)
      return &d;
  return nullptr;
}

bool documented(int opcode)
{
  const char* m = M6502::ourInstructionMnemonicTable[opcode];
  return m[0] >= 'A' && m[0] <= 'Z';
}

// ---- opcode groups for the report ---------------------------------------------------
enum Group { LoadsStores, Alu, ReadModifyWrite, Branches, StackJumps, FlagsTransfers, Undocumented, GroupCount };
const char* const kGroupNames[GroupCount] = {
  "loads/stores", "ALU", "read-modify-write", "branches", "stack/jumps", "flags/transfers/implied", "undocumented"
};

Group groupOf(int opcode)
{
  const std::string m = M6502::ourInstructionMnemonicTable[opcode];
  auto in = [&](std::initializer_list<const char*> names) {
    for(const char* n : names)
      if(m == n)
        return true;
    return false;
  };
  if(!documented(opcode)) return Undocumented;
  if(in({"LDA", "LDX", "LDY", "STA", "STX", "STY"})) return LoadsStores;
  if(in({"ORA", "AND", "EOR", "ADC", "SBC", "CMP", "CPX", "CPY", "BIT"})) return Alu;
  if(in({"ASL", "LSR", "ROL", "ROR", "INC", "DEC", "ASLA", "LSRA", "ROLA", "RORA"})) return ReadModifyWrite;
  if(in({"BPL", "BMI", "BVC", "BVS", "BCC", "BCS", "BNE", "BEQ"})) return Branches;
  if(in({"JMP", "JSR", "RTS", "RTI", "BRK", "PHA", "PHP", "PLA", "PLP"})) return StackJumps;
  return FlagsTransfers;
}

// ---- running one case ---------------------------------------------------------------
class Bench
{
  public:
    // By default the console's bus (13 lines, 64-byte pages), which the CPU runs in its
    // threaded form; the RAM still holds 64 KiB, as the CPU hands each access's whole
    // address to the device. Other shapes run the compact form.
    explicit Bench(bool high, uInt16 lines = 13, uInt16 pageShift = 6)
      : mySystem(std::make_unique<System>(lines, pageShift)), myRam(new cputest::LoggingRam)
    {
      mySystem->attach(myRam);
      myCpu = high ? static_cast<M6502*>(new M6502High(1)) : static_cast<M6502*>(new M6502Low(1));
      mySystem->attach(myCpu);
    }

    // Runs the case; fills `why` with the first mismatch. True when everything matched.
    bool run(const Case& c, unsigned differences, bool high, std::string& why)
    {
      prepare(c);
      const uInt32 cyclesBefore = mySystem->cycles();
      const uInt32 distinctBefore = myCpu->distinctAccesses();
      const bool result = myCpu->execute(1);
      const uInt32 cycles = mySystem->cycles() - cyclesBefore;
      const uInt32 distinct = myCpu->distinctAccesses() - distinctBefore;
      std::ostringstream out;
      out << std::hex;
      bool ok = true;
      auto fail = [&](const std::string& what) {
        if(ok)
          out << c.name << ": " << what;
        ok = false;
      };

      if(!result) fail("execute returned false");
      const singlestep::State& f = c.final;
      if(myCpu->pc() != f.pc) fail("PC " + hex(myCpu->pc()) + " expected " + hex(f.pc));
      if(myCpu->sp() != f.s) fail("S " + hex(myCpu->sp()) + " expected " + hex(f.s));
      if(myCpu->a() != f.a) fail("A " + hex(myCpu->a()) + " expected " + hex(f.a));
      if(myCpu->x() != f.x) fail("X " + hex(myCpu->x()) + " expected " + hex(f.x));
      if(myCpu->y() != f.y) fail("Y " + hex(myCpu->y()) + " expected " + hex(f.y));

      // B is a stored flag here; the recordings have none (bit 4 always clear), so it is
      // compared with what this CPU must hold instead: set by BRK, loaded by PLP/RTI
      // from the pulled byte, unchanged otherwise.
      uInt8 mask = 0xEF;
      if((differences & DecimalFlags) && (c.initial.p & 0x08))
        mask &= uInt8(~0xC2);
      if((myCpu->PS() & mask) != (f.p & mask))
        fail("P " + hex(myCpu->PS()) + " expected " + hex(f.p) + " (mask " + hex(mask) + ")");
      if(bool(myCpu->PS() & 0x10) != expectedB(c))
        fail("B flag " + std::to_string(bool(myCpu->PS() & 0x10)));

      for(const singlestep::RamByte& b : f.ram)
        if(myRam->at(b.address) != b.value)
          fail("RAM[" + hex(b.address) + "] " + hex(myRam->at(b.address)) + " expected " + hex(b.value));

      std::vector<singlestep::Cycle> expected = c.cycles;
      if(differences & RecordingDropsFinalRead)
        appendFinalRead(c, expected);
      if(high)
      {
        if(!sameCycles(myRam->log, expected))
          fail("bus cycles " + describe(myRam->log) + " expected " + describe(expected));
        if(cycles != myRam->log.size())
          fail("clock advanced " + std::to_string(cycles) + " for " + std::to_string(myRam->log.size()) + " accesses");
        const uInt32 expectedDistinct = distinctOf(expected);
        if(distinct != expectedDistinct)
          fail("distinct accesses " + std::to_string(distinct) + " expected " + std::to_string(expectedDistinct));
      }
      else
      {
        if(!isSubsequence(myRam->log, expected))
          fail("accesses " + describe(myRam->log) + " not among " + describe(expected));
        const size_t expectedCycles = expected.size() + ((differences & LowTableOneMore) ? 1 : 0);
        if(cycles != expectedCycles)
          fail("cycles " + std::to_string(cycles) + " expected " + std::to_string(expectedCycles));
      }
      if(!myRam->log.empty())
        myLastAddress = myRam->log.back().address;
      why = out.str();
      return ok;
    }

    // The halting opcodes (see Halting): checked against this CPU's own rule, with the
    // recording's first cycle (the opcode fetch).
    bool haltingCase(const Case& c, bool high, std::string& why)
    {
      prepare(c);
      const uInt32 cyclesBefore = mySystem->cycles();
      const bool result = myCpu->execute(1);
      const uInt32 cycles = mySystem->cycles() - cyclesBefore;
      const singlestep::State& i = c.initial;
      const bool regsOk = myCpu->pc() == uInt16(i.pc + 1) && myCpu->sp() == i.s && myCpu->a() == i.a &&
                          myCpu->x() == i.x && myCpu->y() == i.y && myCpu->PS() == (i.p | 0x20);
      const bool fetchOk = myRam->log.size() == 1 && !c.cycles.empty() && myRam->log[0].address == c.cycles[0].address &&
                           myRam->log[0].value == c.cycles[0].value && !myRam->log[0].write;
      bool ok;
      if(high)
        ok = result && regsOk && fetchOk && cycles == 1;
      else
        ok = !result && (myCpu->executionStatus() & M6502::FatalErrorBit) && regsOk && fetchOk &&
             cycles == M6502::ourInstructionCycleTable[c.cycles[0].value] && !myCpu->execute(1) &&
             myRam->log.size() == 1;
      if(!myRam->log.empty())
        myLastAddress = myRam->log.back().address;
      why = ok ? "" : c.name + ": halting opcode handled wrongly";
      return ok;
    }

  private:
    void prepare(const Case& c)
    {
      for(uInt16 a : myTouched)
        myRam->at(a) = 0;
      myTouched.clear();
      myCpu->reset();   // clears a fatal status; reads the (zero) reset vector
      for(const singlestep::RamByte& b : c.initial.ram)
      {
        myRam->at(b.address) = b.value;
        myTouched.push_back(b.address);
      }
      for(const singlestep::Cycle& cycle : c.cycles)
        myTouched.push_back(cycle.address);
      myCpu->setPC(c.initial.pc);
      myCpu->setSP(c.initial.s);
      myCpu->setA(c.initial.a);
      myCpu->setX(c.initial.x);
      myCpu->setY(c.initial.y);
      myCpu->PS(c.initial.p);
      myRam->log.clear();
      myRam->logCycles.clear();
    }

    static uInt8 initialByte(const Case& c, uInt16 address)
    {
      for(const singlestep::RamByte& b : c.initial.ram)
        if(b.address == address)
          return b.value;
      return 0;
    }

    // nop abs / abs,X: the read of the effective address the recording leaves out.
    static void appendFinalRead(const Case& c, std::vector<singlestep::Cycle>& cycles)
    {
      const uInt16 base = uInt16(initialByte(c, uInt16(c.initial.pc + 1)) | (initialByte(c, uInt16(c.initial.pc + 2)) << 8));
      const uInt16 effective = c.cycles[0].value == 0x0C ? base : uInt16(base + c.initial.x);
      const singlestep::Cycle& last = cycles.back();
      if(cycles.size() < 4 || last.address != effective)
        cycles.push_back({effective, initialByte(c, effective), false});
    }

    // Accesses whose address differs from the one before; the first is compared with
    // the last access of the case before (the CPU's count runs on across cases).
    uInt32 distinctOf(const std::vector<singlestep::Cycle>& cycles) const
    {
      uInt32 count = 0;
      uInt16 last = myLastAddress;
      for(const singlestep::Cycle& cycle : cycles)
      {
        count += cycle.address != last;
        last = cycle.address;
      }
      return count;
    }

    bool expectedB(const Case& c) const
    {
      const int opcode = c.cycles.empty() ? -1 : c.cycles[0].value;
      if(opcode == 0x00)
        return true;
      if(opcode == 0x28 || opcode == 0x40)
      {
        const uInt16 pulled = uInt16(0x0100 | uInt8(c.initial.s + 1));
        return initialByte(c, pulled) & 0x10;
      }
      return c.initial.p & 0x10;
    }

    static bool sameCycles(const std::vector<cputest::Access>& log, const std::vector<singlestep::Cycle>& cycles)
    {
      if(log.size() != cycles.size())
        return false;
      for(size_t i = 0; i < log.size(); ++i)
        if(log[i].address != cycles[i].address || log[i].value != cycles[i].value || log[i].write != cycles[i].write)
          return false;
      return true;
    }

    static bool isSubsequence(const std::vector<cputest::Access>& log, const std::vector<singlestep::Cycle>& cycles)
    {
      size_t j = 0;
      for(const cputest::Access& a : log)
      {
        while(j < cycles.size() &&
              !(cycles[j].address == a.address && cycles[j].value == a.value && cycles[j].write == a.write))
          ++j;
        if(j == cycles.size())
          return false;
        ++j;
      }
      return true;
    }

    static std::string hex(unsigned v)
    {
      char s[8];
      std::snprintf(s, sizeof(s), "%02X", v);
      return s;
    }
    template<class T> static std::string describe(const std::vector<T>& list)
    {
      std::string s;
      for(const T& a : list)
        s += "[" + hex(a.address) + " " + hex(a.value) + (a.write ? " w]" : " r]");
      return s;
    }

    std::unique_ptr<System> mySystem;
    cputest::LoggingRam* myRam;
    M6502* myCpu;
    std::vector<uInt16> myTouched;
    uInt16 myLastAddress = 0;   // the CPU's last access so far (none: 0)
};

// ---- per-group tests ----------------------------------------------------------------
struct Tally
{
  int cases = 0, high = 0, low = 0;
};

// The first cases of each opcode also run on a 16-line bus of 256-byte pages, where the CPU
// uses its compact (shared-dispatch) form.
constexpr int kOtherPageSizeCases = 25;

void runGroup(Group group)
{
  Bench high(true), low(false);
  Bench highWide(true, 16, 8), lowWide(false, 16, 8);
  Tally total;
  std::map<int, Tally> perOpcode;
  for(int opcode = 0; opcode < 256; ++opcode)
  {
    if(groupOf(opcode) != group)
      continue;
    std::vector<Case> cases;
    std::string error;
    ASSERT_TRUE(singlestep::readCases(singlestep::opcodeFile(opcode), cases, error)) << error;
    ASSERT_EQ(cases.size(), 1000u) << "opcode " << opcode;

    const Deviation* dev = deviationOf(opcode);
    const unsigned differences = dev ? dev->differences : unsigned(None);
    Tally t;
    std::string firstHigh, firstLow;
    for(const Case& c : cases)
    {
      ASSERT_FALSE(c.cycles.empty());
      ASSERT_EQ(c.cycles[0].value, opcode) << c.name;
      std::string why;
      const bool h = (differences & Halting) ? high.haltingCase(c, true, why) : high.run(c, differences, true, why);
      if(h) ++t.high; else if(firstHigh.empty()) firstHigh = why;
      const bool l = (differences & Halting) ? low.haltingCase(c, false, why) : low.run(c, differences, false, why);
      if(l) ++t.low; else if(firstLow.empty()) firstLow = why;
      ++t.cases;
      if(t.cases <= kOtherPageSizeCases)
      {
        const bool halting = differences & Halting;
        EXPECT_TRUE(halting ? highWide.haltingCase(c, true, why) : highWide.run(c, differences, true, why))
            << "M6502High, 256-byte pages: " << why;
        EXPECT_TRUE(halting ? lowWide.haltingCase(c, false, why) : lowWide.run(c, differences, false, why))
            << "M6502Low, 256-byte pages: " << why;
      }
    }
    EXPECT_EQ(t.high, 1000) << "M6502High opcode " << std::hex << opcode << " ("
                                 << M6502::ourInstructionMnemonicTable[opcode] << "), first mismatch " << firstHigh;
    EXPECT_EQ(t.low, 1000) << "M6502Low opcode " << std::hex << opcode << " ("
                               << M6502::ourInstructionMnemonicTable[opcode] << "), first mismatch " << firstLow;
    if(t.high < 1000 || t.low < 1000)
      std::printf("  %02X %-4s High %4d/1000 Low %4d/1000%s%s\n", opcode, M6502::ourInstructionMnemonicTable[opcode],
                  t.high, t.low, dev ? "  -- " : "", dev ? dev->reason : "");
    total.cases += t.cases; total.high += t.high; total.low += t.low;
  }
  std::printf("%-24s %6d cases: M6502High %6.2f%%  M6502Low %6.2f%%\n", kGroupNames[group], total.cases,
              100.0 * total.high / total.cases, 100.0 * total.low / total.cases);
}

TEST(M6502SingleStep, LoadsAndStores)       { runGroup(LoadsStores); }
TEST(M6502SingleStep, Alu)                  { runGroup(Alu); }
TEST(M6502SingleStep, ReadModifyWrite)      { runGroup(ReadModifyWrite); }
TEST(M6502SingleStep, Branches)             { runGroup(Branches); }
TEST(M6502SingleStep, StackAndJumps)        { runGroup(StackJumps); }
TEST(M6502SingleStep, FlagsAndTransfers)    { runGroup(FlagsTransfers); }
TEST(M6502SingleStep, Undocumented)         { runGroup(Undocumented); }

}  // namespace
