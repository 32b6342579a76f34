// The nine 4 KB bank schemes (2K, 4K, F8, F6, F4 and the SC/FASC members with RAM),
// run on a System(13, 6) bus with the cartridge attached, one table row per scheme.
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

// One row drives the whole CartridgeBank suite: the fixture builds a cartridge of this type from a
// tagged image, and the tests derive hot spots, ports and expected bytes from the other fields. A
// wrong field therefore shows up as failures in several tests of that row.
struct Scheme
{
  // Value given to the "Cartridge.Type" property, and also the suffix of the generated test names,
  // so it has to be unique in the table.
  const char* type;
  // Expected name() of the cartridge. It is also the first field of a state record and appears in
  // the load and save error messages.
  const char* name;
  uInt32 imageSize;
  // A 0 here makes the tests expect one bank, number 0, and skip the switching checks. Any other
  // value must be at least 2, or otherBank() would return the current bank.
  uInt16 banks;          // 0: no bank register at all (2K, 4K)
  // Bank b is selected at firstHotSpot + b, so the run ends just before firstHotSpot + banks. For
  // F6 that is 0xFF6 to 0xFF9.
  uInt16 firstHotSpot;   // offset selecting bank 0
  // The RAM takes up twice this many addresses: a write port at 0x1000 and a read port right after
  // it.
  uInt16 ramSize;        // 0: no RAM
  uInt16 startBank;
  // Equals 0x1000 + 2 * ramSize: 128 bytes of RAM give 0x1100, 256 bytes give 0x1200.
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
  // Because 37 is odd, bank * 37 stays distinct modulo 256 for the 64-bank rows as well. The last
  // term separates pages, since offset * 7 repeats every 256 bytes. tag(1, 0x123) is 37 + 2037 + 1
  // = 2075, stored as 0x1B.
  return uInt8(bank * 37 + offset * 7 + (offset >> 8));
}

// Splits each index into a 4 KB bank number and an offset, the same split that romByte() uses for
// its expectations. Byte 8188 is tag(1, 0xFFC).
std::vector<uInt8> taggedImage(uInt32 size)
{
  std::vector<uInt8> image(size);
  for(uInt32 i = 0; i < size; ++i)
    image[i] = tag(i >> 12, i & 0x0FFF);
  return image;
}

// What the window shows at offset o while `bank` is selected.
uInt8 romByte(const Scheme& s, uInt32 bank, uInt16 offset)
{
  // The 2 KB image appears twice in the 4 KB window, so offset 0x923 shows the byte at 0x123 and
  // the bank argument plays no part.
  if(s.imageSize == 2048)
    return tag(0, offset & 0x07FF);
  return tag(bank, offset);
}

// Returns what f writes to std::cerr, so that tests can compare error messages exactly; an empty
// result proves that f was silent.
std::string captureCerr(const std::function<void()>& f)
{
  std::stringstream buf;
  std::streambuf* old = std::cerr.rdbuf(buf.rdbuf());
  f();
  // The old buffer has to go back before buf is destroyed, otherwise std::cerr would keep pointing
  // to a dead buffer.
  std::cerr.rdbuf(old);
  return buf.str();
}

// Builds the bytes of a state record by hand. Tests use it both for the exact record they expect
// and for records with chosen wrong values.
std::string record(const std::function<void(Serializer&)>& write)
{
  Serializer out;
  out.openMemory();
  write(out);
  return out.data();
}

// Gives every test a fresh cartridge of its row, already attached to a bus. Tests change state
// through the bus or through cart, then compare what the bus shows with romByte().
class CartridgeBank : public ::testing::TestWithParam<Scheme>
{
  protected:
    void SetUp() override
    {
      // The order matters: the image must exist before build(), and the null check must come
      // before attach(). A fatal failure in here makes the test body not run.
      const Scheme& s = GetParam();
      image = taggedImage(s.imageSize);
      Properties props;
      props.set("Cartridge.Type", s.type);
      cart = Cartridge::build(image.data(), uInt32(image.size()), props);
      ASSERT_NE(cart, nullptr);
      system.attach(cart);  // the bus owns and deletes it
    }

    // A bank other than the current one (the banked schemes all have two or more).
    uInt16 otherBank() const { return uInt16((cart->currentBank() + 1) % GetParam().banks); }

    std::vector<uInt8> ram() const
    {
      // Returns a copy, so a result taken before an action can be compared with one taken after
      // it. Schemes without RAM give a null pointer and thus an empty vector.
      int size = 0;
      const uInt8* p = cart->accessRam(size);
      return p ? std::vector<uInt8>(p, p + size) : std::vector<uInt8>();
    }

    // The window's first and last directly mapped bytes and a vector in the hot-spot page.
    void expectShowsBank(uInt16 bank)
    {
      const Scheme& s = GetParam();
      // Rows without a bank register report bank 0, whatever the caller passes.
      EXPECT_EQ(cart->currentBank(), s.banks ? bank : 0);
      // 0x1F7F lies one below 0xF80, the lowest first hot spot in the table, so it can be read in
      // every scheme. The last two addresses hold the reset vector.
      const uInt16 addresses[] = { s.windowStart, uInt16(s.windowStart + 0x123), 0x1F7F, 0x1FBF,
                                   0x1FFC, 0x1FFD };
      for(uInt16 a : addresses)
      {
        const uInt16 offset = a & 0x0FFF;
        if(s.banks && offset >= s.firstHotSpot && offset < s.firstHotSpot + s.banks)
          continue;  // reading a hot spot would switch (the 64-bank run covers $FBF)
        // The peek goes through the page table, so this catches a bank register that changed while
        // the pages still point to the old bank.
        EXPECT_EQ(system.peek(a), romByte(s, bank, offset)) << std::hex << "address $" << a;
      }
    }

    std::string saved()
    {
      Serializer out;
      out.openMemory();
      // EXPECT is needed here because a fatal ASSERT returns without a value and so compiles only
      // in functions returning void.
      EXPECT_TRUE(cart->save(out));
      return out.data();
    }

    // Leaves the verdict to the caller, since some tests expect the load to be refused.
    bool loadFrom(const std::string& bytes)
    {
      Deserializer in;
      in.openMemory(bytes);
      return cart->load(in);
    }

    // 13 address bits and pages of 1 << 6 = 64 bytes, which makes 128 pages. Addresses above
    // 0x1FFF wrap: 0xFFFC reaches 0x1FFC.
    System system{13, 6};
    std::vector<uInt8> image;
    // Borrowed pointer, valid as long as system lives; tests must not delete it.
    Cartridge* cart = nullptr;
};

TEST_P(CartridgeBank, NameBanksAndImage)
{
  const Scheme& s = GetParam();
  EXPECT_STREQ(cart->name(), s.name);
  EXPECT_EQ(cart->numberOfBanks(), s.banks ? s.banks : 1);
  int size = 0;
  const uInt8* data = cart->imageData(size);
  // Fatal on a mismatch, because the next line builds a vector from size bytes.
  ASSERT_EQ(size, int(s.imageSize));
  EXPECT_EQ(std::vector<uInt8>(data, data + size), image);
  // The cartridge keeps its own copy: the caller's buffer may change or go away.
  image.assign(image.size(), 0xEE);
  // Byte 1 was tag(0, 1) = 7 at construction. It would read 0xEE if the cartridge still pointed
  // into the caller's buffer.
  EXPECT_NE(cart->imageData(size)[1], 0xEE);
  // Starting at -1 proves that accessRam() writes the size even when there is no RAM and the
  // expected result is 0.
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
  // Leaves the start bank first, so that the reset has something to undo.
  cart->selectBank(otherBank());
  system.poke(0x1000, 0x5A);  // RAM write port on the RAM members, ignored elsewhere
  // Taken after the write and before the reset. A reset that cleared or refilled the RAM would
  // make the later comparison fail.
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
  for(uInt16 bank = 0; bank < s.banks; ++bank)
  {
    // For F8, bank 1 gives 0xFF9. The test first selects (1 + 1) % 2 = bank 0, so the access has
    // to cause a real switch.
    const uInt16 offset = uInt16(s.firstHotSpot + bank);
    // By read: the byte returned by the switching read comes from the new bank.
    cart->selectBank(uInt16((bank + 1) % s.banks));
    // The expected byte is that of the new bank, so the switch must take place before the byte is
    // fetched.
    EXPECT_EQ(system.peek(uInt16(0x1000 | offset)), romByte(s, bank, offset)) << "read hot spot " << bank;
    expectShowsBank(bank);
    // By write, with any value, also through a mirror of the window ($F000-$FFFF).
    cart->selectBank(uInt16((bank + 1) % s.banks));
    // On the 13-bit bus 0xFFF9 falls on 0x1FF9, so the mirror must act like the window itself. The
    // written value changes with the bank to show that it plays no part.
    system.poke(uInt16(0xF000 | offset), uInt8(0xA5 + bank));
    expectShowsBank(bank);
  }
}

TEST_P(CartridgeBank, NeighboursOfTheHotSpotsSelectNothing)
{
  const Scheme& s = GetParam();
  // Nothing below may change the bank, so this one value serves as the expectation for all
  // offsets.
  const uInt16 start = cart->currentBank();
  std::vector<uInt16> offsets = { 0x000, 0x800, 0xFC0, 0xFFC, 0xFFF };
  if(s.banks)
  {
    // The two addresses just outside the run catch off-by-one ranges. For F8 they are 0xFF7 and
    // 0xFFA.
    offsets.push_back(uInt16(s.firstHotSpot - 1));
    offsets.push_back(uInt16(s.firstHotSpot + s.banks));
  }
  for(uInt16 o : offsets)
  {
    // Skips both RAM ports, where a write or a read would not behave like ROM. With 128 bytes of
    // RAM that covers offsets below 0x100, here just 0x000.
    if(s.ramSize && o < 2 * s.ramSize)
      continue;
    if(s.banks && o >= s.firstHotSpot && o < s.firstHotSpot + s.banks)
      continue;  // $FC0 is itself a hot spot of the 32-bank scheme
    EXPECT_EQ(system.peek(uInt16(0x1000 | o)), romByte(s, start, o)) << std::hex << o;
    // The bank is checked after a read and a write, so either kind of access would be caught if it
    // switched.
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
  // The bank offset used below must include the start of the window: for FASC the address is
  // 0x1656 and the offset 0x200 + 0x456 = 0x656.
  const uInt16 address = uInt16(s.windowStart + 0x456);
  const uInt16 other = otherBank();
  // Besides checking the start bank, this read puts the address into the bus's cache, which the
  // next read of the same address depends on.
  EXPECT_EQ(system.peek(address), romByte(s, s.startBank, 0x456 + (s.windowStart & 0xFFF)));
  // Same address again: the bus's one-entry cache hits, yet the page was re-pointed.
  cart->selectBank(other);
  EXPECT_EQ(system.peek(address), romByte(s, other, 0x456 + (s.windowStart & 0xFFF)));
  // Switching by loading a state record re-points the pages as well.
  const std::string rec = saved();
  // Goes back to the start bank and reads there, so that the load afterwards has to switch banks
  // behind a filled cache.
  cart->selectBank(s.startBank);
  EXPECT_EQ(system.peek(address), romByte(s, s.startBank, 0x456 + (s.windowStart & 0xFFF)));
  ASSERT_TRUE(loadFrom(rec));
  EXPECT_EQ(system.peek(address), romByte(s, other, 0x456 + (s.windowStart & 0xFFF)));
}

TEST_P(CartridgeBank, SelectBankOutOfRangeIsIgnored)
{
  const Scheme& s = GetParam();
  const uInt16 start = cart->currentBank();
  // The first invalid number: banks itself, or 1 for the fixed schemes, whose single bank is 0.
  cart->selectBank(s.banks ? s.banks : 1);
  // The largest 16-bit number catches a range check that goes wrong near the top of the type.
  cart->selectBank(0xFFFF);
  expectShowsBank(start);
}

TEST_P(CartridgeBank, RamWritePortAndReadPort)
{
  const Scheme& s = GetParam();
  if(s.ramSize == 0)
  {
    // Without RAM the low addresses are plain ROM, so the written 0x55 must not show up.
    system.poke(0x1005, 0x55);
    EXPECT_EQ(system.peek(0x1005), romByte(s, s.startBank, 0x005));
    return;
  }
  const uInt16 n = s.ramSize;
  // With 128 bytes the ports start at 0x1000 and 0x1080, with 256 bytes at 0x1000 and 0x1100.
  const uInt16 writePort = 0x1000, readPort = uInt16(0x1000 + n);
  // First, middle and last byte plus one in between; the last one would expose ports that overlap
  // or are one byte short.
  const uInt16 indices[] = { 0, 5, uInt16(n / 2), uInt16(n - 1) };
  for(uInt16 i : indices)
  {
    // The value follows the index so that a misplaced write is noticed. It wraps on FASC, where
    // index 255 gives 0x13F and is stored as 0x3F.
    system.poke(uInt16(writePort + i), uInt8(0x40 + i));
    EXPECT_EQ(system.peek(uInt16(readPort + i)), uInt8(0x40 + i)) << i;
    // Looks at the array directly as well, so a wrong index that both ports share cannot cancel
    // itself out.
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
  // 0x45 is 0x40 + 5, written in the loop at index 5. It must still be there after the bank
  // switch.
  EXPECT_EQ(system.peek(uInt16(readPort + 5)), 0x45);
  EXPECT_EQ(system.peek(s.windowStart), romByte(s, cart->currentBank(), s.windowStart & 0xFFF));
  EXPECT_EQ(system.peek(uInt16(writePort + 5)), romByte(s, cart->currentBank(), 5));
}

TEST_P(CartridgeBank, PatchByteChangesTheMappedBank)
{
  const Scheme& s = GetParam();
  // For the RAM schemes this lies past both ports, so the patch lands in ROM that the bus maps
  // directly.
  const uInt16 address = uInt16(s.windowStart + 0x10);
  const uInt16 bank = cart->currentBank();
  EXPECT_TRUE(cart->patchByte(address, 0xC3));
  EXPECT_EQ(system.peek(address), 0xC3);
  int size = 0;
  const uInt8* data = cart->imageData(size);
  // Where the patched byte sits in the image. F8 starts in bank 1, giving 4096 + 0x10 = 4112; for
  // F8SC it is 4096 + 0x110 = 4368.
  const uInt32 index = s.imageSize == 2048 ? (address & 0x7FF) : (uInt32(bank) << 12) + (address & 0xFFF);
  EXPECT_EQ(data[index], 0xC3);
  if(s.banks)
  {
    // Another bank must still show its tagged byte at this address, so the patch touched one bank
    // and not the window as a whole.
    cart->selectBank(otherBank());
    EXPECT_EQ(system.peek(address), romByte(s, cart->currentBank(), address & 0xFFF));
  }
}

TEST_P(CartridgeBank, SaveThenLoadRestoresBankAndRam)
{
  const Scheme& s = GetParam();
  // Saves a bank other than the start bank, so a load that merely reset the cartridge would fail.
  const uInt16 bank = s.banks ? otherBank() : 0;
  cart->selectBank(bank);
  for(uInt16 i = 0; i < s.ramSize; ++i)
    system.poke(uInt16(0x1000 + i), uInt8(i * 3 + 1));
  // A snapshot of the RAM as saved; the live RAM is cleared before the load.
  const std::vector<uInt8> ramSaved = ram();
  const std::string rec = saved();

  // Layout: name, [bank], [RAM length, RAM bytes], all ints.
  const std::string expected = record([&](Serializer& out) {
    out.putString(s.name);
    // Fields a scheme lacks are left out of the record and not written as 0. A 2K or 4K record is
    // just the name.
    if(s.banks) out.putInt(bank);
    if(s.ramSize)
    {
      out.putInt(s.ramSize);
      for(uInt8 b : ramSaved) out.putInt(b);
    }
  });
  // Compares the bytes exactly, so any change to the format fails here even if save and load still
  // agree with each other.
  EXPECT_EQ(rec, expected);

  // Moves off the saved bank, and the loop below clears the RAM, so the load has both to restore.
  if(s.banks)
    cart->selectBank(s.startBank == bank ? otherBank() : s.startBank);
  for(uInt16 i = 0; i < s.ramSize; ++i)
    system.poke(uInt16(0x1000 + i), 0);
  ASSERT_TRUE(loadFrom(rec));
  expectShowsBank(bank);
  EXPECT_EQ(ram(), ramSaved);
  // Reads through the bus as well, because the RAM array could be right while the read port pages
  // are not.
  for(uInt16 i = 0; i < s.ramSize; ++i)
    ASSERT_EQ(system.peek(uInt16(0x1000 + s.ramSize + i)), ramSaved[i]);
}

TEST_P(CartridgeBank, CorruptRecordIsRefusedWithNothingChanged)
{
  const Scheme& s = GetParam();
  // Gives the RAM a pattern different from the 0x11 in the records, so a load that stored even
  // part of one would be noticed.
  for(uInt16 i = 0; i < s.ramSize; ++i)
    system.poke(uInt16(0x1000 + i), uInt8(0xF0 ^ i));
  const uInt16 bank = cart->currentBank();
  const std::vector<uInt8> ramBefore = ram();

  // A record of this scheme with chosen field values.
  auto make = [&](const std::string& tagName, int recBank, int count, int ramValue) {
    return record([&](Serializer& out) {
      out.putString(tagName);
      if(s.banks) out.putInt(recBank);
      if(s.ramSize)
      {
        out.putInt(count);
        // Writes as many values as count claims, so that a wrong count is the single fault in the
        // record. The limit of 4 * ramSize keeps the 0x7FFFFFFF case small, and a negative count
        // writes none.
        for(int i = 0; i < count && i < 4 * s.ramSize; ++i) out.putInt(ramValue);
      }
    });
  };
  // Differs from the current bank, so a load that sets the bank before finding a later fault is
  // caught.
  const int goodBank = s.banks ? otherBank() : 0;
  const std::string good = make(s.name, goodBank, s.ramSize, 0x11);

  // A record of another scheme of the same shape.
  const std::string name = s.name;
  // The name of a real scheme, never the tested one. The fields after it stay in the tested
  // scheme's layout, so the name alone must cause the refusal.
  const char* otherName = s.banks ? (name == "CartridgeF8SC" ? "CartridgeF8" : "CartridgeF8SC")
                                  : (name == "Cartridge2K" ? "Cartridge4K" : "Cartridge2K");

  // reportsError separates two kinds of refusal: a record that ends too early is reported on
  // std::cerr, while a complete one with wrong contents is refused silently.
  struct Corrupt { const char* what; std::string bytes; bool reportsError; };
  std::vector<Corrupt> cases = {
    { "wrong name", make(name + "X", goodBank, s.ramSize, 0x11), false },
    { "other scheme's name", make(otherName, goodBank, s.ramSize, 0x11), false },
    { "empty", "", true },
    { "truncated by one byte", good.substr(0, good.size() - 1), true },
  };
  if(s.banks)
  {
    // Keeps the name's four length bytes, the name and two of the bank's four bytes. For F8 that
    // is 4 + 11 + 2 = 17 bytes.
    cases.push_back({ "truncated inside the bank", good.substr(0, 4 + name.size() + 2), true });
    cases.push_back({ "bank equal to the number of banks", make(s.name, s.banks, s.ramSize, 0x11), false });
    cases.push_back({ "negative bank", make(s.name, -1, s.ramSize, 0x11), false });
    // Cut to 16 bits, 65537 becomes 1, a valid bank. The range check must therefore be made on the
    // full integer.
    cases.push_back({ "bank 65536 + 1", make(s.name, 65537, s.ramSize, 0x11), false });
  }
  if(s.ramSize)
  {
    cases.push_back({ "RAM count one short", make(s.name, goodBank, s.ramSize - 1, 0x11), false });
    cases.push_back({ "RAM count one long", make(s.name, goodBank, s.ramSize + 1, 0x11), false });
    // No error message is expected although the record holds far fewer values, so the count must
    // be refused before the RAM bytes are read.
    cases.push_back({ "RAM count huge", make(s.name, goodBank, 0x7FFFFFFF, 0x11), false });
    cases.push_back({ "RAM count negative", make(s.name, goodBank, -1, 0x11), false });
    // 0x100 fits the integer field but not a byte; cut to 8 bits it would become 0.
    cases.push_back({ "RAM byte out of range", make(s.name, goodBank, s.ramSize, 0x100), false });
    // Cutting 8 bytes removes the last two RAM values, since each is stored as a four-byte
    // integer.
    cases.push_back({ "RAM bytes missing", make(s.name, goodBank, s.ramSize, 0x11).substr(0, good.size() - 8), true });
  }

  for(const Corrupt& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Preset to the opposite of the expected result, so the check cannot pass unless the load
    // assigned it.
    bool ok = true;
    const std::string err = captureCerr([&] { ok = loadFrom(c.bytes); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, c.reportsError ? "Unknown error in load state for '" + std::string(s.name) + "'\n" : "");
    EXPECT_EQ(cart->currentBank(), bank);
    EXPECT_EQ(ram(), ramBefore);
    // The register and the RAM were compared above; this adds the pages, which a half-done load
    // could have moved.
    expectShowsBank(bank);
  }
  // The sound record of the same shape is accepted.
  ASSERT_TRUE(loadFrom(good));
  // Proves that the base record was valid, so the refusals above came from the altered parts.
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

TEST_P(CartridgeBank, ShortImageIsPaddedWithZerosLongImageCut)
{
  const Scheme& s = GetParam();
  Properties props;
  props.set("Cartridge.Type", s.type);
  // Exactly 100 bytes on the heap: any read past them is caught by the sanitizer.
  std::unique_ptr<uInt8[]> shortImage(new uInt8[100]);
  for(int i = 0; i < 100; ++i)
    shortImage[i] = uInt8(i + 1);
  std::unique_ptr<Cartridge> small(Cartridge::build(shortImage.get(), 100, props));
  ASSERT_NE(small, nullptr);
  int size = 0;
  const uInt8* data = small->imageData(size);
  ASSERT_EQ(size, int(s.imageSize));
  for(int i = 0; i < size; ++i)
    ASSERT_EQ(data[i], i < 100 ? uInt8(i + 1) : 0) << i;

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
  // Steps of 127 give 17 samples from 0 to 2032, each compared with its twin 2 KB higher.
  for(uInt16 o = 0; o < 0x800; o += 0x7F)
    EXPECT_EQ(system.peek(uInt16(0x1000 + o)), system.peek(uInt16(0x1800 + o)));

  // F8 starts in bank 1: the reset vector is image bytes 8188 and 8189.
  System f8(13, 6);
  // The buffer can be reused while the first bus is alive, because a cartridge keeps its own copy
  // of the image.
  image = taggedImage(8192);
  props.set("Cartridge.Type", "F8");
  f8.attach(Cartridge::build(image.data(), 8192, props));
  // 0xFFFC wraps to 0x1FFC, offset 4092 in the window. With bank 1 selected that is 4096 + 4092 =
  // 8188.
  EXPECT_EQ(f8.peek(0xFFFC), image[8188]);
  EXPECT_EQ(f8.peek(0xFFFD), image[8189]);

  // Writing $1FF9 on F4 selects bank 5.
  System f4(13, 6);
  image = taggedImage(32768);
  props.set("Cartridge.Type", "F4");
  Cartridge* cart = Cartridge::build(image.data(), 32768, props);
  f4.attach(cart);
  // F4's run starts at 0xFF4, and 0xFF9 - 0xFF4 = 5.
  f4.poke(0x1FF9, 0x00);
  EXPECT_EQ(cart->currentBank(), 5);
}

TEST(CartridgeBankFacts, StateOfOneSchemeIsRefusedByAnother)
{
  // Both schemes take 16 KB and have four banks, so the name and the RAM fields are what tell
  // their records apart.
  std::vector<uInt8> image = taggedImage(16384);
  Properties props;
  props.set("Cartridge.Type", "F6");
  std::unique_ptr<Cartridge> f6(Cartridge::build(image.data(), 16384, props));
  props.set("Cartridge.Type", "F6SC");
  std::unique_ptr<Cartridge> f6sc(Cartridge::build(image.data(), 16384, props));
  // Bank 2 differs from F6SC's start bank 0, so a bank taken over from the refused record would
  // show.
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
  // The seed is set once for all. The reference source and each of the four cartridges are
  // expected to begin the same sequence from its start.
  RandomSource::setSeed(12345);
  RandomSource reference;
  std::vector<uInt8> expected(256);
  for(uInt8& b : expected)
    b = uInt8(reference.next());

  std::vector<uInt8> image = taggedImage(12288);
  Properties props;
  for(const char* type : { "F8SC", "F6SC", "F4SC", "FASC" })
  {
    props.set("Cartridge.Type", type);
    // The cartridge is never attached to a bus, so its RAM must already be filled when build()
    // returns.
    std::unique_ptr<Cartridge> cart(Cartridge::build(image.data(), uInt32(image.size()), props));
    int size = 0;
    const uInt8* ramData = cart->accessRam(size);
    ASSERT_NE(ramData, nullptr);
    // Compares the first 128 values, or 256 for FASC; expected has to stay as long as the largest
    // of these RAMs.
    EXPECT_EQ(std::vector<uInt8>(ramData, ramData + size),
              std::vector<uInt8>(expected.begin(), expected.begin() + size)) << type;
  }
}

// With pages too large for a scheme's region boundaries, install stops the program.
TEST(CartridgeBankDeathTest, InstallAssertsItsPageBoundaries)
{
  // pageShift is the smallest page size that breaks a boundary of the scheme, and text is the
  // assertion it must trip. As text is a regular expression, its parentheses are escaped.
  struct Case { const char* type; uInt16 pageShift; const char* text; };
  const Case cases[] = {
    { "4K",   13, "\\(0x1000 & mask\\) == 0" },
    { "F8",   13, "\\(0x1000 & mask\\) == 0" },
    { "F8SC",  8, "\\(\\(0x1080 & mask\\) == 0\\) && \\(\\(0x1100 & mask\\) == 0\\)" },
    { "F4SC",  8, "\\(\\(0x1080 & mask\\) == 0\\) && \\(\\(0x1100 & mask\\) == 0\\)" },
    { "FASC",  9, "\\(\\(0x1100 & mask\\) == 0\\) && \\(\\(0x1200 & mask\\) == 0\\)" },
  };
  // One 32 KB image serves all rows, since the smaller schemes use just the start of it.
  std::vector<uInt8> image = taggedImage(32768);
  for(const Case& c : cases)
  {
    Properties props;
    props.set("Cartridge.Type", c.type);
    // The statement runs in a child process, so the bus and cartridge have to be built inside it.
    // For F8SC, 256-byte pages give the mask 0xFF, and 0x1080 & 0xFF = 0x80 is not 0.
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
    // One shift less halves the page: with the mask 0x7F, 0x1080 and 0x1100 are both page starts.
    System system(13, uInt16(c.pageShift - 1));
    Cartridge* cart = Cartridge::build(image.data(), uInt32(image.size()), props);
    system.attach(cart);
    // Reads the reset vector from the start bank. For FASC that is image byte 2 * 4096 + 4092 =
    // 12284.
    EXPECT_EQ(system.peek(0x1FFC), image[(uInt32(cart->currentBank()) << 12) + 0xFFC]) << c.type;
  }
}

}  // namespace
