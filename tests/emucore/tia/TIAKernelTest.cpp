// The TIA running real 6507 programs: the kernels in tools/roms/tia_*.asm (each file
// documents its lines and timing) on the machine of parts of TiaHarness.
#include "TiaHarness.hpp"

#include "Controller.hpp"
#include "Deserializer.hpp"
#include "Event.hpp"
#include "Serializer.hpp"
#include "System.hpp"
#include "TIA.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace tiapicture;
typedef TiaHarness::PropertyList Props;

// Draws one player (copies per NUSIZ mode) into a line picture, the way the hardware
// shows it: 8 pixels a copy, bit 7 first (bit 0 first when reflected); double and quad
// width start one pixel late.
void drawPlayer(Line& line, int pos, int mode, uInt8 grp, bool reflect, char c)
{
  uInt8 g = grp;
  if(reflect)
  {
    g = 0;
    for(int b = 0; b < 8; ++b)
      if(grp & (1 << b)) g |= uInt8(0x80 >> b);
  }
  if(mode == 5 || mode == 7)
  {
    const int scale = mode == 5 ? 2 : 4;
    for(int j = 0; j < 8 * scale; ++j)
      if(g & (0x80 >> (j / scale)))
        line.with(pos + 1 + j, pos + 1 + j, c);
    return;
  }
  static const std::vector<int> copies[8] = {
    { 0 }, { 0, 16 }, { 0, 32 }, { 0, 16, 32 }, { 0, 64 }, { 0 }, { 0, 32, 64 }, { 0 }
  };
  for(int o : copies[mode])
    for(int i = 0; i < 8; ++i)
      if(g & (0x80 >> i))
        line.with(pos + o + i, pos + o + i, c);
}

// A missile: copies as for the players, each 1 << size pixels wide.
void drawMissile(Line& line, int pos, int copies, int size, char c)
{
  static const std::vector<int> starts[8] = {
    { 0 }, { 0, 16 }, { 0, 32 }, { 0, 16, 32 }, { 0, 64 }, { 0 }, { 0, 32, 64 }, { 0 }
  };
  for(int o : starts[copies])
    line.with(pos + o, pos + o + (1 << size) - 1, c);
}

// The left-half playfield pixels of the playfield kernel (PF0 $A0, PF1 $C3, PF2 $81).
Line playfield(bool reflect, char left, char right)
{
  const int spans[4][2] = { { 4, 7 }, { 12, 23 }, { 40, 51 }, { 76, 79 } };
  Line line;
  for(const auto& s : spans)
  {
    line.with(s[0], s[1], left);
    if(reflect)
      line.with(159 - s[1], 159 - s[0], right);
    else
      line.with(s[0] + 80, s[1] + 80, right);
  }
  return line;
}

void expectLines(const TiaHarness& h, int first, int last, const std::string& expected, const char* what)
{
  for(int line = first; line <= last; ++line)
    EXPECT_EQ(picture(h, line), expected) << what << ", line " << line;
}

// ---------------------------------------------------------------------------------------

TEST(TIAKernelTest, PlayfieldModesPriorityAndCollisions)
{
  TiaHarness h(Props{}, TiaHarness::kernel("tia_playfield"));
  h.frame(3);
  EXPECT_EQ(h.tia().lastFrameLines(), 262);
  EXPECT_EQ(h.tia().frameCount(), 3);

  expectLines(h, 40, 43, playfield(false, 'F', 'F'), "repeat");
  expectLines(h, 45, 48, playfield(true, 'F', 'F'), "reflect");
  expectLines(h, 50, 53, playfield(false, '0', '1'), "score");
  expectLines(h, 55, 58, Line(playfield(false, 'F', 'F')).with(36, 39, '0').with(111, 118, '1'), "priority");
  expectLines(h, 60, 63, Line(playfield(false, 'F', 'F')).with(36, 43, '0').with(111, 118, '1'), "players in front");
  expectLines(h, 65, 68, playfield(false, '0', '1'), "score and priority, playfield alone");
  expectLines(h, 70, 73, Line(playfield(false, 'F', 'F')).with(65, 65, 'F'), "score and priority with the ball");
  for(int blank : { 39, 44, 49, 54, 59, 64, 69, 74 })
    EXPECT_EQ(picture(h, blank), std::string(160, 'k')) << blank;

  // CXP0FB: P0 met the playfield under both priorities; P1 never did. The low bits
  // are the undriven bus (the operand byte of the read).
  EXPECT_EQ(h.ram(0x80), 0x82);
  EXPECT_EQ(h.ram(0x81), 0x03);
  EXPECT_EQ(h.ram(0x82), 0x82);
  EXPECT_EQ(h.ram(0x83), 0x03);
}

TEST(TIAKernelTest, PlayersInEveryCopyModeAndReflection)
{
  TiaHarness h(Props{}, TiaHarness::kernel("tia_players"));
  h.frame(3);
  EXPECT_EQ(h.tia().lastFrameLines(), 262);
  for(int k = 0; k < 16; ++k)
  {
    const int mode = k & 7;
    Line expected;
    drawPlayer(expected, 99, 7 - mode, 0xE1, k < 8, '1');
    drawPlayer(expected, 12, mode, 0xC5, k >= 8, '0');
    expectLines(h, 40 + 4 * k, 42 + 4 * k, expected, ("band " + std::to_string(k)).c_str());
  }
}

TEST(TIAKernelTest, MissilesBallAndVerticalDelay)
{
  TiaHarness h(Props{}, TiaHarness::kernel("tia_objects"));
  h.frame(3);
  EXPECT_EQ(h.tia().lastFrameLines(), 262);
  for(int k = 0; k < 8; ++k)
  {
    Line expected;
    expected.with(140, 140 + (1 << (k & 3)) - 1, 'F');
    drawMissile(expected, 101, 7 - k, 3 - (k & 3), '1');
    drawMissile(expected, 20, k, k & 3, '0');
    expectLines(h, 40 + 4 * k, 42 + 4 * k, expected, ("band " + std::to_string(k)).c_str());
  }
  const std::string missiles = Line().with(20, 20, '0').with(101, 101, '1');
  expectLines(h, 72, 73, missiles, "delayed ball enable still off");
  expectLines(h, 75, 76, Line(missiles).with(140, 140, 'F'), "delayed ball enable on");
  expectLines(h, 78, 79, Line(missiles).with(140, 140, 'F'), "ENABL off, delayed copy on");
  expectLines(h, 81, 82, missiles, "delayed copy off");
  expectLines(h, 84, 85, missiles, "delayed GRP0 still 0");
  expectLines(h, 87, 88, Line(missiles).with(60, 67, '0'), "delayed GRP0 $FF");
  expectLines(h, 90, 91, Line(missiles).with(64, 67, '0'), "GRP0 $0F, no delay");
}

TEST(TIAKernelTest, HmoveMotionAndBlanks)
{
  struct Case { const char* blanks; int xstart; bool blanked; };
  const Case cases[] = { { "YES", 0, true }, { "NO", 0, false }, { "YES", 8, false } };
  for(const Case& c : cases)
  {
    TiaHarness h(Props{ { "Emulation.HmoveBlanks", c.blanks },
                        { "Display.XStart", std::to_string(c.xstart) },
                        { "Display.Width", std::to_string(160 - c.xstart) } },
                 TiaHarness::kernel("tia_hmove"));
    h.frame(3);
    auto expect = [&](int line, int pos, bool blank) {
      Line l;
      l.with(pos, pos + 7, '0');
      if(blank && c.blanked)
        l.with(0, 7, 'k');
      EXPECT_EQ(picture(h, line), std::string(l).substr(c.xstart)) << c.blanks << " " << c.xstart << " line " << line;
    };
    for(int i = 0; i < 8; ++i)
      expect(40 + i, 59 - i, true);
    expect(48, 52, false);
    for(int line = 50; line <= 53; ++line)
      expect(line, 52, false);
    expect(60, 52, false);
    for(int i = 1; i <= 4; ++i)
      expect(60 + i, 52 - i, true);
    expect(65, 48, false);
  }
}

TEST(TIAKernelTest, PlayerResetsAtLineEdgesAndDuringCopies)
{
  TiaHarness h(Props{}, TiaHarness::kernel("tia_resp"));
  h.frame(3);
  EXPECT_EQ(h.tia().lastFrameLines(), 262);
  expectLines(h, 40, 41, Line().with(3, 10, '0'), "RESP0 in the blank");
  expectLines(h, 43, 44, Line().with(6, 13, '0'), "RESP0 at hpos 69");
  expectLines(h, 46, 47, Line().with(2, 9, '0'), "RESP0 at hpos 225");
  expectLines(h, 49, 50, Line().with(42, 49, '0'), "copy finished before the reset");
  expectLines(h, 51, 51, Line().with(48, 55, '0'), "after the reset");
  expectLines(h, 52, 53, Line().with(51, 58, '0'), "reset in the start delay");
  expectLines(h, 55, 55, Line().with(51, 58, '0').with(67, 74, '0'), "two copies");
  expectLines(h, 56, 56, Line().with(51, 58, '0').with(67, 74, '0').with(136, 143, '0'), "first copy skipped");
  expectLines(h, 57, 57, Line().with(120, 127, '0').with(136, 143, '0'), "next line");
  expectLines(h, 59, 60, Line().with(8, 8, '0'), "RESM0 60 clocks after HMOVE");
  EXPECT_EQ(h.tia().missilePosition(0), 8);
}

// tia_ripple: P0 at column 36, HMOVE at cycle 3 (9 clocks into the line), then a write
// to its motion register while the motion runs, or after it.
TEST(TIAKernelTest, MotionRegistersWrittenWhileHmoveMovesTheObjects)
{
  TiaHarness h(Props{}, TiaHarness::kernel("tia_ripple"));
  h.frame(3);
  ASSERT_EQ(h.tia().lastFrameLines(), 262);
  // The HMOVE line has its first eight pixels blanked.
  auto player = [](int x, bool blanked) {
    Line l;
    l.with(x, x + 7, '0');
    if(blanked)
      l.with(0, 7, 'k');
    return std::string(l);
  };

  // HMCLR 3 cycles after HMOVE (sta HMOVE, sta HMCLR) and 30 cycles after. Early, it
  // lands after the compares of steps 0 and 1: every object still moving then stops
  // at step 8, so moves to the left (more than 8 extra clocks) are cancelled, and so
  // are moves to the right of less than 7 pixels; only $80 and $90 keep theirs.
  struct Clear { uInt8 hmp0; int early; int late; };
  const Clear clears[] = {
    { 0x70, 36, 29 }, { 0x80, 44, 44 }, { 0xC0, 36, 40 }, { 0x30, 36, 33 },
  };
  for(int i = 0; i < 4; ++i)
  {
    const Clear& c = clears[i];
    const int early = 30 + 6 * i, late = early + 3;
    for(int line : { early + 1, early + 2 })
      EXPECT_EQ(picture(h, line), player(c.early, line == early + 1)) << std::hex << int(c.hmp0) << " early, line " << std::dec << line;
    for(int line : { late + 1, late + 2 })
      EXPECT_EQ(picture(h, line), player(c.late, line == late + 1)) << std::hex << int(c.hmp0) << " late, line " << std::dec << line;
  }

  // HMP0 $70 (15 extra clocks) at HMOVE, then $00 (8) written at cycle u: (u, x on the
  // HMOVE line, x a line later). Up to the compare of step 8 (37 clocks after HMOVE)
  // the object stops at 8 and stays; from there to the last compare (step 15, 65 clocks
  // after) the new step has passed, the object never stops and goes on by 17 pixels a
  // line; later writes change nothing.
  struct Write { int cycle; int x; int next; };
  std::vector<Write> writes;
  for(int u = 6; u <= 26; ++u)
    writes.push_back(u <= 15 ? Write{ u, 36, 36 } : u <= 24 ? Write{ u, 29, 12 } : Write{ u, 29, 29 });
  for(size_t i = 0; i < writes.size(); ++i)
  {
    const int a = 54 + 3 * int(i);
    EXPECT_EQ(picture(h, a + 1), player(writes[i].x, true)) << "write at u = " << writes[i].cycle;
    EXPECT_EQ(picture(h, a + 2), player(writes[i].next, false)) << "write at u = " << writes[i].cycle;
  }
}

TEST(TIAKernelTest, VsyncShorterThanALineDoesNotEndTheFrame)
{
  TiaHarness h(Props{}, TiaHarness::kernel("tia_vsync"));
  h.frame(4);
  EXPECT_EQ(h.tia().frameCount(), 4);
  EXPECT_EQ(h.tia().lastFrameLines(), 151);
  EXPECT_FALSE(h.tia().frameInProgress());
  EXPECT_EQ(picture(h, 120), std::string(160, '0'));
  EXPECT_EQ(picture(h, 121), std::string(Line()));
}

TEST(TIAKernelTest, FramePhaseIsCarriedIntoTheNextFrame)
{
  TiaHarness h(Props{}, TiaHarness::kernel("tia_phase"));
  h.frame(3);
  EXPECT_EQ(h.tia().lastFrameLines(), 262);
  EXPECT_EQ(h.tia().frameStartClock(), -120);
  EXPECT_EQ(picture(h, 50), std::string(Line().with(37, 159, '0')));
  EXPECT_EQ(picture(h, 51), std::string(Line()));
  EXPECT_EQ(picture(h, 49), std::string(Line()));

  // The picture is the same every frame.
  const uInt8* current = h.tia().currentFrame();
  const uInt8* previous = h.tia().previousFrame();
  EXPECT_TRUE(std::equal(current + 160, current + 259 * 160, previous + 160));
}

TEST(TIAKernelTest, LineLimitEndsFramesWithoutVsync)
{
  struct Case { const char* format; int lines; };
  const Case cases[] = { { "NTSC", TIA::kNtscLineLimit + 1 }, { "PAL", TIA::kPalLineLimit + 1 } };
  for(const Case& c : cases)
  {
    TiaHarness h(Props{ { "Display.Format", c.format }, { "Display.Height", "300" } },
                 TiaHarness::kernel("tia_novsync"));
    EXPECT_EQ(h.tia().lineLimit(), c.lines - 1);
    h.frame(3);
    EXPECT_EQ(h.tia().frameCount(), 3) << c.format;
    EXPECT_EQ(h.tia().lastFrameLines(), c.lines) << c.format;
    EXPECT_FALSE(h.tia().frameInProgress());

    // PAL colour loss: after a frame with an odd number of lines every colour is odd.
    const bool pal = std::string(c.format) == "PAL";
    int odd = 0;
    for(int line = 1; line < 300; ++line)
      for(uInt8 p : h.row(line))
        odd += p & 1;
    EXPECT_EQ(odd, pal ? 299 * 160 : 0) << c.format;
  }

  // An even number of lines clears bit 0 again.
  TiaHarness even(Props{ { "Display.Format", "PAL" } }, TiaHarness::kernel("tia_phase"));
  even.frame(3);
  EXPECT_EQ(even.tia().lastFrameLines(), 262);
  EXPECT_EQ(even.pixel(50, 100), kP0);
  EXPECT_EQ(even.pixel(60, 10), kBK);
}

TEST(TIAKernelTest, UnfinishedFrameIsDimmedOnceAndThenContinued)
{
  TiaHarness h(Props{}, TiaHarness::kernel("tia_dim"));
  h.frame(3);
  ASSERT_EQ(h.tia().lastFrameLines(), 262);
  const std::vector<uInt8> before(h.tia().previousFrame(), h.tia().previousFrame() + 262 * 160);
  const std::vector<uInt8> last(h.tia().currentFrame(), h.tia().currentFrame() + 262 * 160);

  // Fourth frame: the program stops touching the TIA on line 100.
  h.frame(1);
  EXPECT_TRUE(h.tia().frameInProgress());
  EXPECT_EQ(h.tia().frameCount(), 3);
  EXPECT_EQ(h.tia().previousFrame()[150 * 160], last[150 * 160]);
  const uInt8* frame = h.tia().currentFrame();
  for(int line = 1; line < 262; ++line)
    for(int x = 0; x < 160; ++x)
    {
      const int i = line * 160 + x;
      const uInt8 expected = line < 99 ? last[i] : uInt8((before[i] & 0x0F) >> 1);
      ASSERT_EQ(frame[i], expected) << "line " << line << " x " << x;
    }
  EXPECT_EQ(h.pixel(150, 0), (0x96 & 0x0F) >> 1);   // a visibly darker grey

  // Still stuck: the frame goes on, not dimmed a second time.
  const std::vector<uInt8> dimmed(frame, frame + 262 * 160);
  h.frame(1);
  EXPECT_TRUE(h.tia().frameInProgress());
  EXPECT_TRUE(std::equal(dimmed.begin(), dimmed.end(), h.tia().currentFrame()));

  // The program carries on, past the line limit: the frame ends there.
  h.frame(1);
  EXPECT_FALSE(h.tia().frameInProgress());
  EXPECT_EQ(h.tia().frameCount(), 4);
  EXPECT_GT(h.tia().lastFrameLines(), 290);

  // And the program's frames come back.
  h.frame(3);
  EXPECT_EQ(h.tia().lastFrameLines(), 262);
}

// While a frame runs, accesses that need no picture (WSYNC, AUDV0, INPT4, the unused
// $2D, and the dummy read of CXM0P by STA $00,X) do not draw; emulateFrame draws up to
// the last of them before it returns, however the frame ends. The program sets the
// background on line 0, waits to line 10, runs 30 loops of those accesses (to line 15,
// pixel ~150) and then either stops touching the TIA (the instruction budget ends the
// frame unfinished, dimmed from the line being drawn on) or writes WSYNC on past the
// line limit (the frame ends there).
TEST(TIAKernelTest, AccessesThatNeedNoPictureAreDrawnUpToWhenTheFrameEnds)
{
  auto program = [](bool wsyncForever) {
    std::vector<uInt8> rom(4096, 0xEA);
    const std::vector<uInt8> code = {
      0xA9, 0x44,          // F000 lda #$44
      0x85, 0x09,          // F002 sta COLUBK
      0xA0, 0x0A,          // F004 ldy #10
      0x85, 0x02,          // F006 sta WSYNC
      0x88,                // F008 dey
      0xD0, 0xFB,          // F009 bne F006
      0xA2, 0x2D,          // F00B ldx #$2D
      0xA0, 0x1E,          // F00D ldy #30
      0xA5, 0x0C,          // F00F lda INPT4
      0x85, 0x19,          // F011 sta AUDV0
      0x95, 0x00,          // F013 sta $00,x    (dummy read of CXM0P, write to $2D)
      0x88,                // F015 dey
      0xD0, 0xF7,          // F016 bne F00F
    };
    std::copy(code.begin(), code.end(), rom.begin());
    const std::vector<uInt8> tail = wsyncForever
      ? std::vector<uInt8>{ 0x85, 0x02, 0x4C, 0x18, 0xF0 }   // F018 sta WSYNC, jmp F018
      : std::vector<uInt8>{ 0x4C, 0x18, 0xF0 };              // F018 jmp F018
    std::copy(tail.begin(), tail.end(), rom.begin() + 0x18);
    rom[0xFFC] = 0x00; rom[0xFFD] = 0xF0;
    return rom;
  };

  {
    TiaHarness h(Props{}, program(false));
    h.frame(1);
    ASSERT_TRUE(h.tia().frameInProgress());
    for(int line = 0; line < 15; ++line)
      EXPECT_EQ(h.row(line), std::vector<uInt8>(160, 0x44)) << "line " << line;
    const std::vector<uInt8> last = h.row(15);   // drawn up to pixel ~150, then dimmed
    EXPECT_EQ(std::vector<uInt8>(last.begin(), last.begin() + 140), std::vector<uInt8>(140, 0x02));
    EXPECT_EQ(last[159], 0);
    EXPECT_EQ(h.row(16), std::vector<uInt8>(160, 0));
  }
  {
    TiaHarness h(Props{}, program(true));
    h.frame(1);
    ASSERT_FALSE(h.tia().frameInProgress());
    EXPECT_GT(h.tia().lastFrameLines(), 290);
    for(int line = 0; line < 262; ++line)
      ASSERT_EQ(h.row(line), std::vector<uInt8>(160, 0x44)) << "line " << line;
  }
}

// A 4K program of random TIA accesses after a VSYNC, run over and over: stores of a few
// values (half the time the one last stored there), indexed stores (M6502High's dummy
// read first), read-modify-writes (two writes one cycle apart), pushes through the
// stack into the TIA's mirror in page one (JSR and PHA; M6502Low gives both of a JSR's
// writes the same clock), motion writes a few cycles after HMOVE (inside the ripple)
// and later, collision and input reads, WSYNC. Stores and read-modify-writes go to
// `registers` ($01-$2C when empty); `gap` > 0 puts up to gap - 1 NOPs after each access,
// so that more is drawn between them. VSYNC only at the start.
std::vector<uInt8> randomAccessProgram(unsigned seed, const std::vector<uInt8>& registers,
                                       uInt8 gap)
{
  std::mt19937 random(seed);
  auto pick = [&random](unsigned n) { return uInt8(random() % n); };
  uInt8 last[64] = {};
  auto value = [&](uInt8 reg) {
    static const uInt8 values[] = { 0x00, 0x02, 0x08, 0x35, 0xF7 };
    if(pick(2))
      last[reg] = values[pick(5)];
    return last[reg];
  };
  std::vector<uInt8> rom = {
    0x78, 0xD8,                 // sei, cld
    0xA9, 0x02, 0x85, 0x00,     // lda #2, sta VSYNC
    0x85, 0x02, 0x85, 0x02, 0x85, 0x02,   // sta WSYNC (3 lines)
    0xA9, 0x00, 0x85, 0x00,     // lda #0, sta VSYNC
  };
  auto emit = [&rom](std::initializer_list<uInt8> bytes) { rom.insert(rom.end(), bytes); };
  while(rom.size() < 0xF00)
  {
    const uInt8 reg = registers.empty() ? uInt8(1 + pick(0x2C))
                                        : registers[pick(unsigned(registers.size()))];
    switch(pick(9))
    {
      case 0: case 1: emit({ 0xA9, value(reg), 0x85, reg }); break;               // lda #v, sta reg
      case 2: emit({ 0xA9, value(reg), 0xA2, reg, 0x95, 0x00 }); break;           // lda #v, ldx #reg, sta $00,x
      case 3:                                                                     // inc/dec/asl/lsr/rol/ror reg
      {
        static const uInt8 rmw[] = { 0xE6, 0xC6, 0x06, 0x46, 0x26, 0x66 };
        emit({ rmw[pick(6)], reg });
        break;
      }
      case 4:                                                                     // ldx #s, txs, jsr (next)
      {
        // Often onto PF0 and REFP1 or REFP0 and CTRLPF: the first write's delay is the
        // longer one.
        static const uInt8 pairs[] = { 0x0D, 0x0B };
        const uInt8 sp = pick(2) ? pick(0x40) : pairs[pick(2)];
        const uInt32 next = 0xF000 + uInt32(rom.size()) + 6;
        emit({ 0xA2, sp, 0x9A, 0x20, uInt8(next), uInt8(next >> 8) });
        break;
      }
      case 5: emit({ 0xA9, value(reg), 0xA2, reg, 0x9A, 0x48, 0x48 }); break;     // lda #v, ldx #s, txs, pha, pha
      case 6: emit({ pick(2) ? uInt8(0xA5) : uInt8(0x24), pick(16) }); break;     // lda/bit reg (reads)
      case 7: emit({ 0x85, 0x02 }); break;                                        // sta WSYNC
      default:                                                                    // sta HMOVE, nops, sta HMxx
      {
        const uInt8 motion = uInt8(0x20 + pick(5));
        emit({ 0x85, 0x2A });
        for(uInt8 n = pick(12); n > 0; --n)
          emit({ 0xEA });
        emit({ 0xA9, value(motion), 0x85, motion });
        break;
      }
    }
    for(uInt8 n = gap ? pick(gap) : 0; n > 0; --n)
      emit({ 0xEA });
  }
  emit({ 0x4C, 0x00, 0xF0 });   // jmp $F000
  rom.resize(4096, 0xEA);
  rom[0xFFC] = 0x00; rom[0xFFD] = 0xF0;
  rom[0xFFE] = 0x00; rom[0xFFF] = 0xF0;
  return rom;
}

// Program bytes put together: code + nops(n) (n NOPs, 2n cycles) + code.
typedef std::vector<uInt8> Bytes;
Bytes operator+(Bytes a, const Bytes& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes nops(int n) { return Bytes(size_t(n), 0xEA); }

// A program that runs `setup` once and then frames of a VSYNC and 192 lines of
// "sta WSYNC, `line`" with Y counting the lines down (192..1).
Bytes lineKernel(const Bytes& setup, const Bytes& line)
{
  Bytes rom = Bytes{ 0x78, 0xD8 } + setup;   // sei, cld
  const uInt32 frame = 0xF000 + uInt32(rom.size());
  const Bytes vsync = {
    0xA9, 0x02, 0x85, 0x00, 0x85, 0x02, 0x85, 0x02, 0x85, 0x02,   // VSYNC for 3 lines
    0xA9, 0x00, 0x85, 0x00, 0xA0, 0xC0,                           // ldy #192
    0x85, 0x02,                                                   // loop: sta WSYNC
  };
  rom = rom + vsync + line + Bytes{ 0x88, 0xD0, uInt8(-int(line.size()) - 5),   // dey, bne loop
                                    0x4C, uInt8(frame), uInt8(frame >> 8) };   // jmp frame
  rom.resize(4096, 0xEA);
  rom[0xFFC] = 0x00; rom[0xFFD] = 0xF0;
  return rom;
}

// Accesses that need no picture (and writes that change nothing the picture is drawn
// from) let the drawing run on while a frame runs. That must give exactly the frames,
// collisions and machine states of catching up at every access, on both interpreters.
// Besides random programs and three kernels, lines where a write of the value a
// register holds already still changes the picture from where it takes effect:
TEST(TIAKernelTest, DrawingOnPastAccessesGivesWhatCatchingUpAtEachGives)
{
  // Players with their delayed copies and resets; the playfield with its reflection
  // and the ball; objects in motion.
  const std::vector<uInt8> players = { 0x02, 0x04, 0x05, 0x06, 0x07, 0x0B, 0x0C, 0x10, 0x11,
                                       0x1B, 0x1C, 0x1F, 0x25, 0x26, 0x27 };
  const std::vector<uInt8> playfield = { 0x02, 0x08, 0x09, 0x0A, 0x0D, 0x0E, 0x0F, 0x14,
                                         0x1C, 0x1F, 0x27 };
  const std::vector<uInt8> motion = { 0x02, 0x04, 0x05, 0x12, 0x13, 0x14, 0x1D, 0x1E, 0x1F,
                                      0x20, 0x21, 0x22, 0x23, 0x24, 0x28, 0x29, 0x2A, 0x2B };
  // Set-up: sta WSYNC, 15 nops, sta RESxx: the object at about pixel 33.
  auto place = [](uInt8 reset) { return Bytes{ 0x85, 0x02 } + nops(15) + Bytes{ 0x85, reset }; };
  struct Case { std::string name; std::vector<uInt8> rom; Props props; };
  const Case cases[] = {
    { "random 1", randomAccessProgram(1, {}, 0), {} },
    { "random 2", randomAccessProgram(2, {}, 0), {} },
    { "random 3", randomAccessProgram(3, {}, 8), {} },
    { "random 4, PAL", randomAccessProgram(4, {}, 0), { { "Display.Format", "PAL" } } },
    { "random 5, HMOVE blanks", randomAccessProgram(5, {}, 0), { { "Emulation.HmoveBlanks", "YES" } } },
    { "random players", randomAccessProgram(6, players, 8), {} },
    { "random playfield", randomAccessProgram(8, playfield, 8), {} },
    { "random motion", randomAccessProgram(10, motion, 8), {} },
    { "random motion, wide gaps", randomAccessProgram(11, motion, 16), {} },
    { "tia_busy", TiaHarness::kernel("tia_busy"), {} },
    { "tia_ripple", TiaHarness::kernel("tia_ripple"), {} },
    { "tia_resp", TiaHarness::kernel("tia_resp"), {} },
    // GRP1 (X, the same each line) in the middle of a quad-width delayed player 0 whose
    // GRP0 (Y) was written in the blank: the new graphics show from the GRP1 write on.
    { "GRP1 copies GRP0",
      lineKernel(Bytes{ 0xA9, 0x86, 0x85, 0x06, 0xA9, 0x07, 0x85, 0x04, 0xA9, 0x01, 0x85, 0x25, 0xA2, 0x81 } + place(0x10),
                 Bytes{ 0x98, 0x85, 0x1B } + nops(16) + Bytes{ 0x86, 0x1C }), {} },
    { "GRP0 copies GRP1",
      lineKernel(Bytes{ 0xA9, 0xC8, 0x85, 0x07, 0xA9, 0x07, 0x85, 0x05, 0xA9, 0x01, 0x85, 0x26, 0xA2, 0x81 } + place(0x11),
                 Bytes{ 0x98, 0x85, 0x1C } + nops(16) + Bytes{ 0x86, 0x1B }), {} },
    // The same with the delayed ball (8 wide) turned on and off by ENABL (Y) every two lines.
    { "GRP1 copies ENABL",
      lineKernel(Bytes{ 0xA9, 0x44, 0x85, 0x08, 0xA9, 0x30, 0x85, 0x0A, 0xA9, 0x01, 0x85, 0x27, 0xA2, 0x81 } + place(0x14),
                 Bytes{ 0x98, 0x85, 0x1F } + nops(16) + Bytes{ 0x86, 0x1C }), {} },
    // VDELBL (Y & 1) changed after the ball (ENABL on, the delayed copy off) and a
    // background write (Y) before it: the ball shows on every other line.
    { "VDELBL after the ball",
      lineKernel(Bytes{ 0xA9, 0x44, 0x85, 0x08, 0xA9, 0x30, 0x85, 0x0A, 0xA9, 0x02, 0x85, 0x1F } + place(0x14),
                 Bytes{ 0x98, 0x85, 0x09 } + nops(14) + Bytes{ 0x98, 0x29, 0x01, 0x85, 0x27 }), {} },
    // RESP0 in the blank, RESP0 again inside the copy shown there (its new copy waits for
    // the next line), then NUSIZ0 the same again: that ends the wait.
    { "NUSIZ0 after RESP0",
      lineKernel(Bytes{ 0xA9, 0x86, 0x85, 0x06, 0xA9, 0x07, 0x85, 0x04, 0xA9, 0xFF, 0x85, 0x1B, 0xA2, 0x07 },
                 nops(9) + Bytes{ 0x85, 0x10 } + nops(3) + Bytes{ 0x85, 0x10 } +
                 nops(10) + Bytes{ 0x86, 0x04 }), {} },
    // CTRLPF's reflection bit (Y & 1) written past the middle of the line, where it waits
    // for the next line, and written again (the same) at the next line's start.
    { "CTRLPF again after a late change",
      lineKernel(Bytes{ 0xA9, 0x44, 0x85, 0x08, 0xA9, 0xF0, 0x85, 0x0D, 0xA9, 0xC3, 0x85, 0x0E },
                 Bytes{ 0x85, 0x0A, 0x98, 0x29, 0x01 } + nops(22) + Bytes{ 0x85, 0x0A }), {} },
  };
  auto state = [](TiaHarness& h) {
    Serializer out;
    out.openMemory();
    EXPECT_TRUE(h.system().saveState("cmp", out));
    return out.data();
  };
  for(const TiaHarness::Cpu cpu : { TiaHarness::Cpu::High, TiaHarness::Cpu::Low })
    for(const Case& c : cases)
    {
      const std::string what = c.name + (cpu == TiaHarness::Cpu::High ? ", M6502High" : ", M6502Low");
      TiaHarness on(c.props, c.rom, "standard", cpu), off(c.props, c.rom, "standard", cpu);
      off.tia().setDrawingDeferral(false);
      for(int frame = 0; frame < 6; ++frame)
      {
        on.frame();
        off.frame();
        ASSERT_TRUE(std::equal(on.tia().currentFrame(), on.tia().currentFrame() + TIA::kFrameBytes,
                               off.tia().currentFrame())) << what << ", frame " << frame;
        ASSERT_EQ(on.tia().collisions(), off.tia().collisions()) << what << ", frame " << frame;
        ASSERT_EQ(state(on), state(off)) << what << ", frame " << frame;
      }
    }
}

TEST(TIAKernelTest, PaddleChargeTimeAfterTheVblankDump)
{
  // The first read with bit 7 set comes on line 20 + k with 76k - 2 > T cycles, where
  // T = R * 1.6e-8 * 1190000.
  struct Case { Int32 resistance; int line; uInt8 whileDumped; };
  const Case cases[] = {
    { 99633, 25, 0 },       // T = 1897: just in time for k = 25 (1898 cycles)
    { 99685, 26, 0 },       // T = 1898: one line later
    { 300000, 76, 0 },      // T = 5712
    { 0, 1, 0x80 },         // no resistance: always charged
    { Controller::maximumResistance, 0xFF, 0 },
  };
  for(const Case& c : cases)
  {
    TiaHarness h(Props{ { "Controller.Left", "PADDLES" } }, TiaHarness::kernel("tia_paddle"));
    h.event().setEventValue(Event::P0_Resistance, c.resistance);
    h.frame(3);
    EXPECT_EQ(h.tia().lastFrameLines(), 262);
    EXPECT_EQ(h.ram(0x80) & 0x80, c.whileDumped) << c.resistance;
    EXPECT_EQ(h.ram(0x81), c.line) << c.resistance;
  }
}

TEST(TIAKernelTest, StateRoundTripReproducesTheFollowingFrames)
{
  TiaHarness h(Props{}, TiaHarness::kernel("tia_busy"));
  h.frame(5);
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(h.system().saveState("busy", out));

  h.frame(2);
  const std::vector<uInt8> a1(h.tia().previousFrame(), h.tia().previousFrame() + TIA::kFrameBytes);
  const std::vector<uInt8> a2(h.tia().currentFrame(), h.tia().currentFrame() + TIA::kFrameBytes);
  const uInt16 collisions = h.tia().collisions();

  TiaHarness other(Props{}, TiaHarness::kernel("tia_busy"));
  other.frame(1);
  Deserializer in;
  in.openMemory(out.data());
  ASSERT_TRUE(other.system().loadState("busy", in));
  other.frame(2);
  EXPECT_TRUE(std::equal(a1.begin(), a1.end(), other.tia().previousFrame()));
  EXPECT_TRUE(std::equal(a2.begin(), a2.end(), other.tia().currentFrame()));
  EXPECT_EQ(other.tia().collisions(), collisions);
  EXPECT_NE(collisions, 0);
}

// The test card (tools/roms/tia_testcard.asm): colour bars, grey steps and a grid,
// pages turned by releasing RESET. Checks the layout the program's cycle counts give:
// COLUBK writes 7 cycles apart make 21-pixel runs, player and missile copies 16 apart.
TEST(TIAKernelTest, TestCardPagesHaveTheirLayoutAndStayStable)
{
  TiaHarness h({}, TiaHarness::kernel("tia_testcard"));
  auto runs = [&h](int line) {
    std::vector<std::vector<int>> r;  // (colour, first pixel, width)
    const std::vector<uInt8> row = h.row(line);
    for(int x = 0; x < int(row.size()); ++x)
      if(r.empty() || r.back()[0] != row[x]) r.push_back({ row[x], x, 1 });
      else ++r.back()[2];
    return r;
  };
  auto frameBytes = [&h]() {
    return std::vector<uInt8>(h.tia().currentFrame(), h.tia().currentFrame() + TIA::kFrameBytes);
  };
  auto turnPage = [&h]() {
    h.event().setEventValue(Event::Reset, 1);
    h.frame(3);
    h.event().setEventValue(Event::Reset, 0);
    h.frame(3);
  };
  auto expectStable = [&](const char* page) {
    const std::vector<uInt8> before = frameBytes();
    for(int i = 0; i < 3; ++i)
    {
      h.frame(1);
      EXPECT_EQ(h.tia().lastFrameLines(), 262) << page;
      EXPECT_TRUE(frameBytes() == before) << page << ": the picture changes from frame to frame";
    }
  };

  h.frame(5);
  expectStable("bars");
  // Eight bars; the first starts in the blank, the others are 21 pixels wide.
  const std::vector<std::vector<int>> bars = {
    { 0x0E, 0, 16 }, { 0x1C, 16, 21 }, { 0x3C, 37, 21 }, { 0x46, 58, 21 },
    { 0x56, 79, 21 }, { 0x86, 100, 21 }, { 0xA6, 121, 21 }, { 0xC6, 142, 18 },
  };
  for(int line : { 40, 120, 231 })
    EXPECT_EQ(runs(line), bars) << line;
  EXPECT_EQ(runs(39), (std::vector<std::vector<int>>{ { 0x00, 0, 160 } })) << "above the card";
  EXPECT_EQ(runs(232), (std::vector<std::vector<int>>{ { 0x00, 0, 160 } })) << "below the card";

  turnPage();
  expectStable("greys");
  const int columns[] = { 0, 16, 37, 58, 79, 100, 121, 142 };
  for(int line : { 40, 135, 137, 231 })
  {
    const auto r = runs(line);
    ASSERT_EQ(r.size(), 8u) << line << ": seven greys and black";
    const bool darker = line < 136;
    for(size_t i = 0; i < r.size(); ++i)
    {
      EXPECT_EQ(r[i][1], columns[i]) << line;
      EXPECT_EQ(r[i][0], darker ? 0x0E - 2 * int(i) : 2 * int(i)) << line << " step " << i;
    }
  }

  turnPage();
  expectStable("grid");
  for(int line = 40; line < 232; ++line)
  {
    const auto r = runs(line);
    if((line - 41) % 16 == 0)
    {
      EXPECT_EQ(r, (std::vector<std::vector<int>>{ { 0x0E, 0, 160 } })) << "horizontal line " << line;
      continue;
    }
    ASSERT_EQ(r.size(), 21u) << line;
    for(int k = 0; k < 10; ++k)
      EXPECT_EQ(r[1 + 2 * k], (std::vector<int>{ 0x0E, 9 + 16 * k, 1 })) << line << " vertical line " << k;
  }

  turnPage();
  h.frame(1);
  EXPECT_EQ(runs(120), bars) << "back to the first page";
}

}  // namespace
