#include "Console.hpp"
#include "Deserializer.hpp"
#include "M6532.hpp"
#include "RandomSource.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const uInt16 SWCHA = 0x280, SWACNT = 0x281, SWCHB = 0x282, SWBCNT = 0x283;
const uInt16 INTIM = 0x284, TIMINT = 0x285;
const uInt16 TIM1T = 0x294, TIM8T = 0x295, TIM64T = 0x296, T1024T = 0x297;

// A parts console (controllers and switches from the properties) with a bus holding
// only the RIOT.
struct Riot
{
  explicit Riot(const Properties& properties = Properties())
    : console(nullptr, event, properties),
      system(13, 6)
  {
    riot = new M6532(console);
    system.attach(riot);  // the bus owns it
  }

  // Moves the bus counter forward to the given cycle.
  void at(uInt32 cycle)
  {
    ASSERT_GE(cycle, system.cycles());
    system.incrementCycles(cycle - system.cycles());
  }
  uInt8 peekAt(uInt32 cycle, uInt16 address) { at(cycle); return system.peek(address); }

  string state()
  {
    Serializer out;
    out.openMemory();
    EXPECT_TRUE(riot->save(out));
    return out.data();
  }

  Event event;
  Console console;
  System system;
  M6532* riot;
};

// ---------------------------------------------------------------- interval timer

struct Read { uInt32 offset; uInt16 address; int expected; };
struct TimerCase
{
  const char* name;
  uInt16 address;
  uInt8 value;
  std::vector<Read> reads;  // in time order; offsets from the write's cycle
};

TEST(M6532Test, IntervalTimerReads)
{
  const TimerCase cases[] = {
    { "TIM64T 0x10: one count per 64 cycles", TIM64T, 0x10, {
        { 1, INTIM, 0x0F }, { 64, INTIM, 0x0F }, { 65, INTIM, 0x0E }, { 65, TIMINT, 0 },
        { 1024, INTIM, 0x00 }, { 1024, TIMINT, 0 },
        // expiry: the flag rises, the count runs per cycle from 0xFF
        { 1025, TIMINT, 0x80 }, { 1025, INTIM, 0xFF }, { 1025, TIMINT, 0x80 },
        // the first read two cycles past expiry anchors the count and clears the flag
        { 1026, INTIM, 0xFE }, { 1026, TIMINT, 0 },
        { 1088, INTIM, 0xFE }, { 1089, INTIM, 0xFD }, { 5000, TIMINT, 0 } } },
    { "TIM1T 0: expires at once", TIM1T, 0x00, {
        { 1, INTIM, 0xFF }, { 1, TIMINT, 0x80 }, { 2, INTIM, 0xFD }, { 2, TIMINT, 0 },
        { 3, INTIM, 0xFC }, { 300, INTIM, 0xD3 }, { 300, TIMINT, 0 } } },
    { "TIM1T 5", TIM1T, 0x05, {
        { 0, INTIM, 0x05 },  // read in the write's own cycle: the written value
        { 1, INTIM, 0x04 }, { 5, INTIM, 0x00 }, { 5, TIMINT, 0 }, { 6, TIMINT, 0x80 },
        { 6, INTIM, 0xFF }, { 7, INTIM, 0xFD }, { 7, TIMINT, 0 } } },
    { "TIM8T 3", TIM8T, 0x03, {
        { 1, INTIM, 0x02 }, { 8, INTIM, 0x02 }, { 9, INTIM, 0x01 }, { 17, INTIM, 0x00 },
        { 24, INTIM, 0x00 }, { 25, TIMINT, 0x80 }, { 25, INTIM, 0xFF },
        { 27, INTIM, 0xFD }, { 27, TIMINT, 0 }, { 32, INTIM, 0xFD }, { 33, INTIM, 0xFC } } },
    { "T1024T 2, flag reads do not anchor", T1024T, 0x02, {
        { 1, INTIM, 0x01 }, { 1024, INTIM, 0x01 }, { 1025, INTIM, 0x00 }, { 2048, INTIM, 0x00 },
        { 2049, TIMINT, 0x80 }, { 2050, TIMINT, 0x80 }, { 2059, TIMINT, 0x80 },
        { 2060, INTIM, 0xF4 }, { 2060, TIMINT, 0 } } },
    { "T1024T 0xFF, the longest interval", T1024T, 0xFF, {
        { 1, INTIM, 0xFE }, { 255u * 1024, INTIM, 0x00 }, { 255u * 1024 + 1, INTIM, 0xFF },
        { 255u * 1024 + 1, TIMINT, 0x80 } } },
    // Mirrors of the registers: bit 3 and bit 8 do not matter, INTIM answers at
    // & 7 = 4 or 6, the flag at 5 or 7.
    { "mirrors", 0x39E, 0x10, {
        { 1, 0x286, 0x0F }, { 1, 0x28C, 0x0F }, { 1, 0x3A4, 0x0F }, { 1, 0x287, 0 },
        { 1025, 0x28D, 0x80 }, { 1025, 0x2AF, 0x80 } } },
  };

  for(const TimerCase& c : cases)
  {
    Riot r;
    const uInt32 t = 1000;
    r.at(t);
    r.system.poke(c.address, c.value);
    for(const Read& read : c.reads)
      EXPECT_EQ(int(r.peekAt(t + read.offset, read.address)), read.expected)
          << c.name << ": read of " << std::hex << read.address << std::dec
          << " at t+" << read.offset;
  }
}

TEST(M6532Test, RewritingTheTimerRestartsItAndClearsTheAnchor)
{
  Riot r;
  r.at(100);
  r.system.poke(TIM1T, 0);
  EXPECT_EQ(int(r.peekAt(110, INTIM)), int(uInt8(-19)));  // anchored
  EXPECT_EQ(int(r.peekAt(110, TIMINT)), 0);
  r.system.poke(TIM8T, 1);
  EXPECT_EQ(int(r.peekAt(111, INTIM)), 0x00);
  EXPECT_EQ(int(r.peekAt(118, INTIM)), 0x00);
  EXPECT_EQ(int(r.peekAt(119, TIMINT)), 0x80);
  EXPECT_EQ(int(r.peekAt(119, INTIM)), 0xFF);

  // Writes with bit 4 clear (0x284..0x287) do not touch the timer.
  r.system.poke(T1024T, 9);
  r.system.poke(0x284, 1);
  r.system.poke(0x287, 1);
  EXPECT_EQ(int(r.peekAt(120, INTIM)), 8);
}

// The arithmetic is done in 64 bits: a read long after expiry must see an expired
// timer (32-bit signed differences wrapped and showed a running one).
TEST(M6532Test, ReadLongAfterExpiry)
{
  Riot r;
  r.at(0);
  r.system.poke(TIM1T, 0x10);
  const uInt32 late = 3000000000u;  // a multiple of 256
  EXPECT_EQ(int(r.peekAt(late, TIMINT)), 0x80);
  // Anchored now: 2 * 16 - 2 * (late - 1) - 1.
  EXPECT_EQ(int(r.peekAt(late, INTIM)), 0x21);
  EXPECT_EQ(int(r.peekAt(late, TIMINT)), 0);

  Riot unanchored;
  unanchored.at(0);
  unanchored.system.poke(TIM64T, 0x01);
  EXPECT_EQ(int(unanchored.peekAt(4000000000u, TIMINT)), 0x80);
}

// The TIA rewinds the bus counter every frame. Reads through any number of rewinds
// must match the reads of a bus that was never rewound.
TEST(M6532Test, TimerReadsSurviveCycleResets)
{
  Riot plain, rewound;
  uInt32 now = 0;          // absolute time of both machines
  uInt32 rewoundBase = 0;  // absolute time of the rewound bus's 0
  auto advance = [&](uInt32 to) {
    now = to;
    plain.at(now);
    rewound.at(now - rewoundBase);
  };
  auto rewind = [&]() {
    rewound.system.resetCycles();
    rewoundBase = now;
  };

  // writes (address, value), reads and rewinds at fixed times
  struct Step { uInt32 time; char op; uInt16 address; uInt8 value; } steps[] = {
    { 500, 'w', TIM64T, 0x10 }, { 20000, 'z', 0, 0 }, { 20010, 'r', INTIM, 0 },
    { 20400, 'f', TIMINT, 0 }, { 40000, 'z', 0, 0 }, { 41000, 'r', INTIM, 0 },
    { 41001, 'f', TIMINT, 0 }, { 60000, 'z', 0, 0 }, { 60005, 'r', INTIM, 0 },
    { 60100, 'w', TIM1T, 0x00 }, { 60101, 'f', TIMINT, 0 }, { 80000, 'z', 0, 0 },
    { 80001, 'f', TIMINT, 0 }, { 80002, 'r', INTIM, 0 }, { 80003, 'f', TIMINT, 0 },
    { 99999, 'w', T1024T, 0x20 }, { 100000, 'z', 0, 0 }, { 100001, 'r', INTIM, 0 },
    { 120000, 'z', 0, 0 }, { 132000, 'r', INTIM, 0 }, { 140000, 'z', 0, 0 },
    { 140100, 'f', TIMINT, 0 }, { 140101, 'r', INTIM, 0 }, { 160000, 'z', 0, 0 },
    { 160050, 'r', INTIM, 0 }, { 160051, 'f', TIMINT, 0 },
  };
  std::vector<int> seen;
  for(const Step& s : steps)
  {
    advance(s.time);
    switch(s.op)
    {
      case 'w':
        plain.system.poke(s.address, s.value);
        rewound.system.poke(s.address, s.value);
        break;
      case 'z':
        rewind();
        break;
      default:
      {
        int a = plain.system.peek(s.address);
        int b = rewound.system.peek(s.address);
        EXPECT_EQ(b, a) << "at " << s.time << " address " << std::hex << s.address;
        seen.push_back(a);
      }
    }
  }
  // Spot values, so that agreement alone is not the only check.
  // First INTIM read: 304 intervals after the write, expired and anchored there.
  EXPECT_EQ(seen[0], int(uInt8(16 - 304 - ((20010 - 500) - 1024))));
}

// A timer left alone for more than 2^32 cycles must still read as expired.
TEST(M6532Test, TimerUntouchedForHoursStaysExpired)
{
  Riot r;
  r.at(10);
  r.system.poke(TIM64T, 0x10);
  for(int i = 0; i < 4; ++i)
  {
    r.at(r.system.cycles() + (1u << 30));
    r.system.resetCycles();
  }
  // 2^32 + 15 cycles after the write: wrapped 32-bit stamps would say 15.
  EXPECT_EQ(int(r.peekAt(15, TIMINT)), 0x80);
  // This read anchors: 16 - (delta >> 6) - (elapsed - (16 << 6)), low byte, with
  // elapsed = delta + 1 = 2^32 + 15.
  const Int64 delta = (Int64(1) << 32) + 14;
  EXPECT_EQ(int(r.peekAt(15, INTIM)), int(uInt8(16 - (delta >> 6) - (delta + 1 - 1024))));
  EXPECT_EQ(int(r.peekAt(15, TIMINT)), 0);
}

TEST(M6532Test, ResetStartsA64CycleTimerFromTheGenerator)
{
  RandomSource::setSeed(12345);
  RandomSource expected;
  uInt32 r = expected.next();

  Riot a;
  a.system.reset();
  int initial = int((r % 75) + 25);
  EXPECT_EQ(int(a.peekAt(1, INTIM)), initial - 1);
  EXPECT_EQ(int(a.peekAt(64, INTIM)), initial - 1);
  EXPECT_EQ(int(a.peekAt(65, INTIM)), initial - 2);
  EXPECT_EQ(int(a.system.peek(SWACNT)), 0);
  EXPECT_EQ(int(a.system.peek(SWBCNT)), 0);
}

// ---------------------------------------------------------------- RAM

TEST(M6532Test, PowerOnRamFromTheGeneratorAndSameForTwoConsoles)
{
  RandomSource::setSeed(777);
  RandomSource expected;
  std::vector<uInt8> bytes;
  for(int i = 0; i < 128; ++i)
    bytes.push_back(uInt8(expected.next()));

  Riot a, b;
  int size = 0;
  const uInt8* ramA = a.riot->accessRam(size);
  ASSERT_EQ(size, 128);
  const uInt8* ramB = b.riot->accessRam(size);
  for(int i = 0; i < 128; ++i)
  {
    EXPECT_EQ(ramA[i], bytes[i]) << i;
    EXPECT_EQ(ramB[i], bytes[i]) << i;
  }
  EXPECT_EQ(a.state(), b.state());

  // RAM survives a reset.
  a.system.poke(0x80, 0x5A);
  a.system.reset();
  EXPECT_EQ(int(a.system.peek(0x80)), 0x5A);
}

TEST(M6532Test, RamAndItsMirrorsOnTheBus)
{
  Riot r;
  int size = 0;
  const uInt8* ram = r.riot->accessRam(size);

  // Every address with A12 = 0, A9 = 0, A7 = 1 is RAM byte (address & 0x7F).
  struct { uInt16 address; int index; } mirrors[] = {
    { 0x0080, 0 }, { 0x00FF, 127 }, { 0x0180, 0 }, { 0x01FF, 127 }, { 0x04C0, 64 },
    { 0x0880, 0 }, { 0x0DBF, 63 }, { 0x0CFF, 127 }, { 0x0990, 16 },
  };
  uInt8 v = 1;
  for(const auto& m : mirrors)
  {
    r.system.poke(m.address, v);
    EXPECT_EQ(int(ram[m.index]), int(v)) << std::hex << m.address;
    for(uInt16 base : { 0x0080, 0x0180, 0x0480, 0x0580, 0x0880, 0x0980, 0x0C80, 0x0D80 })
      EXPECT_EQ(int(r.system.peek(uInt16(base + m.index))), int(v)) << std::hex << base;
    uInt8 raw = 0;
    EXPECT_TRUE(r.system.rawPeek(m.address, raw));
    EXPECT_EQ(int(raw), int(v));
    ++v;
  }

  // RAM pages are served directly; register pages and A12 pages are not RAM.
  for(uInt16 address : { 0x0080, 0x00C0, 0x01C0, 0x0D80 })
  {
    const PageAccess& access = r.system.getPageAccess(uInt16(address >> 6));
    EXPECT_EQ(access.directPeekBase, ram + (address & 0x40)) << std::hex << address;
    EXPECT_EQ(access.directPokeBase, ram + (address & 0x40));
    EXPECT_EQ(access.device, r.riot);
  }
  for(uInt16 address : { 0x0280, 0x02C0, 0x0380, 0x0A80, 0x0FC0 })
  {
    const PageAccess& access = r.system.getPageAccess(uInt16(address >> 6));
    EXPECT_EQ(access.directPeekBase, nullptr) << std::hex << address;
    EXPECT_EQ(access.device, r.riot);
  }
  for(uInt16 address : { 0x0000, 0x0040, 0x1080, 0x1280, 0x0200, 0x1F80 })
    EXPECT_NE(r.system.getPageAccess(uInt16(address >> 6)).device, r.riot) << std::hex << address;
}

TEST(M6532DeathTest, PagesLargerThan64BytesAreRefused)
{
  Event event;
  Properties properties;
  Console console(nullptr, event, properties);
  EXPECT_DEATH({
    System system(13, 8);
    system.attach(new M6532(console));
  }, "\\(0x1080 & mask\\) == 0");
}

// ---------------------------------------------------------------- ports

TEST(M6532Test, PortAReadsBothJoysticks)
{
  struct { int event; uInt8 expected; } cases[] = {
    { Event::None, 0xFF },
    { Event::J0_Up, 0xEF }, { Event::J0_Down, 0xDF }, { Event::J0_Left, 0xBF },
    { Event::J0_Right, 0x7F }, { Event::J1_Up, 0xFE }, { Event::J1_Down, 0xFD },
    { Event::J1_Left, 0xFB }, { Event::J1_Right, 0xF7 },
    { Event::J0_Fire, 0xFF }, { Event::J1_Fire, 0xFF },  // fire is on pin 6, read by the TIA
  };
  for(const auto& c : cases)
  {
    Riot r;
    r.event.setEventValue(c.event, 1);
    EXPECT_EQ(int(r.system.peek(SWCHA)), int(c.expected)) << c.event;
    // The direction register is not applied to reads.
    r.system.poke(SWACNT, 0xFF);
    r.system.poke(SWCHA, 0x00);
    EXPECT_EQ(int(r.system.peek(0x288)), int(c.expected)) << c.event;
  }
}

TEST(M6532Test, PortAWritesDrivePinsThroughTheDirectionRegister)
{
  Properties properties;
  properties.set(Properties::Controller_Left, "KEYBOARD");
  properties.set(Properties::Controller_Right, "KEYBOARD");
  Riot r(properties);
  Keyboard& left = dynamic_cast<Keyboard&>(r.console.controller(Controller::Left));
  Keyboard& right = dynamic_cast<Keyboard&>(r.console.controller(Controller::Right));

  struct { uInt8 ddra; uInt8 value; uInt8 left; uInt8 right; } cases[] = {
    { 0xFF, 0xFF, 0xF, 0xF },
    { 0x00, 0xFF, 0x0, 0x0 },  // no output pins: every pin low
    { 0xFF, 0xA5, 0xA, 0x5 },
    { 0x3C, 0xFF, 0x3, 0xC },
    { 0xF0, 0x9F, 0x9, 0x0 },
  };
  for(const auto& c : cases)
  {
    r.system.poke(SWACNT, c.ddra);
    EXPECT_EQ(int(r.system.peek(SWACNT)), int(c.ddra));
    r.system.poke(SWCHA, c.value);
    EXPECT_EQ(int(left.latch()), int(c.left)) << std::hex << int(c.ddra) << " " << int(c.value);
    EXPECT_EQ(int(right.latch()), int(c.right)) << std::hex << int(c.ddra) << " " << int(c.value);
  }

  // Left row 4 5 6 selected (pin 2 low), key 6 pressed: left pin 6 low.
  r.system.poke(SWACNT, 0xFF);
  r.system.poke(SWCHA, 0xDF);
  r.event.setEventValue(Event::K0_6, 1);
  EXPECT_FALSE(left.readDigital(Controller::Pin6));
  EXPECT_TRUE(right.readDigital(Controller::Pin6));
}

TEST(M6532Test, PortBReadsTheSwitchesAndIsNotWritable)
{
  Properties properties;
  properties.set(Properties::Console_LeftDifficulty, "A");
  Riot r(properties);
  EXPECT_EQ(int(r.system.peek(SWCHB)), 0x7F);
  r.event.setEventValue(Event::Select, 1);
  EXPECT_EQ(int(r.system.peek(SWCHB)), 0x7D);
  EXPECT_EQ(int(r.system.peek(0x38A)), 0x7D);  // mirror
  r.event.setEventValue(Event::Select, 0);

  r.system.poke(SWCHB, 0x00);
  r.system.poke(SWBCNT, 0xFF);
  EXPECT_EQ(int(r.system.peek(SWCHB)), 0x7F);
  EXPECT_EQ(int(r.system.peek(SWBCNT)), 0x00);
}

// ---------------------------------------------------------------- state record

// One RIOT record built field by field in the record's layout.
struct Record
{
  string name = "M6532";
  int count = 128;
  std::vector<int> ram = std::vector<int>(128, 0x11);
  int timer = 0x40, shift = 3, setAt = 1234, resetAt = 99;
  bool readAfter = true;
  int ddra = 0xF0, ddrb = 0x0F;
  size_t truncateTo = string::npos;
  bool badBool = false;

  string bytes() const
  {
    Serializer out;
    out.openMemory();
    out.putString(name);
    out.putInt(count);
    for(int v : ram)
      out.putInt(v);
    out.putInt(timer);
    out.putInt(shift);
    out.putInt(setAt);
    out.putInt(resetAt);
    if(badBool) out.putInt(0x12345678); else out.putBool(readAfter);
    out.putInt(ddra);
    out.putInt(ddrb);
    return out.data().substr(0, truncateTo);
  }
};

bool loadInto(Riot& r, const string& bytes)
{
  Deserializer in;
  in.openMemory(bytes);
  return r.riot->load(in);
}

TEST(M6532Test, StateRecordLayout)
{
  Riot r;
  r.at(5000);
  r.system.poke(SWACNT, 0x3C);
  r.system.poke(T1024T, 0x21);
  for(int i = 0; i < 128; ++i)
    r.system.poke(uInt16(0x80 + i), uInt8(i * 3));
  string s = r.state();

  ASSERT_EQ(s.size(), 553u);
  auto intAt = [&](size_t offset) {
    return int(uInt8(s[offset]) | uInt8(s[offset + 1]) << 8 | uInt8(s[offset + 2]) << 16 |
               uInt32(uInt8(s[offset + 3])) << 24);
  };
  EXPECT_EQ(intAt(0), 5);
  EXPECT_EQ(s.substr(4, 5), "M6532");
  EXPECT_EQ(intAt(9), 128);
  for(int i = 0; i < 128; ++i)
    EXPECT_EQ(intAt(13 + 4 * i), (i * 3) & 0xFF);
  EXPECT_EQ(intAt(525), 0x21);        // timer
  EXPECT_EQ(intAt(529), 10);          // interval shift
  EXPECT_EQ(intAt(533), 5000);        // cycles at the write
  EXPECT_EQ(uInt32(intAt(541)), 0xBAD1BAD2u);  // not read after expiry
  EXPECT_EQ(intAt(545), 0x3C);
  EXPECT_EQ(intAt(549), 0);
}

TEST(M6532Test, StateRoundTrip)
{
  Riot a;
  a.at(300);
  a.system.poke(TIM8T, 2);
  a.system.poke(SWACNT, 0x81);
  a.system.poke(0xA0, 0xEE);
  EXPECT_EQ(int(a.peekAt(330, INTIM)), 0xF1);  // expired and anchored
  string saved = a.state();

  Riot b;
  b.system.poke(0xA0, 0x00);
  b.system.poke(TIM1T, 0x77);
  ASSERT_TRUE(loadInto(b, saved));
  EXPECT_EQ(b.state(), saved);
  b.at(340);
  a.at(340);
  EXPECT_EQ(b.system.peek(INTIM), a.system.peek(INTIM));
  EXPECT_EQ(b.system.peek(TIMINT), a.system.peek(TIMINT));
  EXPECT_EQ(int(b.system.peek(0xA0)), 0xEE);
  EXPECT_EQ(int(b.system.peek(SWACNT)), 0x81);

  // SWBCNT reads what the record holds; RAM bytes at both ends of their range load.
  Record rec;
  rec.ddrb = 0x5A;
  rec.ram[3] = 0xFF;
  rec.ram[4] = 0;
  Riot c;
  ASSERT_TRUE(loadInto(c, rec.bytes()));
  EXPECT_EQ(int(c.system.peek(SWBCNT)), 0x5A);
  EXPECT_EQ(int(c.system.peek(0x83)), 0xFF);
  EXPECT_EQ(int(c.system.peek(0x84)), 0x00);
  EXPECT_EQ(int(c.system.peek(0x85)), 0x11);
}

TEST(M6532Test, RefusedRecordsLeaveTheChipUnchanged)
{
  std::vector<std::pair<const char*, std::function<void(Record&)>>> cases = {
    { "other device name", [](Record& r) { r.name = "TIA"; } },
    { "RAM count 127",     [](Record& r) { r.count = 127; r.ram.resize(127); } },
    { "RAM count 129",     [](Record& r) { r.count = 129; r.ram.resize(129); } },
    { "RAM count 0",       [](Record& r) { r.count = 0; r.ram.clear(); } },
    { "RAM count -1",      [](Record& r) { r.count = -1; } },
    { "RAM count huge",    [](Record& r) { r.count = 0x7FFFFFFF; } },
    { "RAM value 256",     [](Record& r) { r.ram[3] = 0x100; } },
    { "RAM value -1",      [](Record& r) { r.ram[127] = -1; } },
    { "shift 1",           [](Record& r) { r.shift = 1; } },
    { "shift 7",           [](Record& r) { r.shift = 7; } },
    { "shift 11",          [](Record& r) { r.shift = 11; } },
    { "shift -1",          [](Record& r) { r.shift = -1; } },
    { "shift 32",          [](Record& r) { r.shift = 32; } },
    { "timer 256",         [](Record& r) { r.timer = 256; } },
    { "timer -1",          [](Record& r) { r.timer = -1; } },
    { "DDRA 256",          [](Record& r) { r.ddra = 256; } },
    { "DDRB -1",           [](Record& r) { r.ddrb = -1; } },
    { "bad bool marker",   [](Record& r) { r.badBool = true; } },
    { "empty",             [](Record& r) { r.truncateTo = 0; } },
    { "cut in the name",   [](Record& r) { r.truncateTo = 6; } },
    { "cut in the RAM",    [](Record& r) { r.truncateTo = 300; } },
    { "cut in the timer",  [](Record& r) { r.truncateTo = 530; } },
    { "last byte missing", [](Record& r) { r.truncateTo = 552; } },
  };

  for(auto& c : cases)
  {
    Riot r;
    r.at(700);
    r.system.poke(TIM64T, 0x33);
    r.system.poke(SWACNT, 0x42);
    string before = r.state();

    Record rec;
    c.second(rec);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadInto(r, rec.bytes())) << c.first;
    string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.state() == before) << c.first << ": the record changed the chip";
    EXPECT_EQ(int(r.peekAt(701, INTIM)), 0x32) << c.first;

    bool broken = rec.truncateTo != string::npos || rec.badBool;
    EXPECT_EQ(err, broken ? "Unknown error in load state for 'M6532'\n" : "") << c.first;
  }

  // The same record with good fields loads.
  Riot r;
  ASSERT_TRUE(loadInto(r, Record().bytes()));
  EXPECT_EQ(int(r.system.peek(SWACNT)), 0xF0);
}

TEST(M6532Test, SaveFailureIsReported)
{
  Riot r;
  Serializer closed;  // no target: every primitive fails
  testing::internal::CaptureStderr();
  EXPECT_FALSE(r.riot->save(closed));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown error in save state for 'M6532'\n");
}

}  // namespace
