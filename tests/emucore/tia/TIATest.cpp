// TIA register behaviour, driven by writing registers through the bus at chosen colour
// clocks (the CPU is attached but idle). Kernel-driven tests are in TIAKernelTest.cpp.
#include "TiaHarness.hpp"

#include "Deserializer.hpp"
#include "Controller.hpp"
#include "Event.hpp"
#include "Serializer.hpp"
#include "System.hpp"
#include "TIA.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

typedef TiaHarness::PropertyList Props;

enum Reg : uInt8
{
  VSYNC = 0x00, VBLANK = 0x01, WSYNC = 0x02, NUSIZ0 = 0x04, NUSIZ1 = 0x05,
  COLUP0 = 0x06, COLUP1 = 0x07, COLUPF = 0x08, COLUBK = 0x09, CTRLPF = 0x0A,
  REFP0 = 0x0B, REFP1 = 0x0C, PF0 = 0x0D, PF1 = 0x0E, PF2 = 0x0F,
  RESP0 = 0x10, RESP1 = 0x11, RESM0 = 0x12, RESM1 = 0x13, RESBL = 0x14,
  GRP0 = 0x1B, GRP1 = 0x1C, ENAM0 = 0x1D, ENAM1 = 0x1E, ENABL = 0x1F,
  HMP0 = 0x20, HMP1 = 0x21, HMM0 = 0x22, HMM1 = 0x23, HMBL = 0x24,
  VDELP0 = 0x25, VDELP1 = 0x26, VDELBL = 0x27, RESMP0 = 0x28, RESMP1 = 0x29,
  HMOVE = 0x2A, HMCLR = 0x2B, CXCLR = 0x2C,
  // reads
  CXM0P = 0x00, CXM1P = 0x01, CXP0FB = 0x02, CXP1FB = 0x03, CXM0FB = 0x04, CXM1FB = 0x05,
  CXBLPF = 0x06, CXPPMM = 0x07, INPT0 = 0x08, INPT1 = 0x09, INPT2 = 0x0A, INPT3 = 0x0B,
  INPT4 = 0x0C, INPT5 = 0x0D
};

using namespace tiapicture;

void standardColours(TiaHarness& h)
{
  h.poke(COLUBK, kBK);
  h.poke(COLUPF, kPF);
  h.poke(COLUP0, kP0);
  h.poke(COLUP1, kP1);
}

// Resets an object to a column with a write on `line`: a player lands at hpos - 63,
// a missile or the ball at hpos - 64 (so players reach columns 0 mod 3, the others
// columns 2 mod 3).
void placeAt(TiaHarness& h, int line, Reg reg, int column)
{
  const int hpos = (reg == RESP0 || reg == RESP1) ? column + 63 : column + 64;
  h.at(line, hpos);
  h.poke(reg, 0);
}

string saveTia(TiaHarness& h)
{
  Serializer out;
  out.openMemory();
  EXPECT_TRUE(h.tia().save(out));
  return out.data();
}

bool loadTia(TiaHarness& h, const string& bytes)
{
  Deserializer in;
  in.openMemory(bytes);
  return h.tia().load(in);
}

// The state record: the name "TIA" (4-byte length and 3 bytes), then 4 bytes per field.
void setField(string& record, int field, uInt32 value)
{
  const size_t at = 7 + 4 * size_t(field);
  ASSERT_LE(at + 4, record.size());
  for(int i = 0; i < 4; ++i)
    record[at + i] = char((value >> (8 * i)) & 0xFF);
}

uInt32 getField(const string& record, int field)
{
  const size_t at = 7 + 4 * size_t(field);
  uInt32 v = 0;
  for(int i = 0; i < 4; ++i)
    v |= uInt32(uInt8(record[at + i])) << (8 * i);
  return v;
}

enum Field
{
  FrameStartField = 0, LastUpdateField = 3, ClocksLeftField = 4, VsyncEndField = 7,
  Colup0Field = 13, CtrlpfField = 17, PriorityField = 18, PfField = 21, Grp0Field = 22,
  Hmp0Field = 30, HmblField = 34, CollisionField = 40, Posp0Field = 41, PosblField = 45,
  HmoveClockField = 48, DriftStepField = 51, DumpReleaseField = 53, kFields = 54
};

// ---------------------------------------------------------------------------------------

TEST(TIATest, DrawsWithTheRegisterValueInForceAtEachClock)
{
  TiaHarness h;
  h.at(1, 0);
  h.poke(COLUBK, kBK | 1);               // bit 0 is not stored
  h.at(2, 68 + 40);                      // pixel 40 of line 2
  h.poke(COLUBK, kP0);
  h.at(3, 3);
  h.sync();
  EXPECT_EQ(picture(h, 1), std::string(Line()));
  EXPECT_EQ(picture(h, 2), std::string(Line().with(40, 159, '0')));
  EXPECT_EQ(h.tia().colorRegister(0), 0x86868686u);
}

TEST(TIATest, PlayfieldWritesTakeEffectAfterTheirPhaseDelay)
{
  struct Case { int hpos; int firstPixel; };
  const Case cases[] = {
    { 96, 32 },    // (96 / 3) & 3 = 0: 4 clocks later
    { 99, 36 },    // phase 1: 5 clocks
    { 102, 36 },   // phase 2: 2 clocks
    { 105, 40 },   // phase 3: 3 clocks
  };
  for(const Case& c : cases)
  {
    TiaHarness h;
    h.at(1, 0);
    standardColours(h);
    h.at(2, c.hpos);
    h.poke(PF1, 0xFF);                   // pixels 16..47 and 96..127
    h.at(4, 3);
    h.sync();
    EXPECT_EQ(picture(h, 2), std::string(Line().with(c.firstPixel, 47, 'F').with(96, 127, 'F'))) << c.hpos;
    EXPECT_EQ(picture(h, 3), std::string(Line().with(16, 47, 'F').with(96, 127, 'F'))) << c.hpos;
  }
}

TEST(TIATest, PlayfieldRepeatReflectAndMidLineReflection)
{
  TiaHarness h;
  h.at(1, 0);
  standardColours(h);
  h.poke(PF0, 0x10);                     // pixels 0..3
  h.poke(PF1, 0x01);                     // pixels 44..47
  h.poke(PF2, 0x80);                     // pixels 76..79
  h.at(3, 0);
  h.poke(CTRLPF, 0x01);
  h.at(5, 68 + 76);                      // hpos 144 (up to 146): still changes this line
  h.poke(CTRLPF, 0x00);
  h.at(6, 68 + 79);                      // hpos 147: from the next line on
  h.poke(CTRLPF, 0x01);
  h.at(8, 3);
  h.sync();
  const std::string repeat = Line().with(0, 3, 'F').with(44, 47, 'F').with(76, 79, 'F')
                                   .with(80, 83, 'F').with(124, 127, 'F').with(156, 159, 'F');
  const std::string reflect = Line().with(0, 3, 'F').with(44, 47, 'F').with(76, 79, 'F')
                                    .with(80, 83, 'F').with(112, 115, 'F').with(156, 159, 'F');
  EXPECT_EQ(picture(h, 2), repeat);
  EXPECT_EQ(picture(h, 3), reflect);
  EXPECT_EQ(picture(h, 5), repeat);
  EXPECT_EQ(picture(h, 6), repeat);
  EXPECT_EQ(picture(h, 7), reflect);
}

TEST(TIATest, WsyncSkipsToTheNextLine)
{
  TiaHarness h;
  struct Case { int hpos; uInt32 skipped; };
  const Case cases[] = { { 0, 0 }, { 3, 75 }, { 111, 39 }, { 225, 1 } };
  int line = 1;
  for(const Case& c : cases)
  {
    h.at(line, c.hpos);
    const uInt32 before = h.system().cycles();
    h.poke(WSYNC, 0);
    EXPECT_EQ(h.system().cycles() - before, c.skipped) << c.hpos;
    line += 2;
  }
}

TEST(TIATest, PlayerResetColumnAndTheCopyInProgress)
{
  TiaHarness h;
  h.at(1, 0);
  standardColours(h);
  h.poke(GRP0, 0xFF);

  h.at(2, 30);                           // in horizontal blank: column 3
  h.poke(RESP0, 0);
  EXPECT_EQ(h.tia().playerPosition(0), 3);

  h.at(4, 105);                          // pixel 37, far from the copy at 3: column 42,
  h.poke(RESP0, 0);                      // not drawn again on this line
  EXPECT_EQ(h.tia().playerPosition(0), 42);

  h.at(6, 111);                          // pixel 43, inside the copy at 42: it is finished
  h.poke(RESP0, 0);                      // first, then the player is at 48
  EXPECT_EQ(h.tia().playerPosition(0), 48);

  h.at(8, 114);                          // pixel 46: new column 51 lies in the start delay
  h.poke(RESP0, 0);                      // of the copy at 48: shown on this line already
  EXPECT_EQ(h.tia().playerPosition(0), 51);

  h.at(10, 225);                         // wraps: column 2
  h.poke(RESP0, 0);
  EXPECT_EQ(h.tia().playerPosition(0), 2);
  h.at(12, 3);
  h.sync();

  EXPECT_EQ(picture(h, 2), std::string(Line().with(3, 10, '0')));
  EXPECT_EQ(picture(h, 3), std::string(Line().with(3, 10, '0')));
  EXPECT_EQ(picture(h, 4), std::string(Line().with(3, 10, '0')));
  EXPECT_EQ(picture(h, 5), std::string(Line().with(42, 49, '0')));
  EXPECT_EQ(picture(h, 6), std::string(Line().with(42, 49, '0')));
  EXPECT_EQ(picture(h, 7), std::string(Line().with(48, 55, '0')));
  EXPECT_EQ(picture(h, 8), std::string(Line().with(51, 58, '0')));
  EXPECT_EQ(picture(h, 9), std::string(Line().with(51, 58, '0')));
  EXPECT_EQ(picture(h, 10), std::string(Line().with(51, 58, '0')));
  EXPECT_EQ(picture(h, 11), std::string(Line().with(2, 9, '0')));
}

TEST(TIATest, PlayerResetAtClocksBetweenCpuCycles)
{
  // A frame whose phase is 2 clocks off the CPU cycles (as a state record may carry)
  // reaches hpos 68 and 227.
  TiaHarness h;
  string record = saveTia(h);
  setField(record, FrameStartField, uInt32(-2));
  setField(record, 1, uInt32(-2));                  // display start
  setField(record, 2, uInt32(-2 + 228 * 262));      // display stop
  setField(record, LastUpdateField, uInt32(-2));
  ASSERT_TRUE(loadTia(h, record));
  ASSERT_EQ(h.tia().frameStartClock(), -2);

  h.at(2, 68);
  h.poke(RESP0, 0);
  EXPECT_EQ(h.tia().playerPosition(0), 5);
  h.at(3, 227);
  h.poke(RESP0, 0);
  EXPECT_EQ(h.tia().playerPosition(0), 4);
  h.at(4, 65);
  h.poke(RESP0, 0);
  EXPECT_EQ(h.tia().playerPosition(0), 3);
}

TEST(TIATest, MissileAndBallResetColumnsIncludingHmoveCases)
{
  struct Case { Reg reg; int hmoveAt; int writeAt; int column; };
  const Case cases[] = {
    { RESM0, -1, 30, 2 }, { RESM0, -1, 69, 5 }, { RESM0, -1, 225, 1 },
    { RESM0, 9, 69, 8 },                        // 60 clocks after HMOVE
    { RESM0, 12, 69, 5 },
    { RESM1, -1, 18, 2 }, { RESM1, 9, 18, 3 },
    { RESBL, -1, 69, 5 }, { RESBL, 6, 60, 10 }, { RESBL, 15, 69, 10 },
    { RESBL, 9, 18, 3 }, { RESBL, 9, 30, 6 }, { RESBL, 9, 27, 5 }, { RESBL, 9, 33, 2 },
  };
  for(const Case& c : cases)
  {
    TiaHarness h;
    if(c.hmoveAt >= 0)
    {
      h.at(3, c.hmoveAt);
      h.poke(HMOVE, 0);
    }
    h.at(3, c.writeAt);
    h.poke(c.reg, 0);
    const int got = c.reg == RESM0 ? h.tia().missilePosition(0)
                  : c.reg == RESM1 ? h.tia().missilePosition(1) : h.tia().ballPosition();
    EXPECT_EQ(got, c.column) << int(c.reg) << " hmove " << c.hmoveAt << " at " << c.writeAt;
  }
}

TEST(TIATest, HmoveMovesEveryObjectByTheMotionOfItsCycle)
{
  struct Case { int hpos; uInt8 nibble; int resetAt; int from; int to; };
  const Case cases[] = {
    { 0, 1, 105, 42, 41 }, { 0, 8, 105, 42, 50 }, { 0, 3, 66, 3, 0 }, { 0, 3, 225, 2, 159 },
    { 0, 8, 219, 156, 4 }, { 90, 7, 105, 42, 42 }, { 225, 15, 105, 42, 43 },
    { 45, 0, 105, 42, 44 }, { 222, 0, 105, 42, 34 }, { 60, 8, 105, 42, 50 },
    { 63, 8, 105, 42, 42 }, { 162, 7, 105, 42, 42 }, { 189, 7, 105, 42, 35 },
  };
  for(const Case& c : cases)
  {
    TiaHarness h;
    h.at(2, c.resetAt);
    h.poke(RESP0, 0);
    ASSERT_EQ(h.tia().playerPosition(0), c.from);
    h.poke(HMP0, uInt8(c.nibble << 4));
    h.at(4, c.hpos);
    h.poke(HMOVE, 0);
    EXPECT_EQ(h.tia().playerPosition(0), c.to) << "hpos " << c.hpos << " nibble " << int(c.nibble);
  }

  // All five objects, each with its own nibble; HMCLR stops further motion.
  TiaHarness h;
  placeAt(h, 2, RESP0, 42);
  placeAt(h, 3, RESP1, 60);
  placeAt(h, 4, RESM0, 80);
  placeAt(h, 5, RESM1, 101);
  placeAt(h, 6, RESBL, 122);
  h.poke(HMP0, 0x10); h.poke(HMP1, 0x20); h.poke(HMM0, 0x70); h.poke(HMM1, 0x80); h.poke(HMBL, 0xF0);
  h.at(8, 6);
  h.poke(HMOVE, 0);
  EXPECT_EQ(h.tia().playerPosition(0), 41);
  EXPECT_EQ(h.tia().playerPosition(1), 58);
  EXPECT_EQ(h.tia().missilePosition(0), 73);
  EXPECT_EQ(h.tia().missilePosition(1), 109);
  EXPECT_EQ(h.tia().ballPosition(), 123);
  h.advance(30);                         // past the motion of that HMOVE
  h.poke(HMCLR, 0);
  h.at(9, 6);
  h.poke(HMOVE, 0);
  EXPECT_EQ(h.tia().playerPosition(0), 41);
  EXPECT_EQ(h.tia().ballPosition(), 123);
}

TEST(TIATest, HmoveBlanksTheFirstEightPixels)
{
  struct Case { const char* blanks; const char* xstart; const char* width; bool blanked; };
  const Case cases[] = {
    { "YES", "0", "160", true }, { "NO", "0", "160", false }, { "YES", "8", "152", false },
  };
  for(const Case& c : cases)
  {
    TiaHarness h(Props{ { "Emulation.HmoveBlanks", c.blanks }, { "Display.XStart", c.xstart },
                   { "Display.Width", c.width } });
    h.at(1, 0);
    standardColours(h);
    h.at(2, 0);   h.poke(HMOVE, 0);      // cycle 0: this line
    h.at(4, 60);  h.poke(HMOVE, 0);      // cycle 20: this line
    h.at(6, 63);  h.poke(HMOVE, 0);      // cycle 21: no blank
    h.at(8, 225); h.poke(HMOVE, 0);      // cycle 75: the next line
    h.at(11, 3);
    h.sync();
    const std::string blank = std::string(Line().with(0, 7, 'k')).substr(std::atoi(c.xstart));
    const std::string plain = std::string(Line()).substr(std::atoi(c.xstart));
    for(int line = 1; line <= 10; ++line)
    {
      const bool expectBlank = c.blanked && (line == 2 || line == 4 || line == 9);
      EXPECT_EQ(picture(h, line), expectBlank ? blank : plain) << c.blanks << " " << c.xstart << " line " << line;
    }
  }
}

// A motion value changed after the ripple step it names has passed: the object never
// stops and moves 17 pixels on every later line (the effect behind Cosmic Ark's stars),
// until the next HMOVE.
TEST(TIATest, MotionThatNeverEndsMovesSeventeenPixelsALine)
{
  TiaHarness h;
  h.at(1, 0);
  standardColours(h);
  h.poke(ENAM0, 0x02);
  placeAt(h, 2, RESM0, 119);
  h.poke(HMM0, 0x70);
  h.at(4, 9);
  h.poke(HMOVE, 0);                      // cycle 3: moves M0 by -7
  EXPECT_EQ(h.tia().missilePosition(0), 112);
  h.at(4, 72);
  h.poke(HMM0, 0x60);                    // stop at step 14, whose compare came at +61
  EXPECT_EQ(h.tia().missilePosition(0), 112);

  const int expected[4] = { 95, 78, 61, 44 };
  for(int step = 0; step < 4; ++step)
  {
    h.at(5 + step, 3);
    h.sync();
    EXPECT_EQ(h.tia().missilePosition(0), expected[step]) << step;
  }
  h.at(10, 3);
  h.sync();
  for(int step = 0; step < 4; ++step)
    EXPECT_EQ(picture(h, 5 + step), std::string(Line().with(expected[step], expected[step], '0'))) << step;

  // Lines that are not drawn move it as well.
  h.at(30, 3);
  h.sync();
  EXPECT_EQ(h.tia().missilePosition(0), (44 - 22 * 17 % 160 + 160) % 160);

  // Another HMOVE ends it.
  h.at(31, 9);
  h.poke(HMCLR, 0);
  h.poke(HMOVE, 0);
  const int pos = h.tia().missilePosition(0);
  h.at(34, 3);
  h.sync();
  EXPECT_EQ(h.tia().missilePosition(0), pos);
}

TEST(TIATest, CollisionsOfEveryPairAndTheirRegisters)
{
  // Objects at pixel 53: P0, P1 at 51 (8 wide), M0, M1, BL at 53, PF2 bit 1 (52..55).
  auto setup = [](TiaHarness& h, uInt8 objects) {
    h.at(1, 0);
    standardColours(h);
    placeAt(h, 2, RESP0, 51);
    placeAt(h, 3, RESP1, 51);
    placeAt(h, 4, RESM0, 53);
    placeAt(h, 5, RESM1, 53);
    placeAt(h, 6, RESBL, 53);
    h.at(7, 0);
    if(objects & 0x01) h.poke(GRP0, 0xFF);
    if(objects & 0x02) h.poke(ENAM0, 0x02);
    if(objects & 0x04) h.poke(GRP1, 0xFF);
    if(objects & 0x08) h.poke(ENAM1, 0x02);
    if(objects & 0x10) h.poke(ENABL, 0x02);
    if(objects & 0x20) h.poke(PF2, 0x02);
    h.poke(CXCLR, 0);
    h.at(8, 3);
    h.sync();
  };

  struct Pair { uInt8 objects; Reg reg; uInt8 bits; };
  const Pair pairs[] = {
    { 0x06, CXM0P, 0x80 }, { 0x03, CXM0P, 0x40 }, { 0x09, CXM1P, 0x80 }, { 0x0C, CXM1P, 0x40 },
    { 0x21, CXP0FB, 0x80 }, { 0x11, CXP0FB, 0x40 }, { 0x24, CXP1FB, 0x80 }, { 0x14, CXP1FB, 0x40 },
    { 0x22, CXM0FB, 0x80 }, { 0x12, CXM0FB, 0x40 }, { 0x28, CXM1FB, 0x80 }, { 0x18, CXM1FB, 0x40 },
    { 0x30, CXBLPF, 0x80 }, { 0x05, CXPPMM, 0x80 }, { 0x0A, CXPPMM, 0x40 },
  };
  for(const Pair& p : pairs)
  {
    TiaHarness h;
    setup(h, p.objects);
    for(uInt8 reg = CXM0P; reg <= CXPPMM; ++reg)
      EXPECT_EQ(h.peek(reg) & 0xC0, reg == p.reg ? p.bits : 0) << "objects " << int(p.objects) << " reg " << int(reg);
  }

  TiaHarness h;
  setup(h, 0x3F);
  EXPECT_EQ(h.tia().collisions(), 0x7FFF);
  h.poke(COLUBK, 0x15);                  // leaves 0x15 on the data bus
  for(uInt8 reg = CXM0P; reg <= CXPPMM; ++reg)
    EXPECT_EQ(h.peek(reg), uInt8((reg == CXBLPF ? 0x80 : 0xC0) | 0x15)) << int(reg);
  EXPECT_EQ(h.peek(0x0E) & 0x3F, 0x15 & 0x3F);   // unused registers: only the bus
  h.poke(CXCLR, 0);
  EXPECT_EQ(h.tia().collisions(), 0);

  // Nothing collides while VBLANK blanks the picture.
  h.at(9, 0);
  h.poke(VBLANK, 0x02);
  h.poke(CXCLR, 0);
  h.at(11, 0);
  h.poke(VBLANK, 0x00);
  EXPECT_EQ(h.tia().collisions(), 0);
  EXPECT_EQ(picture(h, 10), std::string(160, 'k'));
  h.at(12, 3);
  h.sync();
  EXPECT_EQ(h.tia().collisions(), 0x7FFF);
}

TEST(TIATest, PriorityAndScoreModes)
{
  struct Case { uInt8 ctrlpf; bool ball; std::string expected; };
  const std::string left = Line().with(0, 15, 'F').with(80, 95, 'F');
  const Case cases[] = {
    { 0x00, false, Line().with(0, 15, 'F').with(3, 10, '0').with(80, 95, 'F') },
    { 0x04, false, left },                                                    // PF over P0
    { 0x02, false, Line().with(0, 15, '0').with(80, 95, '1') },               // score colours
    { 0x06, false, Line().with(0, 15, '0').with(80, 95, '1') },               // PF alone keeps them
    { 0x06, true,  Line().with(0, 15, 'F').with(80, 95, 'F').with(119, 119, 'F') },
    { 0x02, true,  Line().with(0, 15, '0').with(80, 95, '1').with(119, 119, 'F') },
  };
  for(const Case& c : cases)
  {
    TiaHarness h;
    h.at(1, 0);
    standardColours(h);
    placeAt(h, 2, RESP0, 3);
    placeAt(h, 3, RESBL, 119);
    h.at(4, 0);
    h.poke(PF0, 0xF0);
    h.poke(CTRLPF, c.ctrlpf);
    if(c.ctrlpf == 0x00 || c.ctrlpf == 0x04)
      h.poke(GRP0, 0xFF);
    if(c.ball)
      h.poke(ENABL, 0x02);
    h.at(6, 3);
    h.sync();
    EXPECT_EQ(picture(h, 5), c.expected) << int(c.ctrlpf) << " ball " << c.ball;
  }

  // With the priority bit, PF hides player pixels but they still collide.
  TiaHarness h;
  h.at(1, 0);
  standardColours(h);
  placeAt(h, 2, RESP0, 3);
  h.at(4, 0);
  h.poke(PF0, 0xF0);
  h.poke(CTRLPF, 0x04);
  h.poke(GRP0, 0xFF);
  h.poke(CXCLR, 0);
  h.at(6, 3);
  h.sync();
  EXPECT_EQ(picture(h, 5), left);
  EXPECT_EQ(h.peek(CXP0FB) & 0x80, 0x80);
}

TEST(TIATest, ReflectionAndVerticalDelay)
{
  TiaHarness h;
  h.at(1, 0);
  standardColours(h);
  placeAt(h, 2, RESP0, 51);
  placeAt(h, 3, RESP1, 99);
  placeAt(h, 4, RESBL, 131);
  h.at(5, 0);
  h.poke(GRP0, 0xC5);                   // 11000101
  h.at(6, 0);
  h.poke(REFP0, 0x08);                  // 10100011
  h.at(7, 0);
  h.poke(REFP0, 0x00);
  h.poke(VDELP0, 0x01);                 // shows the old GRP0, still 0
  h.poke(VDELP1, 0x01);
  h.poke(VDELBL, 0x01);
  h.poke(ENABL, 0x02);                  // old ball enable is still off
  h.at(8, 0);
  h.poke(GRP1, 0xFF);                   // old GRP0 := 0xC5, old ENABL := on; GRP1 delayed
  h.at(9, 0);
  h.poke(GRP0, 0x81);                   // old GRP1 := 0xFF; P0 still shows 0xC5
  h.at(10, 0);
  h.poke(VDELP0, 0x00);                 // new GRP0 again
  h.at(11, 3);
  h.sync();

  const std::string c5 = Line().with(51, 52, '0').with(56, 56, '0').with(58, 58, '0');
  EXPECT_EQ(picture(h, 5), c5);
  EXPECT_EQ(picture(h, 6), std::string(Line().with(51, 51, '0').with(53, 53, '0').with(57, 58, '0')));
  EXPECT_EQ(picture(h, 7), std::string(Line()));
  EXPECT_EQ(picture(h, 8), std::string(Line(c5).with(131, 131, 'F')));
  EXPECT_EQ(picture(h, 9), std::string(Line(c5).with(99, 106, '1').with(131, 131, 'F')));
  EXPECT_EQ(picture(h, 10), std::string(Line().with(51, 51, '0').with(58, 58, '0').with(99, 106, '1').with(131, 131, 'F')));
}

TEST(TIATest, NusizCopiesAndMissileLockedToPlayer)
{
  TiaHarness h;
  h.at(1, 0);
  standardColours(h);
  placeAt(h, 2, RESP0, 30);
  h.at(3, 0);
  h.poke(GRP0, 0x80);
  h.poke(NUSIZ0, 0x06);                 // three copies, medium: 30, 62, 94
  h.poke(ENAM0, 0x02);
  h.poke(RESMP0, 0x02);                 // missile hidden while locked
  h.at(4, 0);
  h.poke(NUSIZ0, 0x07);                 // quad width
  h.poke(RESMP0, 0x00);                 // released at the player's centre: 30 + 16
  h.at(5, 3);
  h.sync();
  EXPECT_EQ(picture(h, 3), std::string(Line().with(30, 30, '0').with(62, 62, '0').with(94, 94, '0')));
  EXPECT_EQ(h.tia().missilePosition(0), 46);
  EXPECT_EQ(picture(h, 4), std::string(Line().with(31, 34, '0').with(46, 46, '0')));
}

TEST(TIATest, PaddleChargeTimeAndDump)
{
  TiaHarness h(Props{ { "Controller.Left", "PADDLES" }, { "Controller.Right", "PADDLES" } });
  // 100003 ohms charge in 100003 * 1.6e-8 * 1190000 = 1904.06 -> 1904 CPU cycles.
  h.event().setEventValue(Event::P0_Resistance, 100003);
  h.event().setEventValue(Event::P1_Resistance, 0);
  h.event().setEventValue(Event::P2_Resistance, Controller::maximumResistance);
  h.event().setEventValue(Event::P3_Resistance, 50003);   // 952 cycles

  h.advance(100);
  h.poke(VBLANK, 0x80);                  // dump the capacitors
  h.advance(5000);
  EXPECT_EQ(h.peek(INPT0) & 0x80, 0);
  EXPECT_EQ(h.peek(INPT3) & 0x80, 0);
  EXPECT_EQ(h.peek(INPT1) & 0x80, 0x80);   // zero resistance reads charged
  h.poke(VBLANK, 0x00);
  const uInt32 release = h.system().cycles();

  h.advance(952);
  EXPECT_EQ(h.peek(INPT3) & 0x80, 0);
  h.advance(1);
  EXPECT_EQ(h.peek(INPT3) & 0x80, 0x80);
  h.advance(1904 - 953);
  ASSERT_EQ(h.system().cycles(), release + 1904);
  EXPECT_EQ(h.peek(INPT0) & 0x80, 0);
  h.advance(1);
  EXPECT_EQ(h.peek(INPT0) & 0x80, 0x80);
  EXPECT_EQ(h.peek(INPT2) & 0x80, 0);      // infinite resistance never charges
  h.advance(1000000);
  EXPECT_EQ(h.peek(INPT2) & 0x80, 0);

  // Setting bit 7 again discharges at once.
  h.poke(VBLANK, 0x82);
  EXPECT_EQ(h.peek(INPT0) & 0x80, 0);
  EXPECT_EQ(h.peek(INPT3) & 0x80, 0);
  h.poke(VBLANK, 0x02);                  // bit 1 alone does not start a new dump
  h.poke(VBLANK, 0x02);
  h.advance(1905);
  EXPECT_EQ(h.peek(INPT0) & 0x80, 0x80);
}

TEST(TIATest, PaddleChargeSurvivesCycleCounterRebases)
{
  TiaHarness h(Props{ { "Controller.Left", "PADDLES" } });
  h.event().setEventValue(Event::P0_Resistance, 100003);   // 1904 cycles
  h.poke(VBLANK, 0x80);
  h.advance(1000);
  h.poke(VBLANK, 0x00);                  // released at cycle 1000
  h.advance(500);
  h.system().resetCycles();              // as at a frame start: the release is now -500
  h.advance(1403);                       // 1903 cycles since the release
  EXPECT_EQ(h.peek(INPT0) & 0x80, 0);
  h.advance(2);
  EXPECT_EQ(h.peek(INPT0) & 0x80, 0x80);

  // A long run of frames without another release: the stamp stays usable.
  for(int frame = 0; frame < 200000; ++frame)
  {
    h.advance(20000);
    h.system().resetCycles();
  }
  EXPECT_EQ(h.peek(INPT0) & 0x80, 0x80);
  const string record = saveTia(h);
  EXPECT_GE(Int32(getField(record, DumpReleaseField)), -(1 << 28));
  EXPECT_GE(Int32(getField(record, HmoveClockField)), -(1 << 28));
  EXPECT_EQ(getField(record, VsyncEndField), 0x7FFFFFFFu);   // "none pending" is kept
}

TEST(TIATest, PendingVsyncIsRebased)
{
  TiaHarness h;
  h.advance(200);
  h.poke(VSYNC, 0x02);                   // ends at clock 600 + 228
  h.advance(100);
  h.system().resetCycles();              // -300 cycles: pending end at clock -72
  const string record = saveTia(h);
  EXPECT_EQ(Int32(getField(record, VsyncEndField)), 600 + 228 - 900);
}

TEST(TIATest, FireButtonsOnInputs4And5)
{
  TiaHarness h;
  h.poke(COLUBK, 0x00);
  EXPECT_EQ(h.peek(INPT4), 0x80);
  EXPECT_EQ(h.peek(INPT5), 0x80);
  h.event().setEventValue(Event::J0_Fire, 1);
  EXPECT_EQ(h.peek(INPT4) & 0x80, 0);
  EXPECT_EQ(h.peek(INPT5) & 0x80, 0x80);
  h.event().setEventValue(Event::J1_Fire, 1);
  EXPECT_EQ(h.peek(INPT5) & 0x80, 0);
  // Joysticks have no paddle: their inputs never charge.
  h.advance(100000);
  EXPECT_EQ(h.peek(INPT0) & 0x80, 0);
  // Mirrors: only the low four address bits select the register.
  h.event().setEventValue(Event::J0_Fire, 0);
  EXPECT_EQ(h.peek(0x3C) & 0x80, 0x80);
}

TEST(TIATest, DisplayWindowIsClampedToTheFrameBuffers)
{
  struct Case { const char* xstart; const char* width; const char* ystart; const char* height;
                uInt32 x, w, y, drawn, reported; };
  const Case cases[] = {
    { "0", "160", "34", "210", 0, 160, 34, 210, 210 },
    { "0", "170", "0", "150", 0, 160, 0, 150, 190 },
    { "8", "152", "0", "250", 8, 152, 0, 250, 250 },
    { "10", "155", "0", "262", 0, 160, 0, 262, 262 },
    { "200", "0", "0", "262", 0, 160, 0, 262, 262 },
    { "160", "0", "0", "262", 0, 160, 0, 262, 262 },
    { "4", "100", "-5", "400", 4, 100, 0, 300, 300 },
    { "x", "abc", "junk", "", 0, 160, 0, 0, 190 },      // no width: the whole line
  };
  for(const Case& c : cases)
  {
    TiaHarness h(Props{ { "Display.XStart", c.xstart }, { "Display.Width", c.width },
                   { "Display.YStart", c.ystart }, { "Display.Height", c.height } });
    EXPECT_EQ(h.tia().xStart(), c.x) << c.xstart << "/" << c.width;
    EXPECT_EQ(h.tia().width(), c.w) << c.xstart << "/" << c.width;
    EXPECT_EQ(h.tia().drawYStart(), c.y) << c.ystart;
    EXPECT_EQ(h.tia().drawHeight(), c.drawn) << c.height;
    EXPECT_EQ(h.tia().height(), c.reported) << c.height;
    // A whole frame and more is drawn inside the buffers.
    h.poke(COLUBK, 0x0E);
    h.at(340, 0);
    h.sync();
  }
}

TEST(TIATest, NarrowWindowRowsAreStoredBackToBack)
{
  TiaHarness h(Props{ { "Display.XStart", "4" }, { "Display.Width", "100" } });
  h.at(1, 0);
  h.poke(COLUBK, kP0);
  h.at(2, 0);
  h.poke(COLUBK, kP1);
  h.at(3, 0);
  h.poke(COLUBK, kPF);
  h.at(4, 3);
  h.sync();
  const uInt8* frame = h.tia().currentFrame();
  for(int i = 0; i < 100; ++i)
  {
    ASSERT_EQ(frame[1 * 100 + i], kP0) << i;
    ASSERT_EQ(frame[2 * 100 + i], kP1) << i;
    ASSERT_EQ(frame[3 * 100 + i], kPF) << i;
  }
  EXPECT_EQ(h.pixel(2, 4), kP1);
  EXPECT_EQ(h.pixel(2, 3), -1);
  EXPECT_EQ(h.pixel(2, 104), -1);
}

TEST(TIATest, ResetDuringAnUnfinishedFrameDrawsFromTheFirstShownLine)
{
  TiaHarness h(Props{ { "Display.YStart", "100" }, { "Display.Height", "300" } });
  h.frame();                             // idle program: the frame stays in progress
  ASSERT_TRUE(h.tia().frameInProgress());
  h.system().reset();
  EXPECT_TRUE(h.tia().frameInProgress());

  // Line 100 is the first row; the 300 rows end at line 399, whatever comes after.
  h.at(1, 0);
  h.poke(COLUBK, kP0);
  h.at(399, 0);
  h.poke(COLUBK, kP1);
  h.at(450, 0);
  h.sync();
  EXPECT_EQ(h.tia().currentFrame()[0], kP0);
  EXPECT_EQ(h.pixel(100, 0), kP0);
  EXPECT_EQ(h.pixel(398, 159), kP0);
  EXPECT_EQ(h.pixel(399, 0), kP1);
  EXPECT_EQ(h.pixel(399, 159), kP1);
}

TEST(TIATest, AFrameThatNeverEndsIsClosedBeforeItsClocksLeaveTheRecordRange)
{
  TiaHarness h;                          // idle program: never touches the TIA
  h.frame();
  ASSERT_TRUE(h.tia().frameInProgress());
  h.frame();
  EXPECT_TRUE(h.tia().frameInProgress());
  EXPECT_EQ(h.tia().frameCount(), 0);

  // Some 80 seconds of emulated time later the frame is ended.
  h.advance(uInt32((Int64(1) << 30) / 3));
  h.frame();
  EXPECT_FALSE(h.tia().frameInProgress());
  EXPECT_EQ(h.tia().frameCount(), 1);
  h.frame();                             // a new frame from a rebased counter
  EXPECT_LT(h.system().cycles(), 200000u);
  EXPECT_TRUE(loadTia(h, saveTia(h)));
}

// ---------------------------------------------------------------------------------------
// State

void buildScene(TiaHarness& h)
{
  h.at(1, 0);
  standardColours(h);
  placeAt(h, 2, RESP0, 99);
  placeAt(h, 3, RESBL, 59);
  placeAt(h, 4, RESM1, 140);
  h.at(5, 0);
  h.poke(GRP0, 0xFF);
  h.poke(ENABL, 0x02);
  h.poke(ENAM1, 0x02);
  h.poke(NUSIZ1, 0x30);                  // 8-pixel missile
  h.poke(CTRLPF, 0x21);                  // reflect, 4-pixel ball
  h.poke(PF0, 0x30);
  h.poke(HMP0, 0x30);
  h.poke(REFP0, 0x08);
  h.at(7, 90);
}

TEST(TIATest, StateRoundTripRestoresTheRegistersAndRows)
{
  TiaHarness a;
  buildScene(a);
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(a.system().saveState("md5", out));

  TiaHarness b;
  b.at(1, 0);
  standardColours(b);
  placeAt(b, 2, RESP0, 12);
  placeAt(b, 3, RESBL, 20);
  b.at(4, 0);
  b.poke(GRP0, 0xFF);
  b.poke(ENABL, 0x02);
  b.frame();                             // idle program: a dimmed frame stays in progress
  ASSERT_TRUE(b.tia().frameInProgress());

  Deserializer in;
  in.openMemory(out.data());
  ASSERT_TRUE(b.system().loadState("md5", in));
  EXPECT_FALSE(b.tia().frameInProgress());
  EXPECT_EQ(saveTia(b), saveTia(a));

  // Both draw the same next lines, at the same place, with the loaded rows.
  for(TiaHarness* h : { &a, &b })
  {
    h->at(9, 3);
    h->sync();
  }
  const std::string expected = Line().with(0, 7, 'F').with(152, 159, 'F').with(59, 62, 'F')
                                      .with(99, 106, '0').with(140, 147, '1');
  EXPECT_EQ(picture(a, 8), expected);
  EXPECT_EQ(picture(b, 8), expected);
  EXPECT_EQ(picture(b, 7).substr(30), picture(a, 7).substr(30));
}

TEST(TIATest, LoadRefusesBadRecordsWithoutChangingAnything)
{
  TiaHarness source;
  buildScene(source);
  const string good = saveTia(source);
  ASSERT_EQ(good.size(), size_t(7 + 4 * kFields));

  struct Case { const char* what; int field; uInt32 value; };
  const Case cases[] = {
    { "player position 160", Posp0Field, 160 },
    { "negative ball position", PosblField, uInt32(-1) },
    { "motion nibble 16", Hmp0Field, 16 },
    { "motion nibble -1", HmblField, uInt32(-1) },
    { "clocks left 229", ClocksLeftField, 229 },
    { "collision bit 15", CollisionField, 0x8000 },
    { "playfield bit 20", PfField, 0x100000 },
    { "graphics 256", Grp0Field, 256 },
    { "colour not replicated", Colup0Field, 0x12345678 },
    { "priority bits disagree", PriorityField, 0x40 },
    { "CTRLPF 256", CtrlpfField, 0x100 },
    { "drift step 4", DriftStepField, 4 },
    { "frame starting in the future", FrameStartField, 1000000 },
    { "drawing before the frame", LastUpdateField, uInt32(-100000) },
    { "VSYNC end far ahead", VsyncEndField, 5000000 },
    { "release in the future", DumpReleaseField, 5000000 },
    { "HMOVE in the future", HmoveClockField, 5000000 },
    { "position and clocks left disagree", ClocksLeftField, 100 },
  };

  TiaHarness target;
  target.at(3, 0);
  target.poke(COLUBK, 0x2C);
  const string before = saveTia(target);
  for(const Case& c : cases)
  {
    string bad = good;
    setField(bad, c.field, c.value);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadTia(target, bad)) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown error in load state for 'TIA'\n") << c.what;
    EXPECT_EQ(saveTia(target), before) << c.what;
  }

  // Another device's record, a truncated record, a bad bool marker.
  string other = good;
  other[6] = 'B';
  testing::internal::CaptureStderr();
  EXPECT_FALSE(loadTia(target, other));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(loadTia(target, good.substr(0, good.size() - 2)));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown error in load state for 'TIA'\n");
  string badBool = good;
  setField(badBool, 19, 7);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(loadTia(target, badBool));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown error in load state for 'TIA'\n");
  EXPECT_EQ(saveTia(target), before);

  EXPECT_TRUE(loadTia(target, good));
}

TEST(TIATest, SaveReportsAFailedStream)
{
  TiaHarness h;
  Serializer closed;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(h.tia().save(closed));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown error in save state for 'TIA'\n");
}

}  // namespace
