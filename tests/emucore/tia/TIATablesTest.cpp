/*
 * Checks the precomputed TIA lookup tables against literal values and small formulas, without
 * running an emulated machine. The suite set-up fills the shared static tables once, and the tests
 * then read them directly or through ballRow, missileRow and playerRow; the priority table differs
 * in that its test builds it into a local array. Row tests reduce a 160-pixel line to a list of
 * lit columns. The last test fills the static tables again in place and compares them with copies
 * taken beforehand.
 */
#include "TIATables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class TIATablesTest : public ::testing::Test
{
  protected:
    // GoogleTest calls this once before the first test of the suite, so a single test picked by a
    // filter still finds the tables filled.
    static void SetUpTestSuite() { TIATables::computeAllTables(); }

    // Pixels 0..159 of a mask row where the entry is non-zero.
    static std::vector<int> litPixels(const uInt8* row)
    {
      // The scan yields ascending columns, so expected lists must ascend too, even where copies
      // wrap: a missile at 130 with copies at +32 and +64 is listed as 2, 34, 130.
      std::vector<int> lit;
      for(int x = 0; x < 160; ++x)
        if(row[x]) lit.push_back(x);
      return lit;
    }
    static std::vector<int> range(int first, int last)   // inclusive, wraps at 160
    {
      // A wrapped range is not sorted: range(156, 163) gives 156..159 and then 0..3, which needs a
      // sort before it can equal a litPixels result.
      std::vector<int> v;
      for(int x = first; x <= last; ++x) v.push_back(x % 160);
      return v;
    }
    // Tests for a multiple of 4 bytes. Rows made by just offsetting one byte row by the position
    // would fail this for three positions in four.
    static bool aligned(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 3) == 0; }
};

TEST_F(TIATablesTest, BallRowsPlaceTheBallAtItsPositionAndWrap)
{
  // Every position and size: the row shows width pixels starting at the position.
  for(uInt32 size = 0; size < 4; ++size)
    for(uInt32 pos = 0; pos < 160; ++pos)
    {
      const uInt8* row = TIATables::ballRow(pos, size);
      ASSERT_TRUE(aligned(row)) << pos;
      for(uInt32 x = 0; x < 160; ++x)
      {
        // Distance of x to the right of pos, around the line. Adding 160 first keeps the unsigned
        // subtraction from going below zero: x 2 and pos 158 give 4, where 2 - 158 would wrap and
        // give 100.
        const uInt32 d = (x + 160 - pos) % 160;
        // size is the base-2 logarithm of the width, so 0..3 mean 1, 2, 4 and 8 pixels.
        ASSERT_EQ(row[x], d < (1u << size) ? 1 : 0) << "size " << size << " pos " << pos << " x " << x;
      }
    }

  std::vector<int> expected = { 156, 157, 158, 159, 0, 1, 2, 3 };
  std::vector<int> lit = litPixels(TIATables::ballRow(156, 3));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lit, expected);
}

TEST_F(TIATablesTest, MissileCopiesAndSizes)
{
  // copies is a mode from 0 to 7, not a count: mode 3 gives missiles at +0, +16 and +32.
  struct Case { uInt32 copies, size, pos; std::vector<int> lit; };
  const Case cases[] = {
    { 0, 0, 10,  { 10 } },
    { 1, 0, 10,  { 10, 26 } },
    { 2, 1, 10,  { 10, 11, 42, 43 } },
    { 3, 0, 10,  { 10, 26, 42 } },
    { 4, 2, 10,  { 10, 11, 12, 13, 74, 75, 76, 77 } },
    { 5, 0, 10,  { 10 } },                       // double-width player: one missile
    { 6, 0, 10,  { 10, 42, 74 } },
    { 7, 3, 10,  range(10, 17) },                // quad-width player: one missile
    { 6, 0, 130, { 2, 34, 130 } },               // copies wrap around the line
  };
  for(const Case& c : cases)
  {
    const uInt8* row = TIATables::missileRow(c.pos, c.copies, c.size);
    EXPECT_TRUE(aligned(row));
    EXPECT_EQ(litPixels(row), c.lit) << "copies " << c.copies << " size " << c.size;
  }

  // All alignments: moving a missile by one pixel moves its row by one pixel.
  for(uInt32 pos = 0; pos < 160; ++pos)
  {
    // Position 159 is compared with position 0, which closes the circle. This proves only the
    // shift; the absolute columns rest on the cases above.
    const uInt8* a = TIATables::missileRow(pos, 3, 1);
    const uInt8* b = TIATables::missileRow((pos + 1) % 160, 3, 1);
    for(uInt32 x = 0; x < 160; ++x)
      ASSERT_EQ(a[x], b[(x + 1) % 160]) << pos << " " << x;
  }
}

TEST_F(TIATablesTest, PlayerRowsGiveTheGraphicsBitOfEachPixel)
{
  // Mode 0 at 20: bit 7 on pixel 20 .. bit 0 on pixel 27.
  const uInt8* one = TIATables::playerRow(20, false, 0);
  // A player entry is the graphics bit shown at that pixel, not a plain 1: pixel 22 holds 0x80 >>
  // 2 = 0x20.
  for(int i = 0; i < 8; ++i)
    EXPECT_EQ(one[20 + i], 0x80 >> i);
  EXPECT_EQ(litPixels(one), range(20, 27));

  // Quad width at 10: leftmost bit on 11..14, rightmost on 39..42.
  const uInt8* quad = TIATables::playerRow(10, false, 7);
  // Eight bits of 4 pixels fill 32 columns; the start one pixel late makes them 11..42 instead of
  // 10..41.
  EXPECT_EQ(litPixels(quad), range(11, 42));
  for(int x = 11; x <= 14; ++x) EXPECT_EQ(quad[x], 0x80);
  for(int x = 39; x <= 42; ++x) EXPECT_EQ(quad[x], 0x01);

  // Double width starts one pixel late as well and covers 16 pixels.
  const uInt8* dbl = TIATables::playerRow(33, false, 5);
  EXPECT_EQ(litPixels(dbl), range(34, 49));
  EXPECT_EQ(dbl[34], 0x80);
  EXPECT_EQ(dbl[35], 0x80);
  EXPECT_EQ(dbl[49], 0x01);

  // Mode 1 at 150: the second copy wraps to pixels 6..13.
  const uInt8* close = TIATables::playerRow(150, false, 1);
  // The second copy starts at 150 + 16 = 166, which is column 6. It goes in first to keep the list
  // ascending.
  std::vector<int> expected = range(6, 13);
  for(int x = 150; x < 158; ++x) expected.push_back(x);
  EXPECT_EQ(litPixels(close), expected);
  EXPECT_EQ(close[6], 0x80);

  // Skip-first rows drop only the copy at offset 0.
  struct Case { uInt32 mode; std::vector<int> all, skipped; };
  // At position 40, mode 3 adds copies at 56 and 72, and mode 4 adds one at 104. Modes 0, 5 and 7
  // have a single copy, so skipping it leaves an empty row.
  const Case cases[] = {
    { 0, range(40, 47), {} },
    { 3, [] { std::vector<int> v = range(40, 47); for(int x : { 56, 72 }) for(int i = 0; i < 8; ++i) v.push_back(x + i); return v; }(),
         [] { std::vector<int> v; for(int x : { 56, 72 }) for(int i = 0; i < 8; ++i) v.push_back(x + i); return v; }() },
    { 4, [] { std::vector<int> v = range(40, 47); for(int i = 0; i < 8; ++i) v.push_back(104 + i); return v; }(), range(104, 111) },
    { 5, range(41, 56), {} },
    { 7, range(41, 72), {} },
  };
  for(const Case& c : cases)
  {
    EXPECT_EQ(litPixels(TIATables::playerRow(40, false, c.mode)), c.all) << c.mode;
    EXPECT_EQ(litPixels(TIATables::playerRow(40, true, c.mode)), c.skipped) << c.mode;
    EXPECT_TRUE(aligned(TIATables::playerRow(41, true, c.mode)));
  }
}

TEST_F(TIATablesTest, PlayfieldBitsFollowTheRegisterLayout)
{
  // Both masks pack the registers into 20 bits: PF0 bits 4..7 are bits 0..3, PF1 is shifted left
  // by 4 and PF2 by 12. Reflected pixel 111 mirrors pixel 48, hence PF2 bit 0, 0x01000.
  struct Case { uInt32 x; uInt32 repeat, reflect; };
  const Case cases[] = {
    { 0, 0x00001, 0x00001 }, { 15, 0x00008, 0x00008 },     // PF0 bits 4..7, left to right
    { 16, 0x00800, 0x00800 }, { 47, 0x00010, 0x00010 },    // PF1 bit 7 first
    { 48, 0x01000, 0x01000 }, { 79, 0x80000, 0x80000 },    // PF2 bit 0 first
    { 80, 0x00001, 0x80000 }, { 111, 0x00100, 0x01000 },
    { 112, 0x00080, 0x00010 }, { 143, 0x08000, 0x00800 },
    { 144, 0x10000, 0x00008 }, { 159, 0x80000, 0x00001 },
  };
  for(const Case& c : cases)
  {
    EXPECT_EQ(TIATables::PlayfieldBits[0][c.x], c.repeat) << c.x;
    EXPECT_EQ(TIATables::PlayfieldBits[1][c.x], c.reflect) << c.x;
  }
  // Each of the 20 bits covers 4 pixels in each half; reflection mirrors the right half.
  for(int r = 0; r < 2; ++r)
    for(int bit = 0; bit < 20; ++bit)
    {
      int count = 0;
      for(int x = 0; x < 160; ++x)
        if(TIATables::PlayfieldBits[r][x] == (1u << bit)) ++count;
      EXPECT_EQ(count, 8) << r << " " << bit;
    }
  for(int x = 0; x < 80; ++x)
    EXPECT_EQ(TIATables::PlayfieldBits[1][159 - x], TIATables::PlayfieldBits[0][x]) << x;
}

TEST_F(TIATablesTest, ReflectTableReversesBits)
{
  EXPECT_EQ(TIATables::ReflectTable[0x01], 0x80);
  EXPECT_EQ(TIATables::ReflectTable[0x12], 0x48);
  EXPECT_EQ(TIATables::ReflectTable[0xF0], 0x0F);
  EXPECT_EQ(TIATables::ReflectTable[0xC1], 0x83);
  // Reversing twice must restore the value. An identity table would pass this too, so the literal
  // values above are needed as well.
  for(int v = 0; v < 256; ++v)
    EXPECT_EQ(TIATables::ReflectTable[TIATables::ReflectTable[v]], v);
}

TEST_F(TIATablesTest, CollisionTableLatchesEveryPairPresent)
{
  // Object bits are P0 0x01, M0 0x02, P1 0x04, M1 0x08, ball 0x10 and playfield 0x20. So 0x06 is
  // M0 with P1.
  struct Pair { uInt8 objects; uInt16 latch; };
  const Pair pairs[] = {
    { 0x06, 0x0001 }, { 0x03, 0x0002 }, { 0x09, 0x0004 }, { 0x0C, 0x0008 },
    { 0x21, 0x0010 }, { 0x11, 0x0020 }, { 0x24, 0x0040 }, { 0x14, 0x0080 },
    { 0x22, 0x0100 }, { 0x12, 0x0200 }, { 0x28, 0x0400 }, { 0x18, 0x0800 },
    { 0x30, 0x1000 }, { 0x05, 0x2000 }, { 0x0A, 0x4000 },
  };
  for(const Pair& p : pairs)
    EXPECT_EQ(TIATables::CollisionTable[p.objects], p.latch) << int(p.objects);
  EXPECT_EQ(TIATables::CollisionTable[0x00], 0);
  for(int bit = 0; bit < 6; ++bit)
    EXPECT_EQ(TIATables::CollisionTable[1 << bit], 0) << bit;
  // Six objects form 6 * 5 / 2 = 15 pairs, so all fifteen latch bits are set.
  EXPECT_EQ(TIATables::CollisionTable[0x3F], 0x7FFF);
  EXPECT_EQ(TIATables::CollisionTable[0x07], 0x0001 | 0x0002 | 0x2000);   // P0, M0, P1
}

TEST_F(TIATablesTest, PriorityTableChoosesTheColourRegister)
{
  uInt8 table[2][256];
  TIATables::buildPriorityTable(table);
  // half is 0 for the left side of the line and 1 for the right. e holds the object bits plus 0x40
  // for score mode and 0x80 for priority. colour is 0 background, 1 playfield and ball, 2 P0 and
  // M0, 3 P1 and M1.
  struct Case { int half; int e; int colour; };
  const Case cases[] = {
    { 0, 0x00, 0 }, { 1, 0x80, 0 },                     // background
    { 1, 0x60, 3 }, { 0, 0x60, 2 },                     // score mode recolours PF
    { 1, 0x50, 1 }, { 0, 0x50, 1 },                     // ... but not the ball
    { 0, 0xA5, 1 },                                     // priority: PF over players
    { 0, 0x25, 2 }, { 0, 0x24, 3 }, { 0, 0x28, 3 },     // players over PF
    { 0, 0x12, 2 }, { 0, 0x92, 1 },                     // M0 vs ball, with/without priority
    { 1, 0x0C, 3 }, { 1, 0x8C, 3 }, { 1, 0x0F, 2 },     // P0 over P1 always
    { 0, 0xE0, 1 }, { 1, 0xE0, 1 },                     // score + priority: the general rule
    { 0, 0x20, 1 }, { 0, 0x10, 1 },
  };
  for(const Case& c : cases)
    EXPECT_EQ(table[c.half][c.e], c.colour) << std::hex << c.e << " half " << c.half;
}

TEST_F(TIATablesTest, PlayerResetClassification)
{
  // The result places the new column relative to the copies at the old one: -1 in the 4 clocks
  // from a copy's start, 1 in its shown pixels after that, 0 elsewhere.
  auto when = [](int mode, int oldx, int newx) { return int(TIATables::PlayerPositionResetWhenTable[mode][oldx][newx]); };
  for(int n = 10; n <= 13; ++n) EXPECT_EQ(when(0, 10, n), -1) << n;
  for(int n = 14; n <= 21; ++n) EXPECT_EQ(when(0, 10, n), 1) << n;
  EXPECT_EQ(when(0, 10, 22), 0);
  EXPECT_EQ(when(0, 10, 9), 0);
  for(int n = 4; n <= 7; ++n) EXPECT_EQ(when(4, 100, n), -1) << n;    // second copy wraps
  for(int n = 8; n <= 15; ++n) EXPECT_EQ(when(4, 100, n), 1) << n;
  EXPECT_EQ(when(7, 0, 35), 1);     // quad width: 32 shown pixels after the delay
  EXPECT_EQ(when(7, 0, 36), 0);
  EXPECT_EQ(when(5, 0, 19), 1);
  EXPECT_EQ(when(5, 0, 20), 0);

  // Counts per (mode, old position): 4 delay clocks and w shown pixels per copy.
  const int copies[8] = { 1, 2, 2, 3, 2, 1, 3, 1 };
  // Copies lie at least 16 columns apart and a normal-width one spans 4 + 8 = 12, so windows do
  // not overlap and the counts simply add: mode 3 gives 12 early and 24 during.
  const int width[8] = { 8, 8, 8, 8, 8, 16, 8, 32 };
  for(int m = 0; m < 8; ++m)
    for(int o = 0; o < 160; o += 7)
    {
      int early = 0, during = 0;
      for(int n = 0; n < 160; ++n)
      {
        early += when(m, o, n) == -1;
        during += when(m, o, n) == 1;
      }
      EXPECT_EQ(early, 4 * copies[m]) << m << " " << o;
      EXPECT_EQ(during, width[m] * copies[m]) << m << " " << o;
    }
}

TEST_F(TIATablesTest, MotionTable)
{
  // x is the CPU cycle within the line, h the motion nibble, and a positive move goes right. In
  // cycle 0 the move is the negated signed nibble: 15 means -1 and moves +1.
  struct Case { int x, h, move; };
  const Case cases[] = {
    { 0, 1, -1 }, { 0, 8, 8 }, { 0, 7, -7 }, { 3, 15, 1 },
    { 15, 0, 2 }, { 20, 15, 6 }, { 4, 7, -6 },
    { 40, 3, 0 }, { 21, 8, 0 }, { 54, 7, 0 },
    { 63, 7, -7 }, { 63, 8, 0 }, { 65, 15, -1 }, { 74, 0, -8 }, { 55, 7, -1 },
  };
  for(const Case& c : cases)
    EXPECT_EQ(TIATables::MotionTable[c.x][c.h], c.move) << c.x << " " << c.h;
  for(int h = 0; h < 16; ++h)
  {
    EXPECT_EQ(TIATables::MotionTable[75][h], TIATables::MotionTable[0][h]) << h;
    for(int x = 21; x <= 54; ++x)
      EXPECT_EQ(TIATables::MotionTable[x][h], 0) << x << " " << h;
  }
}

TEST_F(TIATablesTest, DelayAndBlankConstants)
{
  // Delays count colour clocks, but -1 is a marker: PF0..PF2 take theirs from PlayfieldDelays by
  // write phase. A write at clock 99 has phase (99 / 3) & 3 = 1, so it acts 5 clocks later, at
  // pixel 104 - 68 = 36.
  struct Case { int address, delay; };
  const Case delays[] = {
    { 0x00, 0 }, { 0x01, 1 }, { 0x02, 0 }, { 0x04, 8 }, { 0x05, 8 }, { 0x06, 0 },
    { 0x0B, 1 }, { 0x0C, 1 }, { 0x0D, -1 }, { 0x0E, -1 }, { 0x0F, -1 }, { 0x10, 0 },
    { 0x12, 8 }, { 0x13, 8 }, { 0x14, 8 }, { 0x15, 0 }, { 0x1B, 1 }, { 0x1C, 1 },
    { 0x1D, 0 }, { 0x2A, 0 }, { 0x3F, 0 },
  };
  for(const Case& c : delays)
    EXPECT_EQ(TIATables::RegisterDelays[c.address], c.delay) << std::hex << c.address;
  EXPECT_EQ(TIATables::PlayfieldDelays[0], 4u);
  EXPECT_EQ(TIATables::PlayfieldDelays[1], 5u);
  EXPECT_EQ(TIATables::PlayfieldDelays[2], 2u);
  EXPECT_EQ(TIATables::PlayfieldDelays[3], 3u);
  for(int x = 0; x < 76; ++x)
    EXPECT_EQ(TIATables::HmoveBlankCycles[x], (x <= 20 || x == 75) ? 1 : 0) << x;
  for(uInt8 b : TIATables::BlankMask)
    ASSERT_EQ(b, 0);
}

TEST_F(TIATablesTest, RebuildingGivesTheSameTables)
{
  // These must be copies, since the rebuild writes to the same arrays and a kept pointer would
  // compare a table with itself.
  std::vector<uInt8> before(reinterpret_cast<const uInt8*>(TIATables::PlayerMasks),
                            reinterpret_cast<const uInt8*>(TIATables::PlayerMasks) + sizeof(TIATables::PlayerMasks));
  // The length spells out mode, old column and new column, 204800 entries, and has to follow the
  // table's dimensions.
  std::vector<Int8> resets(&TIATables::PlayerPositionResetWhenTable[0][0][0],
                           &TIATables::PlayerPositionResetWhenTable[0][0][0] + 8 * 160 * 160);
  TIATables::computeAllTables();
  EXPECT_EQ(0, std::memcmp(before.data(), TIATables::PlayerMasks, before.size()));
  EXPECT_EQ(0, std::memcmp(resets.data(), TIATables::PlayerPositionResetWhenTable, resets.size()));
}

}  // namespace
