// The Supercharger: its delayed writes, configurations and tape loads on a
// System(13, 6) with a RIOT (zero page for the load's hand-over) and a CPU whose
// distinct-access count the test sets; then the two-load test program
// (tools/roms/ar_twoload.asm packed by vcsplay-artape) on whole consoles.
#include "HostFixture.hpp"

#include "Cartridge.hpp"
#include "CartridgeAR.hpp"
#include "Deserializer.hpp"
#include "Event.hpp"
#include "M6502.hpp"
#include "M6532.hpp"
#include "MediaSource.hpp"
#include "Properties.hpp"
#include "RandomSource.hpp"
#include "Serializer.hpp"
#include "System.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A CPU that runs nothing; its distinct-access count is whatever the test sets.
class CountingCpu : public M6502
{
  public:
    CountingCpu() : M6502(1) { myDistinctAccessCounter = &count; }
    bool save(Serializer&) override { return true; }
    bool load(Deserializer&) override { return true; }
    const char* name() const override { return "CountingCpu"; }
    bool execute(uInt32) override { return true; }

    uInt32 count = 0;
};

// One tape load: `pages` pages whose byte i of page j is (j * 16 + i) & $FF, page j
// bound for RAM bank j % 3, page j / 3 of the bank (override with `info`), with correct
// checksums unless a test spoils them.
struct Load
{
  explicit Load(uInt8 number, uInt8 pages = 18)
    : bytes(CartridgeAR::kLoadSize, 0)
  {
    uInt8* h = header();
    h[0] = 0x34;   // start $F234
    h[1] = 0xF2;
    h[2] = 0x0D;
    h[3] = pages;
    h[5] = number;
    for(uInt32 j = 0; j < 32; ++j)
    {
      for(uInt32 i = 0; i < 256; ++i)
        bytes[256 * j + i] = uInt8(j * 16 + i);
      h[16 + j] = uInt8((j % 3) | ((j / 3) << 2));
    }
    seal();
  }
  uInt8* header() { return bytes.data() + 8192; }
  // Recomputes header byte 4 and the page checksums.
  void seal()
  {
    uInt8* h = header();
    h[4] = 0;
    uInt8 sum = 0;
    for(int i = 0; i < 8; ++i) sum = uInt8(sum + h[i]);
    h[4] = uInt8(0x55 - sum);
    for(uInt32 j = 0; j < 32; ++j)
    {
      uInt8 s = h[16 + j];
      for(uInt32 i = 0; i < 256; ++i) s = uInt8(s + bytes[256 * j + i]);
      h[64 + j] = uInt8(0x55 - s);
    }
  }
  uInt8 pageByte(uInt32 j, uInt32 i) const { return bytes[256 * j + i]; }
  std::vector<uInt8> bytes;
};

std::vector<uInt8> tape(const std::vector<Load>& loads)
{
  std::vector<uInt8> t;
  for(const Load& l : loads)
    t.insert(t.end(), l.bytes.begin(), l.bytes.end());
  return t;
}

class Supercharger : public ::testing::Test
{
  protected:
    explicit Supercharger(const std::vector<uInt8>& image = tape({ Load(0) }))
      : console(nullptr, event, Properties()),
        system(13, 6),
        cpu(new CountingCpu)
    {
      RandomSource::setSeed(77);
      system.attach(cpu);
      system.attach(new M6532(console));
      cart = new CartridgeAR(image.data(), uInt32(image.size()));
      system.attach(cart);
      system.reset();
    }

    // An access `distinct` accesses after the last one the test made.
    uInt8 peekAfter(uInt32 distinct, uInt16 address)
    {
      cpu->count += distinct;
      return system.peek(address);
    }
    void configure(uInt8 configuration)
    {
      peekAfter(10, uInt16(0x1000 | configuration));
      peekAfter(1, 0x1FF8);
    }
    uInt8 ram(uInt32 offset) const { return cart->memory()[offset]; }

    std::string loadRecord(const std::string& bytes)
    {
      Deserializer in;
      in.openMemory(bytes);
      testing::internal::CaptureStderr();
      lastLoad = cart->load(in);
      return testing::internal::GetCapturedStderr();
    }
    std::string saved()
    {
      Serializer out;
      out.openMemory();
      EXPECT_TRUE(cart->save(out));
      return out.data();
    }

    Event event;
    Console console;
    System system;
    CountingCpu* cpu;
    CartridgeAR* cart = nullptr;
    bool lastLoad = false;
};

TEST_F(Supercharger, PowerOnLayoutBiosAndVectors)
{
  EXPECT_EQ(cart->segmentOffset(0), 4096u);   // RAM bank 2 below
  EXPECT_EQ(cart->segmentOffset(1), 6144u);   // the BIOS above
  EXPECT_TRUE(cart->powered());
  EXPECT_FALSE(cart->writeEnabled());
  EXPECT_EQ(cart->numberOfBanks(), 32);
  // Reset vector $F80A; the BIOS code's first and last bytes, $02 after it.
  EXPECT_EQ(system.peek(0x1FFC), 0x0A);
  EXPECT_EQ(system.peek(0x1FFD), 0xF8);
  EXPECT_EQ(system.peek(0x1FFE), 0x0A);
  EXPECT_EQ(system.peek(0x1800), 0xA5);
  EXPECT_EQ(system.peek(0x180A), 0x78);
  EXPECT_EQ(system.peek(0x191D), 0xCD);
  EXPECT_EQ(system.peek(0x1920), 0x4C);
  EXPECT_EQ(system.peek(0x1921), 0x02);
  EXPECT_EQ(system.peek(0x1FFB), 0x02);
  EXPECT_FALSE(cart->patchByte(0x1800, 0));
  int size = 0;
  EXPECT_NE(cart->imageData(size), nullptr);
  EXPECT_EQ(size, 8448);
}

TEST_F(Supercharger, DelayedWriteLandsAtExactlyFiveDistinctAccesses)
{
  struct Row { const char* what; uInt32 start; uInt32 delay; bool byWrite; bool stored; bool pendingAfter; };
  const Row rows[] = {
    { "five accesses later", 1000, 5, false, true, false },
    { "five, by a write", 1000, 5, true, true, false },
    { "six: dropped", 1000, 6, false, false, false },
    { "six by a write: dropped", 1000, 6, true, false, false },
    { "four: not yet", 1000, 4, false, false, true },
    { "count wraps between latch and store", 0xFFFFFFFDu, 5, false, true, false },
    { "count wraps, six: dropped", 0xFFFFFFFDu, 6, false, false, false },
    { "latched at the last count", 0xFFFFFFFFu, 5, false, true, false },
    // Latch + 5 wraps but the count has not: a sum would call this hold expired.
    { "two after a latch near the wrap: pending", 0xFFFFFFFCu, 2, false, false, true },
  };
  uInt16 target = 0x1200;  // a byte of its own for each row
  for(const Row& r : rows)
  {
    SCOPED_TRACE(r.what);
    configure(0x02);                          // bank 2 below, writes on; no hold
    cpu->count = r.start;
    target = uInt16(target + 0x11);
    const uInt8 before = ram(4096 + (target & 0x7FF));
    ASSERT_NE(before, 0x01);
    system.peek(0x1001);                      // latch $01
    EXPECT_TRUE(cart->holdPending());
    EXPECT_EQ(cart->dataHold(), 0x01);
    cpu->count += r.delay;
    if(r.byWrite)
      system.poke(target, 0xEE);              // the written value is not used
    else
      system.peek(target);
    EXPECT_EQ(ram(4096 + (target & 0x7FF)), r.stored ? 0x01 : before);
    EXPECT_EQ(cart->holdPending(), r.pendingAfter);
  }
  // Four, then one more: the store happens on the access that makes five (across the
  // count's wrap).
  configure(0x02);
  cpu->count = 0xFFFFFFFEu;
  system.peek(0x10C3);
  const uInt8 untouched = ram(4096 + 0x300);
  peekAfter(4, 0x1300);
  EXPECT_EQ(ram(4096 + 0x300), untouched);
  peekAfter(1, 0x1301);
  EXPECT_EQ(ram(4096 + 0x301), 0xC3);
  // A read returns the byte after the store.
  system.peek(0x1055);
  EXPECT_EQ(peekAfter(5, 0x1456), 0x55);
}

TEST_F(Supercharger, WritesNeedWriteEnableAndRamAndLatchOnlyOnce)
{
  // Writes off: the timed access stores nothing, and every access to $1000-$10FF
  // latches again.
  configure(0x00);
  const uInt8 before = ram(4096 + 0x456);
  system.peek(0x1011);
  peekAfter(5, 0x1456);
  EXPECT_EQ(ram(4096 + 0x456), before);
  system.peek(0x1022);
  peekAfter(1, 0x1033);
  EXPECT_EQ(cart->dataHold(), 0x33);

  // Writes on with a hold pending: another access there does not latch again.
  configure(0x02);
  system.peek(0x1044);
  peekAfter(1, 0x1066);
  EXPECT_EQ(cart->dataHold(), 0x44);
  peekAfter(4, 0x1456);                     // five after $1044
  EXPECT_EQ(ram(4096 + 0x456), 0x44);

  // The BIOS above: a timed access to it changes nothing but ends the hold.
  const uInt8 bios = system.peek(0x1F00);
  system.peek(0x10AB);
  peekAfter(5, 0x1F00);
  EXPECT_EQ(system.peek(0x1F00), bios);
  EXPECT_FALSE(cart->holdPending());

  // RAM above (configuration $0E: bank 0 below, bank 2 above, BIOS powered, writes on).
  configure(0x0E);
  system.peek(0x10AB);
  peekAfter(5, 0x1F00);
  EXPECT_EQ(ram(4096 + 0x700), 0xAB);
  system.peek(0x10CD);
  peekAfter(5, 0x1700);
  EXPECT_EQ(ram(0x700), 0xCD);
}

TEST_F(Supercharger, ConfigurationByteFromTheLatch)
{
  struct Row { uInt8 config; uInt32 lower, upper; bool power, write; };
  const Row rows[] = {
    { 0x00, 4096, 6144, true,  false },
    { 0x0F, 0,    4096, false, true  },   // power off, writes on, bank 0 / bank 2
    { 0x04, 0,    6144, true,  false },
    { 0x09, 4096, 0,    false, false },
    { 0x12, 4096, 6144, true,  true  },   // layout 4 is layout 0 again
    { 0x15, 2048, 6144, false, false },
    { 0x1A, 4096, 2048, true,  true  },
    { 0x1F, 2048, 4096, false, true  },
  };
  for(const Row& r : rows)
  {
    SCOPED_TRACE(int(r.config));
    configure(r.config);
    EXPECT_EQ(cart->currentBank(), r.config);
    EXPECT_EQ(cart->segmentOffset(0), r.lower);
    EXPECT_EQ(cart->segmentOffset(1), r.upper);
    EXPECT_EQ(cart->powered(), r.power);
    EXPECT_EQ(cart->writeEnabled(), r.write);
    EXPECT_FALSE(cart->holdPending());
    // The segments read the mapped memory.
    EXPECT_EQ(system.peek(0x1123), ram(r.lower + 0x123));
    EXPECT_EQ(system.peek(0x1ABC), ram(r.upper + 0x2BC));
  }
  // selectBank applies a configuration; 32 and above are not configurations.
  cart->selectBank(0x0F);
  EXPECT_EQ(cart->segmentOffset(1), 4096u);
  cart->selectBank(32);
  EXPECT_EQ(cart->currentBank(), 0x0F);

  // Reset: configuration 0 and nothing pending; RAM stays.
  system.peek(0x1042);
  const uInt8 kept = ram(0x123);
  system.reset();
  EXPECT_EQ(cart->segmentOffset(0), 4096u);
  EXPECT_EQ(cart->segmentOffset(1), 6144u);
  EXPECT_TRUE(cart->powered());
  EXPECT_FALSE(cart->writeEnabled());
  EXPECT_FALSE(cart->holdPending());
  EXPECT_EQ(cart->dataHold(), 0);
  EXPECT_EQ(ram(0x123), kept);
}

TEST(SuperchargerTape, LoadTrapCopiesTheRequestedLoad)
{
  // Four loads numbered 7, 3, 0, 3: load 3 is the second on the tape.
  std::vector<Load> loads = { Load(7), Load(3), Load(0), Load(3) };
  loads[1].header()[0] = 0x11;
  loads[1].header()[1] = 0xF1;
  loads[1].header()[2] = 0x0F;
  // Page 4 marked "not loaded" (bits 0-1 = 3); its checksum still counts: spoil it.
  loads[1].header()[16 + 4] = 0x03 | (5 << 2);
  loads[1].seal();
  loads[1].bytes[256 * 4] ^= 0xFF;
  for(int k : { 0, 2, 3 })
    for(uInt32 i = 0; i < 8192; ++i)
      loads[k].bytes[i] = 0xEE;
  const std::vector<uInt8> image = tape(loads);
  ASSERT_EQ(image.size(), 33792u);

  Event event;
  Console console(nullptr, event, Properties());
  System system(13, 6);
  system.attach(new CountingCpu);
  system.attach(new M6532(console));
  CartridgeAR* cart = new CartridgeAR(image.data(), uInt32(image.size()));
  system.attach(cart);
  system.reset();
  EXPECT_EQ(cart->numberOfLoads(), 4u);
  std::vector<uInt8> ramBefore(cart->memory(), cart->memory() + 6144);

  system.poke(0x80, 3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(system.peek(0x1850), 0xA2);     // the BIOS opcode at $F850
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "WARNING: Some Supercharger page checksums are invalid...\n");
  // Zero page: start address and configuration for the BIOS.
  EXPECT_EQ(system.peek(0xFE), 0x11);
  EXPECT_EQ(system.peek(0xFF), 0xF1);
  EXPECT_EQ(system.peek(0x80), 0x0F);
  // 18 pages, page j to bank j % 3, page j / 3; page 4 (bank 1 page 1) not copied.
  const uInt8* ram = cart->memory();
  for(uInt32 j = 0; j < 18; ++j)
  {
    const uInt32 target = 2048 * (j % 3) + 256 * (j / 3);
    for(uInt32 i = 0; i < 256; i += 51)
      EXPECT_EQ(ram[target + i], j == 4 ? ramBefore[target + i] : loads[1].pageByte(j, i))
          << "page " << j << " byte " << i;
  }
  // Pages past the count are not copied (page 18 would go to bank 0, page 6).
  EXPECT_EQ(ram[256 * 6], ramBefore[256 * 6]);

  // Only with the BIOS above: with RAM there, $1850 is a RAM byte.
  cart->selectBank(0x0C);
  EXPECT_EQ(system.peek(0x1850), ram[4096 + 0x050]);
}

TEST(SuperchargerTape, ChecksumWarningsMissingLoadsAndHugePageCounts)
{
  struct Row
  {
    const char* what;
    std::function<void(Load&)> spoil;
    uInt8 request;
    const char* messages;
    bool copied;
    uInt32 pageAtOffset256;   // the tape page that ends up at RAM offset 256
  };
  const Row rows[] = {
    { "sound load", [](Load&) {}, 0, "", true, 3 },
    { "header checksum", [](Load& l) { l.header()[6] ^= 1; }, 0,
      "WARNING: The Supercharger header checksum is invalid...\n", true, 3 },
    { "two bad pages warn once", [](Load& l) { l.bytes[0] ^= 1; l.bytes[256 * 9] ^= 1; }, 0,
      "WARNING: Some Supercharger page checksums are invalid...\n", true, 3 },
    { "both", [](Load& l) { l.header()[7] ^= 1; l.header()[64 + 2] ^= 1; }, 0,
      "WARNING: The Supercharger header checksum is invalid...\n"
      "WARNING: Some Supercharger page checksums are invalid...\n", true, 3 },
    { "no such load", [](Load&) {}, 9, "ERROR: Supercharger load is missing from ROM image...\n", false, 0 },
    // 255 pages would read past the load and the header's page tables: 32 are used,
    // and page 27 (bank 0, page bits 9 & 7 = 1) is the last to land at offset 256.
    { "page count 255", [](Load& l) { l.header()[3] = 255; l.seal(); }, 0, "", true, 27 },
  };
  for(const Row& r : rows)
  {
    SCOPED_TRACE(r.what);
    Load load(0);
    r.spoil(load);
    // The tape on the heap at its exact size, so a read past it is caught.
    const std::vector<uInt8> image = tape({ load });
    std::unique_ptr<uInt8[]> exact(new uInt8[image.size()]);
    std::copy(image.begin(), image.end(), exact.get());
    Event event;
    Console console(nullptr, event, Properties());
    System system(13, 6);
    system.attach(new CountingCpu);
    system.attach(new M6532(console));
    CartridgeAR* cart = new CartridgeAR(exact.get(), uInt32(image.size()));
    system.attach(cart);
    system.reset();
    const std::vector<uInt8> ramBefore(cart->memory(), cart->memory() + 8192);
    system.poke(0xFE, 0x99);
    system.poke(0x80, r.request);
    testing::internal::CaptureStderr();
    system.peek(0x1850);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), r.messages);
    if(r.copied)
    {
      EXPECT_EQ(cart->memory()[256], load.pageByte(r.pageAtOffset256, 0));
      EXPECT_EQ(system.peek(0xFE), 0x34);
    }
    else
    {
      EXPECT_EQ(std::vector<uInt8>(cart->memory(), cart->memory() + 8192), ramBefore);
      EXPECT_EQ(system.peek(0xFE), 0x99);
      EXPECT_EQ(system.peek(0x80), r.request);
    }
  }
}

TEST(SuperchargerTape, FactoryRefusesImagesWithoutAWholeLoad)
{
  Properties props;
  props.set("Cartridge.Type", "AR");
  for(uInt32 size : { 0u, 1u, 8447u })
  {
    std::vector<uInt8> image(size + 1, 0);
    testing::internal::CaptureStderr();
    Cartridge* cart = Cartridge::build(image.data(), size, props);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cart, nullptr) << size;
    delete cart;
    EXPECT_EQ(err, "ERROR: Supercharger image of " + std::to_string(size) +
                   " bytes holds no whole tape load of 8448 bytes ...\n");
  }
  // A partial load after whole ones is left off the tape.
  std::vector<uInt8> image = tape({ Load(0), Load(1) });
  image.resize(image.size() + 500, 0x77);
  std::unique_ptr<Cartridge> cart(Cartridge::build(image.data(), uInt32(image.size()), props));
  ASSERT_NE(cart, nullptr);
  EXPECT_STREQ(cart->name(), "CartridgeAR");
  int size = 0;
  const uInt8* data = cart->imageData(size);
  EXPECT_EQ(size, 16896);
  EXPECT_EQ(std::vector<uInt8>(data, data + size), std::vector<uInt8>(image.begin(), image.begin() + 16896));
  // Sizes that are multiples of a load are detected as Supercharger tapes.
  props.set("Cartridge.Type", "AUTO-DETECT");
  image.resize(16896);
  cart.reset(Cartridge::build(image.data(), uInt32(image.size()), props));
  ASSERT_NE(cart, nullptr);
  EXPECT_STREQ(cart->name(), "CartridgeAR");
}

TEST_F(Supercharger, StateRecordRoundTripAndRefusals)
{
  configure(0x0E);
  system.peek(0x1077);
  const uInt32 latchedAt = cpu->count;
  cpu->count += 2;
  const std::string rec = saved();

  // Layout: name, 2 + offsets, 8192 + memory, 256 + header, tape length + tape, loads,
  // write, power, power-on cycle, latch, access count, pending.
  Serializer expect;
  expect.openMemory();
  expect.putString("CartridgeAR");
  expect.putInt(2);
  expect.putInt(0);
  expect.putInt(4096);
  expect.putInt(8192);
  for(int i = 0; i < 8192; ++i) expect.putInt(ram(uInt32(i)));
  expect.putInt(256);
  for(int i = 0; i < 256; ++i) expect.putInt(0);
  int size = 0;
  const uInt8* t = cart->imageData(size);
  expect.putInt(size);
  for(int i = 0; i < size; ++i) expect.putInt(t[i]);
  expect.putInt(1);
  expect.putBool(true);
  expect.putBool(true);
  expect.putInt(int(system.cycles()));
  expect.putInt(0x77);
  expect.putInt(int(latchedAt));
  expect.putBool(true);
  EXPECT_EQ(rec, expect.data());

  // Restored over another configuration: the pending hold stores five accesses after
  // its latch, as it would have without the detour.
  const uInt8 saved710 = ram(4096 + 0x710);
  configure(0x00);
  system.peek(0x1099);
  EXPECT_EQ(loadRecord(rec), "");
  ASSERT_TRUE(lastLoad);
  EXPECT_EQ(cart->segmentOffset(0), 0u);
  EXPECT_EQ(cart->segmentOffset(1), 4096u);
  EXPECT_TRUE(cart->writeEnabled());
  EXPECT_EQ(cart->dataHold(), 0x77);
  EXPECT_TRUE(cart->holdPending());
  cpu->count = latchedAt + 5;
  system.peek(0x1F10);
  EXPECT_EQ(ram(4096 + 0x710), 0x77);
  // Loaded again (the memory back as saved), six accesses on: dropped.
  ASSERT_EQ(loadRecord(rec), "");
  EXPECT_EQ(ram(4096 + 0x710), saved710);
  cpu->count = latchedAt + 6;
  system.peek(0x1F10);
  EXPECT_EQ(ram(4096 + 0x710), saved710);
  EXPECT_FALSE(cart->holdPending());

  // Refusals, each with one field changed: ints counted from after the name.
  const size_t nameBytes = 4 + 11;
  auto withInt = [&](size_t index, int value) {
    std::string bytes = rec;
    for(int b = 0; b < 4; ++b)
      bytes[nameBytes + 4 * index + b] = char((uInt32(value) >> (8 * b)) & 0xFF);
    return bytes;
  };
  const size_t memory = 3, header = memory + 1 + 8192, tapeAt = header + 1 + 256;
  const size_t loadsAt = tapeAt + 1 + 8448;
  struct Bad { const char* what; std::string bytes; bool reported; };
  const Bad bad[] = {
    { "offset count 3", withInt(0, 3), false },
    { "lower segment the BIOS", withInt(1, 6144), false },
    { "pair no layout has", withInt(2, 0), false },       // bank 0 twice
    { "odd offset", withInt(1, 100), false },
    { "memory count short", withInt(memory, 8191), false },
    { "memory byte 256", withInt(memory + 5, 256), false },
    { "header count long", withInt(header, 257), false },
    { "tape of two loads", withInt(tapeAt, 16896), false },
    { "tape length huge", withInt(tapeAt, 0x7FFFFFFF), false },
    { "loads not matching the tape", withInt(loadsAt, 2), false },
    { "latch 300", withInt(loadsAt + 4, 300), false },
    { "other name", [&] { std::string b = rec; b[4 + 9] = 'B'; return b; }(), false },
    { "truncated", rec.substr(0, rec.size() - 3), true },
  };
  configure(0x15);
  const std::vector<uInt8> before(cart->memory(), cart->memory() + 8192);
  for(const Bad& b : bad)
  {
    SCOPED_TRACE(b.what);
    const std::string err = loadRecord(b.bytes);
    EXPECT_FALSE(lastLoad);
    EXPECT_EQ(err, b.reported ? "Unknown error in load state for 'CartridgeAR'\n" : "");
    EXPECT_EQ(cart->segmentOffset(0), 2048u);
    EXPECT_EQ(cart->segmentOffset(1), 6144u);
    EXPECT_FALSE(cart->writeEnabled());
    EXPECT_EQ(std::vector<uInt8>(cart->memory(), cart->memory() + 8192), before);
  }
}

// The two-load program on a whole console: the BIOS loads load 0 (blue screen, yellow
// band), which counts 30 frames in cartridge RAM and asks for load 1 (red screen,
// green bars).
struct TwoLoadRun
{
  explicit TwoLoadRun(const std::string& cpu)
  {
    RandomSource::setSeed(2600);
    host.settings->setString("cpu", cpu);
    rom = testpaths::rom("ar_twoload_tape");
  }
  bool start()
  {
    testing::internal::CaptureStdout();
    const bool ok = host.os().createConsole(rom);
    stdoutText = testing::internal::GetCapturedStdout();
    return ok;
  }
  MediaSource& media() { return host.os().console().mediaSource(); }
  void frames(int n)
  {
    for(int i = 0; i < n; ++i)
      media().emulateFrame();
  }
  // Background and playfield colours of the middle of the picture.
  uInt8 pixel(int x, int y) { return media().currentFrame()[y * media().width() + x]; }
  std::string digest()
  {
    MediaSource& m = media();
    return md5Hex(m.currentFrame(), std::size_t(m.width()) * m.height());
  }

  hostfixture::Host host;
  std::string rom;
  std::string stdoutText;
};

TEST(SuperchargerProgram, TwoLoadsDrawTheirPicturesOnEitherCpuSetting)
{
  for(const char* cpu : { "high", "low" })
  {
    SCOPED_TRACE(cpu);
    TwoLoadRun run(cpu);
    ASSERT_TRUE(run.start());
    EXPECT_STREQ(run.host.os().console().cartridge().name(), "CartridgeAR");
    // "low" cannot time the Supercharger's writes: the console says it runs M6502High.
    EXPECT_EQ(run.stdoutText.find("M6502High") != std::string::npos, string(cpu) == "low");

    // Load 0 after the BIOS's ~190 frames: blue, with the band in the middle.
    run.frames(205);
    const int h = int(run.media().height());
    int band = 0, blue = 0;
    for(int y = 0; y < h; ++y)
    {
      band += run.pixel(80, y) == 0x1E;
      blue += run.pixel(80, y) == 0x84;
    }
    EXPECT_EQ(band, 32);
    EXPECT_EQ(blue, 160);
    const std::string first = run.digest();

    // 30 frames counted in cartridge RAM, the BIOS's loading screen, then load 1.
    run.frames(300);
    int red = 0, green = 0;
    for(int y = 0; y < h; ++y)
    {
      red += run.pixel(80, y) == 0x44;
      green += run.pixel(20, y) == 0xC6 && run.pixel(100, y) == 0xC6;
    }
    EXPECT_EQ(red, 192);
    EXPECT_EQ(green, 192);
    EXPECT_NE(run.digest(), first);
    // Load 1 read its own byte of bank 2.
    uInt8 value = 0;
    ASSERT_TRUE(run.host.os().console().system().rawPeek(0xA1, value));
    EXPECT_EQ(value, 0x5A);
  }
}

TEST(SuperchargerProgram, SavedStateResumesLikeTheUninterruptedRun)
{
  const string dir = testpaths::makeTempDir("arstate");
  for(const char* cpu : { "high", "low" })
  {
    // Saved while load 0 counts (a store pending now and then) and while the BIOS
    // shows its loading screen before load 1.
    for(int at : { 210, 228 })
    {
      SCOPED_TRACE(string(cpu) + " at frame " + std::to_string(at));
      TwoLoadRun run(cpu);
      ASSERT_TRUE(run.start());
      run.frames(at);
      const string state = dir + "/s.sta";
      ASSERT_TRUE(run.host.os().saveState(state));
      std::vector<string> later;
      for(int i = 0; i < 250; ++i)
      {
        run.frames(1);
        if(i % 25 == 24)
          later.push_back(run.digest());
      }
      run.frames(7);
      ASSERT_TRUE(run.host.os().loadState(state));
      std::vector<string> resumed;
      for(int i = 0; i < 250; ++i)
      {
        run.frames(1);
        if(i % 25 == 24)
          resumed.push_back(run.digest());
      }
      EXPECT_EQ(resumed, later);
    }
  }
  testpaths::removeTree(dir);
}

}  // namespace
