// The test cartridges of tools/roms (cart4k_ramfill, cartf8_ramfill, the large-bank
// and the segment-scheme cartridges) run by the CPU; their RAM results are read back
// with peek.
#include "HostFixture.hpp"

#include "Cartridge.hpp"
#include "Console.hpp"
#include "Deserializer.hpp"
#include "Event.hpp"
#include "M6502High.hpp"
#include "M6532.hpp"
#include "MediaSource.hpp"
#include "Properties.hpp"
#include "RandomSource.hpp"
#include "Serializer.hpp"
#include "System.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// CPU, RIOT (with a parts console for its ports) and the cartridge, attached in the
// console's order; no TIA (the programs do not touch it).
struct Machine
{
  Machine(const std::vector<uint8_t>& rom, const char* type)
    : console(nullptr, event, Properties()),
      system(13, 6)
  {
    RandomSource::setSeed(2600);
    Properties props;
    props.set("Cartridge.Type", type);
    cpu = new M6502High(1);
    system.attach(cpu);
    system.attach(new M6532(console));
    cart = Cartridge::build(rom.data(), uInt32(rom.size()), props);
    if(cart)
      system.attach(cart);
  }

  // Runs until the program's "finished" mark appears at $FE, at most `limit` instructions.
  bool runToEnd(int limit)
  {
    system.reset();
    for(int i = 0; i < limit; i += 100)
    {
      cpu->execute(100);
      if(system.peek(0x00FE) == 0x4B)
        return true;
    }
    return false;
  }

  Event event;
  Console console;
  System system;
  M6502High* cpu = nullptr;
  Cartridge* cart = nullptr;
};

TEST(CartridgeRom, FourKFillsRam)
{
  const std::vector<uint8_t> rom = testpaths::readFile(testpaths::rom("cart4k_ramfill"));
  ASSERT_EQ(rom.size(), 4096u);
  Machine m(rom, "AUTO-DETECT");
  ASSERT_NE(m.cart, nullptr);
  EXPECT_STREQ(m.cart->name(), "Cartridge4K");
  // Before running, RAM holds power-on values, not the pattern.
  int matching = 0;
  for(uInt16 i = 0; i < 126; ++i)
    matching += m.system.peek(uInt16(0x80 + i)) == uInt8(i ^ 0x5A);
  EXPECT_LT(matching, 20);
  ASSERT_TRUE(m.runToEnd(5000));
  for(uInt16 i = 0; i < 126; ++i)
    ASSERT_EQ(m.system.peek(uInt16(0x80 + i)), uInt8(i ^ 0x5A)) << i;
  EXPECT_EQ(m.system.peek(0xFF), 0x5A);   // read back from $80 by the program
  // The RAM mirror at $0180 shows the same bytes.
  EXPECT_EQ(m.system.peek(0x0185), uInt8(5 ^ 0x5A));
}

TEST(CartridgeRom, F8SwitchesBanksAndWritesFromEach)
{
  const std::vector<uint8_t> rom = testpaths::readFile(testpaths::rom("cartf8_ramfill"));
  ASSERT_EQ(rom.size(), 8192u);
  Machine m(rom, "AUTO-DETECT");
  ASSERT_NE(m.cart, nullptr);
  EXPECT_STREQ(m.cart->name(), "CartridgeF8");
  ASSERT_TRUE(m.runToEnd(5000));
  // The same "lda TABLE,x" read bank 1's table first, then bank 0's.
  for(uInt16 i = 0; i < 16; ++i)
  {
    EXPECT_EQ(m.system.peek(uInt16(0x80 + i)), uInt8(0xB0 + i)) << "bank 1 copy " << i;
    EXPECT_EQ(m.system.peek(uInt16(0x90 + i)), uInt8(0xA0 + i)) << "bank 0 copy " << i;
  }
  EXPECT_EQ(m.system.peek(0xF0), 0xB1);  // code of bank 1 ran
  EXPECT_EQ(m.system.peek(0xF1), 0xB0);  // code of bank 0 ran after the read of $FFF8
  EXPECT_EQ(m.system.peek(0xF2), 0xBF);  // bank 1 again after the write of $FFF9
  EXPECT_EQ(m.cart->currentBank(), 1);
}

TEST(CartridgeRom, F8MachineStateSavedInBankZeroResumesThere)
{
  const std::vector<uint8_t> rom = testpaths::readFile(testpaths::rom("cartf8_ramfill"));
  Machine m(rom, "F8");
  ASSERT_NE(m.cart, nullptr);
  m.system.reset();
  // Step into the bank 0 part of the program and save the machine there.
  int steps = 0;
  while(m.cart->currentBank() != 0 && steps++ < 2000)
    m.cpu->execute(1);
  ASSERT_EQ(m.cart->currentBank(), 0);
  m.cpu->execute(3);
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(m.system.saveState("md5", out));

  // Clobber what the program writes, and switch away.
  for(uInt16 a = 0x80; a < 0xA0; ++a)
    m.system.poke(a, 0);
  m.system.poke(0xF1, 0);
  m.system.poke(0xF2, 0);
  m.system.poke(0xFE, 0);
  m.cart->selectBank(1);

  Deserializer in;
  in.openMemory(out.data());
  ASSERT_TRUE(m.system.loadState("md5", in));
  EXPECT_EQ(m.cart->currentBank(), 0);
  EXPECT_EQ(m.system.peek(0xF800), 0xA0);  // bank 0's table is mapped again
  // The CPU continues inside bank 0's copy loop. Had the window stayed on bank 1, it
  // would run bank 1's start code there and copy bank 1's table to $80 again.
  m.system.poke(0x80, 0x00);
  for(int i = 0; i < 50 && m.system.peek(0xFE) != 0x4B; ++i)
    m.cpu->execute(100);
  EXPECT_EQ(m.system.peek(0xFE), 0x4B);
  for(uInt16 i = 0; i < 16; ++i)
    EXPECT_EQ(m.system.peek(uInt16(0x90 + i)), uInt8(0xA0 + i)) << i;
  EXPECT_EQ(m.system.peek(0x80), 0x00);
  EXPECT_EQ(m.system.peek(0xF1), 0xB0);
  EXPECT_EQ(m.system.peek(0xF2), 0xBF);
  EXPECT_EQ(m.cart->currentBank(), 1);
}

// The large-bank test cartridges (tools/roms/cartef.asm ..., see bigbank.h): every bank
// selected by a read and by a write of its hot spot, the cartridge RAM through both
// ports, the scheme found by its marker.
struct LargeCart { const char* rom; const char* type; const char* className; int banks; bool ram; };
const LargeCart ourLargeCarts[] = {
  { "cartef", "AUTO-DETECT", "CartridgeEF", 16, false },
  { "cartefsc", "AUTO-DETECT", "CartridgeEFSC", 16, true },
  { "cartdf", "AUTO-DETECT", "CartridgeDF", 32, false },
  { "cartdfsc", "AUTO-DETECT", "CartridgeDFSC", 32, true },
  { "cartbf", "AUTO-DETECT", "CartridgeBF", 64, false },
  { "cartbfsc", "AUTO-DETECT", "CartridgeBFSC", 64, true },
  // Superbanking leaves no mark to detect; its hot spots lie outside the window.
  { "cartsb128", "SB", "CartridgeSB", 32, false },
  { "cartsb256", "SB", "CartridgeSB", 64, false },
};

class CartridgeRomLarge : public ::testing::TestWithParam<LargeCart> {};

TEST_P(CartridgeRomLarge, EveryBankByReadAndByWriteAndTheRam)
{
  const LargeCart& c = GetParam();
  const std::vector<uint8_t> rom = testpaths::readFile(testpaths::rom(c.rom));
  ASSERT_EQ(rom.size(), uInt32(c.banks) * 4096);
  Machine m(rom, c.type);
  ASSERT_NE(m.cart, nullptr);
  EXPECT_STREQ(m.cart->name(), c.className);
  ASSERT_TRUE(m.runToEnd(200000));
  EXPECT_EQ(m.system.peek(0xF0), c.banks);
  for(int b = 0; b < c.banks; ++b)
    EXPECT_EQ(m.system.peek(uInt16(0x80 + b)), b) << "bank selected by reading its hot spot";
  EXPECT_EQ(m.system.peek(0xF1), c.banks) << "banks selected by writing their hot spot";
  EXPECT_EQ(m.system.peek(0xF3), c.ram ? 128 : 0) << "RAM bytes read back";
  EXPECT_EQ(m.cart->currentBank(), c.banks - 1);
}

// Saved half-way (after the read pass), the machine resumes and ends exactly as a run
// that was never interrupted.
TEST_P(CartridgeRomLarge, StateSavedMidRunResumes)
{
  const LargeCart& c = GetParam();
  const std::vector<uint8_t> rom = testpaths::readFile(testpaths::rom(c.rom));
  Machine m(rom, c.type);
  ASSERT_NE(m.cart, nullptr);
  m.system.reset();
  int steps = 0;
  while(m.system.peek(uInt16(0x80 + c.banks / 2)) != c.banks / 2 && steps++ < 100000)
    m.cpu->execute(1);
  ASSERT_EQ(m.system.peek(uInt16(0x80 + c.banks / 2)), c.banks / 2);
  const uInt16 bankAtSave = m.cart->currentBank();
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(m.system.saveState("md5", out));

  Machine other(rom, c.type);
  ASSERT_NE(other.cart, nullptr);
  other.system.reset();
  Deserializer in;
  in.openMemory(out.data());
  ASSERT_TRUE(other.system.loadState("md5", in));
  EXPECT_EQ(other.cart->currentBank(), bankAtSave);
  for(Machine* x : { &m, &other })
    for(int i = 0; i < 2000 && x->system.peek(0xFE) != 0x4B; ++i)
      x->cpu->execute(100);
  for(uInt16 a = 0x80; a < 0x100; ++a)
    ASSERT_EQ(other.system.peek(a), m.system.peek(a)) << std::hex << a;
  EXPECT_EQ(other.system.peek(0xFE), 0x4B);
  EXPECT_EQ(other.system.peek(0xF1), c.banks);
}

INSTANTIATE_TEST_SUITE_P(Schemes, CartridgeRomLarge, ::testing::ValuesIn(ourLargeCarts),
                         [](const ::testing::TestParamInfo<LargeCart>& info) {
                           return std::string(info.param.rom);
                         });

// The 3E+ test cartridge (tools/roms/cart3eplus.asm): ROM banks into slots by $3F
// writes, RAM banks by $3E writes with their read and write halves, found by its mark.
TEST(CartridgeRom, ThreeEPlusSlotsOfRomAndRam)
{
  const std::vector<uint8_t> rom = testpaths::readFile(testpaths::rom("cart3eplus"));
  ASSERT_EQ(rom.size(), 8192u);
  Machine m(rom, "AUTO-DETECT");
  ASSERT_NE(m.cart, nullptr);
  EXPECT_STREQ(m.cart->name(), "Cartridge3EPlus");
  ASSERT_TRUE(m.runToEnd(20000));
  for(int n = 1; n < 8; ++n)
    EXPECT_EQ(m.system.peek(uInt16(0x80 + n)), n) << "ROM bank " << n << " in slot 0";
  EXPECT_EQ(m.system.peek(0x88), 2) << "ROM bank 2 in slot 1";
  EXPECT_EQ(m.system.peek(0xF3), 128) << "RAM bytes read back";
  EXPECT_EQ(m.system.peek(0x89), 0x5A) << "RAM bank 5 kept apart from bank 6";
}

// The segment-scheme test cartridges (tools/roms/cart_*.asm, see segcart.h) in a whole
// console: each touches every hot spot or register of its scheme by read and by write,
// its RAM through both ports, and leaves what it saw at $80 and up. The expected bytes
// are the markers and patterns each program's header lists.
using Expected = std::vector<std::pair<uInt16, uInt8>>;

struct SegmentRom
{
  const char* rom;
  const char* type;        // "AUTO-DETECT" where the detection finds the scheme
  const char* className;
  uInt32 size;
  uInt16 inputAt;          // RAM byte holding INPT4 read through the cartridge, or 0
  std::function<Expected()> results;
  bool checksum = false;   // $C0 holds the EOR of $80-$BF (shown on the screen)
};

// n bytes from `at`: value(i).
void run(Expected& e, uInt16 at, int n, const std::function<int(int)>& value)
{
  for(int i = 0; i < n; ++i)
    e.push_back({ uInt16(at + i), uInt8(value(i)) });
}

const SegmentRom ourSegmentRoms[] = {
  { "cart_e0", "E0", "CartridgeE0", 8192, 0, [] {
      auto mark = [](int k) { return 0x1A + 0x20 * k; };
      Expected e;
      run(e, 0x80, 3, [&](int i) { return mark(4 + i); });
      for(uInt16 at : { 0x83, 0x8B, 0x93, 0x9B, 0xA3, 0xAB })  // three by read, three by write
        run(e, at, 8, mark);
      e.push_back({ 0xB3, uInt8(mark(1)) });
      e.push_back({ 0xB4, 0xE0 });
      return e;
    } },
  { "cart_e7", "E7", "CartridgeE7", 16384, 0, [] {
      auto mark = [](int k) { return 0x1A + 0x20 * k; };
      Expected e;
      e.push_back({ 0x80, uInt8(mark(0)) });
      run(e, 0x81, 7, mark);
      run(e, 0x88, 7, mark);
      run(e, 0x8F, 16, [](int i) { return i ^ 0xA5; });
      e.push_back({ 0x9F, 0x3C });
      e.push_back({ 0xA0, 0xA5 });
      run(e, 0xA1, 4, [](int b) { return 0xC0 + b; });
      run(e, 0xA5, 4, [](int b) { return 0xD0 + b; });
      e.push_back({ 0xA9, 0xE7 });
      return e;
    } },
  { "cart_3f", "AUTO-DETECT", "Cartridge3F", 8192, 0x88, [] {
      auto mark = [](int k) { return 0x2C + 0x30 * k; };
      Expected e;
      e.push_back({ 0x80, uInt8(mark(0)) });
      run(e, 0x81, 4, mark);
      e.push_back({ 0x85, uInt8(mark(1)) });
      e.push_back({ 0x86, uInt8(mark(2)) });
      e.push_back({ 0x87, uInt8(mark(2)) });
      return e;
    } },
  { "cart_3e", "AUTO-DETECT", "Cartridge3E", 8192, 0xA9, [] {
      auto mark = [](int k) { return 0x2C + 0x30 * k; };
      Expected e;
      e.push_back({ 0x80, uInt8(mark(0)) });
      run(e, 0x81, 4, mark);
      run(e, 0x85, 32, [](int b) { return (7 * b) ^ 0x5A; });
      e.push_back({ 0xA5, 32 });
      e.push_back({ 0xA6, 0x54 });
      e.push_back({ 0xA7, 0x54 });
      e.push_back({ 0xA8, uInt8(mark(1)) });
      return e;
    } },
  { "cart_ua", "UA", "CartridgeUA", 8192, 0x85, [] {
      return Expected{ { 0x80, 0x4E }, { 0x81, 0x8E }, { 0x82, 0x4E }, { 0x83, 0x8E },
                       { 0x84, 0x4E }, { 0x86, 0x4E } };
    } },
  { "cart_fe", "FE", "CartridgeFE", 8192, 0, [] {
      return Expected{ { 0x80, 0x3E }, { 0x81, 0x7E }, { 0x82, 0x7E }, { 0x83, 0xD1 },
                       { 0x84, 0x3E }, { 0x85, 0xF1 }, { 0x86, 0xF0 }, { 0x87, 0x3E } };
    } },
  { "cart_mb", "AUTO-DETECT", "CartridgeMB", 65536, 0, [] {
      auto mark = [](int k) { return 0x10 * (k & 15) + 5; };
      Expected e;
      e.push_back({ 0x80, uInt8(mark(1)) });
      run(e, 0x81, 15, [&](int i) { return mark(2 + i); });
      run(e, 0x90, 16, [&](int i) { return mark(1 + i); });
      return e;
    } },
  { "cart_cv", "CV", "CartridgeCV", 4096, 0, [] {
      Expected e{ { 0x80, 0xC3 }, { 0x81, 0x3C }, { 0xA2, 0xCF }, { 0xA3, 0xA5 } };
      run(e, 0x82, 32, [](int i) { return i ^ 0xA5; });
      return e;
    } },
  { "cart_mc", "AUTO-DETECT", "CartridgeMC", 131072, 0x8D, [] {
      auto mark = [](int k) { return ((11 * k) & 0xFF) ^ 0x5A; };
      return Expected{ { 0x80, uInt8(mark(0)) }, { 0x81, uInt8(mark(1)) },
                       { 0x82, uInt8(mark(64)) }, { 0x83, uInt8(mark(126)) },
                       { 0x84, uInt8(mark(2)) }, { 0x85, uInt8(mark(3)) }, { 0x86, 0x60 },
                       { 0x87, 0x65 }, { 0x88, 0x9F }, { 0x89, 0x65 }, { 0x8A, 0x00 },
                       { 0x8B, 0x00 }, { 0x8C, uInt8(mark(127)) } };
    } },
  { "cart_x07", "X07", "CartridgeX07", 65536, 0, [] {
      auto mark = [](int k) { return 0x10 * k + 0x07; };
      Expected e{ { 0x80, uInt8(mark(0)) } };
      run(e, 0x81, 16, mark);   // by read
      run(e, 0x91, 16, mark);   // by write
      e.push_back({ 0xA1, uInt8(mark(8)) });   // the mirror $0F8D
      e.push_back({ 0xA2, uInt8(mark(3)) });   // TIA accesses from bank 3 change nothing
      e.push_back({ 0xA3, uInt8(mark(14)) });
      e.push_back({ 0xA4, uInt8(mark(15)) });
      e.push_back({ 0xA5, uInt8(mark(14)) });
      return e;
    }, true },
  { "cart_wd", "WD", "CartridgeWD", 8192, 0, [] {
      static const int banks[8][4] = { { 0, 0, 1, 3 }, { 0, 1, 2, 3 }, { 4, 5, 6, 7 },
                                       { 7, 4, 2, 3 }, { 0, 0, 6, 7 }, { 0, 1, 7, 6 },
                                       { 2, 3, 4, 5 }, { 6, 0, 5, 1 } };
      auto mark = [](int k) { return 0x1A + 0x20 * k; };
      Expected e;
      for(uInt16 at : { 0x80, 0xA0 })   // by read of $30-$37, by write of $38-$3F
        run(e, at, 32, [&](int i) { return mark(banks[i / 4][i % 4]); });
      e.push_back({ 0xC1, 0x5A });
      e.push_back({ 0xC2, 0x5A });
      e.push_back({ 0xC3, 64 });
      e.push_back({ 0xC4, uInt8(mark(6)) });
      return e;
    }, true },
  { "cart_0840", "AUTO-DETECT", "Cartridge0840", 8192, 0, [] {
      auto mark = [](int k) { return 0xC3 + 0x11 * k; };
      Expected e;
      run(e, 0x80, 9, [&](int i) { return mark((0x0A9 >> (8 - i)) & 1); });  // 0 1 0 1 0 1 0 0 1
      return e;
    }, true },
  { "cart_4ksc", "AUTO-DETECT", "Cartridge4KSC", 4096, 0, [] {
      return Expected{ { 0x80, 0xA5 }, { 0x81, 128 }, { 0x82, 0x25 } };
    }, true },
  { "cart_cdfjplus", "AUTO-DETECT", "CartridgeCDFJPlus", 65536, 0, [] {
      auto mark = [](int k) { return 0x21 + 0x13 * k; };
      Expected e{ { 0x80, uInt8(mark(0)) }, { 0x88, uInt8(mark(0)) }, { 0x90, 8 },
                  { 0x99, 0xAD }, { 0x9A, 0xAC }, { 0x9B, 0x10 }, { 0x9C, 0x12 }, { 0x9D, 0x14 },
                  { 0x9E, 0x00 }, { 0x9F, 0x0C }, { 0xA0, 0xC7 }, { 0xA1, 0x4B } };
      run(e, 0x81, 7, mark);   // by read
      run(e, 0x89, 7, mark);   // by write
      run(e, 0x91, 8, [](int i) { return i ^ 0xA5; });
      return e;
    }, true },
  { "cart_cm", "AUTO-DETECT", "CartridgeCM", 16384, 0, [] {
      auto mark = [](int k) { return 0x1B + 0x20 * k; };
      auto high = [](int k) { return 0x2D + 0x20 * k; };
      Expected e{ { 0x80, uInt8(mark(3)) } };   // power-on: bank 3
      run(e, 0x81, 4, mark);                    // banks by D1-D0
      run(e, 0x85, 4, high);                    // ROM over the RAM's range while D4 = 1
      e.push_back({ 0x89, 0x5A });              // RAM written (D5 = 1), read back (D5 = 0)
      e.push_back({ 0x8A, 0x5A });              // a write while it reads is lost
      e.push_back({ 0x8B, 0xC2 });              // RAM off: bank 2's ROM
      e.push_back({ 0x8C, 0x5A });              // the RAM in bank 2 too
      e.push_back({ 0x8D, 128 });
      e.push_back({ 0x8E, 128 });
      e.push_back({ 0x8F, uInt8(mark(3)) });    // all lines inputs: float high
      e.push_back({ 0x90, uInt8(mark(2)) });    // outputs again: the register as written
      return e;
    }, true },
  { "cart_4in1", "4IN1", "CartridgeMultiGame", 8192, 0, [] {
      return Expected{ { 0x80, 0 }, { 0x81, 0x31 }, { 0x82, 0x31 } };
    }, true },
};

class CartridgeRomSegment : public ::testing::TestWithParam<SegmentRom> {};

TEST_P(CartridgeRomSegment, SelfTestLeavesItsPatternAndReadsTheTiaThroughTheCartridge)
{
  const SegmentRom& c = GetParam();
  const string path = testpaths::rom(c.rom);
  ASSERT_EQ(testpaths::readFile(path).size(), c.size);
  for(const char* cpu : { "high", "low" })
  {
    SCOPED_TRACE(cpu);
    RandomSource::setSeed(2600);
    hostfixture::Host host;
    host.settings->setString("cpu", cpu);
    if(string(c.type) != "AUTO-DETECT")
      host.settings->setString("type", c.type);
    OSystem& os = host.os();
    ASSERT_TRUE(os.createConsole(path));
    EXPECT_STREQ(os.console().cartridge().name(), c.className);
    System& system = os.console().system();
    MediaSource& media = os.console().mediaSource();

    host.event().setEventValue(Event::J0_Fire, 1);   // pressed: INPT4 bit 7 clear
    for(int f = 0; f < 3; ++f)
      media.emulateFrame();
    ASSERT_EQ(system.peek(0xFE), 0x4B) << "the self-test did not finish";
    for(const auto& r : c.results())
      EXPECT_EQ(system.peek(r.first), r.second) << std::hex << "RAM $" << r.first;
    if(c.checksum)
    {
      uInt8 sum = 0;
      for(uInt16 a = 0x80; a < 0xC0; ++a)
        sum ^= system.peek(a);
      EXPECT_EQ(system.peek(0xC0), sum) << "check sum";
    }
    if(c.inputAt)
    {
      EXPECT_EQ(system.peek(c.inputAt) & 0x80, 0) << "fire pressed at the self-test";
      EXPECT_EQ(system.peek(0xF1) & 0x80, 0) << "fire pressed in the last frame";
      host.event().setEventValue(Event::J0_Fire, 0);
      media.emulateFrame();
      EXPECT_EQ(system.peek(0xF1) & 0x80, 0x80) << "fire released";
    }
    // The picture goes on changing: the frame loop runs and switches banks every frame.
    const string before = md5Hex(media.currentFrame(), size_t(media.width()) * media.height());
    media.emulateFrame();
    EXPECT_NE(md5Hex(media.currentFrame(), size_t(media.width()) * media.height()), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, CartridgeRomSegment, ::testing::ValuesIn(ourSegmentRoms),
                         [](const ::testing::TestParamInfo<SegmentRom>& info) {
                           return std::string(info.param.rom);
                         });

}  // namespace
