// Timer-wait loops (a read of the RIOT's timer or flag and a branch back to it) run by
// arithmetic: each machine is run twice, skipping on and off, and must be in the same
// state after every execute call, whatever the budget, with interrupts served inside
// the loop, on both interpreters.
#include "Cartridge.hpp"
#include "Console.hpp"
#include "CpuTestBus.hpp"
#include "Event.hpp"
#include "M6502High.hpp"
#include "M6502Low.hpp"
#include "M6532.hpp"
#include "MD5.hpp"
#include "Properties.hpp"
#include "RandomSource.hpp"
#include "Serializer.hpp"
#include "Settings.hpp"
#include "System.hpp"
#include "TIA.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

const uInt16 INTIM = 0x284, TIMINT = 0x285;
const uInt16 TIM1T = 0x294, TIM8T = 0x295, TIM64T = 0x296, T1024T = 0x297;
const uInt8 LDA = 0xAD, LDX = 0xAE, LDY = 0xAC, BIT = 0x2C;
const uInt8 BPL = 0x10, BMI = 0x30, BVC = 0x50, BVS = 0x70, BCC = 0x90, BNE = 0xD0, BEQ = 0xF0;

// A page served through peek only, as a cartridge's hot-spot page is: the CPU must
// make every access there.
class WatchedPage : public Device
{
  public:
    WatchedPage(cputest::FlatRam& ram, uInt16 page) : myRam(ram), myPage(page) {}
    const char* name() const override { return "WatchedPage"; }
    void reset() override {}
    void install(System& system) override
    {
      PageAccess access;
      access.device = this;
      system.setPageAccess(myPage, access);
    }
    bool save(Serializer&) override { return true; }
    bool load(Deserializer&) override { return true; }
    uInt8 peek(uInt16 address) override { ++reads; return myRam.data()[address & 0x1FFF]; }
    void poke(uInt16 address, uInt8 value) override { myRam.data()[address & 0x1FFF] = value; }
    uInt32 reads = 0;

  private:
    cputest::FlatRam& myRam;
    uInt16 myPage;
};

// CPU, flat RAM and the RIOT on the console's bus shape (13 lines, 64-byte pages).
struct Machine
{
  Machine(bool high, bool skip, int watchedPage)
    : console(nullptr, event, Properties()), system(13, 6)
  {
    RandomSource::setSeed(2600);   // the same RIOT contents in both machines
    ram = new cputest::FlatRam;
    system.attach(ram);
    cpu = high ? static_cast<M6502*>(new M6502High(1)) : static_cast<M6502*>(new M6502Low(1));
    cpu->setTimerWaitSkipping(skip);
    system.attach(cpu);
    riot = new M6532(console);
    system.attach(riot);
    if(watchedPage >= 0)
    {
      watched = new WatchedPage(*ram, uInt16(watchedPage));
      system.attach(watched);
    }
  }

  // The CPU's and the RIOT's records (registers, access count, RAM, timer), the clock
  // and the bus byte.
  string state()
  {
    Serializer out;
    out.openMemory();
    EXPECT_TRUE(cpu->save(out));
    EXPECT_TRUE(riot->save(out));
    out.putInt(int(system.cycles()));
    out.putInt(system.getDataBusState());
    return out.data();
  }

  Event event;
  Console console;
  System system;
  cputest::FlatRam* ram;
  M6502* cpu;
  M6532* riot;
  WatchedPage* watched = nullptr;
};

struct WaitCase
{
  const char* name;
  uInt16 timerWrite;          // TIM1T .. T1024T
  uInt8 timerValue;
  std::vector<uInt8> setup;   // run between the timer write and the loop
  uInt16 loopAt;
  uInt8 read;                 // LDA, LDX, LDY or BIT absolute
  uInt16 address;             // INTIM, TIMINT or a mirror
  uInt8 branch;
  bool skips;                 // the loop is expected to be skipped at least once
  int watchedPage = -1;
};

// start: set the timer, run the setup, jump to the loop; after it keep the registers
// and flags, read the timer once more and start again.
void loadProgram(Machine& m, const WaitCase& c)
{
  uInt8* mem = m.ram->data();
  std::vector<uInt8> start = { 0xA9, c.timerValue, 0x8D, uInt8(c.timerWrite), uInt8(c.timerWrite >> 8) };
  start.insert(start.end(), c.setup.begin(), c.setup.end());
  start.insert(start.end(), { 0x4C, uInt8(c.loopAt), uInt8(c.loopAt >> 8) });
  uInt16 a = 0x1000;
  for(uInt8 b : start)
    mem[a++] = b;

  const std::vector<uInt8> loop = {
    c.read, uInt8(c.address), uInt8(c.address >> 8), c.branch, 0xFB,
    0x85, 0x80, 0x86, 0x81, 0x84, 0x82,   // STA $80, STX $81, STY $82
    0x08, 0x68, 0x85, 0x83,               // PHP, PLA, STA $83
    0xAD, 0x84, 0x02, 0x85, 0x84,         // LDA INTIM, STA $84
    0xE6, 0x85,                           // INC $85
    0x4C, 0x00, 0x10 };                   // JMP start
  a = c.loopAt;
  for(uInt8 b : loop)
    mem[a++ & 0x1FFF] = b;

  mem[0x1F00] = 0x40;                     // RTI: the interrupt handler
  mem[0x1FFA] = 0x00; mem[0x1FFB] = 0x1F;
  mem[0x1FFE] = 0x00; mem[0x1FFF] = 0x1F;
  mem[0x1FFC] = 0x00; mem[0x1FFD] = 0x10;
  for(uInt16 r = 0x80; r <= 0x85; ++r)
    m.system.poke(r, 0);
  m.cpu->reset();
}

class TimerWait : public ::testing::TestWithParam<bool>
{
  protected:
    bool high() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Interpreters, TimerWait, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "High" : "Low");
                         });

TEST_P(TimerWait, SkippedLoopsLeaveTheMachineAsRunningEveryIteration)
{
  const uInt8 CLC = 0x18, SEC = 0x38, CLV = 0xB8;
  const WaitCase cases[] = {
    { "LDA INTIM / BNE on TIM64T", TIM64T, 0x20, {}, 0x1040, LDA, INTIM, BNE, true },
    { "LDA INTIM / BNE on T1024T (longer than a budget)", T1024T, 0x30, {}, 0x1040, LDA, INTIM, BNE, true },
    { "LDA INTIM / BPL: left at the underflow", TIM8T, 0x30, {}, 0x1040, LDA, INTIM, BPL, true },
    { "LDA INTIM / BMI on a count with bit 7 set", TIM64T, 0x85, {}, 0x1040, LDA, INTIM, BMI, true },
    // TIM1T 0 has expired before the loop: its first read anchors the count, which
    // then counts down by cycles from about 0xFD while bit 7 holds the loop.
    { "LDA INTIM / BMI entered after expiry (TIM1T)", TIM1T, 0x00, {}, 0x1040, LDA, INTIM, BMI, true },
    { "LDA INTIM / BNE on TIM1T", TIM1T, 0xC0, {}, 0x1040, LDA, INTIM, BNE, true },
    { "BIT TIMINT / BPL: waits for the flag", TIM64T, 0x08, {}, 0x1040, BIT, TIMINT, BPL, true },
    { "LDA TIMINT / BEQ through a mirror", TIM8T, 0x40, {}, 0x1040, LDA, 0x03A5, BEQ, true },
    { "BIT INTIM / BNE with A = $F0 (left below $10)", TIM8T, 0x41, { 0xA9, 0xF0 }, 0x1040, BIT, INTIM, BNE, true },
    { "BIT INTIM / BVS (bit 6)", TIM64T, 0x50, {}, 0x1040, BIT, INTIM, BVS, true },
    { "BIT INTIM / BVC (bit 6)", TIM8T, 0x3A, {}, 0x1040, BIT, INTIM, BVC, true },
    { "LDX INTIM / BNE, the branch crossing a page", TIM64T, 0x18, {}, 0x10FD, LDX, INTIM, BNE, true },
    { "LDY INTIM / BEQ on a count of 0, through a mirror", T1024T, 0x01, {}, 0x10FE, LDY, 0x0394, BEQ, true },
    // The loads leave C and V alone: these loops never end, however the count runs.
    { "LDA INTIM / BCC with C clear (endless)", TIM1T, 0x40, { CLC }, 0x1040, LDA, INTIM, BCC, true },
    { "LDA INTIM / BVC with V clear (endless)", TIM64T, 0x02, { CLV }, 0x1040, LDA, INTIM, BVC, true },
    { "LDA INTIM / BCC with C set (falls through)", TIM64T, 0x10, { SEC }, 0x1040, LDA, INTIM, BCC, false },
    // Not wait loops: a RAM read, and a loop fetched through a device.
    { "LDA $84 / BNE (RAM)", TIM64T, 0x10, {}, 0x1040, LDA, 0x0084, BNE, false },
    { "LDA INTIM / BNE in a watched page", TIM64T, 0x20, {}, 0x1240, LDA, INTIM, BNE, false, 0x1240 >> 6 },
  };
  // Budgets that end at every point of the loop, then long runs.
  std::vector<uInt32> budgets;
  for(uInt32 b = 1; b <= 40; ++b)
    budgets.push_back(b);
  for(uInt32 b : { 97u, 500u, 2501u, 25000u, 3u, 25000u, 25000u, 12345u })
    budgets.push_back(b);

  for(const WaitCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    Machine on(high(), true, c.watchedPage), off(high(), false, c.watchedPage);
    loadProgram(on, c);
    loadProgram(off, c);
    ASSERT_EQ(on.state(), off.state());
    for(size_t i = 0; i < budgets.size(); ++i)
    {
      // Interrupts now and then, served wherever the program is.
      if(i % 11 == 5)
      {
        on.cpu->requestNonMaskableInterrupt();
        off.cpu->requestNonMaskableInterrupt();
      }
      if(i % 13 == 7)
      {
        on.cpu->requestMaskableInterrupt();
        off.cpu->requestMaskableInterrupt();
      }
      EXPECT_EQ(on.cpu->execute(budgets[i]), off.cpu->execute(budgets[i]));
      ASSERT_EQ(on.state(), off.state()) << "after call " << i << " (" << budgets[i] << " instructions)";
      ASSERT_EQ(on.cpu->pc(), off.cpu->pc());
      ASSERT_EQ(on.cpu->distinctAccesses(), off.cpu->distinctAccesses());
    }
    EXPECT_EQ(off.cpu->skippedWaitIterations(), 0u);
    if(c.skips)
    {
      EXPECT_GT(on.cpu->skippedWaitIterations(), 50u);
    }
    else
    {
      EXPECT_EQ(on.cpu->skippedWaitIterations(), 0u);
    }
    if(on.watched)
    {
      EXPECT_EQ(on.watched->reads, off.watched->reads);
    }
    // The program went round: the loop was left (or, endless, never was).
    const bool endless = string(c.name).find("endless") != string::npos;
    uInt8 rounds = 0;
    ASSERT_TRUE(on.system.rawPeek(0x85, rounds));
    EXPECT_EQ(rounds == 0, endless) << int(rounds);
  }
}

// ---------------------------------------------------------------- whole machines

// The console's parts with a cartridge: TIA frames and the whole-machine state record.
struct Console2600
{
  Console2600(const std::vector<uInt8>& image, bool high, bool skip)
    : settings(nullptr)
  {
    RandomSource::setSeed(2600);
    Properties properties;
    properties.set("Cartridge.Type", "4K");
    console.reset(new Console(nullptr, event, properties));
    system.reset(new System(13, 6));
    M6502* c = high ? static_cast<M6502*>(new M6502High(1)) : static_cast<M6502*>(new M6502Low(1));
    c->setTimerWaitSkipping(skip);
    cpu = c;
    tia = new TIA(*console, settings.getString("palette"));
    Cartridge* cart = Cartridge::build(image.data(), uInt32(image.size()), console->properties());
    EXPECT_NE(cart, nullptr);
    system->attach(c);
    system->attach(new M6532(*console));
    system->attach(tia);
    if(cart)
      system->attach(cart);
    system->reset();
  }

  string frameAndState()
  {
    Serializer out;
    out.openMemory();
    EXPECT_TRUE(system->saveState("0123456789abcdef0123456789abcdef", out));
    return md5Hex(tia->currentFrame(), std::size_t(tia->width()) * tia->height()) + out.data();
  }

  Settings settings;
  Event event;
  std::unique_ptr<Console> console;
  std::unique_ptr<System> system;
  M6502* cpu = nullptr;
  TIA* tia = nullptr;
};

// A frame: VSYNC, a vertical blank timed by TIM64T and waited out with LDA INTIM /
// BNE, 192 coloured lines, an overscan waited out with BIT TIMINT / BPL, then a short
// TIM1T wait through its underflow (LDA INTIM / BPL) whose anchored count colours the
// playfield.
std::vector<uInt8> waitKernel()
{
  std::vector<uInt8> rom(4096, 0xEA);
  const std::vector<uInt8> code = {
    0x78, 0xD8, 0xA2, 0xFF, 0x9A,             // F000 SEI, CLD, LDX #$FF, TXS
    0xA9, 0x02, 0x85, 0x00,                   // F005 frame: LDA #2, STA VSYNC
    0x85, 0x02, 0x85, 0x02, 0x85, 0x02,       // F009 STA WSYNC x3
    0xA9, 0x00, 0x85, 0x00,                   // F00F LDA #0, STA VSYNC
    0xA9, 0x2B, 0x8D, 0x96, 0x02,             // F013 LDA #43, STA TIM64T
    0xAD, 0x84, 0x02, 0xD0, 0xFB,             // F018 LDA INTIM, BNE F018
    0x85, 0x02, 0x85, 0x01,                   // F01D STA WSYNC, STA VBLANK (A = 0)
    0xA0, 0xC0,                               // F021 LDY #192
    0x84, 0x09, 0x85, 0x02, 0x88,             // F023 STY COLUBK, STA WSYNC, DEY
    0xC0, 0x00, 0xD0, 0xF7,                   // F028 CPY #0, BNE F023
    0xA9, 0x02, 0x85, 0x01,                   // F02C LDA #2, STA VBLANK
    0xA9, 0x23, 0x8D, 0x96, 0x02,             // F030 LDA #35, STA TIM64T
    0x2C, 0x85, 0x02, 0x10, 0xFB,             // F035 BIT TIMINT, BPL F035
    0xA9, 0x09, 0x8D, 0x94, 0x02,             // F03A LDA #9, STA TIM1T
    0xAD, 0x84, 0x02, 0x10, 0xFB,             // F03F LDA INTIM, BPL F03F
    0xAD, 0x84, 0x02, 0x85, 0x08,             // F044 LDA INTIM, STA COLUPF
    0xA9, 0x02, 0x85, 0x0D,                   // F049 LDA #2, STA PF0
    0x4C, 0x05, 0xF0,                         // F04D JMP frame
  };
  std::copy(code.begin(), code.end(), rom.begin());
  rom[0xFFC] = 0x00; rom[0xFFD] = 0xF0;
  return rom;
}

TEST_P(TimerWait, FramesAndMachineStatesAreTheSameWithAndWithoutSkipping)
{
  std::vector<std::pair<string, std::vector<uInt8>>> images = { { "wait kernel", waitKernel() } };
  for(const char* game : { "homebrew/boing26/boing26.bin", "homebrew/flappy/flappy.bin" })
  {
    std::ifstream probe(testpaths::testdata(game), std::ios::binary);
    if(probe)
      images.push_back({ game, testpaths::readFile(testpaths::testdata(game)) });
    else
      std::cout << "[ note ] " << game << " not found: skipped\n";
  }
  for(const auto& image : images)
  {
    SCOPED_TRACE(image.first);
    Console2600 on(image.second, high(), true), off(image.second, high(), false);
    for(int frame = 0; frame < 90; ++frame)
    {
      on.tia->emulateFrame();
      off.tia->emulateFrame();
      ASSERT_EQ(on.frameAndState(), off.frameAndState()) << "frame " << frame;
    }
    EXPECT_GT(on.cpu->skippedWaitIterations(), 90u * 20);
  }
}

}  // namespace
