#ifndef TIA_TABLES_HPP
#define TIA_TABLES_HPP

#include "bspf.hpp"

// Everything the TIA looks up while drawing or handling a register write: object
// shapes per pixel, playfield bits, collision pairs, horizontal motion and the delays
// of register writes. The tables are shared by every TIA; computeAllTables() fills the
// built ones (it is cheap and idempotent; each TIA constructor calls it).
//
// Mask rows. For an object at position p (0..159) the TIA takes the row starting at
// entry 160 - (p & 0xFC) of alignment p & 3; element x (0..159) of that row is the
// object's base pattern at (x - p) mod 160. Every row handed out starts on a 4-byte
// boundary, so a drawing loop may test four mask bytes with one 32-bit load.
class TIATables
{
  public:
    static void computeAllTables();

    // Row pointers for an object at position pos (0..159).
    static const uInt8* ballRow(uInt32 pos, uInt32 size)
    {
      return &BallMasks[pos & 3][size & 3][160 - (pos & 0xFC)];
    }
    static const uInt8* missileRow(uInt32 pos, uInt32 copies, uInt32 size)
    {
      return &MissileMasks[pos & 3][copies & 7][size & 3][160 - (pos & 0xFC)];
    }
    static const uInt8* playerRow(uInt32 pos, bool skipFirst, uInt32 mode)
    {
      return &PlayerMasks[pos & 3][skipFirst ? 1 : 0][mode & 7][160 - (pos & 0xFC)];
    }

    // Fills a TIA's priority table: [half][object bits | score | priority] gives the
    // colour register index (0 COLUBK, 1 COLUPF, 2 COLUP0, 3 COLUP1).
    static void buildPriorityTable(uInt8 table[2][256]);

    // Built tables.
    alignas(4) static uInt8 BallMasks[4][4][320];               // [alignment][size][x], 0 or 1
    alignas(4) static uInt8 MissileMasks[4][8][4][320];         // [alignment][copies][size][x]
    alignas(4) static uInt8 PlayerMasks[4][2][8][320];          // [alignment][skip first][mode][x], bit of GRP
    alignas(4) static uInt8 BlankMask[640];                     // all 0
    static uInt32 PlayfieldBits[2][160];                        // [reflect][x], one PF bit
    static uInt8 ReflectTable[256];                             // bit-reversed byte
    static uInt16 CollisionTable[64];                           // [object bits] -> latch bits
    static Int8 PlayerPositionResetWhenTable[8][160][160];      // [mode][old pos][new pos]

    // Constant tables.
    static const Int16 RegisterDelays[64];     // colour clocks drawn past a write; -1: playfield
    static const uInt32 PlayfieldDelays[4];    // by (hpos / 3) & 3
    static const uInt8 HmoveBlankCycles[76];   // by CPU cycle of HMOVE in the line
    static const Int32 MotionTable[76][16];    // [CPU cycle of HMOVE][motion nibble]

    // Collision latch bits (CollisionTable entries, TIA collision register).
    enum Collision
    {
      M0P1 = 0x0001, M0P0 = 0x0002, M1P0 = 0x0004, M1P1 = 0x0008,
      P0PF = 0x0010, P0BL = 0x0020, P1PF = 0x0040, P1BL = 0x0080,
      M0PF = 0x0100, M0BL = 0x0200, M1PF = 0x0400, M1BL = 0x0800,
      BLPF = 0x1000, P0P1 = 0x2000, M0M1 = 0x4000
    };

  private:
    static void computeBallMaskTable();
    static void computeCollisionTable();
    static void computeMissileMaskTable();
    static void computePlayerMaskTable();
    static void computePlayerPositionResetWhenTable();
    static void computeReflectTable();
    static void computePlayfieldMaskTable();
};

#endif
