/*
 * Builds the lookup tables for drawing, collisions and player repositioning, and holds the
 * constant delay and motion tables. The three shape builders each paint a 160-pixel line with the
 * object at position 0, and spreadRows() turns it into the four alignments the row functions
 * choose from. ourCopies places the copies for missiles, players and the reset table alike, so a
 * change there moves all three. No builder reads another's result, so their order is free, but
 * computeAllTables() must run before a built table is used.
 */
#include "TIATables.hpp"

#include <cstring>

// Alignment is the first index, so the rows of one shape lie a whole alignment block apart. Row
// starts run from 160 down to 4 for positions 0 to 159, and 160 entries from there end at 319 at
// the latest, so 320 are enough.
alignas(4) uInt8 TIATables::BallMasks[4][4][320];
alignas(4) uInt8 TIATables::MissileMasks[4][8][4][320];
alignas(4) uInt8 TIATables::PlayerMasks[4][2][8][320];
alignas(4) uInt8 TIATables::BlankMask[640];
uInt32 TIATables::PlayfieldBits[2][160];
uInt8 TIATables::ReflectTable[256];
uInt16 TIATables::CollisionTable[64];
// Holds -1 where the new position falls in a copy's four-pixel start delay, 1 where it falls on a
// copy being shown, and 0 elsewhere.
Int8 TIATables::PlayerPositionResetWhenTable[8][160][160];

namespace {

// Copy starts (pixels from the object's position) for the eight NUSIZ copy modes.
// Modes 5 and 7 are the single double- and quad-width copies.
struct CopyList { uInt32 count; uInt32 start[3]; };
// Starts past the count are filler that no builder reads. For missiles, modes 5 and 7 are plain
// single copies; only the player code widens them.
const CopyList ourCopies[8] = {
  { 1, { 0, 0, 0 } }, { 2, { 0, 16, 0 } }, { 2, { 0, 32, 0 } }, { 3, { 0, 16, 32 } },
  { 2, { 0, 64, 0 } }, { 1, { 0, 0, 0 } }, { 3, { 0, 32, 64 } }, { 1, { 0, 0, 0 } }
};

// Turns a 160-entry base pattern into the four alignments of a 320-entry row set:
// alignment a is the repeated pattern shifted right by a.
void spreadRows(const uInt8 base[160], uInt8* alignment0, uInt32 alignmentStride)
{
  uInt8 twice[320];
  for(uInt32 x = 0; x < 320; ++x)
    twice[x] = base[x % 160];
  for(uInt32 a = 0; a < 4; ++a)
  {
    uInt8* row = alignment0 + a * alignmentStride;
    // Adding 320 keeps the unsigned difference from going below zero when y < a. For position 6
    // the row comes from alignment 2 at entry 160 - 4 = 156; its pixel 6 is entry 162, which holds
    // twice[160] = base[0].
    for(uInt32 y = 0; y < 320; ++y)
      row[y] = twice[(y + 320 - a) % 320];
  }
}

}  // namespace

void TIATables::computeAllTables()
{
  std::memset(BlankMask, 0, sizeof(BlankMask));
  computeBallMaskTable();
  computeCollisionTable();
  computeMissileMaskTable();
  computePlayerMaskTable();
  computePlayerPositionResetWhenTable();
  computeReflectTable();
  computePlayfieldMaskTable();
}

void TIATables::computeBallMaskTable()
{
  for(uInt32 size = 0; size < 4; ++size)
  {
    uInt8 base[160] = { 0 };
    // Size n is 1 << n pixels wide: 1, 2, 4 or 8.
    for(uInt32 x = 0; x < (1u << size); ++x)
      base[x] = 1;
    spreadRows(base, &BallMasks[0][size][0], sizeof(BallMasks[0]));
  }
}

void TIATables::computeMissileMaskTable()
{
  for(uInt32 copies = 0; copies < 8; ++copies)
    for(uInt32 size = 0; size < 4; ++size)
    {
      uInt8 base[160] = { 0 };
      // Copies 6 with size 3 sets pixels 0-7, 32-39 and 64-71.
      const CopyList& list = ourCopies[copies];
      for(uInt32 i = 0; i < list.count; ++i)
        for(uInt32 x = 0; x < (1u << size); ++x)
          base[(list.start[i] + x) % 160] = 1;
      spreadRows(base, &MissileMasks[0][copies][size][0], sizeof(MissileMasks[0]));
    }
}

void TIATables::computePlayerMaskTable()
{
  // The skip set leaves out the copy at the object's own position, so modes with a single copy
  // have empty rows there.
  for(uInt32 skip = 0; skip < 2; ++skip)
    for(uInt32 mode = 0; mode < 8; ++mode)
    {
      uInt8 base[160] = { 0 };
      if(mode == 5 || mode == 7)
      {
        // Double and quad width start one pixel later than a normal copy.
        const uInt32 scale = (mode == 5) ? 2 : 4;
        // Each graphics bit covers scale pixels: at quad width pixels 1-4 hold 0x80 and pixels
        // 29-32 hold 0x01.
        if(skip == 0)
          for(uInt32 x = 1; x <= 8 * scale; ++x)
            base[x] = uInt8(0x80 >> ((x - 1) / scale));
      }
      else
      {
        // Each entry holds the one graphics bit shown at that pixel, bit 7 leftmost, so ANDing it
        // with the graphics byte tells whether the pixel is lit. With skip, mode 3 keeps 16-23 and
        // 32-39.
        const CopyList& list = ourCopies[mode];
        for(uInt32 i = (skip ? 1 : 0); i < list.count; ++i)
          for(uInt32 x = 0; x < 8; ++x)
            base[(list.start[i] + x) % 160] = uInt8(0x80 >> x);
      }
      spreadRows(base, &PlayerMasks[0][skip][mode][0], sizeof(PlayerMasks[0]));
    }
}

void TIATables::computePlayerPositionResetWhenTable()
{
  for(uInt32 mode = 0; mode < 8; ++mode)
  {
    const CopyList& list = ourCopies[mode];
    const uInt32 width = (mode == 5) ? 16 : (mode == 7) ? 32 : 8;
    for(uInt32 oldx = 0; oldx < 160; ++oldx)
    {
      Int8* row = PlayerPositionResetWhenTable[mode][oldx];
      std::memset(row, 0, 160);
      for(uInt32 i = 0; i < list.count; ++i)
      {
        // This can pass 159, hence the modulo below. In mode 1 from 150, the first copy marks
        // 150-153 as delay and 154-159 and 0-1 as shown; the second starts at 166 and marks 6-9
        // and 10-17.
        const uInt32 start = oldx + list.start[i];
        for(uInt32 d = 0; d < 4; ++d)             // start delay of the copy
          row[(start + d) % 160] = -1;
        for(uInt32 d = 4; d < 4 + width; ++d)     // copy being shown
          row[(start + d) % 160] = 1;
      }

      // Copies of one mode do not overlap: the closest starts are 16 apart and a normal copy takes
      // 4 + 8 = 12. Each copy thus adds 4 to the first count and 8, 16 or 32 to the second; a
      // remainder would mean one copy had overwritten part of another.
      int s1 = 0, s2 = 0;
      for(uInt32 newx = 0; newx < 160; ++newx)
      {
        if(row[newx] == -1) ++s1;
        else if(row[newx] == 1) ++s2;
      }
      VCS_ASSERT((s1 % 4 == 0) && (s2 % 8 == 0));
    }
  }
}

void TIATables::computeReflectTable()
{
  for(uInt32 v = 0; v < 256; ++v)
  {
    // Bit n moves to bit 7 - n: 0x13 becomes 0xC8.
    uInt32 r = 0;
    for(uInt32 bit = 0; bit < 8; ++bit)
      if(v & (1u << bit))
        r |= 0x80u >> bit;
    ReflectTable[v] = uInt8(r);
  }
}

void TIATables::computePlayfieldMaskTable()
{
  // PF layout: bits 0-3 = PF0 bits 4-7, bits 4-11 = PF1 (bit 7 first), bits 12-19 = PF2.
  for(uInt32 x = 0; x < 80; ++x)
  {
    // Each PF bit covers four pixels, so 20 bits fill 80. The outer parts run upwards from bits 0
    // and 12, the middle one downwards: pixel 16 gives 0x800 and pixel 47 gives 0x10.
    uInt32 bit;
    if(x < 16)      bit = 1u << (x / 4);
    else if(x < 48) bit = 0x800u >> ((x - 16) / 4);
    else            bit = 0x1000u << ((x - 48) / 4);
    // The left half does not depend on reflection; without reflection the right half repeats it.
    PlayfieldBits[0][x] = PlayfieldBits[1][x] = PlayfieldBits[0][x + 80] = bit;
  }
  for(uInt32 x = 80; x < 160; ++x)
  {
    // Reflected, pixel x shows the bit of pixel 159 - x: 80 gives bit 19, as 79 does, and 159
    // gives bit 0.
    uInt32 bit;
    if(x < 112)      bit = 0x80000u >> ((x - 80) / 4);
    else if(x < 144) bit = 0x10u << ((x - 112) / 4);
    else             bit = 0x8u >> ((x - 144) / 4);
    PlayfieldBits[1][x] = bit;
  }
}

void TIATables::computeCollisionTable()
{
  // The masks are the object bits: 0x01 player 0, 0x02 missile 0, 0x04 player 1, 0x08 missile 1,
  // 0x10 ball, 0x20 playfield. Six objects make 15 pairs, with one latch bit each.
  struct Pair { uInt8 a, b; uInt16 latch; };
  static const Pair pairs[15] = {
    { 0x02, 0x04, M0P1 }, { 0x02, 0x01, M0P0 }, { 0x08, 0x01, M1P0 }, { 0x08, 0x04, M1P1 },
    { 0x01, 0x20, P0PF }, { 0x01, 0x10, P0BL }, { 0x04, 0x20, P1PF }, { 0x04, 0x10, P1BL },
    { 0x02, 0x20, M0PF }, { 0x02, 0x10, M0BL }, { 0x08, 0x20, M1PF }, { 0x08, 0x10, M1BL },
    { 0x10, 0x20, BLPF }, { 0x01, 0x04, P0P1 }, { 0x02, 0x08, M0M1 }
  };
  for(uInt32 e = 0; e < 64; ++e)
  {
    // Player 0, missile 0 and playfield together (0x23) give 0x0002 | 0x0010 | 0x0100 = 0x0112; a
    // single object sets nothing.
    uInt16 latches = 0;
    for(const Pair& p : pairs)
      if((e & p.a) && (e & p.b))
        latches |= p.latch;
    CollisionTable[e] = latches;
  }
}

void TIATables::buildPriorityTable(uInt8 table[2][256])
{
  for(uInt32 half = 0; half < 2; ++half)
    for(uInt32 e = 0; e < 256; ++e)
    {
      const bool pf = e & 0x20, bl = e & 0x10;
      const bool p0 = e & 0x03, p1 = e & 0x0C;   // player or its missile
      uInt8 colour;
      // Priority (0x80) puts playfield and ball in front and ignores score mode (0x40): 0xE1 gives
      // 1 in both halves, while 0x60 gives 2 in the first and 3 in the second. Without priority
      // the ball comes last, so where it meets the playfield in score mode the score colour shows.
      if(e & 0x80)
        colour = (pf || bl) ? 1 : p0 ? 2 : p1 ? 3 : 0;
      else if(p0)
        colour = 2;
      else if(p1)
        colour = 3;
      else if(pf)
        colour = (e & 0x40) ? (half == 0 ? 2 : 3) : 1;   // score mode recolours only PF
      else
        colour = bl ? 1 : 0;
      table[half][e] = colour;
    }
}

// Indexed by register address. The -1 at 0D to 0F is a marker and must not be added as a delay:
// the value comes from PlayfieldDelays instead.
const Int16 TIATables::RegisterDelays[64] = {
   0,  1,  0,  0,  8,  8,  0,  0,  0,  0,  0,  1,  1, -1, -1, -1,   // 00-0F
   0,  0,  8,  8,  8,  0,  0,  0,  0,  0,  0,  1,  1,  0,  0,  0,   // 10-1F
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 20-2F
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0    // 30-3F
};

// Each delay carries a write to a playfield bit boundary, four clocks apart: hpos 0, 3, 6 and 9
// become 4, 8, 8 and 12. The pattern repeats every four CPU cycles, or 12 colour clocks.
const uInt32 TIATables::PlayfieldDelays[4] = { 4, 5, 2, 3 };

// Cycle 75 goes with the start of the line, as in MotionTable, whose row 75 equals row 0.
const uInt8 TIATables::HmoveBlankCycles[76] = {
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,   // 0-20
  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 21-47
  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 48-74
  1                                                                    // 75
};

// Position change of an HMOVE at CPU cycle x of the line for motion nibble h. Early in
// the line and at cycle 75 every nibble moves normally (h 0..7 left by h, 8..15 right by
// 16 - h); cycles 4..20 and 55..74 cut the motion short; cycles 21..54 move nothing.
const Int32 TIATables::MotionTable[76][16] = {
  {   0,  -1,  -2,  -3,  -4,  -5,  -6,  -7,   8,   7,   6,   5,   4,   3,   2,   1 },  // 0
  {   0,  -1,  -2,  -3,  -4,  -5,  -6,  -7,   8,   7,   6,   5,   4,   3,   2,   1 },  // 1
  {   0,  -1,  -2,  -3,  -4,  -5,  -6,  -7,   8,   7,   6,   5,   4,   3,   2,   1 },  // 2
  {   0,  -1,  -2,  -3,  -4,  -5,  -6,  -7,   8,   7,   6,   5,   4,   3,   2,   1 },  // 3
  {   0,  -1,  -2,  -3,  -4,  -5,  -6,  -6,   8,   7,   6,   5,   4,   3,   2,   1 },  // 4
  {   0,  -1,  -2,  -3,  -4,  -5,  -5,  -5,   8,   7,   6,   5,   4,   3,   2,   1 },  // 5
  {   0,  -1,  -2,  -3,  -4,  -5,  -5,  -5,   8,   7,   6,   5,   4,   3,   2,   1 },  // 6
  {   0,  -1,  -2,  -3,  -4,  -4,  -4,  -4,   8,   7,   6,   5,   4,   3,   2,   1 },  // 7
  {   0,  -1,  -2,  -3,  -3,  -3,  -3,  -3,   8,   7,   6,   5,   4,   3,   2,   1 },  // 8
  {   0,  -1,  -2,  -2,  -2,  -2,  -2,  -2,   8,   7,   6,   5,   4,   3,   2,   1 },  // 9
  {   0,  -1,  -2,  -2,  -2,  -2,  -2,  -2,   8,   7,   6,   5,   4,   3,   2,   1 },  // 10
  {   0,  -1,  -1,  -1,  -1,  -1,  -1,  -1,   8,   7,   6,   5,   4,   3,   2,   1 },  // 11
  {   0,   0,   0,   0,   0,   0,   0,   0,   8,   7,   6,   5,   4,   3,   2,   1 },  // 12
  {   1,   1,   1,   1,   1,   1,   1,   1,   8,   7,   6,   5,   4,   3,   2,   1 },  // 13
  {   1,   1,   1,   1,   1,   1,   1,   1,   8,   7,   6,   5,   4,   3,   2,   1 },  // 14
  {   2,   2,   2,   2,   2,   2,   2,   2,   8,   7,   6,   5,   4,   3,   2,   2 },  // 15
  {   3,   3,   3,   3,   3,   3,   3,   3,   8,   7,   6,   5,   4,   3,   3,   3 },  // 16
  {   4,   4,   4,   4,   4,   4,   4,   4,   8,   7,   6,   5,   4,   4,   4,   4 },  // 17
  {   4,   4,   4,   4,   4,   4,   4,   4,   8,   7,   6,   5,   4,   4,   4,   4 },  // 18
  {   5,   5,   5,   5,   5,   5,   5,   5,   8,   7,   6,   5,   5,   5,   5,   5 },  // 19
  {   6,   6,   6,   6,   6,   6,   6,   6,   8,   7,   6,   6,   6,   6,   6,   6 },  // 20
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 21
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 22
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 23
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 24
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 25
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 26
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 27
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 28
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 29
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 30
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 31
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 32
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 33
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 34
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 35
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 36
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 37
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 38
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 39
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 40
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 41
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 42
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 43
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 44
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 45
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 46
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 47
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 48
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 49
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 50
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 51
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 52
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 53
  {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // 54
  {   0,   0,   0,   0,   0,   0,   0,  -1,   0,   0,   0,   0,   0,   0,   0,   0 },  // 55
  {   0,   0,   0,   0,   0,   0,  -1,  -2,   0,   0,   0,   0,   0,   0,   0,   0 },  // 56
  {   0,   0,   0,   0,   0,  -1,  -2,  -3,   0,   0,   0,   0,   0,   0,   0,   0 },  // 57
  {   0,   0,   0,   0,   0,  -1,  -2,  -3,   0,   0,   0,   0,   0,   0,   0,   0 },  // 58
  {   0,   0,   0,   0,  -1,  -2,  -3,  -4,   0,   0,   0,   0,   0,   0,   0,   0 },  // 59
  {   0,   0,   0,  -1,  -2,  -3,  -4,  -5,   0,   0,   0,   0,   0,   0,   0,   0 },  // 60
  {   0,   0,  -1,  -2,  -3,  -4,  -5,  -6,   0,   0,   0,   0,   0,   0,   0,   0 },  // 61
  {   0,   0,  -1,  -2,  -3,  -4,  -5,  -6,   0,   0,   0,   0,   0,   0,   0,   0 },  // 62
  {   0,  -1,  -2,  -3,  -4,  -5,  -6,  -7,   0,   0,   0,   0,   0,   0,   0,   0 },  // 63
  {  -1,  -2,  -3,  -4,  -5,  -6,  -7,  -8,   0,   0,   0,   0,   0,   0,   0,   0 },  // 64
  {  -2,  -3,  -4,  -5,  -6,  -7,  -8,  -9,   0,   0,   0,   0,   0,   0,   0,  -1 },  // 65
  {  -2,  -3,  -4,  -5,  -6,  -7,  -8,  -9,   0,   0,   0,   0,   0,   0,   0,  -1 },  // 66
  {  -3,  -4,  -5,  -6,  -7,  -8,  -9, -10,   0,   0,   0,   0,   0,   0,  -1,  -2 },  // 67
  {  -4,  -5,  -6,  -7,  -8,  -9, -10, -11,   0,   0,   0,   0,   0,  -1,  -2,  -3 },  // 68
  {  -5,  -6,  -7,  -8,  -9, -10, -11, -12,   0,   0,   0,   0,  -1,  -2,  -3,  -4 },  // 69
  {  -5,  -6,  -7,  -8,  -9, -10, -11, -12,   0,   0,   0,   0,  -1,  -2,  -3,  -4 },  // 70
  {  -6,  -7,  -8,  -9, -10, -11, -12, -13,   0,   0,   0,  -1,  -2,  -3,  -4,  -5 },  // 71
  {  -7,  -8,  -9, -10, -11, -12, -13, -14,   0,   0,  -1,  -2,  -3,  -4,  -5,  -6 },  // 72
  {  -8,  -9, -10, -11, -12, -13, -14, -15,   0,  -1,  -2,  -3,  -4,  -5,  -6,  -7 },  // 73
  {  -8,  -9, -10, -11, -12, -13, -14, -15,   0,  -1,  -2,  -3,  -4,  -5,  -6,  -7 },  // 74
  {   0,  -1,  -2,  -3,  -4,  -5,  -6,  -7,   8,   7,   6,   5,   4,   3,   2,   1 }   // 75
};

