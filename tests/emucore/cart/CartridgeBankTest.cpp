// The bank schemes on a System(13, 6) bus with the cartridge attached: the nine 4 KB
// bank schemes (2K, 4K, F8, F6, F4 and the SC/FASC members with RAM), one table row per
// scheme; then the segment schemes (E0, E7, 3F, 3E, UA, FE, MB, CV, MC), one row per
// scheme for what they share and access scripts for what each does.
#include "Cartridge.hpp"
#include "Deserializer.hpp"
#include "Properties.hpp"
#include "RandomSource.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// One row describes one scheme completely enough for every CartridgeBank test to work out its
// expectations, so a new scheme needs only a new row. The rows keep two relations the tests lean
// on: a banked image is exactly banks * 4096 bytes, and windowStart is 0x1000 + 2 * ramSize,
// because a write port and a read port of ramSize bytes each come first. FASC with 256 bytes
// therefore starts at 0x1200.
struct Scheme
{
  const char* type;
  const char* name;
  uInt32 imageSize;
  uInt16 banks;          // 0: no bank register at all (2K, 4K)
  // The hot spots are consecutive, one per bank: bank n is selected at firstHotSpot + n. F8 uses
  // 0xFF8 and 0xFF9, while the 64 banks of BF take 0xF80 to 0xFBF.
  uInt16 firstHotSpot;   // offset selecting bank 0
  uInt16 ramSize;        // 0: no RAM
  // This can't be derived from the other fields: most banked rows start in their last bank, but F6
  // and F6SC start in bank 0.
  uInt16 startBank;
  uInt16 windowStart;    // first bus address of the banked ROM window
};

const Scheme ourSchemes[] = {
  { "2K",   "Cartridge2K",    2048, 0, 0,     0,   0, 0x1000 },
  { "4K",   "Cartridge4K",    4096, 0, 0,     0,   0, 0x1000 },
  { "F8",   "CartridgeF8",    8192, 2, 0xFF8, 0,   1, 0x1000 },
  { "F6",   "CartridgeF6",   16384, 4, 0xFF6, 0,   0, 0x1000 },
  { "F4",   "CartridgeF4",   32768, 8, 0xFF4, 0,   7, 0x1000 },
  { "F8SC", "CartridgeF8SC",  8192, 2, 0xFF8, 128, 1, 0x1100 },
  { "F6SC", "CartridgeF6SC", 16384, 4, 0xFF6, 128, 0, 0x1100 },
  { "F4SC", "CartridgeF4SC", 32768, 8, 0xFF4, 128, 7, 0x1100 },
  { "FASC", "CartridgeFASC", 12288, 3, 0xFF8, 256, 2, 0x1200 },
  { "EF",   "CartridgeEF",   65536, 16, 0xFE0, 0,  15, 0x1000 },
  { "EFSC", "CartridgeEFSC", 65536, 16, 0xFE0, 128, 15, 0x1100 },
  { "DF",   "CartridgeDF",  131072, 32, 0xFC0, 0,  31, 0x1000 },
  { "DFSC", "CartridgeDFSC", 131072, 32, 0xFC0, 128, 31, 0x1100 },
  { "BF",   "CartridgeBF",  262144, 64, 0xF80, 0,  63, 0x1000 },
  { "BFSC", "CartridgeBFSC", 262144, 64, 0xF80, 128, 63, 0x1100 },
};

// Every image byte tells its bank and offset apart: 37 * bank differs mod 256 for the
// eight banks, so the same offset never reads alike in two banks.
uInt8 tag(uInt32 bank, uInt32 offset)
{
  // 37 is odd, so bank * 37 stays distinct mod 256 for the 64-bank rows too. offset * 7 depends
  // mod 256 on the low eight bits alone, so offset >> 8 is added to tell the 256-byte pages of a
  // bank apart. At offset 0xFFC this gives 243 for bank 0 and 24 for bank 1.
  return uInt8(bank * 37 + offset * 7 + (offset >> 8));
}

std::vector<uInt8> taggedImage(uInt32 size)
{
  std::vector<uInt8> image(size);
  // The bank number is the index of the 4 KB block a byte lies in, which is the order the banked
  // schemes are expected to number them. An image of 4 KB or less is all bank 0.
  for(uInt32 i = 0; i < size; ++i)
    image[i] = tag(i >> 12, i & 0x0FFF);
  return image;
}

// What the window shows at offset o while `bank` is selected.
uInt8 romByte(const Scheme& s, uInt32 bank, uInt16 offset)
{
  // A 2 KB image fills the 4 KB window twice, so address bit 11 is dropped: offset 0xFFC shows
  // image byte 0x7FC.
  if(s.imageSize == 2048)
    return tag(0, offset & 0x07FF);
  return tag(bank, offset);
}

// Runs f with std::cerr redirected into a string, so that a test can compare the exact message, or
// check that there was none.
std::string captureCerr(const std::function<void()>& f)
{
  std::stringstream buf;
  std::streambuf* old = std::cerr.rdbuf(buf.rdbuf());
  f();
  // The old buffer goes back before buf is destroyed, since std::cerr would otherwise keep
  // pointing at a dead object.
  std::cerr.rdbuf(old);
  return buf.str();
}

// Builds a state record with the real Serializer, so expected and deliberately wrong records share
// its encoding and the tests need not spell out raw bytes.
std::string record(const std::function<void(Serializer&)>& write)
{
  Serializer out;
  out.openMemory();
  write(out);
  return out.data();
}

// Each test gets a fresh bus with one cartridge of the row's scheme in its start bank. The tests
// act through the bus (peek, poke, reset) and through the cartridge's own calls, then compare with
// romByte(). The cart pointer is only borrowed: it is valid as long as system lives and must not
// be deleted here.
class CartridgeBank : public ::testing::TestWithParam<Scheme>
{
  protected:
    void SetUp() override
    {
      const Scheme& s = GetParam();
      image = taggedImage(s.imageSize);
      Properties props;
      props.set("Cartridge.Type", s.type);
      cart = Cartridge::build(image.data(), uInt32(image.size()), props);
      // A fatal failure in SetUp keeps the test body from running, so the tests can use cart
      // without checking it for null.
      ASSERT_NE(cart, nullptr);
      system.attach(cart);  // the bus owns and deletes it
    }

    // A bank other than the current one (the banked schemes all have two or more).
    uInt16 otherBank() const { return uInt16((cart->currentBank() + 1) % GetParam().banks); }

    // Returns a copy, not a view, so contents taken before an action can be compared with those
    // after it. A scheme without RAM gives an empty vector, and the comparisons then hold
    // trivially.
    std::vector<uInt8> ram() const
    {
      int size = 0;
      const uInt8* p = cart->accessRam(size);
      return p ? std::vector<uInt8>(p, p + size) : std::vector<uInt8>();
    }

    // The window's first and last directly mapped bytes and a vector in the hot-spot page.
    void expectShowsBank(uInt16 bank)
    {
      // Checks both what the cartridge reports and what the bus really reads, since the bank
      // number could change without the pages being re-pointed. Reads that would themselves switch
      // are skipped, so calling this leaves the bank as it was.
      const Scheme& s = GetParam();
      // The fixed schemes have no register and report bank 0 whatever is asked for.
      EXPECT_EQ(cart->currentBank(), s.banks ? bank : 0);
      const uInt16 addresses[] = { s.windowStart, uInt16(s.windowStart + 0x123), 0x1F7F, 0x1FBF,
                                   0x1FFC, 0x1FFD };
      for(uInt16 a : addresses)
      {
        const uInt16 offset = a & 0x0FFF;
        // For BF the range is 0xF80 to 0xFBF, so 0x1FBF is left out; for DF, whose hot spots begin
        // at 0xFC0, the same address is an ordinary byte just below them and is checked.
        if(s.banks && offset >= s.firstHotSpot && offset < s.firstHotSpot + s.banks)
          continue;  // reading a hot spot would switch (the 64-bank run covers $FBF)
        EXPECT_EQ(system.peek(a), romByte(s, bank, offset)) << std::hex << "address $" << a;
      }
    }

    std::string saved()
    {
      Serializer out;
      out.openMemory();
      EXPECT_TRUE(cart->save(out));
      return out.data();
    }

    bool loadFrom(const std::string& bytes)
    {
      // Returns what load() returned, so callers can use it for records that must be refused as
      // well as for sound ones.
      Deserializer in;
      in.openMemory(bytes);
      return cart->load(in);
    }

    // 13 address bits and 64-byte pages (1 << 6), which makes 128 pages. Higher address bits drop
    // out, so 0xFFFC reads the same byte as 0x1FFC. The page size is fine enough for the port
    // boundaries at 0x1080, 0x1100 and 0x1200.
    System system{13, 6};
    std::vector<uInt8> image;
    Cartridge* cart = nullptr;
};

TEST_P(CartridgeBank, NameBanksAndImage)
{
  const Scheme& s = GetParam();
  EXPECT_STREQ(cart->name(), s.name);
  // A fixed scheme still counts as one bank, although its row says 0 for "no register".
  EXPECT_EQ(cart->numberOfBanks(), s.banks ? s.banks : 1);
  int size = 0;
  const uInt8* data = cart->imageData(size);
  ASSERT_EQ(size, int(s.imageSize));
  EXPECT_EQ(std::vector<uInt8>(data, data + size), image);
  // The cartridge keeps its own copy: the caller's buffer may change or go away.
  image.assign(image.size(), 0xEE);
  // Byte 1 of the tagged image is tag(0, 1) = 7, so 0xEE here could only come from the overwritten
  // buffer.
  EXPECT_NE(cart->imageData(size)[1], 0xEE);
  // Starting at -1 makes sure accessRam() also sets the size when there is no RAM: it must come
  // back as 0, not untouched.
  int ramSize = -1;
  const uInt8* ramData = cart->accessRam(ramSize);
  EXPECT_EQ(ramSize, s.ramSize);
  EXPECT_EQ(ramData != nullptr, s.ramSize > 0);
}

TEST_P(CartridgeBank, StartBankAfterInstallAndReset)
{
  const Scheme& s = GetParam();
  expectShowsBank(s.startBank);
  if(s.banks == 0)
    return;
  // Reset must have something to undo, so the bank is moved first: F8 goes from 1 to 0 and has to
  // return to 1.
  cart->selectBank(otherBank());
  system.poke(0x1000, 0x5A);  // RAM write port on the RAM members, ignored elsewhere
  // Taken after the poke, so on the RAM members byte 0 is already 0x5A and a reset that refilled
  // the RAM would show.
  const std::vector<uInt8> ramBefore = ram();
  system.reset();
  expectShowsBank(s.startBank);
  EXPECT_EQ(ram(), ramBefore);  // reset keeps the RAM
}

TEST_P(CartridgeBank, EveryHotSpotByReadAndByWrite)
{
  const Scheme& s = GetParam();
  if(s.banks == 0)
    return;
  // Before each access the cartridge is put on the following bank, wrapping at the end, so the hot
  // spot always has to make a real change. Without that, a dead hot spot would pass whenever its
  // bank was already selected.
  for(uInt16 bank = 0; bank < s.banks; ++bank)
  {
    const uInt16 offset = uInt16(s.firstHotSpot + bank);
    // By read: the byte returned by the switching read comes from the new bank.
    cart->selectBank(uInt16((bank + 1) % s.banks));
    // On F8, with bank 1 selected, reading 0x1FF8 must return tag(0, 0xFF8): the switch takes
    // effect before the byte is fetched.
    EXPECT_EQ(system.peek(uInt16(0x1000 | offset)), romByte(s, bank, offset)) << "read hot spot " << bank;
    expectShowsBank(bank);
    // By write, with any value, also through a mirror of the window ($F000-$FFFF).
    cart->selectBank(uInt16((bank + 1) % s.banks));
    // 0xF000 | 0xFF8 is 0xFFF8, which the 13-bit bus folds to 0x1FF8. The value differs for each
    // bank, to show that only the address selects.
    system.poke(uInt16(0xF000 | offset), uInt8(0xA5 + bank));
    expectShowsBank(bank);
  }
}

TEST_P(CartridgeBank, NeighboursOfTheHotSpotsSelectNothing)
{
  // All checks run on one cartridge without resetting it, so each offset must leave the start bank
  // selected for the next one.
  const Scheme& s = GetParam();
  const uInt16 start = cart->currentBank();
  std::vector<uInt16> offsets = { 0x000, 0x800, 0xFC0, 0xFFC, 0xFFF };
  if(s.banks)
  {
    // The addresses directly outside the range catch a bound that is off by one: 0xFF7 and 0xFFA
    // for F8, 0xF7F and 0xFC0 for BF.
    offsets.push_back(uInt16(s.firstHotSpot - 1));
    offsets.push_back(uInt16(s.firstHotSpot + s.banks));
  }
  for(uInt16 o : offsets)
  {
    // The first 2 * ramSize bytes are the RAM ports. A write there may change RAM and the read
    // port shows no ROM, so the ROM expectations below don't apply to them.
    if(s.ramSize && o < 2 * s.ramSize)
      continue;
    if(s.banks && o >= s.firstHotSpot && o < s.firstHotSpot + s.banks)
      continue;  // $FC0 is itself a hot spot of the 32-bank scheme
    EXPECT_EQ(system.peek(uInt16(0x1000 | o)), romByte(s, start, o)) << std::hex << o;
    system.poke(uInt16(0x1000 | o), 0x77);
    EXPECT_EQ(cart->currentBank(), start) << std::hex << o;
    // No write to the ROM window changes what it reads.
    EXPECT_EQ(system.peek(uInt16(0x1000 | o)), romByte(s, start, o)) << std::hex << o;
  }
}

TEST_P(CartridgeBank, ReadAfterSwitchComesFromNewBankEvenOnCacheHit)
{
  const Scheme& s = GetParam();
  if(s.banks == 0)
    return;
  // Lies in the banked window for every row and away from the hot spots. For F8SC it is 0x1556,
  // which is bank offset 0x556, hence the windowStart term in the expected bytes.
  const uInt16 address = uInt16(s.windowStart + 0x456);
  const uInt16 other = otherBank();
  // Besides checking the start bank, this read fills the bus's cache, which the read after the
  // switch then has to get past.
  EXPECT_EQ(system.peek(address), romByte(s, s.startBank, 0x456 + (s.windowStart & 0xFFF)));
  // Same address again: the bus's one-entry cache hits, yet the page was re-pointed.
  cart->selectBank(other);
  EXPECT_EQ(system.peek(address), romByte(s, other, 0x456 + (s.windowStart & 0xFFF)));
  // Switching by loading a state record re-points the pages as well.
  const std::string rec = saved();
  // The record holds the other bank, so going back to the start bank first makes the load perform
  // a real switch.
  cart->selectBank(s.startBank);
  EXPECT_EQ(system.peek(address), romByte(s, s.startBank, 0x456 + (s.windowStart & 0xFFF)));
  ASSERT_TRUE(loadFrom(rec));
  EXPECT_EQ(system.peek(address), romByte(s, other, 0x456 + (s.windowStart & 0xFFF)));
}

TEST_P(CartridgeBank, SelectBankOutOfRangeIsIgnored)
{
  const Scheme& s = GetParam();
  const uInt16 start = cart->currentBank();
  // The first number past the end, and below it the largest a uInt16 can hold. For the fixed
  // schemes bank 1 is already out of range.
  cart->selectBank(s.banks ? s.banks : 1);
  cart->selectBank(0xFFFF);
  expectShowsBank(start);
}

TEST_P(CartridgeBank, RamWritePortAndReadPort)
{
  const Scheme& s = GetParam();
  if(s.ramSize == 0)
  {
    // Without RAM the same address is plain ROM: the write must be dropped and the byte stay
    // readable.
    system.poke(0x1005, 0x55);
    EXPECT_EQ(system.peek(0x1005), romByte(s, s.startBank, 0x005));
    return;
  }
  const uInt16 n = s.ramSize;
  // The write port takes the first n bytes of the window and the read port the next n. For FASC
  // these are 0x1000 to 0x10FF and 0x1100 to 0x11FF.
  const uInt16 writePort = 0x1000, readPort = uInt16(0x1000 + n);
  // The first and last index test the edges of the ports, and n / 2 an index in the middle. The
  // stored value 0x40 + i wraps in a byte: index 255 stores 0x3F.
  const uInt16 indices[] = { 0, 5, uInt16(n / 2), uInt16(n - 1) };
  for(uInt16 i : indices)
  {
    system.poke(uInt16(writePort + i), uInt8(0x40 + i));
    EXPECT_EQ(system.peek(uInt16(readPort + i)), uInt8(0x40 + i)) << i;
    EXPECT_EQ(ram()[i], uInt8(0x40 + i));
    // Reading the write port returns the ROM byte of the current bank; RAM unchanged.
    EXPECT_EQ(system.peek(uInt16(writePort + i)), romByte(s, s.startBank, i)) << i;
    // Writing the read port changes nothing.
    system.poke(uInt16(readPort + i), 0x99);
    EXPECT_EQ(system.peek(uInt16(readPort + i)), uInt8(0x40 + i)) << i;
    EXPECT_EQ(ram()[i], uInt8(0x40 + i));
  }
  // The ports sit below the bank window and do not follow the bank.
  cart->selectBank(otherBank());
  // 0x45 is what the loop stored at index 5. It must survive the switch, because the RAM belongs
  // to no bank.
  EXPECT_EQ(system.peek(uInt16(readPort + 5)), 0x45);
  EXPECT_EQ(system.peek(s.windowStart), romByte(s, cart->currentBank(), s.windowStart & 0xFFF));
  // Only the RAM behind the ports is independent of the bank. A read of the write port falls
  // through to ROM and so follows the bank.
  EXPECT_EQ(system.peek(uInt16(writePort + 5)), romByte(s, cart->currentBank(), 5));
}

TEST_P(CartridgeBank, PatchByteChangesTheMappedBank)
{
  const Scheme& s = GetParam();
  // The patch goes through a bus address, not an image index, so it has to land in the bank mapped
  // at that moment.
  const uInt16 address = uInt16(s.windowStart + 0x10);
  const uInt16 bank = cart->currentBank();
  EXPECT_TRUE(cart->patchByte(address, 0xC3));
  EXPECT_EQ(system.peek(address), 0xC3);
  int size = 0;
  const uInt8* data = cart->imageData(size);
  // The image index behind the address: for F8 in bank 1, address 0x1010 is byte 4096 + 16 = 4112.
  // For 2K the mirror is folded away first.
  const uInt32 index = s.imageSize == 2048 ? (address & 0x7FF) : (uInt32(bank) << 12) + (address & 0xFFF);
  EXPECT_EQ(data[index], 0xC3);
  if(s.banks)
  {
    cart->selectBank(otherBank());
    // The same offset in another bank must still hold its original byte, so the patch touched one
    // bank only.
    EXPECT_EQ(system.peek(address), romByte(s, cart->currentBank(), address & 0xFFF));
  }
}

TEST_P(CartridgeBank, SaveThenLoadRestoresBankAndRam)
{
  const Scheme& s = GetParam();
  // A bank other than the start bank, so that a load which merely reset the cartridge would not
  // pass.
  const uInt16 bank = s.banks ? otherBank() : 0;
  cart->selectBank(bank);
  for(uInt16 i = 0; i < s.ramSize; ++i)
    system.poke(uInt16(0x1000 + i), uInt8(i * 3 + 1));
  const std::vector<uInt8> ramSaved = ram();
  const std::string rec = saved();

  // Layout: name, [bank], [RAM length, RAM bytes], all ints.
  const std::string expected = record([&](Serializer& out) {
    // Each RAM byte takes a whole int. With four bytes per int and per string length, an F8SC
    // record is 4 + 13 for the name, 4 for the bank, 4 for the count and 128 * 4 for the RAM: 537
    // bytes.
    out.putString(s.name);
    if(s.banks) out.putInt(bank);
    if(s.ramSize)
    {
      out.putInt(s.ramSize);
      for(uInt8 b : ramSaved) out.putInt(b);
    }
  });
  EXPECT_EQ(rec, expected);

  // The live state is moved away from the recorded one, bank here and RAM below, so that only a
  // working load can bring it back.
  if(s.banks)
    cart->selectBank(s.startBank == bank ? otherBank() : s.startBank);
  for(uInt16 i = 0; i < s.ramSize; ++i)
    system.poke(uInt16(0x1000 + i), 0);
  ASSERT_TRUE(loadFrom(rec));
  expectShowsBank(bank);
  EXPECT_EQ(ram(), ramSaved);
  // ram() looks at the array itself; this goes through the bus and so also proves that the read
  // port's pages still point at it after the load.
  for(uInt16 i = 0; i < s.ramSize; ++i)
    ASSERT_EQ(system.peek(uInt16(0x1000 + s.ramSize + i)), ramSaved[i]);
}

TEST_P(CartridgeBank, CorruptRecordIsRefusedWithNothingChanged)
{
  const Scheme& s = GetParam();
  // A pattern unlike the uniform 0x11 of the records below, so a load that copied some RAM before
  // refusing would be noticed.
  for(uInt16 i = 0; i < s.ramSize; ++i)
    system.poke(uInt16(0x1000 + i), uInt8(0xF0 ^ i));
  const uInt16 bank = cart->currentBank();
  const std::vector<uInt8> ramBefore = ram();

  // A record of this scheme with chosen field values.
  auto make = [&](const std::string& tagName, int recBank, int count, int ramValue) {
    return record([&](Serializer& out) {
      // Writes this scheme's own layout with any field replaceable, so each case below is wrong in
      // one respect and a refusal can be put down to that.
      out.putString(tagName);
      if(s.banks) out.putInt(recBank);
      if(s.ramSize)
      {
        out.putInt(count);
        // The cap keeps the huge count from writing two billion ints, and a negative count writes
        // none. Such a record must be refused on its count, before its RAM bytes matter.
        for(int i = 0; i < count && i < 4 * s.ramSize; ++i) out.putInt(ramValue);
      }
    });
  };
  const int goodBank = s.banks ? otherBank() : 0;
  const std::string good = make(s.name, goodBank, s.ramSize, 0x11);

  // A record of another scheme of the same shape.
  const std::string name = s.name;
  // The layout stays that of the scheme under test and only the name changes. The choice avoids
  // picking the scheme's own name.
  const char* otherName = s.banks ? (name == "CartridgeF8SC" ? "CartridgeF8" : "CartridgeF8SC")
                                  : (name == "Cartridge2K" ? "Cartridge4K" : "Cartridge2K");

  // reportsError separates two kinds of refusal. A record that ends too early makes the reading
  // fail, and load() prints a message; a complete read with an unacceptable value is refused
  // silently.
  struct Corrupt { const char* what; std::string bytes; bool reportsError; };
  std::vector<Corrupt> cases = {
    { "wrong name", make(name + "X", goodBank, s.ramSize, 0x11), false },
    { "other scheme's name", make(otherName, goodBank, s.ramSize, 0x11), false },
    { "empty", "", true },
    { "truncated by one byte", good.substr(0, good.size() - 1), true },
  };
  if(s.banks)
  {
    // Four length bytes, the name and two of the bank's four bytes: the record ends in the middle
    // of an integer.
    cases.push_back({ "truncated inside the bank", good.substr(0, 4 + name.size() + 2), true });
    cases.push_back({ "bank equal to the number of banks", make(s.name, s.banks, s.ramSize, 0x11), false });
    cases.push_back({ "negative bank", make(s.name, -1, s.ramSize, 0x11), false });
    // 65537 becomes 1 when cut to 16 bits, which would be a valid bank, so the range must be
    // checked on the full int before narrowing.
    cases.push_back({ "bank 65536 + 1", make(s.name, 65537, s.ramSize, 0x11), false });
  }
  if(s.ramSize)
  {
    cases.push_back({ "RAM count one short", make(s.name, goodBank, s.ramSize - 1, 0x11), false });
    cases.push_back({ "RAM count one long", make(s.name, goodBank, s.ramSize + 1, 0x11), false });
    cases.push_back({ "RAM count huge", make(s.name, goodBank, 0x7FFFFFFF, 0x11), false });
    cases.push_back({ "RAM count negative", make(s.name, goodBank, -1, 0x11), false });
    // 0x100 would become 0 if cut to a byte, so each RAM value needs a range check as well.
    cases.push_back({ "RAM byte out of range", make(s.name, goodBank, s.ramSize, 0x100), false });
    // Dropping eight bytes removes the last two RAM values while the count still promises them.
    // The loop must read all values before it changes the cartridge's RAM.
    cases.push_back({ "RAM bytes missing", make(s.name, goodBank, s.ramSize, 0x11).substr(0, good.size() - 8), true });
  }

  for(const Corrupt& c : cases)
  {
    // All cases run against the same cartridge, so a change left behind by one would also show up
    // in the later ones.
    SCOPED_TRACE(c.what);
    bool ok = true;
    const std::string err = captureCerr([&] { ok = loadFrom(c.bytes); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, c.reportsError ? "Unknown error in load state for '" + std::string(s.name) + "'\n" : "");
    EXPECT_EQ(cart->currentBank(), bank);
    EXPECT_EQ(ram(), ramBefore);
    expectShowsBank(bank);
  }
  // The sound record of the same shape is accepted.
  ASSERT_TRUE(loadFrom(good));
  // The state can still be replaced after all those refusals, and the same helper produced this
  // record, so the refusals were not caused by the layout it writes.
  EXPECT_EQ(cart->currentBank(), goodBank);
  for(uInt8 b : ram())
    EXPECT_EQ(b, 0x11);
}

TEST_P(CartridgeBank, SaveErrorIsReported)
{
  Serializer closed;  // never opened: the first primitive fails
  bool ok = true;
  const std::string err = captureCerr([&] { ok = cart->save(closed); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, "Unknown error in save state for '" + std::string(GetParam().name) + "'\n");
}

// A short image fills a bank-switched scheme's ROM with zeros after it; a fixed ROM of
// 2 or 4 KB repeats it instead (a smaller chip, mirrored).
TEST_P(CartridgeBank, ShortImageIsPaddedWithZerosLongImageCut)
{
  const Scheme& s = GetParam();
  Properties props;
  props.set("Cartridge.Type", s.type);
  // Exactly 100 bytes on the heap: any read past them is caught by the sanitizer.
  std::unique_ptr<uInt8[]> shortImage(new uInt8[100]);
  for(int i = 0; i < 100; ++i)
    shortImage[i] = uInt8(i + 1);
  // This cartridge is never attached to a bus, so the test owns it and has to delete it, unlike
  // the fixture's cart.
  std::unique_ptr<Cartridge> small(Cartridge::build(shortImage.get(), 100, props));
  ASSERT_NE(small, nullptr);
  int size = 0;
  const uInt8* data = small->imageData(size);
  ASSERT_EQ(size, int(s.imageSize));
  // Data byte 100 shows the difference: a fixed ROM starts the image over and holds 1 there, while
  // a banked one holds the first padding zero.
  const bool mirrored = s.imageSize <= 4096;
  for(int i = 0; i < size; ++i)
    ASSERT_EQ(data[i], i < 100 || mirrored ? uInt8(i % 100 + 1) : 0) << i;

  // One extra 4 KB block with its own bank tag, so a copy taken from the wrong end of the image
  // would not match.
  std::vector<uInt8> longImage = taggedImage(s.imageSize + 4096);
  std::unique_ptr<Cartridge> big(Cartridge::build(longImage.data(), uInt32(longImage.size()), props));
  ASSERT_NE(big, nullptr);
  data = big->imageData(size);
  ASSERT_EQ(size, int(s.imageSize));
  EXPECT_EQ(std::vector<uInt8>(data, data + size),
            std::vector<uInt8>(longImage.begin(), longImage.begin() + s.imageSize));
}

INSTANTIATE_TEST_SUITE_P(Schemes, CartridgeBank, ::testing::ValuesIn(ourSchemes),
                         [](const ::testing::TestParamInfo<Scheme>& info) {
                           // The type becomes the test name's suffix. Names must be unique and
                           // made of letters, digits and underscores, so a new row needs a type
                           // that meets this.
                           return std::string(info.param.type);
                         });

// Scheme-specific facts the table does not show.
TEST(CartridgeBankFacts, SmallSchemesMirrorAndSpecificValues)
{
  System system(13, 6);
  std::vector<uInt8> image = taggedImage(2048);
  Properties props;
  props.set("Cartridge.Type", "2K");
  system.attach(Cartridge::build(image.data(), 2048, props));
  // Compares the two halves of the window at 17 offsets, 0 to 0x7F0. The odd step gives each
  // sample a different low byte.
  for(uInt16 o = 0; o < 0x800; o += 0x7F)
    EXPECT_EQ(system.peek(uInt16(0x1000 + o)), system.peek(uInt16(0x1800 + o)));

  // F8 starts in bank 1: the reset vector is image bytes 8188 and 8189.
  System f8(13, 6);
  image = taggedImage(8192);
  props.set("Cartridge.Type", "F8");
  f8.attach(Cartridge::build(image.data(), 8192, props));
  // 0xFFFC folds to 0x1FFC, offset 4092 of the window; with bank 1 mapped that is 4096 + 4092 =
  // 8188.
  EXPECT_EQ(f8.peek(0xFFFC), image[8188]);
  EXPECT_EQ(f8.peek(0xFFFD), image[8189]);

  // Writing $1FF9 on F4 selects bank 5.
  System f4(13, 6);
  image = taggedImage(32768);
  props.set("Cartridge.Type", "F4");
  Cartridge* cart = Cartridge::build(image.data(), 32768, props);
  f4.attach(cart);
  // The hot spots of F4 begin at 0xFF4, and 0xFF9 - 0xFF4 = 5. The cartridge starts in bank 7, so
  // this is a real change.
  f4.poke(0x1FF9, 0x00);
  EXPECT_EQ(cart->currentBank(), 5);
}

TEST(CartridgeBankFacts, StateOfOneSchemeIsRefusedByAnother)
{
  std::vector<uInt8> image = taggedImage(16384);
  Properties props;
  props.set("Cartridge.Type", "F6");
  std::unique_ptr<Cartridge> f6(Cartridge::build(image.data(), 16384, props));
  props.set("Cartridge.Type", "F6SC");
  std::unique_ptr<Cartridge> f6sc(Cartridge::build(image.data(), 16384, props));
  // Neither cartridge has a bus here, so selectBank(), save() and load() have to work before
  // install as well. Bank 2 differs from the start bank 0 of f6sc and would show if the record
  // were accepted in part.
  f6->selectBank(2);
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(f6->save(out));
  Deserializer in;
  in.openMemory(out.data());
  EXPECT_FALSE(f6sc->load(in));
  EXPECT_EQ(f6sc->currentBank(), 0);
}

TEST(CartridgeBankFacts, RamStartsWithTheSharedRandomSequence)
{
  // The seed is set once for the whole test. The reference is drawn first, yet the RAM of each
  // later cartridge must equal the beginning of the sequence, so every new source has to start
  // from the seed and not continue where another stopped.
  RandomSource::setSeed(12345);
  RandomSource reference;
  std::vector<uInt8> expected(256);
  for(uInt8& b : expected)
    b = uInt8(reference.next());

  // One image size serves all four schemes: it is cut for F8SC and padded for F6SC and F4SC, which
  // does not matter because only the RAM is compared.
  std::vector<uInt8> image = taggedImage(12288);
  Properties props;
  for(const char* type : { "F8SC", "F6SC", "F4SC", "FASC" })
  {
    // Each cartridge takes as much of the sequence as its RAM holds: 128 bytes for the SC members,
    // 256 for FASC.
    props.set("Cartridge.Type", type);
    std::unique_ptr<Cartridge> cart(Cartridge::build(image.data(), uInt32(image.size()), props));
    int size = 0;
    const uInt8* ramData = cart->accessRam(size);
    ASSERT_NE(ramData, nullptr);
    EXPECT_EQ(std::vector<uInt8>(ramData, ramData + size),
              std::vector<uInt8>(expected.begin(), expected.begin() + size)) << type;
  }
}

// With pages too large for a scheme's region boundaries, install stops the program.
TEST(CartridgeBankDeathTest, InstallAssertsItsPageBoundaries)
{
  // pageShift is the smallest that must fail, and text is a regular expression for the failed
  // condition, with its parentheses escaped. The text has to follow the condition in install if
  // that is reworded.
  struct Case { const char* type; uInt16 pageShift; const char* text; };
  const Case cases[] = {
    { "4K",   13, "\\(0x1000 & mask\\) == 0" },
    { "F8",   13, "\\(0x1000 & mask\\) == 0" },
    { "F8SC",  8, "\\(\\(0x1080 & mask\\) == 0\\) && \\(\\(0x1100 & mask\\) == 0\\)" },
    { "F4SC",  8, "\\(\\(0x1080 & mask\\) == 0\\) && \\(\\(0x1100 & mask\\) == 0\\)" },
    { "FASC",  9, "\\(\\(0x1100 & mask\\) == 0\\) && \\(\\(0x1200 & mask\\) == 0\\)" },
  };
  std::vector<uInt8> image = taggedImage(32768);
  for(const Case& c : cases)
  {
    Properties props;
    props.set("Cartridge.Type", c.type);
    // The block runs in a child process, so the stop does not end the test run. For F8SC at shift
    // 8 the mask is 0xFF, and 0x1080 & 0xFF is 0x80, so its port boundary would fall inside a
    // page.
    EXPECT_DEATH({
      System system(13, c.pageShift);
      system.attach(Cartridge::build(image.data(), uInt32(image.size()), props));
    }, c.text) << c.type;
  }
  // The largest pages each scheme accepts work.
  for(const Case& c : cases)
  {
    Properties props;
    props.set("Cartridge.Type", c.type);
    // One shift less makes the boundaries fit: at 7 the mask is 0x7F and 0x1080 & 0x7F is 0. The
    // read below shows that the mapping works as well, not only that install returns.
    System system(13, uInt16(c.pageShift - 1));
    Cartridge* cart = Cartridge::build(image.data(), uInt32(image.size()), props);
    system.attach(cart);
    EXPECT_EQ(system.peek(0x1FFC), image[(uInt32(cart->currentBank()) << 12) + 0xFFC]) << c.type;
  }
}

// ---------------------------------------------------------------------------------
// The segment schemes.

// Stands in for the TIA: owns the pages the schemes watch outside their window ($00-$3F
// and the pages of $0220 and $0240) and logs what reaches it.
class Probe : public Device
{
  public:
    struct Access { bool write; uInt16 address; uInt8 value; };

    const char* name() const override { return "Probe"; }
    void reset() override {}
    void install(System& system) override
    {
      PageAccess access;
      access.device = this;
      // With 64-byte pages these are pages 0, 8 and 9. With the coarse pages of the death test
      // several of the addresses share one page, which is harmless because the entry is the same.
      for(uInt16 address : { 0x0000, 0x0200, 0x0240 })
        system.setPageAccess(uInt16(address >> system.pageShift()), access);
    }
    bool save(Serializer&) override { return true; }
    bool load(Deserializer&) override { return true; }
    uInt8 peek(uInt16 address) override
    {
      // Logs before answering, so a script can prove that a read the cartridge handled was also
      // passed on to this device.
      log.push_back({ false, address, valueAt(address) });
      return valueAt(address);
    }
    void poke(uInt16 address, uInt8 value) override { log.push_back({ true, address, value }); }

    // Bit 7 is set and the low seven bits copy the address, so the answer tells which address
    // arrived: 0x0C gives 0x8C and 0x0220 gives 0xA0.
    static uInt8 valueAt(uInt16 address) { return uInt8(0x80 | (address & 0x7F)); }

    // Grows with each access until a script step clears it; nothing else empties it.
    std::vector<Access> log;
};

// Holds what all segment schemes can be asked alike: identity, sizes, and which record values to
// refuse. Behaviour that differs between them is in ourScripts.
struct SegmentScheme
{
  const char* type;
  const char* name;
  // Differs from dataSize for MC alone, whose 32 KB image sits at the end of a 128 KB array.
  uInt32 imageSize;      // of the image given to the factory
  uInt32 dataSize;       // of imageData()
  uInt16 banks;
  uInt32 ramSize;
  bool fixedSize;        // takes exactly dataSize bytes from the image's start
  // Record fields (integers after the name, counted from 0) with a value the scheme
  // must refuse although it fits the field's type.
  std::vector<std::pair<int, int>> badFields;
};

// In the last column { 1, 8 } means "put 8 into integer field 1 of a sound record". Many of these
// values are the nearest ones outside the valid range, such as 8 for eight slices or 1023 and 1025
// for CV's 1024 bytes of RAM, so a bound that is off by one is caught.
const SegmentScheme ourSegmentSchemes[] = {
  // Slices 0-7; the fourth segment is wired to slice 7.
  { "E0", "CartridgeE0",  8192,   8192,  1,     0, true,  { { 1, 8 }, { 4, 6 }, { 0, 3 }, { 0, 5 } } },
  // Counts 2 and 2048, upper slice 7, RAM block 0-3.
  { "E7", "CartridgeE7", 16384,  16384,  8,  2048, true,  { { 1, 8 }, { 2, 6 }, { 3, 4 }, { 4, 2047 }, { 0, 3 } } },
  { "3F", "Cartridge3F",  8192,   8192,  4,     0, false, { { 0, 4 }, { 0, 256 } } },
  // ROM banks below 4, RAM blocks 256-287.
  { "3E", "Cartridge3E",  8192,   8192,  4, 32768, false, { { 0, 4 }, { 0, 255 }, { 0, 288 }, { 1, 32767 } } },
  { "UA", "CartridgeUA",  8192,   8192,  2,     0, true,  { { 0, 2 } } },
  { "FE", "CartridgeFE",  8192,   8192,  1,     0, true,  {} },
  { "MB", "CartridgeMB", 65536,  65536, 16,     0, true,  { { 0, 16 } } },
  { "CV", "CartridgeCV",  2048,   2048,  1,  1024, false, { { 0, 1023 }, { 0, 1025 } } },
  { "MC", "CartridgeMC", 32768, 131072,  1, 32768, false, { { 0, 3 }, { 0, 5 }, { 1, 256 }, { 5, 32769 } } },
};

// Every byte tells its 1 KB chunk and offset apart.
std::vector<uInt8> chunkImage(uInt32 size)
{
  std::vector<uInt8> image(size);
  for(uInt32 i = 0; i < size; ++i)
    image[i] = uInt8((i >> 10) * 29 + (i & 0x3FF) * 7 + ((i >> 8) & 3) + 1);
  return image;
}

// The scheme's cartridge on a bus behind a Probe.
struct SegmentBus
{
  SegmentBus(const char* type, const std::vector<uInt8>& image)
  {
    // Seeded before the cartridge is built, because its RAM is filled from the random source.
    // Every run of a test then starts from the same RAM contents.
    RandomSource::setSeed(77);
    probe = new Probe;
    // The Probe has to be attached before the cartridge. A scheme that watches these pages takes
    // them over at install and hands accesses on to the device it found there, which is what the
    // log checks.
    system.attach(probe);
    Properties props;
    props.set("Cartridge.Type", type);
    cart = Cartridge::build(image.data(), uInt32(image.size()), props);
    // A refused image leaves cart null and off the bus, so callers assert on cart before using the
    // other helpers.
    if(cart)
      system.attach(cart);
  }

  std::string saved()
  {
    Serializer out;
    out.openMemory();
    EXPECT_TRUE(cart->save(out));
    return out.data();
  }
  bool load(const std::string& bytes)
  {
    Deserializer in;
    in.openMemory(bytes);
    return cart->load(in);
  }
  std::vector<uInt8> ram() const
  {
    int size = 0;
    const uInt8* p = cart->accessRam(size);
    return p ? std::vector<uInt8>(p, p + size) : std::vector<uInt8>();
  }
  // Everything a load must restore or leave alone: the record and the page table.
  std::string fingerprint()
  {
    // The record alone would not show a page left pointing at the wrong bank, so the page table is
    // added. It consists of raw pointers, so fingerprints can be compared only when they come from
    // the same bus.
    std::ostringstream out;
    out << saved();
    for(uInt16 page = 0; page < system.numberOfPages(); ++page)
    {
      const PageAccess& a = system.getPageAccess(page);
      out << static_cast<const void*>(a.directPeekBase) << static_cast<const void*>(a.directPokeBase)
          << static_cast<const void*>(a.device);
    }
    return out.str();
  }

  System system{13, 6};
  Probe* probe = nullptr;
  Cartridge* cart = nullptr;
};

// Touches the hot spots, segment registers and RAM of every scheme, by reads and writes.
void stirScheme(SegmentBus& bus, int round)
{
  // One list serves all schemes and each reacts to its own addresses. Order matters where a scheme
  // reads several of its hot spots: E0's segment 2 is set by 0x1FF5 and then by 0x1FF0, and ends
  // on slice 0.
  const uInt16 reads[] = { 0x1FE3, 0x1FEA, 0x1FF5, 0x1FF0, 0x0220, 0x1FE7, 0x1FE9 };
  for(uInt16 a : reads)
    if(round > 0 || a != 0x1FE7)
      bus.system.peek(a);
  bus.system.poke(0x003C, uInt8(0x80 | (5 + round)));  // MC: ROM block in segment 0
  bus.system.poke(0x003D, uInt8(3 + round));           // MC: RAM block in segment 1
  bus.system.poke(0x003E, uInt8(7 + round));           // 3E: RAM block
  bus.system.poke(0x0240, 0);
  for(uInt16 i = 0; i < 8; ++i)
  {
    // The base values differ between the rounds, 0x31 against 0x62 here, so RAM written in both
    // rounds ends up different and a load must restore it.
    bus.system.poke(uInt16(0x1000 + i), uInt8(0x31 * (round + 1) + i));  // E7 1 KB, MC
    bus.system.poke(uInt16(0x1400 + i), uInt8(0x17 * (round + 1) + i));  // 3E, CV, MC
    bus.system.poke(uInt16(0x1800 + i), uInt8(0x53 * (round + 1) + i));  // E7 256-byte block
  }
  // The writes above at offsets up to $3F switched 3F's bank: end on a bank that
  // differs between the rounds, for UA too.
  bus.system.poke(0x003E, uInt8(7 + round));
  // The write to 0x0240 above left UA in bank 1. Round 0 keeps that, while round 1 returns to bank
  // 0.
  if(round > 0)
    bus.system.peek(0x0220);
}

class SegmentCartridge : public ::testing::TestWithParam<SegmentScheme>
{
  protected:
    void SetUp() override
    {
      image = chunkImage(GetParam().imageSize);
      // Created per test and not as a direct member, because the constructor needs the row and the
      // image, which are at hand only in SetUp.
      bus.reset(new SegmentBus(GetParam().type, image));
      ASSERT_NE(bus->cart, nullptr);
    }
    std::vector<uInt8> image;
    std::unique_ptr<SegmentBus> bus;
};

TEST_P(SegmentCartridge, NameBanksImageAndRam)
{
  const SegmentScheme& s = GetParam();
  Cartridge& cart = *bus->cart;
  EXPECT_STREQ(cart.name(), s.name);
  EXPECT_EQ(cart.numberOfBanks(), s.banks);
  int size = 0;
  const uInt8* data = cart.imageData(size);
  ASSERT_EQ(size, int(s.dataSize));
  // The image ends where the array ends for MC; elsewhere it starts the copy.
  const uInt32 at = s.dataSize - s.imageSize;
  EXPECT_EQ(std::vector<uInt8>(data + at, data + size), image);
  EXPECT_EQ(std::vector<uInt8>(data, data + at), std::vector<uInt8>(at, 0));
  image.assign(image.size(), 0xEE);  // the cartridge keeps its own copy
  // The byte after the image's first is 8 in chunkImage(), so 0xEE would mean that the caller's
  // buffer is still in use.
  EXPECT_NE(cart.imageData(size)[at + 1], 0xEE);
  EXPECT_EQ(bus->ram().size(), s.ramSize);
}

TEST_P(SegmentCartridge, SaveThenLoadRestoresRegistersRamAndPages)
{
  // Round 0 makes the state to be recorded, and round 1 plus a reset move everything away from it.
  // The load must then bring back the registers, the RAM and the page pointers exactly.
  stirScheme(*bus, 0);
  const std::string before = bus->fingerprint();
  const std::string rec = bus->saved();
  stirScheme(*bus, 1);
  bus->system.reset();
  // Proves that the load has something to undo. E0 and FE have one bank and no RAM and are left
  // out of this check.
  if(GetParam().banks > 1 || GetParam().ramSize > 0)
  {
    EXPECT_NE(bus->fingerprint(), before) << "the second round should change something";
  }
  ASSERT_TRUE(bus->load(rec));
  EXPECT_EQ(bus->fingerprint(), before);
}

TEST_P(SegmentCartridge, UnsoundRecordIsRefusedWithNothingChanged)
{
  const SegmentScheme& s = GetParam();
  // The sound record comes from round 0 while the live state is that of round 1, so a refused load
  // that applied even one field would alter the fingerprint.
  stirScheme(*bus, 0);
  const std::string good = bus->saved();
  stirScheme(*bus, 1);
  const std::string before = bus->fingerprint();

  // The name is stored as a 4-byte length and its characters, and integers of four bytes follow.
  // For CartridgeUA the fields start at 4 + 11 = 15.
  const size_t fieldsAt = 4 + std::string(s.name).size();
  const int fields = int((good.size() - fieldsAt) / 4);
  auto withField = [&](int k, int value) {
    std::string bytes = good;
    // Overwrites one integer in place, lowest byte first, as the record stores it. Field 1 of an
    // E7 record lies at bytes 19 to 22, so the value 8 becomes 08 00 00 00 there.
    for(int b = 0; b < 4; ++b)
      bytes[fieldsAt + 4 * k + b] = char((uInt32(value) >> (8 * b)) & 0xFF);
    return bytes;
  };
  struct Bad { std::string what; std::string bytes; bool reportsError; };
  std::vector<Bad> cases = {
    { "empty", "", true },
    { "other name", record([](Serializer& out) { out.putString("CartridgeF8"); }) +
                      good.substr(fieldsAt), false },
    { "truncated by one byte", good.substr(0, good.size() - 1), true },
  };
  // A record without fields is complete after the name, so cutting it there would give a sound
  // record and not a bad one.
  if(fields > 0)
    cases.push_back({ "name only", good.substr(0, fieldsAt), true });
  // Every one of the first fields (and the last): negative, or far too large.
  for(int k = 0; k < fields; ++k)
  {
    // The RAM schemes write one integer per RAM byte, up to 32768 of them. The first eight and the
    // last cover the registers, counts and both ends of the RAM without a load for each byte.
    if(k >= 8 && k != fields - 1)
      continue;
    // Both values lie outside every field's range, whether it holds a bank, a count or a RAM byte,
    // so no knowledge of the layout is needed. The record is complete, so the refusal must be
    // silent.
    cases.push_back({ "field " + std::to_string(k) + " = -1", withField(k, -1), false });
    cases.push_back({ "field " + std::to_string(k) + " huge", withField(k, 0x7FFFFFFF), false });
  }
  for(const auto& f : s.badFields)
    cases.push_back({ "field " + std::to_string(f.first) + " = " + std::to_string(f.second),
                      withField(f.first, f.second), false });

  for(const Bad& c : cases)
  {
    SCOPED_TRACE(c.what);
    bool ok = true;
    const std::string err = captureCerr([&] { ok = bus->load(c.bytes); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, c.reportsError ? "Unknown error in load state for '" + std::string(s.name) + "'\n" : "");
    EXPECT_EQ(bus->fingerprint(), before);
  }
  ASSERT_TRUE(bus->load(good));
  // A scheme without fields accepts its record but has nothing in it to restore, so no change can
  // be asked for.
  if(fields > 0)
  {
    EXPECT_NE(bus->fingerprint(), before);
  }
}

TEST_P(SegmentCartridge, SaveErrorIsReported)
{
  Serializer closed;
  bool ok = true;
  const std::string err = captureCerr([&] { ok = bus->cart->save(closed); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, "Unknown error in save state for '" + std::string(GetParam().name) + "'\n");
}

TEST_P(SegmentCartridge, ShortAndLongImagesStayInsideTheCopy)
{
  const SegmentScheme& s = GetParam();
  // Covers an empty image, a very short one, one byte less than 2 KB, a size that is no multiple
  // of 2 KB, and one longer than the scheme's usual image.
  for(uInt32 length : { 0u, 100u, 2047u, 3000u, s.imageSize + 4096 })
  {
    SCOPED_TRACE(length);
    // Exactly `length` bytes on the heap: a read past them is caught by the sanitizer.
    const std::vector<uInt8> source = chunkImage(length);
    std::unique_ptr<uInt8[]> exact(new uInt8[length + 1]);
    std::copy(source.begin(), source.end(), exact.get());
    Properties props;
    props.set("Cartridge.Type", s.type);
    Cartridge* cart = Cartridge::build(exact.get(), length, props);
    ASSERT_NE(cart, nullptr);
    System system(13, 6);
    system.attach(new Probe);
    system.attach(cart);
    int size = 0;
    const uInt8* data = cart->imageData(size);
    // Only these schemes have a data size independent of the image. They cut a long image and pad
    // a short one: E0 given 100 bytes holds zeros from byte 100 to 8191.
    if(s.fixedSize)
    {
      ASSERT_EQ(size, int(s.dataSize));
      for(int i = 0; i < size; ++i)
        ASSERT_EQ(data[i], uInt32(i) < length ? source[i] : 0) << i;
    }
    // Every address of the window and every bank reads without leaving the copy.
    for(uInt16 bank = 0; bank < cart->numberOfBanks() + 2; ++bank)
    {
      system.poke(0x003F, uInt8(bank));
      cart->selectBank(bank);
      // The step of 63 is less than a 64-byte page, so every page of the window is read at least
      // once. Some of these reads hit hot spots and switch segments on the way, which widens the
      // coverage.
      for(uInt32 a = 0x1000; a < 0x2000; a += 0x3F)
        system.peek(uInt16(a));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, SegmentCartridge, ::testing::ValuesIn(ourSegmentSchemes),
                         [](const ::testing::TestParamInfo<SegmentScheme>& info) {
                           // The prefix makes the suffix start with a letter for types such as 3F
                           // and 3E.
                           return "T" + std::string(info.param.type);
                         });

// One step of an access script.
enum class Do
{
  Image,      // peek(address) returns image[arg]
  Data,       // peek(address) returns imageData()[arg]
  Value,      // peek(address) returns arg
  PeekRam,    // peek(address) returns accessRam()[arg]
  Ram,        // accessRam()[address] is arg
  Read,       // peek(address), arg times, unchecked
  Write,      // poke(address, arg)
  Bank,       // currentBank() is arg
  Select,     // selectBank(arg)
  Reset,      // the bus resets
  Passed,     // the last access the Probe saw: a read (arg < 0) or a write of arg at address
  Quiet,      // nothing reached the Probe since the last check
};
// The meaning of both numbers depends on what. For Do::Ram, address is an index into the RAM and
// not a bus address; Bank, Select, Reset and Quiet ignore it.
struct Step { Do what; uInt16 address; int arg; };

// A script runs on a bus of its own, so scripts do not affect one another, while the steps inside
// one build on each other.
struct Script
{
  const char* what;
  const char* type;
  uInt32 imageSize;
  std::vector<Step> steps;
};

// Written values are 0 to 255, so -1 cannot be mistaken for one.
constexpr int kRead = -1;
uInt8 tia(uInt16 address) { return Probe::valueAt(address); }

// The steps are order-dependent, because even a checked read may switch. In the second script,
// reading $1FE2 selects slice 2 for segment 0, yet returns a byte of the top segment: the address
// is $3E2 into slice 7, hence 7168 + 0x3E2. The next step finds slice 2 at 2 * 1024 = 2048. In the
// MB script one read moves bank 1 to 2, and fourteen more reach 16 & 15 = 0. Image indices refer
// to chunkImage() of the script's size, not to the cartridge's copy.
const Script ourScripts[] = {
  { "E0 starts with slices 4, 5, 6 and 7", "E0", 8192, {
      { Do::Image, 0x1000, 4096 }, { Do::Image, 0x1400, 5120 }, { Do::Image, 0x17FF, 6143 },
      { Do::Image, 0x1800, 6144 }, { Do::Image, 0x1C00, 7168 }, { Do::Image, 0x1FFC, 8188 } } },
  { "E0: reading $1FE2 switches segment 0 to slice 2", "E0", 8192, {
      { Do::Image, 0x1FE2, 7168 + 0x3E2 }, { Do::Image, 0x1000, 2048 }, { Do::Image, 0x13FF, 3071 },
      { Do::Image, 0x1400, 5120 }, { Do::Image, 0x1800, 6144 } } },
  { "E0: $1FF5 switches segment 2 to slice 5; a write to $FFE9 segment 1 to slice 1", "E0", 8192, {
      { Do::Image, 0x1FF5, 7168 + 0x3F5 }, { Do::Image, 0x1800, 5120 }, { Do::Image, 0x1BFF, 6143 },
      { Do::Write, 0xFFE9, 0 }, { Do::Image, 0x1400, 1024 }, { Do::Image, 0x1000, 4096 } } },
  { "E0: $1FF8 and $1FDF change nothing; reset restores 4, 5, 6", "E0", 8192, {
      { Do::Image, 0x1FF8, 7168 + 0x3F8 }, { Do::Write, 0x1FDF, 0 }, { Do::Image, 0x1000, 4096 },
      { Do::Image, 0x1400, 5120 }, { Do::Image, 0x1800, 6144 }, { Do::Read, 0x1FE0, 1 },
      { Do::Read, 0x1FEF, 1 }, { Do::Write, 0x1FF0, 0 }, { Do::Image, 0x1000, 0 },
      { Do::Image, 0x1400, 7168 }, { Do::Image, 0x1800, 0 }, { Do::Reset, 0, 0 },
      { Do::Image, 0x1000, 4096 }, { Do::Image, 0x1400, 5120 }, { Do::Image, 0x1800, 6144 } } },

  { "E7 starts in slice 0 and RAM block 0, slice 7 on top", "E7", 16384, {
      { Do::Bank, 0, 0 }, { Do::Image, 0x1000, 0 }, { Do::Image, 0x17FF, 2047 },
      { Do::Image, 0x1A00, 14336 + 0x200 }, { Do::Image, 0x1FFC, 14336 + 0x7FC },
      { Do::Write, 0x1800, 0x42 }, { Do::Ram, 1024, 0x42 }, { Do::Value, 0x1900, 0x42 } } },
  { "E7: reading $1FE7 makes $1000-$13FF a write port and $1400-$17FF a read port", "E7", 16384, {
      { Do::Image, 0x1FE7, 14336 + 0x7E7 }, { Do::Bank, 0, 7 }, { Do::Write, 0x1000, 0x12 },
      { Do::Write, 0x13FF, 0x34 }, { Do::Value, 0x1400, 0x12 }, { Do::Value, 0x17FF, 0x34 },
      { Do::Ram, 0, 0x12 }, { Do::Ram, 1023, 0x34 },
      { Do::Image, 0x1000, 14336 },              // the write port reads ROM of slice 7
      { Do::Write, 0x1400, 0x99 }, { Do::Ram, 0, 0x12 } } },
  { "E7: reading $1FEA maps RAM bytes 1536-1791 to $1800-$19FF", "E7", 16384, {
      { Do::Image, 0x1FEA, 14336 + 0x7EA }, { Do::Write, 0x1800, 0x56 }, { Do::Write, 0x18FF, 0x57 },
      { Do::Ram, 1536, 0x56 }, { Do::Ram, 1791, 0x57 }, { Do::Value, 0x1900, 0x56 },
      { Do::Value, 0x19FF, 0x57 }, { Do::Image, 0x1800, 14336 }, { Do::Write, 0x1900, 0x11 },
      { Do::Ram, 1536, 0x56 } } },
  { "E7: writes switch slices and blocks; $1FEC selects nothing", "E7", 16384, {
      { Do::Write, 0x1FE3, 0 }, { Do::Bank, 0, 3 }, { Do::Image, 0x1000, 3 * 2048 },
      { Do::Write, 0xFFE5, 0 }, { Do::Image, 0x17FF, 5 * 2048 + 2047 }, { Do::Write, 0x1FE9, 0 },
      { Do::Write, 0x1800, 0x61 }, { Do::Ram, 1024 + 256, 0x61 }, { Do::Image, 0x1FEC, 14336 + 0x7EC },
      { Do::Bank, 0, 5 }, { Do::Select, 0, 6 }, { Do::Image, 0x1000, 6 * 2048 }, { Do::Select, 0, 8 },
      { Do::Bank, 0, 6 } } },
  { "E7: reset returns to slice 0 and block 0 and keeps the RAM", "E7", 16384, {
      { Do::Read, 0x1FE7, 1 }, { Do::Write, 0x1000, 0x21 }, { Do::Read, 0x1FEB, 1 },
      { Do::Write, 0x1800, 0x22 }, { Do::Reset, 0, 0 }, { Do::Bank, 0, 0 }, { Do::Image, 0x1000, 0 },
      { Do::Ram, 0, 0x21 }, { Do::Ram, 1024 + 768, 0x22 }, { Do::Write, 0x1800, 0x23 },
      { Do::Ram, 1024, 0x23 } } },

  { "3F with 6 KB: bank 0 below, the last 2 KB above", "3F", 6144, {
      { Do::Bank, 0, 0 }, { Do::Image, 0x1000, 0 }, { Do::Image, 0x17FF, 2047 },
      { Do::Image, 0x1800, 4096 }, { Do::Image, 0x1FFF, 6143 } } },
  { "3F: writing 5 to $003F selects bank 5 mod 3 = 2 and reaches the TIA", "3F", 6144, {
      { Do::Write, 0x003F, 5 }, { Do::Passed, 0x003F, 5 }, { Do::Bank, 0, 2 },
      { Do::Image, 0x1000, 4096 }, { Do::Image, 0x1800, 4096 } } },
  { "3F: reading $0C returns the TIA's value and selects nothing", "3F", 6144, {
      { Do::Write, 0x003F, 1 }, { Do::Value, 0x000C, tia(0x0C) }, { Do::Passed, 0x000C, kRead },
      { Do::Value, 0x003F, tia(0x3F) }, { Do::Bank, 0, 1 } } },
  { "3F: every write with an offset up to $3F selects, the window's too; the TIA gets the offset", "3F", 6144, {
      { Do::Write, 0x0002, 1 }, { Do::Bank, 0, 1 }, { Do::Passed, 0x0002, 1 },
      { Do::Write, 0x1020, 2 }, { Do::Bank, 0, 2 }, { Do::Passed, 0x0020, 2 },
      { Do::Write, 0xF040, 0 }, { Do::Bank, 0, 2 }, { Do::Passed, 0x0040, 0 },
      { Do::Write, 0x183F, 1 }, { Do::Bank, 0, 2 }, { Do::Passed, 0x083F, 1 },
      { Do::Select, 0, 4 }, { Do::Bank, 0, 1 }, { Do::Reset, 0, 0 }, { Do::Bank, 0, 0 } } },

  { "3E: writing 2 to $003E maps RAM bytes 2048-3071", "3E", 8192, {
      { Do::Write, 0x003E, 2 }, { Do::Passed, 0x003E, 2 }, { Do::Bank, 0, 258 },
      { Do::Write, 0x1400, 0x77 }, { Do::Write, 0x17FF, 0x78 }, { Do::Quiet, 0, 0 },
      { Do::Ram, 2048, 0x77 }, { Do::Ram, 3071, 0x78 }, { Do::Value, 0x1000, 0x77 },
      { Do::Value, 0x13FF, 0x78 }, { Do::Value, 0x1400, 0x77 }, { Do::Image, 0x1800, 6144 } } },
  { "3E: writing $22 to $003E maps the same block; $003D selects nothing", "3E", 8192, {
      { Do::Write, 0x003E, 0x22 }, { Do::Bank, 0, 258 }, { Do::Write, 0x003D, 1 },
      { Do::Passed, 0x003D, 1 }, { Do::Bank, 0, 258 }, { Do::Write, 0x1020, 3 }, { Do::Bank, 0, 258 },
      { Do::Write, 0x003E, 0x1F }, { Do::Bank, 0, 256 + 31 } } },
  { "3E: the read half ignores writes (they go to the TIA); $003F returns to ROM", "3E", 8192, {
      { Do::Write, 0x003E, 3 }, { Do::Write, 0x1400, 0x5A }, { Do::Write, 0x1000, 0x11 },
      { Do::Passed, 0x0000, 0x11 }, { Do::Ram, 3072, 0x5A }, { Do::Write, 0x003F, 1 },
      { Do::Bank, 0, 1 }, { Do::Image, 0x1000, 2048 }, { Do::Write, 0x003F, 9 }, { Do::Bank, 0, 1 },
      { Do::Select, 0, 256 + 40 }, { Do::Bank, 0, 256 + 8 } } },

  { "UA: reading $0220 selects bank 0 and returns the TIA's value at $0220", "UA", 8192, {
      { Do::Write, 0x0240, 0 }, { Do::Bank, 0, 1 }, { Do::Value, 0x0220, tia(0x0220) },
      { Do::Passed, 0x0220, kRead }, { Do::Bank, 0, 0 }, { Do::Image, 0x1000, 0 } } },
  { "UA: a write to $0240 selects bank 1 and also reaches the TIA", "UA", 8192, {
      { Do::Write, 0x0240, 0 }, { Do::Passed, 0x0240, 0 }, { Do::Bank, 0, 1 },
      { Do::Image, 0x1000, 4096 }, { Do::Image, 0x1FFF, 8191 } } },
  { "UA: the rest of those pages goes to the TIA unswitched; mirrors switch", "UA", 8192, {
      { Do::Value, 0x022C, tia(0x022C) }, { Do::Passed, 0x022C, kRead }, { Do::Bank, 0, 0 },
      { Do::Value, 0x2240, tia(0x0240) }, { Do::Passed, 0x0240, kRead }, { Do::Bank, 0, 1 },
      { Do::Write, 0x1000, 0 }, { Do::Quiet, 0, 0 }, { Do::Bank, 0, 1 }, { Do::Reset, 0, 0 },
      { Do::Bank, 0, 0 } } },

  { "FE: the same offset at $F123 and at $D123 returns bytes $123 and $1123", "FE", 8192, {
      { Do::Image, 0xF123, 0x123 }, { Do::Image, 0xD123, 0x1123 }, { Do::Image, 0x1123, 0x1123 },
      { Do::Image, 0xFFFC, 0xFFC }, { Do::Image, 0xDFFC, 0x1FFC }, { Do::Write, 0xF123, 0 },
      { Do::Image, 0xF123, 0x123 } } },

  { "MB: bank 1 after install; sixteen reads of $1FF0 return to bank 1", "MB", 65536, {
      { Do::Bank, 0, 1 }, { Do::Image, 0x1000, 4096 }, { Do::Image, 0x1FF0, 2 * 4096 + 0xFF0 },
      { Do::Bank, 0, 2 }, { Do::Read, 0x1FF0, 14 }, { Do::Bank, 0, 0 },
      { Do::Image, 0x1FF0, 4096 + 0xFF0 }, { Do::Bank, 0, 1 } } },
  { "MB: writes advance too, $1FF1 does not; selectBank takes n & 15; reset bank 1", "MB", 65536, {
      { Do::Write, 0x1FF0, 0 }, { Do::Bank, 0, 2 }, { Do::Image, 0x1000, 8192 },
      { Do::Image, 0x1FF1, 8192 + 0xFF1 }, { Do::Write, 0x1FEF, 0 }, { Do::Bank, 0, 2 },
      { Do::Select, 0, 5 }, { Do::Bank, 0, 5 }, { Do::Image, 0x1FEF, 5 * 4096 + 0xFEF },
      { Do::Select, 0, 16 }, { Do::Bank, 0, 0 }, { Do::Select, 0, 0 }, { Do::Bank, 0, 0 },
      { Do::Reset, 0, 0 }, { Do::Bank, 0, 1 } } },

  { "CV with 4096 bytes: $1000 reads image byte 0 until the game writes $1400", "CV", 4096, {
      { Do::Image, 0x1000, 0 }, { Do::Image, 0x13FF, 1023 }, { Do::Image, 0x1800, 2048 },
      { Do::Image, 0x1FFF, 4095 }, { Do::Write, 0x1400, 0xAB }, { Do::Value, 0x1000, 0xAB },
      { Do::Ram, 0, 0xAB }, { Do::Image, 0x1400, 2048 + 0x400 }, { Do::Write, 0x1000, 0x01 },
      { Do::Ram, 0, 0xAB }, { Do::Reset, 0, 0 }, { Do::Value, 0x1000, 0xAB } } },
  { "CV with 3000 bytes: the last 2048 are the ROM, the RAM is random", "CV", 3000, {
      { Do::Image, 0x1800, 952 }, { Do::Image, 0x1FFF, 2999 }, { Do::PeekRam, 0x1000, 0 },
      { Do::PeekRam, 0x13FF, 1023 } } },
  { "CV with 1000 bytes: the image ends at the ROM's end, zeros before it", "CV", 1000, {
      { Do::Value, 0x1800, 0 }, { Do::Value, 0x1C17, 0 }, { Do::Image, 0x1C18, 0 },
      { Do::Image, 0x1FFF, 999 }, { Do::PeekRam, 0x1000, 0 } } },

  { "MC: the reset vector reads the image's fourth- and third-last bytes; $1000 clears the lock", "MC", 32768, {
      { Do::Image, 0x1FFC, 32764 }, { Do::Image, 0x1FFD, 32765 }, { Do::Image, 0x1C00, 31744 },
      { Do::Write, 0x003F, 0x80 | 96 }, { Do::Image, 0x1C00, 31744 }, { Do::Read, 0x1000, 1 },
      { Do::Image, 0x1C00, 0 }, { Do::Image, 0x1FFC, 31744 + 0x3FC } } },
  { "MC: the slice registers start at 0, RAM block 0", "MC", 32768, {
      { Do::PeekRam, 0x1200, 0 }, { Do::PeekRam, 0x1FFF, 511 }, { Do::PeekRam, 0x1A05, 5 } } },
  { "MC: bit 7 maps ROM blocks; writes to $3C-$3F reach the TIA", "MC", 32768, {
      { Do::Write, 0x003C, 0x80 | 100 }, { Do::Passed, 0x003C, 0x80 | 100 },
      { Do::Data, 0x1000, 102400 }, { Do::Data, 0x13FF, 102400 + 1023 }, { Do::Write, 0x1000, 0x55 },
      { Do::Data, 0x1000, 102400 }, { Do::Write, 0x0002, 7 }, { Do::Passed, 0x0002, 7 },
      { Do::Value, 0x000C, tia(0x0C) }, { Do::Passed, 0x000C, kRead },
      { Do::Write, 0x003E, 0x80 | 3 }, { Do::Data, 0x1800, 3072 } } },
  { "MC: RAM is written in a segment's lower half, read in its upper; reading the lower clears", "MC", 32768, {
      { Do::Write, 0x003D, 5 }, { Do::Write, 0x1400, 0x66 }, { Do::Write, 0x15FF, 0x67 },
      { Do::Ram, 2560, 0x66 }, { Do::Ram, 3071, 0x67 }, { Do::Value, 0x1600, 0x66 },
      { Do::Value, 0x17FF, 0x67 }, { Do::Write, 0x1600, 0x11 }, { Do::Ram, 2560, 0x66 },
      { Do::Value, 0x1401, 0 }, { Do::Ram, 2561, 0 }, { Do::Write, 0x003D, 0x40 | 5 },
      { Do::Value, 0x1600, 0x66 } } },
  { "MC: the boot lock keeps segment 3 on the last 1 KB and ignores writes there", "MC", 32768, {
      { Do::Write, 0x003F, 2 }, { Do::Write, 0x1C06, 0x10 }, { Do::Ram, 1030, 0x10 },
      { Do::Image, 0x1FFD, 32765 }, { Do::Write, 0x1C06, 0x45 }, { Do::Ram, 1030, 0x10 },
      { Do::Image, 0x1C06, 31744 + 6 }, { Do::Value, 0x000C, tia(0x0C) }, { Do::Write, 0x0002, 0 },
      { Do::Image, 0x1E06, 31744 + 0x206 }, { Do::Read, 0x1BFF, 1 }, { Do::Value, 0x1E06, 0x10 } } },
};

TEST(SegmentCartridgeScript, EdgeCases)
{
  for(const Script& script : ourScripts)
  {
    SCOPED_TRACE(script.what);
    const std::vector<uInt8> image = chunkImage(script.imageSize);
    SegmentBus bus(script.type, image);
    ASSERT_NE(bus.cart, nullptr);
    int dataSize = 0;
    // Fetched once for the whole script, so the data array must stay where it is through switches
    // and resets.
    const uInt8* data = bus.cart->imageData(dataSize);
    int step = 0;
    for(const Step& st : script.steps)
    {
      // Steps are numbered from 0 in the failure message, in the order in which they stand in the
      // script.
      SCOPED_TRACE("step " + std::to_string(step++));
      int ramSize = 0;
      // Looked up again for each step; the size serves as the bound for the RAM checks below and
      // is 0 for a scheme without RAM.
      const uInt8* ram = bus.cart->accessRam(ramSize);
      switch(st.what)
      {
        case Do::Image:
          // The ASSERT checks guard the index, so a mistyped script entry ends the test instead of
          // reading outside the array.
          ASSERT_LT(uInt32(st.arg), image.size());
          EXPECT_EQ(bus.system.peek(st.address), image[st.arg]);
          break;
        case Do::Data:
          ASSERT_LT(st.arg, dataSize);
          EXPECT_EQ(bus.system.peek(st.address), data[st.arg]);
          break;
        case Do::Value:
          EXPECT_EQ(bus.system.peek(st.address), st.arg);
          break;
        case Do::PeekRam:
          ASSERT_LT(st.arg, ramSize);
          EXPECT_EQ(bus.system.peek(st.address), ram[st.arg]);
          break;
        case Do::Ram:
          ASSERT_LT(st.address, ramSize);
          EXPECT_EQ(ram[st.address], st.arg);
          break;
        case Do::Read:
          for(int i = 0; i < st.arg; ++i)
            bus.system.peek(st.address);
          break;
        case Do::Write:
          bus.system.poke(st.address, uInt8(st.arg));
          break;
        case Do::Bank:
          EXPECT_EQ(bus.cart->currentBank(), st.arg);
          break;
        case Do::Select:
          bus.cart->selectBank(uInt16(st.arg));
          break;
        case Do::Reset:
          bus.system.reset();
          break;
        case Do::Passed:
          // Only the newest entry is compared, so this step must directly follow the access it is
          // about, apart from steps that don't reach the Probe.
          ASSERT_FALSE(bus.probe->log.empty());
          EXPECT_EQ(bus.probe->log.back().write, st.arg != kRead);
          EXPECT_EQ(bus.probe->log.back().address, st.address);
          // A read has no expected value here; a preceding Do::Value step compares what the read
          // returned.
          if(st.arg != kRead)
          {
            EXPECT_EQ(bus.probe->log.back().value, st.arg);
          }
          // Clearing the log gives the next Passed or Quiet step a fresh start, so an old access
          // cannot satisfy or spoil it.
          bus.probe->log.clear();
          break;
        case Do::Quiet:
          EXPECT_TRUE(bus.probe->log.empty());
          bus.probe->log.clear();
          break;
      }
    }
  }
}

// Facts the scripts do not show.
TEST(SegmentCartridgeFacts, RamStartsWithTheSharedRandomSequence)
{
  RandomSource::setSeed(4321);
  RandomSource reference;
  // 32768 bytes is the largest RAM in the table, that of 3E and MC; the smaller ones are compared
  // with the beginning of the sequence.
  std::vector<uInt8> expected(32768);
  for(uInt8& b : expected)
    b = uInt8(reference.next());
  struct Case { const char* type; uInt32 imageSize; };
  // CV appears with 2048 and 3000 bytes, sizes whose RAM is random. With 4096 bytes its RAM starts
  // with image bytes, so that size would not match the sequence.
  for(const Case& c : { Case{ "E7", 16384 }, Case{ "3E", 8192 }, Case{ "CV", 2048 },
                        Case{ "CV", 3000 }, Case{ "MC", 131072 } })
  {
    RandomSource::setSeed(4321);
    const std::vector<uInt8> image = chunkImage(c.imageSize);
    Properties props;
    props.set("Cartridge.Type", c.type);
    std::unique_ptr<Cartridge> cart(Cartridge::build(image.data(), c.imageSize, props));
    int size = 0;
    const uInt8* ram = cart->accessRam(size);
    ASSERT_NE(ram, nullptr);
    EXPECT_EQ(std::vector<uInt8>(ram, ram + size),
              std::vector<uInt8>(expected.begin(), expected.begin() + size)) << c.type;
  }
}

TEST(SegmentCartridgeFacts, OversizedMcImageIsRefusedWithAMessage)
{
  std::vector<uInt8> image = chunkImage(131072 + 1);
  Properties props;
  props.set("Cartridge.Type", "MC");
  // A marker that is not null, so the check below proves that build() returned null and did not
  // just leave the variable alone. It must never be dereferenced.
  Cartridge* cart = reinterpret_cast<Cartridge*>(1);
  std::string err = captureCerr([&] { cart = Cartridge::build(image.data(), 131073, props); });
  EXPECT_EQ(cart, nullptr);
  EXPECT_EQ(err, "ERROR: MC cartridge image of 131073 bytes is larger than 131072 bytes ...\n");
  // The largest image fills the array.
  err = captureCerr([&] { cart = Cartridge::build(image.data(), 131072, props); });
  ASSERT_NE(cart, nullptr);
  EXPECT_EQ(err, "");
  int size = 0;
  // With 131072 bytes there is no gap in front: the image starts at index 0, where a shorter one
  // would leave zeros. Byte 0 of the image is 1.
  EXPECT_EQ(cart->imageData(size)[0], image[0]);
  // MC refuses patches, at least at this address in the state after build, and says so by its
  // return value.
  EXPECT_FALSE(cart->patchByte(0x1000, 0));
  // The cartridge was not attached to a bus, so nobody else deletes it.
  delete cart;
}

TEST(SegmentCartridgeFacts, ShortTigervisionImagesArePaddedToWholeBanks)
{
  // 1000 bytes: one zero-padded bank, seen below and above; every bank number wraps to it.
  const std::vector<uInt8> image = chunkImage(1000);
  for(const char* type : { "3F", "3E" })
  {
    SegmentBus bus(type, image);
    ASSERT_NE(bus.cart, nullptr);
    EXPECT_EQ(bus.cart->numberOfBanks(), 1);
    int size = 0;
    bus.cart->imageData(size);
    EXPECT_EQ(size, 2048);
    // Three mod one bank is 0, so a register write that names a missing bank still leaves valid
    // ROM mapped.
    bus.system.poke(0x003F, 3);
    EXPECT_EQ(bus.cart->currentBank(), 0);
    EXPECT_EQ(bus.system.peek(0x1000), image[0]);
    EXPECT_EQ(bus.system.peek(0x1800), image[0]);
    // 0x1BE7 - 0x1800 = 999, the last byte of the image; the next address is the first of the
    // padding.
    EXPECT_EQ(bus.system.peek(0x1BE7), image[999]);
    EXPECT_EQ(bus.system.peek(0x1BE8), 0);
    EXPECT_EQ(bus.system.peek(0x1FFF), 0);
  }
  // 5000 bytes: three banks, the last one ends in zeros and is the upper segment.
  const std::vector<uInt8> odd = chunkImage(5000);
  SegmentBus bus("3F", odd);
  EXPECT_EQ(bus.cart->numberOfBanks(), 3);
  bus.system.poke(0x003F, 2);
  EXPECT_EQ(bus.system.peek(0x1000), odd[4096]);
  EXPECT_EQ(bus.system.peek(0x1387), odd[4999]);
  EXPECT_EQ(bus.system.peek(0x1388), 0);
  // The upper segment stays on the last bank, and bank 2 is that bank, so both halves of the
  // window show the same byte here.
  EXPECT_EQ(bus.system.peek(0x1800), odd[4096]);
}

// With pages too large for a scheme's region boundaries, install stops the program.
TEST(SegmentCartridgeDeathTest, InstallAssertsItsPageBoundaries)
{
  // Shared by E0 and MC, which divide the window into four 1 KB segments and so need a page
  // boundary at each of them.
  const char* quarters = "\\(\\(0x1000 & mask\\) == 0\\) && \\(\\(0x1400 & mask\\) == 0\\) && "
                         "\\(\\(0x1800 & mask\\) == 0\\) && \\(\\(0x1C00 & mask\\) == 0\\)";
  struct Case { const char* type; uInt32 size; uInt16 pageShift; const char* text; };
  // Each pageShift is the smallest that must fail. For E0 at 11 the mask is 0x7FF, and 0x1400 &
  // 0x7FF is 0x400; for E7 at 9 it is 0x1FF, and 0x1900 & 0x1FF is 0x100.
  const Case cases[] = {
    { "E0", 8192, 11, quarters },
    { "MC", 8192, 11, quarters },
    { "E7", 16384, 9, "\\(\\(0x1400 & mask\\) == 0\\) && \\(\\(0x1800 & mask\\) == 0\\) && "
                      "\\(\\(0x1900 & mask\\) == 0\\) && \\(\\(0x1A00 & mask\\) == 0\\)" },
    { "3F", 8192, 12, "\\(0x1800 & mask\\) == 0" },
    { "3E", 8192, 12, "\\(0x1800 & mask\\) == 0" },
    { "CV", 2048, 12, "\\(0x1800 & mask\\) == 0" },
    { "UA", 8192, 13, "\\(0x1000 & mask\\) == 0" },
    { "FE", 8192, 13, "\\(0x1000 & mask\\) == 0" },
    { "MB", 65536, 13, "\\(0x1000 & mask\\) == 0" },
  };
  for(const Case& c : cases)
  {
    const std::vector<uInt8> image = chunkImage(c.size);
    Properties props;
    props.set("Cartridge.Type", c.type);
    // Runs in a child process, so the loop goes on after the stop. No Probe is needed there,
    // because install is expected to fail on the page size.
    EXPECT_DEATH({
      System system(13, c.pageShift);
      system.attach(Cartridge::build(image.data(), c.size, props));
    }, c.text) << c.type;
    // One size finer works.
    System system(13, uInt16(c.pageShift - 1));
    system.attach(new Probe);
    system.attach(Cartridge::build(image.data(), c.size, props));
  }
}

}  // namespace
