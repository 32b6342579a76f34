// The span drawers against the drawing rule applied one pixel at a time: for every pixel,
// E = the objects whose shape covers it, the collision latches gather CollisionTable[E]
// and the pixel is the colour register priority[E] names. Lines are drawn in spans cut
// by register writes (a new background colour, or a register written with the value it
// has), so spans start and end at every offset and have every length, over random and
// chosen register states.
#include "TiaHarness.hpp"

#include "TIA.hpp"
#include "TIATables.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum Reg : uInt8
{
  NUSIZ0 = 0x04, NUSIZ1 = 0x05, COLUP0 = 0x06, COLUP1 = 0x07, COLUPF = 0x08, COLUBK = 0x09,
  CTRLPF = 0x0A, REFP0 = 0x0B, REFP1 = 0x0C, PF0 = 0x0D, PF1 = 0x0E, PF2 = 0x0F,
  RESP0 = 0x10, RESP1 = 0x11, RESM0 = 0x12, RESM1 = 0x13, RESBL = 0x14,
  GRP0 = 0x1B, GRP1 = 0x1C, ENAM0 = 0x1D, ENAM1 = 0x1E, ENABL = 0x1F, CXCLR = 0x2C
};

const uInt8 kColours[4] = { 0x02, 0x44, 0x86, 0xC8 };   // COLUBK, COLUPF, COLUP0, COLUP1

// The registers of one line. Objects not enabled have GRP 0 / ENA 0.
struct LineState
{
  uInt8 objects = 0;          // TIA object bits enabled
  uInt8 grp0 = 0, grp1 = 0;   // as written (REFP reflects them)
  bool refp0 = false, refp1 = false;
  uInt8 nusiz0 = 0, nusiz1 = 0, ctrlpf = 0;
  uInt8 pf0 = 0, pf1 = 0, pf2 = 0;
  int reset[5] = { 0, 0, 0, 0, 0 };   // hpos of RESP0, RESP1, RESM0, RESM1, RESBL
  std::vector<int> splits;            // hpos where a span ends (68..227)
  // Filled while drawing: the background colour from each column on (the splits made
  // by a write at their own clock change it, so that a drawer storing outside its span
  // shows).
  std::vector<std::pair<int, uInt8>> backgrounds;
};

// Background colours for the splits, none of them another object's colour.
const uInt8 kBackgrounds[4] = { 0x0E, 0x22, 0x5A, 0xA2 };

uInt8 reversed(uInt8 v)
{
  uInt8 r = 0;
  for(int b = 0; b < 8; ++b)
    if(v & (1 << b))
      r |= uInt8(0x80 >> b);
  return r;
}

// The playfield bit shown at column x: PF0 bits 4-7, PF1 bits 7-0, PF2 bits 0-7 over the
// 20 four-pixel groups of the left half; the right half repeats them or, reflected,
// mirrors them.
bool playfieldAt(const LineState& s, int x)
{
  int g = x / 4;
  if(g >= 20)
    g = (s.ctrlpf & 1) ? 39 - g : g - 20;
  if(g < 4) return s.pf0 & (0x10 << g);
  if(g < 12) return s.pf1 & (0x80 >> (g - 4));
  return s.pf2 & (1 << (g - 12));
}

struct Reference
{
  std::vector<uInt8> pixels;
  uInt16 latches = 0;
};

Reference drawByTheRule(const LineState& s, const TIA& tia)
{
  uInt8 priority[2][256];
  TIATables::buildPriorityTable(priority);
  uInt32 modes = ((s.ctrlpf & 0x02) ? TIA::ScoreBit : 0) | ((s.ctrlpf & 0x04) ? TIA::PriorityBit : 0);
  // The playfield alone keeps the score colours when priority is set too.
  if(s.objects == TIA::PFBit && modes == (TIA::ScoreBit | TIA::PriorityBit))
    modes = TIA::ScoreBit;

  const uInt8 shown0 = s.refp0 ? reversed(s.grp0) : s.grp0;
  const uInt8 shown1 = s.refp1 ? reversed(s.grp1) : s.grp1;
  const uInt8* p0 = TIATables::playerRow(uInt32(tia.playerPosition(0)), false, s.nusiz0 & 7);
  const uInt8* p1 = TIATables::playerRow(uInt32(tia.playerPosition(1)), false, s.nusiz1 & 7);
  const uInt8* m0 = TIATables::missileRow(uInt32(tia.missilePosition(0)), s.nusiz0 & 7, (s.nusiz0 >> 4) & 3);
  const uInt8* m1 = TIATables::missileRow(uInt32(tia.missilePosition(1)), s.nusiz1 & 7, (s.nusiz1 >> 4) & 3);
  const uInt8* bl = TIATables::ballRow(uInt32(tia.ballPosition()), (s.ctrlpf >> 4) & 3);

  Reference r;
  for(int x = 0; x < 160; ++x)
  {
    uInt32 e = 0;
    if((s.objects & TIA::P0Bit) && (shown0 & p0[x])) e |= TIA::P0Bit;
    if((s.objects & TIA::M0Bit) && m0[x]) e |= TIA::M0Bit;
    if((s.objects & TIA::P1Bit) && (shown1 & p1[x])) e |= TIA::P1Bit;
    if((s.objects & TIA::M1Bit) && m1[x]) e |= TIA::M1Bit;
    if((s.objects & TIA::BLBit) && bl[x]) e |= TIA::BLBit;
    if((s.objects & TIA::PFBit) && playfieldAt(s, x)) e |= TIA::PFBit;
    r.latches |= TIATables::CollisionTable[e];
    const uInt8 index = priority[x >= 80 ? 1 : 0][e | modes];
    uInt8 background = kColours[0];
    for(const auto& b : s.backgrounds)
      if(b.first <= x)
        background = b.second;
    r.pixels.push_back(index == 0 ? background : kColours[index]);
  }
  return r;
}

// Colour clocks of the harness's CPU cycles on a line: phase, phase + 3, ...
struct Clocks
{
  explicit Clocks(const TIA& tia) : phase(int((3 - tia.frameStartClock() % 3) % 3)) {}
  // The first CPU-cycle hpos at or after h.
  int cycleAtOrAfter(int h) const { return h + (phase - h % 3 + 3) % 3; }
  int phase;
};

// Draws line `line` in spans ending at s.splits (line - 1 carries the resets) and returns
// what the TIA drew and latched, with the state written exactly as described.
Reference drawInSpans(TiaHarness& h, int line, LineState& s)
{
  const Clocks clocks(h.tia());
  static const Reg resets[5] = { RESP0, RESP1, RESM0, RESM1, RESBL };
  int last = -1;
  for(int i = 0; i < 5; ++i)
  {
    const int at = std::max(clocks.cycleAtOrAfter(s.reset[i]), last + 3);
    h.at(line - 1, at);
    h.poke(resets[i], 0);
    last = at;
  }

  // Everything else in the horizontal blank of the drawn line, before pixel 0.
  h.at(line, clocks.phase);
  const std::vector<uInt8> untouched = h.row(line);
  const std::pair<Reg, uInt8> writes[] = {
    { COLUBK, kColours[0] }, { NUSIZ0, s.nusiz0 }, { NUSIZ1, s.nusiz1 }, { CTRLPF, s.ctrlpf },
    { REFP0, uInt8(s.refp0 ? 0x08 : 0) }, { REFP1, uInt8(s.refp1 ? 0x08 : 0) },
    { PF0, s.pf0 }, { PF1, s.pf1 }, { PF2, s.pf2 },
    { GRP0, s.grp0 }, { GRP1, s.grp1 },
    { ENAM0, uInt8((s.objects & TIA::M0Bit) ? 0x02 : 0) },
    { ENAM1, uInt8((s.objects & TIA::M1Bit) ? 0x02 : 0) },
    { ENABL, uInt8((s.objects & TIA::BLBit) ? 0x02 : 0) },
    { CXCLR, 0 },
  };
  for(const auto& w : writes)
  {
    h.poke(w.first, w.second);
    h.advance(1);
  }

  // A span ends at a write's clock plus its delay: 0 for COLUBK (a new background from
  // there), 1 for REFP0 and 8 for NUSIZ0 (both written with the value they have). A
  // split whose write would come before the previous one is left out.
  int lastWrite = clocks.phase + 3 * 15;
  s.backgrounds.clear();
  int drawnTo = 0;
  for(int split : s.splits)
  {
    const int delay = (split - clocks.phase + 3) % 3 == 0 ? 0 : (split - clocks.phase + 3) % 3 == 1 ? 1 : 8;
    const int write = split - delay;
    if(write < lastWrite)
      continue;
    h.at(line, write);
    if(delay == 0)
    {
      const uInt8 colour = kBackgrounds[s.backgrounds.size() % 4];
      h.poke(COLUBK, colour);
      s.backgrounds.push_back({ split - 68, colour });
    }
    else if(delay == 1)
      h.poke(REFP0, s.refp0 ? 0x08 : 0);
    else
      h.poke(NUSIZ0, s.nusiz0);
    lastWrite = write;
    drawnTo = split - 68;
  }
  // Nothing is stored past the last span drawn so far.
  const std::vector<uInt8> partly = h.row(line);
  for(int x = drawnTo; x < 160; ++x)
    if(partly[size_t(x)] != untouched[size_t(x)])
    {
      ADD_FAILURE() << "pixel " << x << " stored before its span was drawn (drawn up to " << drawnTo << ")";
      break;
    }
  h.at(line + 1, clocks.cycleAtOrAfter(0));
  h.sync();

  Reference drawn;
  drawn.pixels = h.row(line);
  drawn.latches = h.tia().collisions();
  EXPECT_EQ(h.tia().objectBits() & 0x3F, s.objects) << "the line's objects are not the ones meant";
  return drawn;
}

std::string describe(const LineState& s)
{
  std::ostringstream o;
  o << std::hex << "objects " << int(s.objects) << " grp " << int(s.grp0) << "/" << int(s.grp1)
    << " refp " << s.refp0 << s.refp1 << " nusiz " << int(s.nusiz0) << "/" << int(s.nusiz1)
    << " ctrlpf " << int(s.ctrlpf) << " pf " << int(s.pf0) << "/" << int(s.pf1) << "/" << int(s.pf2)
    << std::dec << " resets";
  for(int r : s.reset) o << " " << r;
  o << " splits";
  for(int sp : s.splits) o << " " << sp;
  return o.str();
}

// Compares one line; returns false (after reporting) when it differs.
bool drawsAsTheRule(TiaHarness& h, int line, LineState s)
{
  const Reference drawn = drawInSpans(h, line, s);
  const Reference rule = drawByTheRule(s, h.tia());
  int firstWrong = -1;
  for(int x = 0; x < 160 && firstWrong < 0; ++x)
    if(drawn.pixels[size_t(x)] != rule.pixels[size_t(x)])
      firstWrong = x;
  EXPECT_EQ(firstWrong, -1) << "first wrong pixel; drawn " << int(drawn.pixels[size_t(std::max(firstWrong, 0))])
                            << " rule " << int(rule.pixels[size_t(std::max(firstWrong, 0))])
                            << "; " << describe(s);
  EXPECT_EQ(drawn.latches, rule.latches) << describe(s);
  return firstWrong < 0 && drawn.latches == rule.latches;
}

std::vector<int> randomSplits(std::mt19937& rng, int count)
{
  std::set<int> chosen;
  while(int(chosen.size()) < count)
    chosen.insert(68 + int(rng() % 160));
  return std::vector<int>(chosen.begin(), chosen.end());
}

LineState randomLine(std::mt19937& rng)
{
  auto byte = [&]() { return uInt8(rng() & 0xFF); };
  LineState s;
  s.objects = uInt8(rng() & 0x3F);
  s.grp0 = (s.objects & TIA::P0Bit) ? uInt8(byte() | 1 << (rng() % 8)) : 0;
  s.grp1 = (s.objects & TIA::P1Bit) ? uInt8(byte() | 1 << (rng() % 8)) : 0;
  s.refp0 = rng() & 1;
  s.refp1 = rng() & 1;
  s.nusiz0 = byte() & 0x37;
  s.nusiz1 = byte() & 0x37;
  s.ctrlpf = byte() & 0x37;
  if(s.objects & TIA::PFBit)
    while(s.pf0 == 0 && s.pf1 == 0 && s.pf2 == 0)
    {
      // Mostly sparse or mostly full playfields, as programs draw them.
      const uInt32 density = rng() % 3;
      auto pfByte = [&]() {
        uInt8 v = byte();
        return density == 0 ? uInt8(v & byte() & byte()) : density == 1 ? v : uInt8(v | byte() | byte());
      };
      s.pf0 = pfByte() & 0xF0;
      s.pf1 = pfByte();
      s.pf2 = pfByte();
    }
  for(int& r : s.reset)   // after the previous line's last access, up to hpos 222
    r = 9 + int(rng() % 200);
  // From one span to a span every pixel or two.
  const int counts[] = { 0, 1, 2, 4, 8, 16, 60 };
  s.splits = randomSplits(rng, counts[rng() % 7]);
  return s;
}

void standardColours(TiaHarness& h)
{
  h.poke(COLUBK, kColours[0]);
  h.poke(COLUPF, kColours[1]);
  h.poke(COLUP0, kColours[2]);
  h.poke(COLUP1, kColours[3]);
}

// ---------------------------------------------------------------------------------------

TEST(TIASpanDrawingTest, RandomLinesDrawAsThePixelRule)
{
  std::mt19937 rng(2600);
  int wrong = 0;
  for(int frame = 0; frame < 4 && wrong < 5; ++frame)
  {
    TiaHarness h;
    const Clocks clocks(h.tia());
    h.at(1, clocks.phase);
    standardColours(h);
    // Two lines a case: the resets, then the line drawn; 250 lines of the frame.
    for(int line = 3; line < 253 && wrong < 5; line += 2)
      if(!drawsAsTheRule(h, line, randomLine(rng)))
        ++wrong;
  }
}

TEST(TIASpanDrawingTest, ChosenLinesDrawAsThePixelRule)
{
  // A state from the random generator with the named fields replaced.
  struct Case
  {
    const char* what;
    uInt8 objects, nusiz0, nusiz1, ctrlpf;
    int splitEvery;      // 0: one span for the whole line; n: a split every n-th hpos
    bool crossMiddle;    // no split at the middle (pixel 80, hpos 148)
  };
  const Case cases[] = {
    { "every object, one span over the whole line", 0x3F, 0x07, 0x35, 0x31, 0, true },
    { "every object, spans of one and two pixels", 0x3F, 0x25, 0x13, 0x21, 1, true },
    { "every object with priority", 0x3F, 0x06, 0x03, 0x15, 5, true },
    { "every object with score", 0x3F, 0x01, 0x04, 0x33, 7, true },
    { "every object with score and priority", 0x3F, 0x32, 0x35, 0x07, 0, true },
    { "playfield alone with score and priority", 0x20, 0x00, 0x00, 0x06, 0, true },
    { "playfield alone with score, reflected", 0x20, 0x00, 0x00, 0x03, 11, true },
    { "quad players and wide missiles over the playfield", 0x2F, 0x37, 0x37, 0x00, 13, true },
    { "double players, three copies of wide missiles", 0x0F, 0x35, 0x26, 0x00, 0, true },
    { "missile alone, eight wide, three copies", 0x02, 0x36, 0x00, 0x00, 17, true },
    { "ball alone, eight wide", 0x10, 0x00, 0x00, 0x30, 0, true },
    { "players alone, three close copies", 0x05, 0x03, 0x03, 0x00, 23, true },
    { "playfield and both missiles, split at the middle", 0x2A, 0x10, 0x20, 0x01, 0, false },
    { "ball and playfield colliding, split at the middle", 0x30, 0x00, 0x00, 0x34, 0, false },
  };
  std::mt19937 rng(76);
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    TiaHarness h;
    const Clocks clocks(h.tia());
    h.at(1, clocks.phase);
    standardColours(h);
    for(int variant = 0; variant < 12; ++variant)
    {
      LineState s = randomLine(rng);
      s.objects = c.objects;
      s.grp0 = (c.objects & TIA::P0Bit) ? uInt8(variant == 0 ? 0xFF : rng() | 0x81) : 0;
      s.grp1 = (c.objects & TIA::P1Bit) ? uInt8(variant == 0 ? 0xFF : rng() | 0x18) : 0;
      if(!(c.objects & TIA::PFBit))
        s.pf0 = s.pf1 = s.pf2 = 0;
      else if(variant == 0)
        s.pf0 = 0xF0, s.pf1 = 0xFF, s.pf2 = 0xFF;
      else if(s.pf0 == 0 && s.pf1 == 0 && s.pf2 == 0)
        s.pf2 = 0x5A;
      s.nusiz0 = c.nusiz0;
      s.nusiz1 = c.nusiz1;
      s.ctrlpf = c.ctrlpf;
      s.splits.clear();
      const int middle = 148;   // pixel 80
      if(c.splitEvery > 0)
        for(int at = 68 + variant % 3; at < 228; at += c.splitEvery)
          if(!(c.crossMiddle && at == middle))
            s.splits.push_back(at);
      if(!c.crossMiddle)
        s.splits.push_back(middle);
      drawsAsTheRule(h, 3 + 2 * variant, s);
    }
  }
}

}  // namespace
