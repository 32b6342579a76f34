/*
 * Checks the six colour tables and the function that picks one by family and format. An index has
 * its row in the high four bits and its brightness step in the low four, and the tests differ
 * mainly in what they expect at odd indices: a copy of the even entry before it, a grey, or a
 * separate colour. Fixed entries are pinned first, table by table, and the last test applies
 * shared rules to all six through ourAll.
 */
#include "Palettes.hpp"

#include <gtest/gtest.h>

namespace {

// NTSC tables sit at even positions and PAL tables at odd ones; failure messages give this
// position as the table number.
const uInt32* const ourAll[6] = {
  Palettes::NTSCStandard, Palettes::PALStandard, Palettes::NTSCOriginal,
  Palettes::PALOriginal, Palettes::NTSCZ26, Palettes::PALZ26
};

// Weighted brightness from 0 to 255, with green counting most: pure red 0xFF0000 gives about 76,
// pure green about 150.
double luma(uInt32 c)
{
  return 0.299 * ((c >> 16) & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF);
}

TEST(PaletteTest, SelectionByFamilyAndFormat)
{
  struct Case { const char* family; const char* format; const uInt32* table; };
  const Case cases[] = {
    { "standard", "NTSC", Palettes::NTSCStandard },
    { "standard", "PAL", Palettes::PALStandard },
    { "original", "NTSC", Palettes::NTSCOriginal },
    { "original", "PAL", Palettes::PALOriginal },
    { "z26", "NTSC", Palettes::NTSCZ26 },
    { "z26", "PAL", Palettes::PALZ26 },
    { "Z26", "PAL", Palettes::PALStandard },          // names are exact
    { "Original", "NTSC", Palettes::NTSCStandard },
    { "", "", Palettes::NTSCStandard },
    { "z26", "SECAM", Palettes::NTSCZ26 },           // only "PAL" selects PAL
    { "original", "pal", Palettes::NTSCOriginal },
    { "standard", "PAL60", Palettes::NTSCStandard },
  };
  // Pointers are compared, so select must return the table itself and not an equal copy.
  for(const Case& c : cases)
    EXPECT_EQ(Palettes::select(c.family, c.format), c.table) << c.family << "/" << c.format;
}

TEST(PaletteTest, StandardNtscEntries)
{
  const uInt32* t = Palettes::NTSCStandard;
  struct Case { int index; uInt32 rgb; };
  const Case cases[] = {
    { 0x00, 0x000000 }, { 0x0E, 0xECECEC }, { 0x12, 0x69690F }, { 0x24, 0xA26221 },
    { 0x36, 0xC66C3A }, { 0x40, 0x940000 }, { 0x41, 0x940000 }, { 0x5A, 0xD46CC3 },
    { 0x6C, 0xC57CEE }, { 0x7E, 0xBC90FC }, { 0x80, 0x000094 }, { 0x92, 0x183B9D },
    { 0xA4, 0x2D6D98 }, { 0xB6, 0x429E82 }, { 0xC8, 0x5CBA5C }, { 0xDA, 0x9ED065 },
    { 0xEC, 0xCCD86E }, { 0xFE, 0xFCE070 }, { 0xFF, 0xFCE070 },
  };
  for(const Case& c : cases)
    EXPECT_EQ(t[c.index], c.rgb) << std::hex << c.index;
  // The lowest index bit has no effect in this table: 0x41 equals 0x40.
  for(int i = 1; i < 256; i += 2)
    EXPECT_EQ(t[i], t[i - 1]) << std::hex << i;
}

TEST(PaletteTest, StandardPalEntriesAndColourLossGreys)
{
  const uInt32* t = Palettes::PALStandard;
  struct Case { int index; uInt32 rgb; };
  const Case cases[] = {
    { 0x02, 0x2B2B2B }, { 0x1E, 0xECECEC }, { 0x20, 0x805800 }, { 0x32, 0x5E791A },
    { 0x40, 0x703400 }, { 0x41, 0x000000 }, { 0x56, 0x48B06E }, { 0x68, 0xC95C87 },
    { 0x7A, 0x6FCBCB }, { 0x8C, 0xD380D1 }, { 0x9E, 0x88E0FC }, { 0xA0, 0x580070 },
    { 0xB2, 0x193F89 }, { 0xC4, 0x5F32AB }, { 0xD6, 0x4848C2 }, { 0xDF, 0xECECEC },
    { 0xE6, 0x767676 }, { 0xF8, 0x979797 },
  };
  for(const Case& c : cases)
    EXPECT_EQ(t[c.index], c.rgb) << std::hex << c.index;

  for(int i = 1; i < 256; i += 2)
  {
    // Rows 2 to 13 hold hues; rows 0, 1, 14 and 15 are grey.
    const bool hueRow = i >= 0x20 && i < 0xE0;
    // An odd entry in a hue row is the grey of the same brightness step from row 0. For 0xDF,
    // (0x0F - 1) is 0x0E, so it equals t[0x0E], 0xECECEC. In a grey row the odd entry repeats its
    // neighbour, so 0xE7 equals 0xE6.
    EXPECT_EQ(t[i], hueRow ? t[(i & 0x0F) - 1] : t[i - 1]) << std::hex << i;
  }
  // The four grey rows are one ramp.
  for(int c = 0; c < 16; ++c)
  {
    EXPECT_EQ(t[0x10 + c], t[c]);
    EXPECT_EQ(t[0xE0 + c], t[c]);
    EXPECT_EQ(t[0xF0 + c], t[c]);
  }
}

TEST(PaletteTest, OriginalFamilyKeepsItsFixedEntries)
{
  const uInt32 ntscGrey[8] = { 0x000000, 0x1C1C1C, 0x393939, 0x595959, 0x797979, 0x929292, 0xABABAB, 0xBCBCBC };
  // Consecutive indices are compared here, odd ones included, because this table does not repeat
  // its even entries.
  for(int i = 0; i < 8; ++i)
    EXPECT_EQ(Palettes::NTSCOriginal[i], ntscGrey[i]) << i;
  EXPECT_EQ(Palettes::NTSCOriginal[0x10], 0x391701u);
  EXPECT_EQ(Palettes::NTSCOriginal[0x11], 0x5E2304u);
  EXPECT_EQ(Palettes::NTSCOriginal[0x12], 0x833008u);
  // Most odd entries are colours of their own.
  int own = 0;
  for(int i = 1; i < 256; i += 2)
    own += Palettes::NTSCOriginal[i] != Palettes::NTSCOriginal[i - 1];
  // There are 128 odd entries, so at most 8 may equal the even entry before them.
  EXPECT_GE(own, 120);

  const uInt32 palGrey[8] = { 0x000000, 0x242424, 0x484848, 0x6D6D6D, 0x919191, 0xB6B6B6, 0xDADADA, 0xFFFFFF };
  for(int k = 0; k < 8; ++k)
    EXPECT_EQ(Palettes::PALOriginal[2 * k], palGrey[k]) << k;
  // The loop stops before 255, which has its own expected value below.
  for(int i = 1; i < 255; i += 2)
    EXPECT_EQ(Palettes::PALOriginal[i], Palettes::PALOriginal[i - 1]) << std::hex << i;
  EXPECT_EQ(Palettes::PALOriginal[255], 0xF4FFFFu);
}

TEST(PaletteTest, Z26FamilyKeepsItsFixedEntriesAndRepeatsEvenEntries)
{
  const uInt32 ntsc[16] = { 0x000000, 0x505050, 0x646464, 0x787878, 0x8C8C8C, 0xA0A0A0, 0xB4B4B4, 0xC8C8C8,
                            0x445400, 0x586800, 0x6C7C00, 0x809000, 0x94A414, 0xA8B828, 0xBCCC3C, 0xD0E050 };
  const uInt32 pal[8] = { 0x000000, 0x4C4C4C, 0x606060, 0x747474, 0x888888, 0x9C9C9C, 0xB0B0B0, 0xC4C4C4 };
  // Maps k to the even entries of rows 0 and 1: k = 9 gives 16 + 2 = 0x12, expected to be
  // 0x586800.
  for(int k = 0; k < 16; ++k)
    EXPECT_EQ(Palettes::NTSCZ26[(k / 8) * 16 + 2 * (k % 8)], ntsc[k]) << k;
  for(int k = 0; k < 8; ++k)
    EXPECT_EQ(Palettes::PALZ26[2 * k], pal[k]) << k;
  for(int i = 1; i < 256; i += 2)
  {
    EXPECT_EQ(Palettes::NTSCZ26[i], Palettes::NTSCZ26[i - 1]) << std::hex << i;
    EXPECT_EQ(Palettes::PALZ26[i], Palettes::PALZ26[i - 1]) << std::hex << i;
  }
}

TEST(PaletteTest, EveryTableIsRgbWithBrightnessRisingAlongEachRow)
{
  for(int n = 0; n < 6; ++n)
  {
    const uInt32* t = ourAll[n];
    // The top byte must be zero, leaving a plain 0x00RRGGBB value.
    for(int i = 0; i < 256; ++i)
      ASSERT_EQ(t[i] & 0xFF000000u, 0u) << n << " " << i;
    // Luminance steps 0..7 of a row get brighter (hue rows of every family, greys too).
    for(int row = 0; row < 16; ++row)
      for(int k = 1; k < 8; ++k)
        EXPECT_GT(luma(t[row * 16 + 2 * k]), luma(t[row * 16 + 2 * k - 2]))
            << "table " << n << " row " << row << " step " << k;
    // Tables of one family differ from each other and from other families.
    for(int m = n + 1; m < 6; ++m)
    {
      // Some matches are normal, since entry 0 is black in all six tables. The limit is half of
      // the 256 entries, and starting m at n + 1 compares each pair once.
      int same = 0;
      for(int i = 0; i < 256; ++i) same += ourAll[m][i] == t[i];
      EXPECT_LT(same, 128) << n << " vs " << m;
    }
  }
}

}  // namespace
