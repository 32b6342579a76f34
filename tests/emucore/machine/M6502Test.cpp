// Behaviour of the CPU around the instruction set: reset, the status byte, execute's
// budget, stop and fatal status, interrupts, clock accounting, the distinct-access
// count, decimal arithmetic rules and the state record.
#include "CpuTestBus.hpp"
#include "Deserializer.hpp"
#include "M6502High.hpp"
#include "M6502Low.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A CPU on a 16-line bus over flat RAM (direct pointers) or logging RAM (every access
// reaches the device). On 13 lines (the console's bus, which the CPU runs in its
// threaded form) flat RAM repeats every 8 KiB.
struct Rig
{
  Rig(bool high, bool logging = false, uInt32 ratio = 1, uInt16 lines = 16)
    : system(std::make_unique<System>(lines, 6)), mask(uInt16((1u << lines) - 1))
  {
    if(logging)
    {
      log = new cputest::LoggingRam;
      system->attach(log);
    }
    else
    {
      flat = new cputest::FlatRam;
      system->attach(flat);
    }
    cpu = high ? static_cast<M6502*>(new M6502High(ratio)) : static_cast<M6502*>(new M6502Low(ratio));
    system->attach(cpu);
  }

  uInt8& mem(uInt16 address) { return flat ? flat->data()[address & mask] : log->at(address); }

  // Places `bytes` at `at`, points the reset vector there and resets.
  void program(uInt16 at, std::initializer_list<uInt8> bytes)
  {
    uInt16 a = at;
    for(uInt8 b : bytes)
      mem(a++) = b;
    mem(0xFFFC) = uInt8(at);
    mem(0xFFFD) = uInt8(at >> 8);
    cpu->reset();
    if(log)
      log->log.clear();
  }

  std::unique_ptr<System> system;
  uInt16 mask;
  cputest::FlatRam* flat = nullptr;
  cputest::LoggingRam* log = nullptr;
  M6502* cpu = nullptr;
};

class BothCpus : public ::testing::TestWithParam<bool>
{
  protected:
    bool high() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Interpreters, BothCpus, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "High" : "Low");
                         });

// ---- reset and status byte ----------------------------------------------------------

TEST_P(BothCpus, ResetReadsTheVectorThroughTheBusWithoutAdvancingTheClock)
{
  Rig rig(high(), true);
  rig.program(0x1000, {0xE8, 0xE8});              // INX INX
  ASSERT_TRUE(rig.cpu->execute(2));
  rig.cpu->PS(0xFF);
  rig.cpu->setA(0x12); rig.cpu->setSP(0x34);
  rig.mem(0xFFFC) = 0x34; rig.mem(0xFFFD) = 0x12;
  rig.log->log.clear();
  const uInt32 cycles = rig.system->cycles();
  const uInt32 distinct = rig.cpu->distinctAccesses();

  rig.cpu->reset();

  EXPECT_EQ(rig.cpu->pc(), 0x1234);
  EXPECT_EQ(rig.cpu->PS(), 0x20) << "all flags clear, I included";
  EXPECT_EQ(rig.cpu->sp(), 0xFF);
  EXPECT_EQ(rig.cpu->a(), 0); EXPECT_EQ(rig.cpu->x(), 0); EXPECT_EQ(rig.cpu->y(), 0);
  EXPECT_EQ(rig.system->cycles(), cycles);
  EXPECT_EQ(rig.cpu->distinctAccesses(), distinct);
  ASSERT_EQ(rig.log->log.size(), 2u);
  EXPECT_EQ(rig.log->log[0].address, 0xFFFC);
  EXPECT_EQ(rig.log->log[1].address, 0xFFFD);
}

TEST(M6502Status, Bit5AlwaysReadsOneAndEveryOtherBitRoundTrips)
{
  M6502Low cpu(1);
  for(int v = 0; v < 256; ++v)
  {
    cpu.PS(uInt8(v));
    EXPECT_EQ(cpu.PS(), v | 0x20) << "PS(" << v << ")";
  }
}

// ---- execute: budget, stop, fatal status --------------------------------------------

TEST_P(BothCpus, ExecuteRunsExactlyTheBudgetAndZeroRunsNothing)
{
  Rig rig(high());
  rig.program(0x1000, {0xE8, 0xE8, 0xE8, 0xE8});    // INX x4
  const uInt32 cycles = rig.system->cycles();
  EXPECT_TRUE(rig.cpu->execute(0));
  EXPECT_EQ(rig.cpu->pc(), 0x1000);
  EXPECT_EQ(rig.system->cycles(), cycles);
  EXPECT_TRUE(rig.cpu->execute(3));
  EXPECT_EQ(rig.cpu->x(), 3);
  EXPECT_EQ(rig.cpu->pc(), 0x1003);
  EXPECT_EQ(rig.system->cycles() - cycles, 6u);
}

// A device for the register page at $0800 (and any other pages given), with no
// state of its own: the test devices below add their peek and poke.
class RegisterPage : public Device
{
  public:
    explicit RegisterPage(std::vector<uInt16> pages = {0x0800}) : myPages(std::move(pages)) {}
    void reset() override {}
    void install(System& system) override
    {
      mySystem = &system;
      PageAccess access;
      access.device = this;
      for(uInt16 page : myPages)
        system.setPageAccess(uInt16(page >> 6), access);
    }
    bool save(Serializer&) override { return true; }
    bool load(Deserializer&) override { return true; }

  private:
    std::vector<uInt16> myPages;
};

// A register page whose writes make a request of the CPU (a stop, as the TIA makes at
// the end of a frame, or an interrupt).
class RequestOnWrite : public RegisterPage
{
  public:
    enum Request { Stop, Maskable, Nonmaskable };
    RequestOnWrite(M6502& cpu, Request request) : myCpu(cpu), myRequest(request) {}
    const char* name() const override { return "RequestOnWrite"; }
    uInt8 peek(uInt16) override { return 0x41; }
    void poke(uInt16, uInt8 value) override
    {
      ++pokes;
      last = value;
      switch(myRequest)
      {
        case Stop: myCpu.stop(); break;
        case Maskable: myCpu.requestMaskableInterrupt(); break;
        case Nonmaskable: myCpu.requestNonMaskableInterrupt(); break;
      }
    }

    int pokes = 0;
    uInt8 last = 0;

  private:
    M6502& myCpu;
    Request myRequest;
};

TEST_P(BothCpus, StopDuringABusWriteEndsExecuteAtTheInstructionBoundary)
{
  Rig rig(high());
  RequestOnWrite* device = new RequestOnWrite(*rig.cpu, RequestOnWrite::Stop);
  rig.system->attach(device);
  // INC $0800 (read-modify-write: M6502High writes twice), then INX INX.
  rig.program(0x1000, {0xEE, 0x00, 0x08, 0xE8, 0xE8});

  EXPECT_TRUE(rig.cpu->execute(100));
  EXPECT_EQ(rig.cpu->pc(), 0x1003) << "the INC completes, nothing after it runs";
  EXPECT_EQ(rig.cpu->x(), 0);
  EXPECT_EQ(device->pokes, high() ? 2 : 1);
  EXPECT_EQ(device->last, 0x42);

  // The request ends only that execute.
  EXPECT_TRUE(rig.cpu->execute(2));
  EXPECT_EQ(rig.cpu->x(), 2);
}

// A request made during an instruction is looked at by the boundary right after it,
// and the instruction budget still counts exactly: on both bus shapes (the console's
// runs the threaded form).
TEST_P(BothCpus, RequestDuringAnInstructionIsTakenAtTheNextBoundaryWithinTheBudget)
{
  struct Case
  {
    RequestOnWrite::Request request;
    uInt8 x, y;     // after execute(6)
    uInt16 pc;
  };
  const Case cases[] = {
    // INX, STA: the stop ends the call after the STA.
    {RequestOnWrite::Stop, 1, 0, 0x1004},
    // INX, STA, then the interrupt's INY and RTI, then INX INX.
    {RequestOnWrite::Maskable, 3, 1, 0x1006},
    {RequestOnWrite::Nonmaskable, 3, 1, 0x1006},
  };
  for(uInt16 lines : {16, 13})
    for(const Case& c : cases)
    {
      SCOPED_TRACE("lines " + std::to_string(lines) + ", request " + std::to_string(int(c.request)));
      Rig rig(high(), false, 1, lines);
      rig.system->attach(new RequestOnWrite(*rig.cpu, c.request));
      rig.mem(0xFFFA) = 0x00; rig.mem(0xFFFB) = 0x11;   // both vectors: INY, RTI at $1100
      rig.mem(0xFFFE) = 0x00; rig.mem(0xFFFF) = 0x11;
      rig.mem(0x1100) = 0xC8; rig.mem(0x1101) = 0x40;
      // INX; STA $0800; INX; INX; JMP $1004
      rig.program(0x1000, {0xE8, 0x8D, 0x00, 0x08, 0xE8, 0xE8, 0x4C, 0x04, 0x10});

      EXPECT_TRUE(rig.cpu->execute(6));
      EXPECT_EQ(rig.cpu->x(), c.x);
      EXPECT_EQ(rig.cpu->y(), c.y);
      EXPECT_EQ(rig.cpu->pc(), c.pc);
      EXPECT_EQ(rig.cpu->executionStatus(), c.request == RequestOnWrite::Stop ? M6502::StopExecutionBit : 0)
          << "an interrupt request was served";

      // The next call runs its own budget, no more and no less.
      const uInt8 x = rig.cpu->x();
      EXPECT_TRUE(rig.cpu->execute(5));
      EXPECT_EQ(rig.cpu->y(), c.y);
      EXPECT_EQ(uInt8(rig.cpu->x() - x), c.request == RequestOnWrite::Stop ? 4 : 3)
          << "from $1004: INX INX JMP INX INX; from $1006: JMP INX INX JMP INX";
    }
}

TEST_P(BothCpus, StopBeforeExecuteIsClearedByIt)
{
  Rig rig(high());
  rig.program(0x1000, {0xE8, 0xE8});
  rig.cpu->stop();
  EXPECT_TRUE(rig.cpu->execute(1));
  EXPECT_EQ(rig.cpu->x(), 1);
}

TEST(M6502Low, HaltingOpcodeIsFatalUntilReset)
{
  for(uInt8 opcode : {0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2})
  {
    SCOPED_TRACE(int(opcode));
    Rig rig(false);
    rig.program(0x1000, {0xE8, opcode, 0xE8});
    const uInt32 start = rig.system->cycles();
    EXPECT_FALSE(rig.cpu->execute(10));
    EXPECT_EQ(rig.cpu->x(), 1) << "the INX before it ran";
    EXPECT_EQ(rig.cpu->pc(), 0x1002);
    EXPECT_EQ(rig.system->cycles() - start, 4u);
    EXPECT_TRUE(rig.cpu->executionStatus() & M6502::FatalErrorBit);

    EXPECT_FALSE(rig.cpu->execute(10));
    EXPECT_FALSE(rig.cpu->execute(0));
    EXPECT_EQ(rig.cpu->pc(), 0x1002);
    EXPECT_EQ(rig.system->cycles() - start, 4u);

    rig.cpu->reset();
    EXPECT_TRUE(rig.cpu->execute(1));
    EXPECT_EQ(rig.cpu->pc(), 0x1001);
  }
}

// Register pages (page zero's first 64 bytes and $0800-$083F) that record, for each
// read, whether the CPU marked it as one whose value nothing sees.
class DiscardRecorder : public RegisterPage
{
  public:
    DiscardRecorder() : RegisterPage({0x0000, 0x0800}) {}
    struct Read
    {
      uInt16 address;
      bool discarded;
      bool operator==(const Read& o) const { return address == o.address && discarded == o.discarded; }
    };
    const char* name() const override { return "DiscardRecorder"; }
    uInt8 peek(uInt16 address) override
    {
      reads.push_back({address, mySystem->discardedRead()});
      return 0;
    }
    void poke(uInt16, uInt8) override {}
    std::vector<Read> reads;
};

// A dummy read is marked discarded only where its value cannot be seen: before the write
// of an indexed store (in any page), and in page zero. The dummy read of an indexed
// read-modify-write outside page zero, and every real read, are not.
TEST(M6502High, DummyReadsAreMarkedDiscardedOnlyWhereNothingSeesTheirValue)
{
  struct Case
  {
    const char* what;
    std::initializer_list<uInt8> code;
    uInt8 x, y;
    std::vector<DiscardRecorder::Read> reads;
  };
  const Case cases[] = {
    {"STA $0800,X", {0x9D, 0x00, 0x08}, 0x10, 0, {{0x0810, true}}},
    {"STA $08F0,X crossing", {0x9D, 0xF0, 0x08}, 0x20, 0, {{0x0810, true}}},
    {"STA ($80),Y", {0x91, 0x80}, 0, 0x10, {{0x0810, true}}},
    {"STA $0800,Y", {0x99, 0x00, 0x08}, 0, 0x05, {{0x0805, true}}},
    {"STA $10,X", {0x95, 0x10}, 0x05, 0, {{0x0010, true}}},
    {"INC $0800,X", {0xFE, 0x00, 0x08}, 0x10, 0, {{0x0810, false}, {0x0810, false}}},
    {"LDA $0800,X", {0xBD, 0x00, 0x08}, 0x10, 0, {{0x0810, false}}},
    {"LDA $08F0,X crossing", {0xBD, 0xF0, 0x08}, 0x20, 0, {{0x0810, false}}},
    {"LDA $10,X", {0xB5, 0x10}, 0x05, 0, {{0x0010, true}, {0x0015, false}}},
  };
  for(uInt16 lines : {16, 13})
    for(const Case& c : cases)
    {
      SCOPED_TRACE(std::string(c.what) + " on " + std::to_string(lines) + " lines");
      Rig rig(true, false, 1, lines);
      DiscardRecorder* recorder = new DiscardRecorder;
      rig.system->attach(recorder);
      rig.mem(0x80) = 0x00; rig.mem(0x81) = 0x08;   // ($80) = $0800
      rig.program(0x1000, c.code);
      rig.cpu->setX(c.x);
      rig.cpu->setY(c.y);
      ASSERT_TRUE(rig.cpu->execute(1));
      EXPECT_EQ(recorder->reads, c.reads);
      EXPECT_FALSE(rig.system->discardedRead()) << "the mark ends with the read";
    }
}

TEST(M6502High, HaltingOpcodeCostsItsFetchAndExecutionGoesOn)
{
  Rig rig(true, true);
  rig.program(0x1000, {0x02, 0xE8});
  const uInt32 start = rig.system->cycles();
  EXPECT_TRUE(rig.cpu->execute(1));
  EXPECT_EQ(rig.cpu->pc(), 0x1001);
  EXPECT_EQ(rig.system->cycles() - start, 1u);
  ASSERT_EQ(rig.log->log.size(), 1u);
  EXPECT_TRUE(rig.cpu->execute(1));
  EXPECT_EQ(rig.cpu->x(), 1);
}

// A register page that records what reaches it.
class RecordingDevice : public RegisterPage
{
  public:
    const char* name() const override { return "Recording"; }
    uInt8 peek(uInt16 address) override { peeks.push_back(address); return 0xA5; }
    void poke(uInt16 address, uInt8 value) override { pokes.push_back(address); values.push_back(value); }
    std::vector<uInt16> peeks, pokes;
    std::vector<uInt8> values;
};

// The CPU's accesses behave as System::peek/poke: 13 address lines mirror the top
// bits away for the page lookup, a device gets the full address, and the data bus
// holds the last byte read or written.
TEST_P(BothCpus, AccessesFollowTheBusRules)
{
  System system(13, 6);
  cputest::FlatRam* ram = new cputest::FlatRam;
  system.attach(ram);
  RecordingDevice* device = new RecordingDevice;
  system.attach(device);
  M6502* cpu = high() ? static_cast<M6502*>(new M6502High(1)) : static_cast<M6502*>(new M6502Low(1));
  system.attach(cpu);
  // LDA $E800 (mirror of $0800); STA $0830; LDA $F090 (mirror of RAM $1090)
  const uInt8 program[] = {0xAD, 0x00, 0xE8, 0x8D, 0x30, 0x08, 0xAD, 0x90, 0xF0};
  for(size_t i = 0; i < sizeof(program); ++i)
    ram->data()[0x1000 + i] = program[i];
  ram->data()[0x1090] = 0x3C;
  ram->data()[0x1FFC] = 0x00;   // the vector at $FFFC is read at $1FFC
  ram->data()[0x1FFD] = 0xF0;
  system.reset();
  EXPECT_EQ(cpu->pc(), 0xF000);

  ASSERT_TRUE(cpu->execute(1));
  EXPECT_EQ(cpu->a(), 0xA5);
  ASSERT_FALSE(device->peeks.empty());
  EXPECT_EQ(device->peeks.back(), 0xE800) << "the device sees the unmasked address";
  EXPECT_EQ(system.getDataBusState(), 0xA5);

  ASSERT_TRUE(cpu->execute(1));
  ASSERT_FALSE(device->pokes.empty());
  EXPECT_EQ(device->pokes.back(), 0x0830);
  EXPECT_EQ(device->values.back(), 0xA5);

  ASSERT_TRUE(cpu->execute(1));
  EXPECT_EQ(cpu->a(), 0x3C);
  EXPECT_EQ(system.getDataBusState(), 0x3C);
  EXPECT_EQ(cpu->pc(), 0xF009);
}

// Two 64-byte banks for the page at $1000, read through direct pointers; a write to
// $0800 switches to the other bank. Its peek answers NOP, which a CPU reading the page
// through the device instead of the pointer would run.
class SwitchedPage : public RegisterPage
{
  public:
    SwitchedPage()
    {
      for(auto& bank : myBanks)
        for(uInt8& b : bank)
          b = 0x02;   // a halting opcode, should the program run off its end
    }
    const char* name() const override { return "SwitchedPage"; }
    void install(System& system) override
    {
      RegisterPage::install(system);   // the hot spot
      select(0);
    }
    uInt8 peek(uInt16) override { ++peeks; return 0xEA; }
    void poke(uInt16, uInt8) override { select(1 - myBank); }
    void select(int bank)
    {
      myBank = bank;
      PageAccess access;
      access.directPeekBase = myBanks[bank];
      access.device = this;
      mySystem->setPageAccess(0x1000 >> 6, access);
    }
    uInt8 myBanks[2][64];
    int myBank = 0;
    int peeks = 0;
};

// On the console's bus the loop reads pages through tables the System keeps for it:
// pages set before the CPU is attached and pages switched after it, by a write in the
// middle of straight-line code, are both read through their pointers by the next fetch.
TEST_P(BothCpus, PagesSetBeforeOrAfterAttachingTheCpuAreReadThroughTheirPointers)
{
  for(const bool deviceFirst : {true, false})
  {
    SCOPED_TRACE(deviceFirst ? "device attached first" : "CPU attached first");
    System system(13, 6);
    cputest::FlatRam* ram = new cputest::FlatRam;
    SwitchedPage* page = new SwitchedPage;
    M6502* cpu = high() ? static_cast<M6502*>(new M6502High(1)) : static_cast<M6502*>(new M6502Low(1));
    system.attach(ram);
    if(deviceFirst)
      system.attach(page);
    system.attach(cpu);
    if(!deviceFirst)
      system.attach(page);
    // Bank 0: LDX #$11; STA $0800 (switch); then bank 1 goes on at $1005.
    const uInt8 bank0[] = {0xA2, 0x11, 0x8D, 0x00, 0x08, 0xA2, 0x22};
    const uInt8 bank1[] = {0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xA0, 0x33, 0x8D, 0x00, 0x08, 0xA0, 0x44};
    std::copy(std::begin(bank0), std::end(bank0), page->myBanks[0]);
    std::copy(std::begin(bank1), std::end(bank1), page->myBanks[1]);
    // Back in bank 0 at $100A: LDA #$55.
    page->myBanks[0][0x0A] = 0xA9;
    page->myBanks[0][0x0B] = 0x55;
    ram->data()[0x1FFC] = 0x00;
    ram->data()[0x1FFD] = 0x10;
    system.reset();

    ASSERT_TRUE(cpu->execute(5));
    EXPECT_EQ(cpu->x(), 0x11);
    EXPECT_EQ(cpu->y(), 0x33) << "the fetch after the switch reads the new bank";
    EXPECT_EQ(cpu->a(), 0x55) << "and after switching back, the old one";
    EXPECT_EQ(cpu->pc(), 0x100C);
    EXPECT_EQ(page->peeks, 0) << "direct pages never reach the device";
  }
}

// The stack page $01C0-$01FF as a register page whose write at $01FF switches the page
// at $1000 to its other bank (as a scheme watching the stack does, in the middle of a
// JSR).
class SwitchingStack : public RegisterPage
{
  public:
    explicit SwitchingStack(SwitchedPage& page) : RegisterPage({0x01C0}), myPage(page) {}
    const char* name() const override { return "SwitchingStack"; }
    uInt8 peek(uInt16) override { return 0; }
    void poke(uInt16 address, uInt8) override
    {
      if(address == 0x01FF)
        myPage.select(1 - myPage.myBank);
    }

  private:
    SwitchedPage& myPage;
};

// A page at $1000 without a direct pointer: every read reaches peek, which answers from
// its bytes; a read of $1020 hands the page to `next`.
class CodeDevice : public Device
{
  public:
    const char* name() const override { return "CodeDevice"; }
    void reset() override {}
    void install(System& system) override
    {
      mySystem = &system;
      take();
    }
    void take()
    {
      PageAccess access;
      access.device = this;
      mySystem->setPageAccess(0x1000 >> 6, access);
    }
    bool save(Serializer&) override { return true; }
    bool load(Deserializer&) override { return true; }
    uInt8 peek(uInt16 address) override
    {
      ++peeks;
      if(address == 0x1020 && next)
        next->take();
      return bytes[address & 0x3F];
    }
    void poke(uInt16, uInt8) override {}

    uInt8 bytes[64] = {};
    CodeDevice* next = nullptr;
    int peeks = 0;
};

// The loop keeps the page it fetches from; whatever changes what the page holds must be
// seen by the very next fetch: a bank switch between an instruction's bytes, a switch
// made between two runs, a page handed to another device, and code the program rewrote
// in RAM.
TEST_P(BothCpus, FetchesFollowBankSwitchesAndRewrittenCodeInTheirPage)
{
  {
    SCOPED_TRACE("a switch in the middle of JSR, then one made between runs");
    System system(13, 6);
    cputest::FlatRam* ram = new cputest::FlatRam;
    SwitchedPage* page = new SwitchedPage;
    M6502* cpu = high() ? static_cast<M6502*>(new M6502High(1)) : static_cast<M6502*>(new M6502Low(1));
    system.attach(ram);
    system.attach(page);
    system.attach(new SwitchingStack(*page));
    system.attach(cpu);
    // JSR $1234 in bank 0; its first push switches, so its high byte ($10) comes from
    // bank 1: JSR $1034.
    const uInt8 bank0[] = {0x20, 0x34, 0x12};
    std::copy(std::begin(bank0), std::end(bank0), page->myBanks[0]);
    page->myBanks[1][0x02] = 0x10;
    const uInt8 at34[2][4] = {{0xA2, 0x11, 0xA0, 0x55}, {0xA2, 0x77, 0xA0, 0x66}};   // LDX #, LDY #
    for(int bank = 0; bank < 2; ++bank)
      std::copy(std::begin(at34[bank]), std::end(at34[bank]), page->myBanks[bank] + 0x34);
    ram->data()[0x1FFC] = 0x00;
    ram->data()[0x1FFD] = 0x10;
    system.reset();

    ASSERT_TRUE(cpu->execute(2));
    EXPECT_EQ(cpu->pc(), 0x1036);
    EXPECT_EQ(cpu->x(), 0x77) << "the JSR's target in bank 1";
    page->select(0);
    ASSERT_TRUE(cpu->execute(1));
    EXPECT_EQ(cpu->y(), 0x55) << "the switch made between runs is seen by the next fetch";
    EXPECT_EQ(page->peeks, 0);
  }
  {
    SCOPED_TRACE("code read from a device that hands its page to another");
    System system(13, 6);
    cputest::FlatRam* ram = new cputest::FlatRam;
    CodeDevice* first = new CodeDevice;
    CodeDevice* second = new CodeDevice;
    M6502* cpu = high() ? static_cast<M6502*>(new M6502High(1)) : static_cast<M6502*>(new M6502Low(1));
    system.attach(ram);
    system.attach(second);
    system.attach(first);   // installed last: the page is the first one's
    system.attach(cpu);
    first->next = second;
    // LDA $1020 (the handover); LDX #: $11 from the first device, $5A from the second.
    const uInt8 program[] = {0xAD, 0x20, 0x10, 0xA2, 0x11};
    std::copy(std::begin(program), std::end(program), first->bytes);
    second->bytes[3] = 0xA2;
    second->bytes[4] = 0x5A;
    ram->data()[0x1FFC] = 0x00;
    ram->data()[0x1FFD] = 0x10;
    system.reset();
    first->peeks = second->peeks = 0;

    ASSERT_TRUE(cpu->execute(2));
    EXPECT_EQ(cpu->x(), 0x5A);
    EXPECT_EQ(first->peeks, 4) << "LDA's three bytes and the handover read";
    EXPECT_EQ(second->peeks, 2) << "both bytes of LDX #";
  }
  {
    SCOPED_TRACE("the next instruction rewritten by the program");
    Rig rig(high(), false, 1, 13);
    // LDA #$E8; STA $1005 (the NOP after it becomes INX); NOP.
    rig.program(0x1000, {0xA9, 0xE8, 0x8D, 0x05, 0x10, 0xEA});
    ASSERT_TRUE(rig.cpu->execute(3));
    EXPECT_EQ(rig.cpu->x(), 1);
    EXPECT_EQ(rig.cpu->pc(), 0x1006);
  }
}

// ---- clock accounting ---------------------------------------------------------------

// With 3 system cycles per processor cycle: M6502High advances 3 per access, M6502Low
// adds base cycles at fetch plus a page-crossing read and taken-branch extras; stores
// and read-modify-writes never add.
TEST_P(BothCpus, ClockAccountingScalesWithTheCycleRatio)
{
  struct Step { std::initializer_list<uInt8> code; uInt8 x; uInt32 processorCycles; const char* what; };
  const Step steps[] = {
    {{0xBD, 0xF0, 0x10}, 0x20, 5, "LDA $10F0,X crossing: 4 + 1"},
    {{0xBD, 0x00, 0x10}, 0x20, 4, "LDA $1000,X not crossing"},
    {{0x9D, 0xF0, 0x10}, 0x20, 5, "STA $10F0,X crossing: 5, no extra"},
    {{0xFE, 0xF0, 0x10}, 0x20, 7, "INC $10F0,X crossing: 7, no extra"},
    {{0xB1, 0x80},       0x00, 6, "LDA ($80),Y crossing ($80 -> $10F0, Y = $20): 5 + 1"},
    {{0xD0, 0x02},       0x01, 3, "BNE taken, same page: 2 + 1"},
    {{0xF0, 0x02},       0x01, 2, "BEQ not taken: 2"},
  };
  for(const Step& s : steps)
  {
    SCOPED_TRACE(s.what);
    Rig rig(high(), false, 3);
    rig.program(0x1000, s.code);
    rig.mem(0x80) = 0xF0; rig.mem(0x81) = 0x10;
    rig.cpu->setX(s.x); rig.cpu->setY(0x20);
    rig.cpu->PS(s.x ? 0x20 : 0x22);   // Z clear when X is non-zero, for the branches
    const uInt32 start = rig.system->cycles();
    ASSERT_TRUE(rig.cpu->execute(1));
    EXPECT_EQ(rig.system->cycles() - start, 3 * s.processorCycles);
  }

  // A taken branch into the next page: 2 + 2.
  Rig rig(high(), false, 3);
  rig.program(0x10FD, {0xD0, 0x10});
  rig.cpu->PS(0x20);
  const uInt32 start = rig.system->cycles();
  ASSERT_TRUE(rig.cpu->execute(1));
  EXPECT_EQ(rig.cpu->pc(), 0x110F);
  EXPECT_EQ(rig.system->cycles() - start, 3 * 4u);
}

// ---- distinct accesses --------------------------------------------------------------

TEST(M6502High, DistinctAccessesCountAddressChangesOnly)
{
  Rig rig(true, true);
  rig.program(0x1000, {0xBD, 0xF0, 0x10,    // LDA $10F0,X: 1000 1001 1002 1010 1110
                       0xE6, 0x80});        // INC $80: 1003 1004 80 80 80
  rig.cpu->setX(0x20);
  const uInt32 start = rig.cpu->distinctAccesses();
  ASSERT_TRUE(rig.cpu->execute(1));
  EXPECT_EQ(rig.cpu->distinctAccesses() - start, 5u);
  ASSERT_TRUE(rig.cpu->execute(1));
  EXPECT_EQ(rig.log->log.size(), 10u);
  EXPECT_EQ(rig.cpu->distinctAccesses() - start, 8u) << "the read and two writes of $80 count once";

  // The same count through the base class and the derived accessor.
  EXPECT_EQ(static_cast<M6502High*>(rig.cpu)->distinctAccesses(), rig.cpu->distinctAccesses());
  rig.cpu->reset();
  EXPECT_EQ(rig.cpu->distinctAccesses() - start, 8u) << "reset neither counts nor clears";
}

TEST(M6502Low, KeepsNoDistinctAccessCount)
{
  Rig rig(false);
  rig.program(0x1000, {0xE8, 0xE8});
  ASSERT_TRUE(rig.cpu->execute(2));
  EXPECT_EQ(rig.cpu->distinctAccesses(), 0u);
}

// ---- stack and flags ----------------------------------------------------------------

TEST_P(BothCpus, PushedStatusHasBit4SetWhileBIsAStoredFlag)
{
  Rig rig(high());
  // PHP; LDA #0; PHA; PLP; PHP; BRK (vector $2000: PHP)
  rig.program(0x1000, {0x08, 0xA9, 0x00, 0x48, 0x28, 0x08, 0x00, 0xEA});
  rig.mem(0xFFFE) = 0x00; rig.mem(0xFFFF) = 0x20;
  rig.mem(0x2000) = 0x08;

  ASSERT_TRUE(rig.cpu->execute(1));
  EXPECT_EQ(rig.mem(0x01FF), 0x30) << "PHP after reset";
  EXPECT_EQ(rig.cpu->PS() & 0x10, 0) << "the stored B stays clear";
  ASSERT_TRUE(rig.cpu->execute(4));
  EXPECT_EQ(rig.mem(0x01FE), 0x30) << "PHP after PLP of $00";
  EXPECT_EQ(rig.cpu->PS(), 0x20);
  ASSERT_TRUE(rig.cpu->execute(1));   // BRK
  EXPECT_EQ(rig.cpu->pc(), 0x2000);
  EXPECT_EQ(rig.mem(0x01FD), 0x10);   // return address $1008, high then low
  EXPECT_EQ(rig.mem(0x01FC), 0x08);
  EXPECT_EQ(rig.mem(0x01FB), 0x30) << "BRK pushes B set";
  EXPECT_EQ(rig.cpu->PS(), 0x20 | 0x10 | 0x04) << "B stays set after BRK, I set";
  ASSERT_TRUE(rig.cpu->execute(1));
  EXPECT_EQ(rig.mem(0x01FA), 0x34);
}

// ---- decimal mode -------------------------------------------------------------------

// Runs ADC/SBC #m once with the given A, carry and D set; returns the status byte.
uInt8 decimalOp(Rig& rig, uInt8 opcode, uInt8 a, uInt8 m, bool carry)
{
  rig.mem(0x1000) = opcode;
  rig.mem(0x1001) = m;
  rig.cpu->setPC(0x1000);
  rig.cpu->setA(a);
  rig.cpu->PS(uInt8(0x28 | (carry ? 1 : 0)));
  EXPECT_TRUE(rig.cpu->execute(1));
  return rig.cpu->PS();
}

TEST_P(BothCpus, DecimalExamples)
{
  Rig rig(high());
  uInt8 p = decimalOp(rig, 0x69, 0x99, 0x01, false);
  EXPECT_EQ(rig.cpu->a(), 0x00);
  EXPECT_EQ(p & 0x03, 0x03) << "C and Z set";
  p = decimalOp(rig, 0xE9, 0x00, 0x01, true);
  EXPECT_EQ(rig.cpu->a(), 0x99);
  EXPECT_EQ(p & 0x01, 0) << "borrow";
  // Invalid BCD follows the chip's digit arithmetic: $0F + $04 + 1 = $1A.
  decimalOp(rig, 0x69, 0x0F, 0x04, true);
  EXPECT_EQ(rig.cpu->a(), 0x1A);
}

// For every valid BCD pair, the result and carry equal the BCD-table rule (number sum
// and difference of the digit values), N and Z come from the result, and V is set when
// the result's sign differs from both operands'.
TEST_P(BothCpus, DecimalArithmeticOnValidBcdFollowsTheTableRule)
{
  Rig rig(high());
  const uInt8* bcd = M6502::ourBcdTable;
  ASSERT_EQ(bcd[0x99], 99); ASSERT_EQ(bcd[0xFF], 165); ASSERT_EQ(bcd[256 + 99], 0x99); ASSERT_EQ(bcd[256 + 165], 0x65);
  int checked = 0;
  for(int a = 0; a < 100; ++a)
    for(int m = 0; m < 100; ++m)
      for(int c = 0; c < 2; ++c)
      {
        const uInt8 ab = bcd[256 + a], mb = bcd[256 + m];
        const int sum = bcd[ab] + c + bcd[mb];
        const uInt8 sumR = bcd[256 + (sum & 0xFF)];
        int diff = bcd[ab] - bcd[mb] - (1 - c);
        if(diff < 0)
          diff += 100;
        const uInt8 diffR = bcd[256 + diff];
        struct { uInt8 opcode, expected; bool carry; } ops[] = {
          {0x69, sumR, sum > 99},
          {0xE9, diffR, ab >= mb + (1 - c)},
        };
        for(const auto& op : ops)
        {
          const uInt8 p = decimalOp(rig, op.opcode, ab, mb, c);
          const bool v = ((ab ^ op.expected) & 0x80) && ((mb ^ op.expected) & 0x80);
          const uInt8 expectedP = uInt8(0x28 | (op.expected & 0x80) | (v ? 0x40 : 0) |
                                        (op.expected == 0 ? 0x02 : 0) | (op.carry ? 0x01 : 0));
          if(rig.cpu->a() != op.expected || p != expectedP)
          {
            ADD_FAILURE() << std::hex << "op " << int(op.opcode) << " A=" << int(ab) << " M=" << int(mb)
                          << " C=" << c << ": got A=" << int(rig.cpu->a()) << " P=" << int(p)
                          << ", expected A=" << int(op.expected) << " P=" << int(expectedP);
            return;
          }
          ++checked;
        }
      }
  EXPECT_EQ(checked, 40000);
}

// ---- interrupts ---------------------------------------------------------------------

struct InterruptRig : Rig
{
  explicit InterruptRig(bool high) : Rig(high)
  {
    // Main program: INX forever; handlers: IRQ at $3000 (INY), NMI at $4000 (INY).
    program(0x1000, {0xE8, 0xE8, 0xE8, 0xE8});
    mem(0xFFFE) = 0x00; mem(0xFFFF) = 0x30;
    mem(0xFFFA) = 0x00; mem(0xFFFB) = 0x40;
    mem(0x3000) = 0xC8;
    mem(0x4000) = 0xC8;
  }
};

TEST_P(BothCpus, MaskableInterruptRequestedBeforeExecuteIsServedAtTheBoundary)
{
  InterruptRig rig(high());
  ASSERT_TRUE(rig.cpu->execute(1));                  // INX, PC = $1001
  rig.cpu->PS(0x28 | 0x01);                          // D and C set, I clear
  rig.cpu->requestMaskableInterrupt();
  const uInt32 start = rig.system->cycles();
  ASSERT_TRUE(rig.cpu->execute(1));                  // service, then INY
  EXPECT_EQ(rig.cpu->pc(), 0x3001);
  EXPECT_EQ(rig.cpu->y(), 1);
  EXPECT_EQ(rig.cpu->sp(), 0xFC);
  EXPECT_EQ(rig.mem(0x01FF), 0x10);
  EXPECT_EQ(rig.mem(0x01FE), 0x01);
  EXPECT_EQ(rig.mem(0x01FD), 0x29) << "status pushed with B clear";
  EXPECT_EQ(rig.cpu->PS() & 0x0C, 0x04) << "I set, D cleared";
  EXPECT_EQ(rig.system->cycles() - start, 7u + 2u);
}

TEST_P(BothCpus, MaskableInterruptWhileIIsSetIsDropped)
{
  InterruptRig rig(high());
  rig.cpu->PS(0x24);
  rig.cpu->requestMaskableInterrupt();
  ASSERT_TRUE(rig.cpu->execute(1));
  EXPECT_EQ(rig.cpu->pc(), 0x1001);
  rig.cpu->PS(0x20);
  ASSERT_TRUE(rig.cpu->execute(1));
  EXPECT_EQ(rig.cpu->pc(), 0x1002) << "the dropped request does not come back";
  EXPECT_EQ(rig.cpu->sp(), 0xFF);
}

TEST_P(BothCpus, NonMaskableInterruptIgnoresIAndGoesBeforeAMaskableOne)
{
  InterruptRig rig(high());
  rig.cpu->PS(0x20);
  rig.cpu->requestMaskableInterrupt();
  rig.cpu->requestNonMaskableInterrupt();
  // NMI service, INY at $4000; at the next boundary (the end of this execute) the
  // maskable request is served, as I is still clear.
  ASSERT_TRUE(rig.cpu->execute(1));
  EXPECT_EQ(rig.cpu->y(), 1);
  EXPECT_EQ(rig.cpu->pc(), 0x3000);
  EXPECT_EQ(rig.cpu->sp(), 0xF9);
  EXPECT_EQ(rig.mem(0x01FF), 0x10);                  // NMI pushed $1000
  EXPECT_EQ(rig.mem(0x01FE), 0x00);
  EXPECT_EQ(rig.mem(0x01FD) & 0x04, 0) << "NMI entered with I clear and left it clear";
  EXPECT_EQ(rig.mem(0x01FC), 0x40);                  // IRQ pushed the NMI handler's $4001
  EXPECT_EQ(rig.mem(0x01FB), 0x01);
  ASSERT_TRUE(rig.cpu->execute(1));
  EXPECT_EQ(rig.cpu->y(), 2);
  EXPECT_EQ(rig.cpu->pc(), 0x3001);

  InterruptRig masked(high());
  masked.cpu->PS(0x24);
  masked.cpu->requestNonMaskableInterrupt();
  ASSERT_TRUE(masked.cpu->execute(1));
  EXPECT_EQ(masked.cpu->pc(), 0x4001);
}

// ---- state record -------------------------------------------------------------------

// The expected bytes, built independently of Serializer.
struct Bytes
{
  std::string s;
  Bytes& i(uint32_t v)
  {
    for(int k = 0; k < 4; ++k)
      s += char((v >> (8 * k)) & 0xFF);
    return *this;
  }
  Bytes& b(bool v) { return i(v ? 0xFAB1FAB2u : 0xBAD1BAD2u); }
  Bytes& str(const std::string& t) { i(uint32_t(t.size())); s += t; return *this; }
};

std::string saveOf(M6502& cpu)
{
  Serializer out;
  out.openMemory();
  EXPECT_TRUE(cpu.save(out));
  return out.data();
}

bool loadInto(M6502& cpu, const std::string& bytes)
{
  Deserializer in;
  in.openMemory(bytes);
  return cpu.load(in);
}

// Puts a CPU in a recognisable state: after "LDA #$C4; LDX #$22; LDY #$33; SED; SEC;
// JMP $1234"; SP set to $44.
void distinctState(Rig& rig)
{
  rig.program(0x1000, {0xA9, 0xC4, 0xA2, 0x22, 0xA0, 0x33, 0xF8, 0x38, 0x4C, 0x34, 0x12});
  rig.cpu->setSP(0x44);
  ASSERT_TRUE(rig.cpu->execute(6));
}

TEST_P(BothCpus, StateRecordHasTheExactLayout)
{
  Rig rig(high(), true);
  distinctState(rig);
  Bytes expected;
  expected.str(high() ? "M6502High" : "M6502Low")
      .i(0xC4).i(0x22).i(0x33).i(0x44).i(0x4C).i(0x1234)
      .b(false).b(false).b(false).b(true).b(false).b(true).b(true)   // N V B D I notZ C
      .i(0);
  // 13 accesses to $1000-$100A; the fetches of SEC and JMP repeat the address of the
  // dummy read before them, so 11 are distinct; the last is $100A.
  if(high())
    expected.i(11).i(0x100A);
  const std::string saved = saveOf(*rig.cpu);
  EXPECT_EQ(saved.size(), high() ? 13u + 64u : 12u + 56u);
  EXPECT_EQ(saved, expected.s);
}

TEST_P(BothCpus, StateRecordRoundTrips)
{
  Rig from(high());
  distinctState(from);
  from.cpu->requestMaskableInterrupt();
  const std::string saved = saveOf(*from.cpu);

  Rig to(high());
  to.program(0x2000, {0xEA});
  EXPECT_TRUE(loadInto(*to.cpu, saved));
  EXPECT_EQ(saveOf(*to.cpu), saved);
  EXPECT_EQ(to.cpu->pc(), 0x1234);
  EXPECT_EQ(to.cpu->PS(), 0x29);
  EXPECT_EQ(to.cpu->executionStatus(), M6502::MaskableInterruptBit);
}

TEST(M6502State, RecordOfTheOtherInterpreterIsRefusedSilentlyAndChangesNothing)
{
  for(bool high : {true, false})
  {
    Rig writer(high), reader(!high);
    distinctState(writer);
    reader.program(0x2000, {0xEA});
    const std::string before = saveOf(*reader.cpu);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadInto(*reader.cpu, saveOf(*writer.cpu)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(saveOf(*reader.cpu), before);
  }
}

TEST_P(BothCpus, TruncatedRecordIsRefusedWithTheCpuUnchanged)
{
  Rig writer(high()), reader(high());
  distinctState(writer);
  const std::string saved = saveOf(*writer.cpu);
  reader.program(0x2000, {0xEA});
  const std::string before = saveOf(*reader.cpu);
  const std::string message =
      std::string("Unknown error in load state for '") + reader.cpu->name() + "'\n";
  // Every cut after the name (a cut inside the name reads as another record name).
  const size_t nameEnd = 4 + std::string(reader.cpu->name()).size();
  for(size_t length = nameEnd; length < saved.size(); ++length)
  {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadInto(*reader.cpu, saved.substr(0, length))) << length;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message) << length;
    EXPECT_EQ(saveOf(*reader.cpu), before) << length;
  }
}

TEST_P(BothCpus, OutOfRangeFieldsAreRefusedWithTheCpuUnchanged)
{
  Rig writer(high()), reader(high());
  distinctState(writer);
  const std::string saved = saveOf(*writer.cpu);
  reader.program(0x2000, {0xEA});
  const std::string before = saveOf(*reader.cpu);
  const size_t fields = 4 + std::string(reader.cpu->name()).size();
  struct Bad { int field; uint32_t value; const char* what; };
  std::vector<Bad> bad = {
    {0, 256, "A"}, {1, 0xFFFFFFFFu, "X"}, {2, 0x100, "Y"}, {3, 0x1FF, "SP"}, {4, 300, "IR"},
    {5, 0x10000, "PC"}, {5, 0xFFFFFFFFu, "PC negative"}, {13, 16, "execution status"},
  };
  if(high())
    bad.push_back({15, 0x10000, "last access address"});
  for(const Bad& b : bad)
  {
    SCOPED_TRACE(b.what);
    std::string corrupt = saved;
    for(int k = 0; k < 4; ++k)
      corrupt[fields + 4 * b.field + k] = char((b.value >> (8 * k)) & 0xFF);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadInto(*reader.cpu, corrupt));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown error in load state for"), std::string::npos);
    EXPECT_EQ(saveOf(*reader.cpu), before);
  }
  // A bool field holding neither marker.
  std::string corrupt = saved;
  corrupt[fields + 4 * 6] = 0;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(loadInto(*reader.cpu, corrupt));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(saveOf(*reader.cpu), before);
}

// A save into a stream that cannot take it (never opened: the primitives throw)
// reports the failure.
TEST_P(BothCpus, SaveIntoAClosedSerializerFailsWithTheMessage)
{
  Rig rig(high());
  Serializer out;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(rig.cpu->save(out));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string("Unknown error in save state for '") + rig.cpu->name() + "'\n");
}

}  // namespace
