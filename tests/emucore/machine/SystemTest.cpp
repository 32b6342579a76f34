/*
 * Exercises the bus with fake devices, then the byte format of saved state and its use for a whole
 * machine. Each device claims its pages in install: a page given just a device pointer sends
 * accesses to that device's peek and poke, while a page with direct pointers is served from
 * memory. The tests attach such devices to a System with 13 address bits and 64-byte pages, then
 * use access counters and memory contents to tell which route was taken. The Serializer tests pin
 * exact bytes, and the state test relies on that layout when it picks a saved machine apart by
 * offset.
 */
#include "Deserializer.hpp"
#include "Serializer.hpp"
#include "System.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// A device with 64 bytes of registers that counts its accesses and keeps one state int.
class CountingDevice : public Device
{
  public:
    explicit CountingDevice(uInt16 page, const char* tag = "Counting") : myPage(page), myTag(tag) {}
    const char* name() const override { return myTag; }
    void reset() override { resets++; }
    void install(System& system) override
    {
      mySystem = &system;
      PageAccess access;
      access.device = this;
      system.setPageAccess(myPage, access);
    }
    bool save(Serializer& out) override
    {
      out.putString(name());
      out.putInt(value);
      return true;
    }
    bool load(Deserializer& in) override
    {
      // A read past the end throws StateError, which becomes a plain false here. The assignment
      // runs only once getInt has returned, so a cut record leaves value as it was.
      try
      {
        // The tag labels the record, so a device tagged B refuses one written by a device tagged A
        // before touching value.
        if(in.getString() != name())
          return false;
        value = in.getInt();
      }
      catch(...)
      {
        return false;
      }
      return true;
    }
    // The result depends on the address that arrived: 0xFFFC gives 0xFFFD, cut to 0xFD.
    uInt8 peek(uInt16 address) override { peeks++; lastAddress = address; return uInt8(address + 1); }
    void poke(uInt16 address, uInt8 v) override { pokes++; lastAddress = address; lastValue = v; }

    uInt16 myPage;
    const char* myTag;
    int peeks = 0, pokes = 0, resets = 0, value = 0;
    uInt16 lastAddress = 0;
    uInt8 lastValue = 0;
};

// A banked ROM: pages 0x40..0x7F read from one of two banks; a read of page 0x3F switches.
class BankDevice : public Device
{
  public:
    BankDevice()
    {
      for(int i = 0; i < 4096; ++i) { bank[0][i] = 0xA0; bank[1][i] = 0xB1; }
    }
    const char* name() const override { return "Bank"; }
    void reset() override {}
    void install(System& system) override
    {
      mySystem = &system;
      PageAccess hot;
      hot.device = this;
      system.setPageAccess(0x3F, hot);
      // select works through mySystem, so it has to come after the assignment above.
      select(0);
    }
    // Points the 64 ROM pages at one bank, 64 bytes apiece. For p = 1, page 0x41 (addresses 0x1040
    // to 0x107F) maps to bank offset 64.
    void select(int b)
    {
      for(uInt16 p = 0; p < 64; ++p)
      {
        PageAccess access;
        access.device = this;
        access.directPeekBase = &bank[b][p * 64];
        mySystem->setPageAccess(uInt16(0x40 + p), access);
      }
    }
    bool save(Serializer&) override { return true; }
    bool load(Deserializer&) override { return true; }
    // Remaps the ROM pages while the bus read that triggered it is still in progress. Reads only
    // ever select bank 1; bank 0 comes from install.
    uInt8 peek(uInt16) override { select(1); return 0; }
    void poke(uInt16, uInt8) override {}
    uInt8 bank[2][4096];
};

// 128 bytes of RAM on pages 2 and 3, addresses 0x80 to 0xFF. Its peek returns 0 and its poke drops
// the value, so a stored byte that reads back must have gone through the direct pointers.
class RamDevice : public Device
{
  public:
    const char* name() const override { return "Ram"; }
    void reset() override {}
    void install(System& system) override
    {
      mySystem = &system;
      for(uInt16 p = 0; p < 2; ++p)
      {
        PageAccess access;
        access.device = this;
        access.directPeekBase = access.directPokeBase = &ram[p * 64];
        system.setPageAccess(uInt16(2 + p), access);
      }
    }
    bool save(Serializer&) override { return true; }
    bool load(Deserializer&) override { return true; }
    uInt8 peek(uInt16) override { return 0; }
    void poke(uInt16, uInt8) override {}
    uInt8 ram[128] = {};
};

// Only the buffer of std::cerr is swapped. Format flags belong to the stream itself, so a flag
// that f leaves set stays visible to later output.
std::string captureCerr(const std::function<void()>& f)
{
  std::stringstream buf;
  std::streambuf* old = std::cerr.rdbuf(buf.rdbuf());
  f();
  // The old buffer must go back before buf is destroyed, or std::cerr would keep a dangling
  // pointer.
  std::cerr.rdbuf(old);
  return buf.str();
}

// Binary mode prevents newline translation. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> fileBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(System, GeometryAndMirroring)
{
  System sys(13, 6);
  // 13 address bits less 6 offset bits leave 7 bits of page number, hence 128 pages.
  EXPECT_EQ(sys.numberOfPages(), 128);
  EXPECT_EQ(sys.pageMask(), 0x3F);
  auto* dev = new CountingDevice(0x7F);
  sys.attach(dev);
  EXPECT_EQ(sys.peek(0xFFFC), 0xFD);         // 0xFFFC lands on page 0x7F like 0x1FFC
  EXPECT_EQ(dev->lastAddress, 0xFFFC);       // the device sees the unmasked address
  EXPECT_EQ(sys.peek(0x1FFC), 0xFD);
  EXPECT_EQ(dev->peeks, 2);
  // 0x3FC1 keeps its low 13 bits as 0x1FC1, which is again page 0x7F.
  sys.poke(0x3FC1, 0x42);
  EXPECT_EQ(dev->pokes, 1);
  EXPECT_EQ(dev->lastValue, 0x42);
  EXPECT_EQ(sys.getDataBusState(), 0x42);
}

// Addresses are printed in hex and the poked byte as a character. The trailing 255 would come out
// as ff if the hex flag were left set on std::cerr.
TEST(System, NullDeviceMessagesKeepStreamDecimal)
{
  System sys(13, 6);
  std::string text = captureCerr([&] {
    EXPECT_EQ(sys.peek(0x1234), 0);
    sys.poke(0x0abc, 'Q');
    std::cerr << 255;
  });
  EXPECT_EQ(text, "NullDevice: peek(1234)\nNullDevice: poke(abc,Q)\n255");
}

TEST(System, RawAccessUsesDirectPointersOnly)
{
  System sys(13, 6);
  auto* ram = new RamDevice;
  auto* regs = new CountingDevice(0x10);
  auto* rom = new BankDevice;
  sys.attach(ram);
  sys.attach(regs);
  sys.attach(rom);

  uInt8 v = 0;
  sys.poke(0x0085, 0x5A);
  EXPECT_TRUE(sys.rawPeek(0x0085, v));
  EXPECT_EQ(v, 0x5A);
  // 0x2085 is 0x0085 with bit 13 set. The bus drops that bit, but the raw calls refuse the
  // address.
  EXPECT_FALSE(sys.rawPeek(0x2085, v)) << "address beyond 13 lines";
  EXPECT_EQ(sys.peek(0x2085), 0x5A) << "while the bus itself mirrors it";

  uInt8 bus = sys.getDataBusState();
  EXPECT_FALSE(sys.rawPeek(0x0400, v)) << "register page has no direct pointer";
  EXPECT_FALSE(sys.rawPoke(0x0400, 1));
  // A raw access must not reach the device, where a read can have side effects such as the bank
  // switch in BankDevice::peek.
  EXPECT_EQ(regs->peeks + regs->pokes, 0);
  EXPECT_EQ(sys.getDataBusState(), bus);

  // This succeeds although BankDevice sets only directPeekBase. Address 0x1005 is page 0x40,
  // offset 5, so bank[0][5] changes.
  EXPECT_TRUE(sys.rawPoke(0x1005, 0xEE));     // patches the current ROM bank
  EXPECT_EQ(sys.peek(0x1005), 0xEE);
}

TEST(System, CacheFollowsBankSwitch)
{
  System sys(13, 6);
  auto* rom = new BankDevice;
  sys.attach(rom);
  EXPECT_EQ(sys.peek(0x1000), 0xA0);
  // 0x0FC0 is the first address of page 0x3F. The read before it used page 0x40, so a stale
  // pointer kept from that read would still give 0xA0 below.
  sys.peek(0x0FC0);                           // hot spot selects bank 1
  EXPECT_EQ(sys.peek(0x1000), 0xB1);
  EXPECT_EQ(sys.peek(0x1000), 0xB1);
}

TEST(System, ResetOrderAndCycles)
{
  System sys(13, 6);
  auto* a = new CountingDevice(1);
  sys.attach(a);
  sys.incrementCycles(1000);
  EXPECT_EQ(sys.cycles(), 1000u);
  sys.reset();
  EXPECT_EQ(sys.cycles(), 0u);
  // Exactly one reset also shows that attach does not call reset by itself.
  EXPECT_EQ(a->resets, 1);
}

TEST(Serializer, PrimitiveByteLayout)
{
  Serializer out;
  out.openMemory();
  out.putInt(258);
  out.putInt(-1);
  out.putString("TIA");
  out.putString("");
  out.putBool(true);
  out.putBool(false);
  // Integers are four bytes, low byte first, so 258 (0x0102) starts 02 01. Strings carry a length
  // prefix, and each bool is a four-byte pattern. The explicit length 27 is needed because the
  // text contains zero bytes, where a plain literal would end.
  const std::string expect("\x02\x01\x00\x00" "\xFF\xFF\xFF\xFF" "\x03\x00\x00\x00TIA" "\x00\x00\x00\x00"
                           "\xB2\xFA\xB1\xFA" "\xD2\xBA\xD1\xBA", 27);
  EXPECT_EQ(out.data(), expect);

  Deserializer in;
  in.openMemory(expect);
  EXPECT_EQ(in.getInt(), 258);
  EXPECT_EQ(in.getInt(), -1);
  EXPECT_EQ(in.getString(), "TIA");
  EXPECT_EQ(in.getString(), "");
  EXPECT_TRUE(in.getBool());
  EXPECT_FALSE(in.getBool());
  EXPECT_THROW(in.getInt(), StateError) << "end of data is a failed read, not an exit";
}

TEST(Serializer, CorruptPrimitivesThrow)
{
  struct Case { const char* what; std::string bytes; int op; };  // op 0 int, 1 string, 2 bool
  // The lengths are again explicit because of zero bytes. The absurd length is 0x10000000, about
  // 268 million bytes with no data behind it. In the last case the literal is split because a and
  // b are hex digits and would otherwise extend the \x00 escape.
  const Case cases[] = {
    { "short int", std::string("\x01\x02", 2), 0 },
    { "bad bool", std::string("\x01\x00\x00\x00", 4), 2 },
    { "negative length", std::string("\xFF\xFF\xFF\xFF", 4), 1 },
    { "absurd length", std::string("\x00\x00\x00\x10", 4), 1 },
    { "string past end", std::string("\x05\x00\x00\x00" "ab", 6), 1 },
  };
  for(const Case& c : cases)
  {
    Deserializer in;
    in.openMemory(c.bytes);
    if(c.op == 0) { EXPECT_THROW(in.getInt(), StateError) << c.what; }
    if(c.op == 1) { EXPECT_THROW(in.getString(), StateError) << c.what; }
    if(c.op == 2) { EXPECT_THROW(in.getBool(), StateError) << c.what; }
  }
}

TEST(Serializer, FileAppearsOnlyOnCommit)
{
  std::string dir = testpaths::makeTempDir("ser");
  std::string path = dir + "/state.sta";
  {
    std::ofstream old(path, std::ios::binary);
    old << "old";
  }
  {
    Serializer out;
    ASSERT_TRUE(out.open(path));
    // The Serializer is destroyed at the end of this block, so the check below covers both the
    // write and the cleanup.
    out.putInt(7);
    // abandoned without commit: the old file stays
  }
  EXPECT_EQ(fileBytes(path), std::vector<uint8_t>({ 'o', 'l', 'd' }));
  {
    Serializer out;
    ASSERT_TRUE(out.open(path));
    out.putInt(7);
    EXPECT_TRUE(out.commit());
  }
  EXPECT_EQ(fileBytes(path), std::vector<uint8_t>({ 7, 0, 0, 0 }));
  EXPECT_FALSE(Serializer().open(dir + "/missing/x.sta"));
  testpaths::removeTree(dir);
}

TEST(System, StateRoundTripAndRefusals)
{
  System sys(13, 6);
  auto* a = new CountingDevice(1, "A");
  auto* b = new CountingDevice(2, "B");
  sys.attach(a);
  sys.attach(b);
  a->value = 11;
  b->value = 22;
  sys.incrementCycles(1234);

  Serializer out;
  out.openMemory();
  ASSERT_TRUE(sys.saveState("0123456789abcdef0123456789abcdef", out));
  const std::string state = out.data();
  // digest string, then "System" + cycles, then records in attach order
  EXPECT_EQ(state.substr(0, 4), std::string("\x20\x00\x00\x00", 4));
  // The digest takes 4 length bytes plus 32 characters, so the next field starts at 36. "System"
  // takes 10 more, which puts the cycle count at 46 and the first device record at 50.
  EXPECT_EQ(state.substr(36, 10), std::string("\x06\x00\x00\x00System", 10));
  // 1234 is 0x04D2, stored low byte first.
  EXPECT_EQ(state.substr(46, 4), std::string("\xD2\x04\x00\x00", 4));
  EXPECT_EQ(state.substr(50, 5), std::string("\x01\x00\x00\x00" "A", 5));

  // Values unlike the saved 11 and 22 make any restore, full or partial, visible.
  a->value = 1; b->value = 2;
  {
    Deserializer in;
    in.openMemory(state);
    EXPECT_FALSE(sys.loadState("ffffffffffffffffffffffffffffffff", in)) << "another game's file";
    EXPECT_EQ(a->value, 1);
  }
  {
    // Cut inside B's record: the machine must be exactly as before the load.
    Deserializer in;
    // B's tag is still whole but its value has two of four bytes, so the failure comes after A's
    // record has been read. A must still end up with 1, not 11.
    in.openMemory(state.substr(0, state.size() - 2));
    // Moves the counter to 1239, so that a cycle count wrongly taken from the record (1234) would
    // show.
    sys.incrementCycles(5);
    uInt32 before = sys.cycles();
    std::string err = captureCerr([&] { EXPECT_FALSE(sys.loadState("0123456789abcdef0123456789abcdef", in)); });
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(b->value, 2);
    EXPECT_EQ(sys.cycles(), before);
  }
  {
    Deserializer in;
    in.openMemory(state);
    EXPECT_TRUE(sys.loadState("0123456789abcdef0123456789abcdef", in));
    EXPECT_EQ(a->value, 11);
    EXPECT_EQ(b->value, 22);
    EXPECT_EQ(sys.cycles(), 1234u);
  }
}
