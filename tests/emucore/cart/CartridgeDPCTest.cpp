// The display-processor cartridge: its registers on a System(13, 6) bus with the
// cartridge alone, and the test cartridge tools/roms/dpc_fetchers.asm drawing a frame.
#include "Cartridge.hpp"
#include "CartridgeDPC.hpp"
#include "Deserializer.hpp"
#include "Properties.hpp"
#include "Serializer.hpp"
#include "System.hpp"
#include "TestPaths.hpp"
#include "TiaHarness.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Program byte b of bank k reads (k * 64 + b * 7) & $FF; display byte d reads
// (d * 5 + d / 256 + 3) & $FF, so neighbouring bytes and both ROMs differ.
uInt8 programByte(uInt32 bank, uInt32 offset) { return uInt8(bank * 64 + offset * 7); }
uInt8 displayByte(uInt32 d) { return uInt8(d * 5 + d / 256 + 3); }

std::vector<uInt8> dpcImage(uInt32 size = 10495)
{
  std::vector<uInt8> image(size);
  for(uInt32 i = 0; i < size; ++i)
    image[i] = i < 8192 ? programByte(i >> 12, i & 0xFFF)
             : i < 10240 ? displayByte(i - 8192) : uInt8(0xA0 + i);
  return image;
}

class DPC : public ::testing::Test
{
  protected:
    DPC()
    {
      image = dpcImage();
      Properties props;
      props.set("Cartridge.Type", "DPC");
      Cartridge* c = Cartridge::build(image.data(), uInt32(image.size()), props);
      cart = dynamic_cast<CartridgeDPC*>(c);
      if(cart)
        system.attach(cart);
      else
        delete c;
    }

    void SetUp() override { ASSERT_NE(cart, nullptr); }

    // Counter i set through the two counter registers.
    void setCounter(int i, uInt16 value)
    {
      system.poke(uInt16(0x1050 + i), uInt8(value));
      system.poke(uInt16(0x1058 + i), uInt8(value >> 8));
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
      Deserializer in;
      in.openMemory(bytes);
      return cart->load(in);
    }

    System system{13, 6};
    std::vector<uInt8> image;
    CartridgeDPC* cart = nullptr;
};

TEST_F(DPC, RandomNumberStepsOnReadsAndWritesAndResetsToOne)
{
  // From the power-on value 1; the period of five after 8 is the register's own.
  const uInt8 expected[] = { 2, 4, 8, 16, 33, 66, 132, 8, 16, 33 };
  for(uInt8 e : expected)
    EXPECT_EQ(system.peek(0x1000), e);
  // Each of the four random addresses steps it; each counts its own fetcher down.
  setCounter(3, 0x010);                 // two writes: 33 -> 66 -> 132
  EXPECT_EQ(system.peek(0x1003), 8);
  EXPECT_EQ(cart->counter(3), 0x00F);

  // A write anywhere steps it once: the reset register first steps, then sets 1.
  system.poke(0x1070, 0x00);
  EXPECT_EQ(cart->randomNumber(), 1);
  system.poke(0x1800, 0x00);   // a program-ROM address
  EXPECT_EQ(cart->randomNumber(), 2);
  system.poke(0x1077, 0x00);   // the reset register's last mirror
  EXPECT_EQ(system.peek(0x1001), 2);
  // The other register writes step it too.
  system.poke(0x1060, 0x00);
  EXPECT_EQ(cart->randomNumber(), 4);
}

TEST_F(DPC, FetcherReadsCountDownThroughTheDisplayRom)
{
  struct Row { const char* what; int fetcher; uInt16 counter; uInt16 address; bool flagOn; uInt8 value; uInt16 after; };
  const Row rows[] = {
    { "normal read", 2, 0x134, 0x100A, false, displayByte(2047 - 0x134), 0x133 },
    { "counter 0 wraps to 2047", 0, 0x000, 0x1008, false, displayByte(2047), 0x7FF },
    { "counter 2047 reads display byte 0", 7, 0x7FF, 0x100F, false, displayByte(0), 0x7FE },
    { "masked read, flag off", 1, 0x200, 0x1011, false, 0x00, 0x1FF },
    { "masked read, flag on", 1, 0x200, 0x1011, true, displayByte(2047 - 0x200), 0x1FF },
    { "flag read, off", 3, 0x400, 0x103B, false, 0x00, 0x3FF },
    { "flag read, on", 3, 0x400, 0x103B, true, 0xFF, 0x3FF },
    { "unused group 3 reads 0", 4, 0x123, 0x101C, true, 0x00, 0x122 },
    { "unused group 6 reads 0", 6, 0x123, 0x1036, true, 0x00, 0x122 },
    { "music read counts fetcher 4 down", 4, 0x050, 0x1004, false, 0x00, 0x04F },
  };
  for(const Row& r : rows)
  {
    SCOPED_TRACE(r.what);
    // Flag on: top = the counter's low byte (met at the read); off: top and bottom
    // elsewhere, after a top write cleared the flag.
    system.poke(uInt16(0x1040 + r.fetcher), r.flagOn ? uInt8(r.counter) : uInt8(r.counter + 0x80));
    system.poke(uInt16(0x1048 + r.fetcher), uInt8(r.counter + 0x40));
    setCounter(r.fetcher, r.counter);
    EXPECT_EQ(system.peek(r.address), r.value);
    EXPECT_EQ(cart->counter(r.fetcher), r.after);
    // Through the mirror in the $F000 window as well.
    setCounter(r.fetcher, r.counter);
    EXPECT_EQ(system.peek(uInt16(r.address | 0xE000)), r.value);
  }
  // Counter writes: low byte, then bits 8-10 (higher bits dropped) keeping the low byte.
  system.poke(0x1052, 0x34);
  system.poke(0x105A, 0xF9);
  EXPECT_EQ(cart->counter(2), 0x134);
  system.poke(0x1052, 0x99);
  EXPECT_EQ(cart->counter(2), 0x199);
}

TEST_F(DPC, FlagsFollowTopAndBottom)
{
  // Top $05, bottom $02: counting down from $08 the flag turns on at $05 and off at $02.
  system.poke(0x1040, 0x05);
  system.poke(0x1048, 0x02);
  setCounter(0, 0x308);
  std::string seen;
  for(int i = 0; i < 8; ++i)
    seen += system.peek(0x1038) ? '1' : '0';   // counters $308 .. $301
  EXPECT_EQ(seen, "00011100");
  // Any fetcher-0 register updates the flag: a normal read at low byte = top.
  system.poke(0x1040, 0x10);
  EXPECT_EQ(cart->flag(0), 0x00);               // writing top clears the flag
  setCounter(0, 0x010);
  system.peek(0x1008);
  EXPECT_EQ(cart->flag(0), 0xFF);
  // Top equal to bottom: top wins.
  system.poke(0x1041, 0x33);
  system.poke(0x1049, 0x33);
  setCounter(1, 0x033);
  EXPECT_EQ(system.peek(0x1039), 0xFF);
  // A bottom write leaves the flag alone; other fetchers' flags are untouched.
  system.poke(0x1049, 0x00);
  EXPECT_EQ(cart->flag(1), 0xFF);
  EXPECT_EQ(cart->flag(2), 0x00);
}

TEST_F(DPC, MusicVoicesHoldTheirCountersAndMixTheirFlags)
{
  // Voice 5: music mode on (bit 4 of the high-bits write); reads leave the counter.
  system.poke(0x1045, 0x21);
  system.poke(0x105D, 0x13);
  EXPECT_TRUE(cart->musicMode(5));
  EXPECT_EQ(cart->counter(5), 0x300);
  const uInt16 before = cart->counter(5);
  system.peek(0x100D);
  system.peek(0x1015);
  EXPECT_EQ(cart->counter(5), before);
  // A low-byte write now loads the top register, whatever the value.
  system.poke(0x1055, 0x77);
  EXPECT_EQ(cart->counter(5), 0x321);
  system.poke(0x105D, 0x03);
  EXPECT_FALSE(cart->musicMode(5));
  system.poke(0x1055, 0x77);
  EXPECT_EQ(cart->counter(5), 0x377);
  // Fetchers below 5 have no music switch: bit 4 changes nothing there.
  system.poke(0x105C, 0x10);
  EXPECT_FALSE(cart->musicMode(4));
  system.peek(0x100C);
  EXPECT_EQ(cart->counter(4), 0x7FF);

  // The amplitude: weights 4, 5, 6 for voices 5, 6, 7 whose switch and flag are both on.
  struct Row { bool music[3]; bool flag[3]; uInt8 amplitude; };
  const Row rows[] = {
    { { 0, 0, 0 }, { 1, 1, 1 }, 0 },   // flags alone do nothing
    { { 1, 0, 0 }, { 1, 0, 0 }, 4 },
    { { 0, 1, 0 }, { 0, 1, 0 }, 5 },
    { { 0, 0, 1 }, { 0, 0, 1 }, 6 },
    { { 1, 0, 1 }, { 1, 1, 1 }, 10 },  // switches 5 and 7, flags on, switch 6 clear
    { { 1, 1, 0 }, { 1, 1, 0 }, 9 },
    { { 0, 1, 1 }, { 0, 1, 1 }, 11 },
    { { 1, 1, 1 }, { 1, 1, 1 }, 15 },
    { { 1, 1, 1 }, { 0, 1, 0 }, 5 },   // switches alone do nothing
  };
  for(const Row& r : rows)
  {
    for(int v = 0; v < 3; ++v)
    {
      const int i = 5 + v;
      // Top = low byte $40 when the flag should come on, else top $41 (never met).
      system.poke(uInt16(0x1058 + i), 0x00);                      // music off for the set-up
      system.poke(uInt16(0x1040 + i), r.flag[v] ? 0x40 : 0x41);   // clears the flag
      system.poke(uInt16(0x1048 + i), 0x99);
      system.poke(uInt16(0x1050 + i), 0x40);
      system.peek(uInt16(0x1038 + i));                            // flag update at $40
      system.poke(uInt16(0x1058 + i), r.music[v] ? 0x10 : 0x00);
    }
    for(const uInt16 a : { 0x1004, 0x1005, 0x1006, 0x1007 })
      EXPECT_EQ(system.peek(a), r.amplitude) << std::hex << "music " << r.music[0] << r.music[1]
                                             << r.music[2] << " address " << a;
  }
}

TEST_F(DPC, BanksSwitchLikeF8AndResetKeepsTheFetchers)
{
  EXPECT_EQ(cart->currentBank(), 1);
  EXPECT_EQ(system.peek(0x1080), programByte(1, 0x080));
  EXPECT_EQ(system.peek(0x1FF8), programByte(0, 0xFF8));   // the switching read: new bank
  EXPECT_EQ(cart->currentBank(), 0);
  EXPECT_EQ(system.peek(0x1080), programByte(0, 0x080));
  EXPECT_EQ(system.peek(0x1FBF), programByte(0, 0xFBF));
  EXPECT_EQ(system.peek(0x1FFD), programByte(0, 0xFFD));
  system.poke(0xFFF9, 0x00);                                 // by a write, in a mirror
  EXPECT_EQ(cart->currentBank(), 1);
  EXPECT_EQ(system.peek(0x1100), programByte(1, 0x100));
  // Offsets $040-$07F read the program ROM (they are the chip's write registers).
  EXPECT_EQ(system.peek(0x1045), programByte(1, 0x045));
  cart->selectBank(2);
  EXPECT_EQ(cart->currentBank(), 1);

  system.poke(0x1FF8, 0);
  system.poke(0x1043, 0x12);
  setCounter(3, 0x456);
  system.peek(0x1000);
  const uInt8 random = cart->randomNumber();
  system.reset();
  EXPECT_EQ(cart->currentBank(), 1);
  EXPECT_EQ(cart->top(3), 0x12);
  EXPECT_EQ(cart->counter(3), 0x456);
  EXPECT_EQ(cart->randomNumber(), random);

  // A patch changes the mapped bank's program byte; the image shows it.
  EXPECT_TRUE(cart->patchByte(0x1234, 0xC3));
  EXPECT_EQ(system.peek(0x1234), 0xC3);
  int size = 0;
  const uInt8* data = cart->imageData(size);
  ASSERT_EQ(size, 10495);
  EXPECT_EQ(data[4096 + 0x234], 0xC3);
  EXPECT_EQ(data[10494], image[10494]);
}

TEST(DPCImage, ShortImageReadsZerosWhereItEnds)
{
  for(uInt32 size : { 0u, 100u, 8192u, 9000u, 10240u })
  {
    SCOPED_TRACE(size);
    // Exactly `size` bytes on the heap: a read past them is caught by the sanitizer.
    const std::vector<uInt8> full = dpcImage(size);
    std::unique_ptr<uInt8[]> exact(new uInt8[size + 1]);
    std::copy(full.begin(), full.end(), exact.get());
    Properties props;
    props.set("Cartridge.Type", "DPC");
    System system(13, 6);
    Cartridge* cart = Cartridge::build(size ? exact.get() : nullptr, size, props);
    ASSERT_NE(cart, nullptr);
    system.attach(cart);
    int length = 0;
    const uInt8* data = cart->imageData(length);
    ASSERT_EQ(length, 10495);
    for(uInt32 i = 0; i < 10495; ++i)
      ASSERT_EQ(data[i], i < size ? full[i] : 0) << i;
    // The display ROM past the image is zero.
    system.poke(0x1050, 0x00);
    system.poke(0x1058, 0x00);
    EXPECT_EQ(system.peek(0x1008), size >= 10240 ? displayByte(2047) : 0);
  }
}

TEST_F(DPC, StateRecordRoundTripAndRefusals)
{
  system.poke(0x1FF8, 0);
  for(int i = 0; i < 8; ++i)
  {
    system.poke(uInt16(0x1040 + i), uInt8(0x10 + i));
    system.poke(uInt16(0x1048 + i), uInt8(0x20 + i));
    setCounter(i, uInt16(0x100 * (i % 8) + 0x30 + i));
  }
  system.poke(0x105E, 0x12);
  system.peek(0x1038 + 1);
  system.peek(0x1000);
  const std::string rec = saved();

  // Layout: name, bank, 8 tops, 8 bottoms, 8 counters, 8 flags (counted), 3 music bools,
  // random, cycles, fraction.
  Serializer expect;
  expect.openMemory();
  expect.putString("CartridgeDPC");
  expect.putInt(0);
  expect.putInt(8);
  for(int i = 0; i < 8; ++i) expect.putInt(cart->top(i));
  expect.putInt(8);
  for(int i = 0; i < 8; ++i) expect.putInt(cart->bottom(i));
  expect.putInt(8);
  for(int i = 0; i < 8; ++i) expect.putInt(cart->counter(i));
  expect.putInt(8);
  for(int i = 0; i < 8; ++i) expect.putInt(cart->flag(i));
  expect.putInt(3);
  expect.putBool(false); expect.putBool(true); expect.putBool(false);
  expect.putInt(cart->randomNumber());
  expect.putInt(0);
  expect.putInt(0);
  EXPECT_EQ(rec, expect.data());

  // A fresh cartridge takes the record and reads like the saved one.
  std::vector<uInt8> img = dpcImage();
  System other(13, 6);
  CartridgeDPC* copy = new CartridgeDPC(img.data(), uInt32(img.size()));
  other.attach(copy);
  Deserializer in;
  in.openMemory(rec);
  ASSERT_TRUE(copy->load(in));
  EXPECT_EQ(copy->currentBank(), 0);
  EXPECT_EQ(other.peek(0x1080), programByte(0, 0x080));
  for(uInt16 a = 0x1000; a < 0x1040; ++a)
    ASSERT_EQ(other.peek(a), system.peek(a)) << std::hex << a;

  // Records with one field changed (ints after the name: index 0 is the bank).
  const size_t nameBytes = 4 + std::string("CartridgeDPC").size();
  auto withInt = [&](size_t index, int value) {
    std::string bytes = rec;
    const size_t at = nameBytes + 4 * index;
    for(int b = 0; b < 4; ++b)
      bytes[at + b] = char((uInt32(value) >> (8 * b)) & 0xFF);
    return bytes;
  };
  const uInt16 counter0 = cart->counter(0);
  struct Bad { const char* what; std::string bytes; bool reported; };
  const Bad bad[] = {
    { "bank 2", withInt(0, 2), false },
    { "bank -1", withInt(0, -1), false },
    { "seven tops", withInt(1, 7), false },
    { "nine bottoms", withInt(10, 9), false },
    { "counter group of 9", withInt(19, 9), false },
    { "flag group of 0", withInt(28, 0), false },
    { "top of 256", withInt(2, 256), false },
    { "random number of 300", withInt(41, 300), false },
    { "other scheme's name", [&] { std::string b = rec; b[4 + 9] = 'F'; return b; }(), false },
    { "truncated", rec.substr(0, rec.size() - 2), true },
    { "empty", "", true },
  };
  system.poke(0x1FF9, 0);
  for(const Bad& b : bad)
  {
    SCOPED_TRACE(b.what);
    testing::internal::CaptureStderr();
    const bool ok = loadFrom(b.bytes);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, b.reported ? "Unknown error in load state for 'CartridgeDPC'\n" : "");
    EXPECT_EQ(cart->currentBank(), 1);
    EXPECT_EQ(cart->counter(0), counter0);
    EXPECT_EQ(system.peek(0x1080), programByte(1, 0x080));
  }
  // Counters beyond 11 bits are kept to 11 bits.
  ASSERT_TRUE(loadFrom(withInt(19 + 1, 0xFFFF)));
  EXPECT_EQ(cart->counter(0), 0x7FF);

  // Random numbers the power-on sequence never reaches, loaded from a record: the
  // low four bits pick which of bits 0, 3, 5, 6 of $69 comes in.
  const struct { int from; uInt8 next; } steps[] = {
    { 0x03, 0x0E }, { 0x05, 0x2A }, { 0x06, 0x4C }, { 0x00, 0x01 }, { 0x8F, 0x1E }, { 0xFF, 0xFE },
  };
  for(const auto& st : steps)
  {
    ASSERT_TRUE(loadFrom(withInt(41, st.from)));
    EXPECT_EQ(system.peek(0x1002), st.next) << st.from;
  }
}

TEST(DPCProgram, TestCartridgeDrawsFromEveryFetcher)
{
  TiaHarness h({ { "Cartridge.Type", "AUTO-DETECT" } }, TiaHarness::kernel("dpc_fetchers"));
  h.frame(3);
  EXPECT_EQ(h.ram(0xED), 0x4B);  // the setup ran
  EXPECT_EQ(h.ram(0xEA), 0xB0);  // in bank 0
  EXPECT_EQ(h.ram(0xEB), 0xB1);  // and bank 1 drew the frame
  // Music amplitudes: voices 5+7, 7, 6+7, none.
  EXPECT_EQ(h.ram(0xE0), 10);
  EXPECT_EQ(h.ram(0xE1), 6);
  EXPECT_EQ(h.ram(0xE2), 11);
  EXPECT_EQ(h.ram(0xE3), 0);
  EXPECT_EQ(h.ram(0xE4), 0xE5);  // a music voice reads the same byte twice
  EXPECT_EQ(h.ram(0xE5), 0xE5);
  EXPECT_EQ(h.ram(0xE6), 0x5A);  // masked: flag on, then off
  EXPECT_EQ(h.ram(0xE7), 0x00);
  EXPECT_EQ(h.ram(0xE8), 0xA5);  // normal reads go up the display ROM
  EXPECT_EQ(h.ram(0xE9), 0x3C);

  // Kernel line 40 is the first with a background colour.
  int first = -1;
  for(int line = 0; line < 262 && first < 0; ++line)
    if(h.pixel(line, 0) != 0)
      first = line;
  ASSERT_GT(first, 40);
  const int top = first - 40;  // frame line of kernel line 0
  const uInt8 random[] = { 2, 4, 8, 16, 33, 66, 132, 8, 16, 33, 66, 132 };
  for(int y = 0; y < 192; ++y)
  {
    SCOPED_TRACE("kernel line " + std::to_string(y));
    const std::vector<uInt8> row = h.row(top + y);
    ASSERT_EQ(row.size(), 160u);
    const uInt8 bk = (y >= 40 && y < 120) ? uInt8(0x40 | (y & 0x0E)) : 0;
    const uInt8 pf = y < 128 ? 0x1E : 0xC8;
    // PF1 in the right half (pixels 96-127, bit 7 first): $F0 above line 96, $3C below.
    const uInt8 pf1 = y < 96 ? 0xF0 : 0x3C;
    for(int bit = 7; bit >= 0; --bit)
    {
      const int x = 96 + 4 * (7 - bit) + 2;
      if(x >= 96 && x < 104 && y >= 60 && y < 100)
        continue;  // player 0 stands there
      EXPECT_EQ(row[x], (pf1 >> bit) & 1 ? pf : bk) << "PF1 pixel " << x;
    }
    // PF2 (pixels 128-159, bit 0 first): the random number.
    const uInt8 pf2 = y < 2 ? random[y] : random[2 + (y - 2) % 5];
    for(int bit = 0; bit < 8; ++bit)
      EXPECT_EQ(row[128 + 4 * bit + 1], (pf2 >> bit) & 1 ? pf : bk) << "PF2 bit " << bit;
    int p0 = 0, p1 = 0;
    for(uInt8 p : row)
    {
      p0 += p == 0x86;
      p1 += p == 0xD6;
    }
    EXPECT_EQ(p0, (y >= 60 && y < 100) ? 8 : 0);    // the flag read: $FF or 0
    EXPECT_EQ(p1, (y >= 100 && y < 150) ? 4 : 0);   // masked $C3
  }
  // PF0 (pixels 0-15 and 80-95) counts frames: the picture repeats every 16 frames.
  const std::vector<uInt8> line50 = h.row(top + 50);
  h.frame(1);
  EXPECT_NE(h.row(top + 50), line50);
  h.frame(15);
  EXPECT_EQ(h.row(top + 50), line50);
}

}  // namespace
