#include "TIA.hpp"

#include "ControllerPorts.hpp"
#include "Controller.hpp"
#include "M6502.hpp"
#include "Palettes.hpp"
#include "Properties.hpp"
#include "Sound.hpp"
#include "System.hpp"
#include "TIATables.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr uInt32 kFrameInstructionBudget = 25000;

// A frame still unfinished after this many colour clocks (about 80 s of emulated time,
// ~4.7 million lines) is ended, so that a program that stopped writing the TIA cannot
// push the clocks out of the 32-bit range of the state record.
constexpr Int64 kMaxFrameClocks = Int64(1) << 30;

// Limits for the display window read from the properties.
constexpr uInt32 kMaxYStart = 1000;
constexpr uInt32 kMinReportedHeight = 190;

// The leading number of a property value; text that is not a number reads 0, negative
// values 0, and huge values are capped.
uInt32 decimalValue(const string& text)
{
  const int v = leadingDecimal(text);
  if(v <= 0)
    return 0;
  return v > 100000 ? 100000u : uInt32(v);
}

// Where COLUP0, COLUP1, COLUPF and COLUBK (0x06-0x09) keep their colour in myColors.
constexpr uInt32 colorIndex(uInt32 a)
{
  constexpr uInt32 kIndex[4] = { 2, 3, 1, 0 };
  return kIndex[a - 0x06];
}

// Register writes after which the picture is drawn exactly as before: WSYNC (only the
// CPU waits), RSYNC (no effect here), AUDC0-AUDV1 and 0x2D-0x3F (nothing there).
constexpr bool leavesPictureAlone(uInt32 a)
{
  return a == 0x02 || a == 0x03 || (a >= 0x15 && a <= 0x1A) || a >= 0x2D;
}

// Zeroes 1..8 bytes with two overlapping fixed-size stores: a fill of unknown length
// is compiled to a block store (rep stos) that takes longer to start than that.
inline void clearShort(uInt8* p, uInt32 n)
{
  if(n >= 4)
  {
    std::memset(p, 0, 4);
    std::memset(p + n - 4, 0, 4);
  }
  else if(n >= 2)
  {
    std::memset(p, 0, 2);
    std::memset(p + n - 2, 0, 2);
  }
  else
    *p = 0;
}

// HMP0-HMBL and HMCLR.
constexpr bool isMotionRegister(uInt32 a)
{
  return (a >= 0x20 && a <= 0x24) || a == 0x2B;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The span drawers, one per object set, reading the registers they need from the TIA
// itself (a span is often only a few pixels long, so gathering them first would cost
// more than drawing).
//
// Long spans (up to a whole line) are drawn eight pixels at a time in a 64-bit word,
// byte i for pixel i. Only byte-wise operations are applied to such words (no carry or
// shift crosses a byte), so the host's byte order does not matter except where a word
// is built from parts (playfieldWord).
struct TIA::Drawing
{
  typedef uInt16 (*Drawer)(const TIA&, uInt8* __restrict, uInt32, uInt32, const uInt8*);

  static constexpr uInt64 kOnes = 0x0101010101010101ull;

  static uInt64 load8(const uInt8* p)
  {
    uInt64 v;
    std::memcpy(&v, p, 8);
    return v;
  }
  static void store8(uInt8* p, uInt64 v) { std::memcpy(p, &v, 8); }
  static uInt64 spread(uInt32 byte) { return uInt64(byte & 0xFF) * kOnes; }

  // 1 in each byte of v that is not 0, 0 in the others.
  static uInt64 nonZeroBytes(uInt64 v)
  {
    constexpr uInt64 kLow7 = 0x7F7F7F7F7F7F7F7Full;
    return ((((v & kLow7) + kLow7) | v) >> 7) & kOnes;
  }

  // The bytes of `on` where `set` (bytes 0 or 1) has 1, those of `off` elsewhere.
  static uInt64 select(uInt64 set, uInt64 on, uInt64 off)
  {
    return off ^ ((on ^ off) & (set * 0xFF));
  }

  // Playfield bits (1 per byte) of the eight pixels from column x, a multiple of 4: the
  // playfield mask is the same for the four pixels of each such group.
  static uInt64 playfieldWord(uInt32 pf, const uInt32* pfMask, uInt32 x)
  {
    const uInt64 first = uInt64((pf & pfMask[x]) != 0) * 0x01010101u;
    const uInt64 second = uInt64((pf & pfMask[x + 4]) != 0) * 0x01010101u;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return first << 32 | second;
#else
    return first | second << 32;
#endif
  }

  // Draws n pixels starting at column x for the object set Objects (the objects of
  // myObjectBits, 1 or more; the others cannot appear in this span, so their tests are
  // compiled out), with `priority` the 64 entries (object bits -> colour index) of this
  // half of the line. Returns the collision latches. Pixel and collision rule:
  //   E = objects whose mask is set at x, latches |= CollisionTable[E],
  //   pixel = colour[priority[E]].
  // The fields used are read into locals once and `out` is declared unaliased: a byte
  // store may alias anything, so otherwise each field would be reloaded for every pixel.
  //
  // Pixels are drawn one at a time by that rule in spans shorter than eight and, with
  // the playfield, up to a column that is a multiple of 4 and after the last whole
  // block of eight (without it the last block ends the span). In each block of eight,
  // where no two objects overlap the pixel is the colour of the one object there (or the
  // background) and nothing collides, so the block is a chain of selects; a block where
  // objects overlap is drawn by the rule from the object bits gathered for it.
  template<uInt32 Objects>
  static uInt16 draw(const TIA& t, uInt8* __restrict out, uInt32 n, uInt32 x,
                     const uInt8* __restrict priority)
  {
    constexpr bool kOneObject = (Objects & (Objects - 1)) == 0;
    const uInt32 pf = t.myPF;
    const uInt8 grp0 = t.myShownGRP0, grp1 = t.myShownGRP1;
    const uInt32* __restrict pfMask = t.myPlayfieldMask;
    const uInt8* __restrict ball = t.myBallMask;
    const uInt8* __restrict m0 = t.myMissile0Mask;
    const uInt8* __restrict m1 = t.myMissile1Mask;
    const uInt8* __restrict p0 = t.myPlayer0Mask;
    const uInt8* __restrict p1 = t.myPlayer1Mask;
    // Up to three objects: the colour of each of their (at most 8) combinations, one
    // load a pixel instead of two (entries of other combinations are never read).
    // With more, filling the table would cost more than a short span saves.
    constexpr bool kColourTable = __builtin_popcount(Objects) <= 3;
    uInt8 colour[64];
    if constexpr(kColourTable)
      for(uInt32 sub = Objects; ; sub = (sub - 1) & Objects)
      {
        colour[sub] = uInt8(t.myColors[priority[sub]]);
        if(sub == 0)
          break;
      }
    const uInt8 colors[4] = { uInt8(t.myColors[0]), uInt8(t.myColors[1]),
                              uInt8(t.myColors[2]), uInt8(t.myColors[3]) };
    auto colourOf = [&](uInt32 e) { return kColourTable ? colour[e] : colors[priority[e]]; };

    // The combinations met, one bit each; their latches are gathered after the span.
    uInt64 seen = 0;
    auto pixels = [&](uInt32 from, uInt32 to) {
      for(uInt32 i = from, px = x + from; i < to; ++i, ++px)
      {
        uInt32 e = 0;
        if(Objects & PFBit) e |= (pf & pfMask[px]) ? uInt32(PFBit) : 0;
        if(Objects & BLBit) e |= uInt32(ball[px]) << 4;
        if(Objects & P1Bit) e |= (grp1 & p1[px]) ? uInt32(P1Bit) : 0;
        if(Objects & M1Bit) e |= uInt32(m1[px]) << 3;
        if(Objects & P0Bit) e |= (grp0 & p0[px]) ? uInt32(P0Bit) : 0;
        if(Objects & M0Bit) e |= uInt32(m0[px]) << 1;
        seen |= uInt64(1) << e;
        out[i] = colourOf(e);
      }
    };

    uInt32 i = 0;
    if constexpr((Objects & PFBit) != 0)
    {
      i = std::min(n, (4 - (x & 3)) & 3);
      pixels(0, i);
    }
    if(n >= i + 8)
    {
      const uInt64 background = spread(colourOf(0));
      const uInt64 onPF = spread(colourOf(PFBit & Objects));
      const uInt64 onBL = spread(colourOf(BLBit & Objects));
      const uInt64 onP1 = spread(colourOf(P1Bit & Objects));
      const uInt64 onM1 = spread(colourOf(M1Bit & Objects));
      const uInt64 onP0 = spread(colourOf(P0Bit & Objects));
      const uInt64 onM0 = spread(colourOf(M0Bit & Objects));
      const uInt64 g0 = spread(grp0), g1 = spread(grp1);
      auto block = [&](uInt32 i) {
        const uInt32 px = x + i;
        // Bits (1 per byte) of the objects other than the playfield.
        const uInt64 bl = (Objects & BLBit) ? load8(ball + px) : 0;
        const uInt64 pl1 = (Objects & P1Bit) ? nonZeroBytes(load8(p1 + px) & g1) : 0;
        const uInt64 ms1 = (Objects & M1Bit) ? load8(m1 + px) : 0;
        const uInt64 pl0 = (Objects & P0Bit) ? nonZeroBytes(load8(p0 + px) & g0) : 0;
        const uInt64 ms0 = (Objects & M0Bit) ? load8(m0 + px) : 0;
        const uInt64 pfw = (Objects & PFBit) ? playfieldWord(pf, pfMask, px) : 0;
        if(!kOneObject && (bl | pl1 | ms1 | pl0 | ms0) == 0)
        {
          // Often most of a line: at most the playfield here (one object goes on to
          // its select below without a test).
          store8(out + i, (Objects & PFBit) ? select(pfw, onPF, background) : background);
          return;
        }
        // The object bits of the eight pixels (e), their sum and union: the sum exceeds
        // the union only where objects overlap.
        const uInt64 e = pfw * PFBit + bl * BLBit + pl1 * P1Bit + ms1 * M1Bit +
                         pl0 * P0Bit + ms0 * M0Bit;
        const uInt64 sum = pfw + bl + pl1 + ms1 + pl0 + ms0;
        if(kOneObject || sum == (pfw | bl | pl1 | ms1 | pl0 | ms0))
        {
          uInt64 word = background;
          if constexpr((Objects & PFBit) != 0) word = select(pfw, onPF, word);
          if constexpr((Objects & BLBit) != 0) word = select(bl, onBL, word);
          if constexpr((Objects & P1Bit) != 0) word = select(pl1, onP1, word);
          if constexpr((Objects & M1Bit) != 0) word = select(ms1, onM1, word);
          if constexpr((Objects & P0Bit) != 0) word = select(pl0, onP0, word);
          if constexpr((Objects & M0Bit) != 0) word = select(ms0, onM0, word);
          store8(out + i, word);
        }
        else
        {
          uInt8 bits[8];
          std::memcpy(bits, &e, 8);
          for(uInt32 k = 0; k < 8; ++k)
          {
            seen |= uInt64(1) << bits[k];
            out[i + k] = colourOf(bits[k]);
          }
        }
      };
      for(; i + 8 <= n; i += 8)
        block(i);
      // Without the playfield a block may start anywhere: the last one ends the span,
      // drawing some pixels a second time the same way.
      if constexpr((Objects & PFBit) == 0)
        if(i < n)
        {
          block(n - 8);
          i = n;
        }
    }
    pixels(i, n);

    if constexpr(kOneObject)
      return 0;   // one object collides with nothing
    uInt16 latches = 0;
    for(; seen != 0; seen &= seen - 1)
      latches |= TIATables::CollisionTable[__builtin_ctzll(seen)];
    return latches;
  }

  // Index: the object set; entry 0 is never called (renderSpan fills the background).
  template<std::size_t... I>
  static constexpr std::array<Drawer, 64> table(std::index_sequence<0, I...>)
  {
    return {{ nullptr, &draw<uInt32(I)>... }};
  }
  static const std::array<Drawer, 64> kDrawers;
};

const std::array<TIA::Drawing::Drawer, 64> TIA::Drawing::kDrawers =
  TIA::Drawing::table(std::make_index_sequence<64>());

// ---------------------------------------------------------------------------------------
TIA::TIA(ControllerPorts& console, const string& paletteName)
  : myConsole(console),
    myPalette(Palettes::select(paletteName, console.properties().get("Display.Format"))),
    mySound(nullptr),
    myColorLoss(false),
    myFrameInProgress(false),
    myPictureAge(0),
    myFrameCount(0),
    myCurrentFrame(new uInt8[kFrameBytes]),
    myPreviousFrame(new uInt8[kFrameBytes]),
    myWritePointer(nullptr),
    myXStart(0),
    myWidth(kMaxWidth),
    myHeight(kMinReportedHeight),
    myDrawYStart(0),
    myDrawHeight(0),
    myDrawStartOffset(0),
    myDrawStopOffset(0),
    myFrameStartClock(0),
    myDisplayStartClock(0),
    myDisplayStopClock(0),
    myLastUpdateClock(0),
    myClocksLeftOnLine(kClocksPerLine),
    myLastFrameLines(0),
    myScanline(0),
    myLineLimit(262),
    myVsyncEndClock(kNoVsyncPending),
    myObjectBits(0), myVSYNC(0), myVBLANK(0), myNUSIZ0(0), myNUSIZ1(0),
    myPriorityBits(0),
    myColors(),
    myPriorityTable(),
    myCTRLPF(0), myREFP0(false), myREFP1(false), myPF(0),
    myGRP0(0), myGRP1(0), myDGRP0(0), myDGRP1(0),
    myENAM0(false), myENAM1(false), myENABL(false), myDENABL(false),
    myHMP0(0), myHMP1(0), myHMM0(0), myHMM1(0), myHMBL(0),
    myVDELP0(false), myVDELP1(false), myVDELBL(false), myRESMP0(false), myRESMP1(false),
    myCollision(0),
    myPOSP0(0), myPOSP1(0), myPOSM0(0), myPOSM1(0), myPOSBL(0),
    myShownGRP0(0), myShownGRP1(0),
    myBallMask(nullptr), myMissile0Mask(nullptr), myMissile1Mask(nullptr),
    myPlayer0Mask(nullptr), myPlayer1Mask(nullptr), myPlayfieldMask(nullptr),
    myDumpReleaseCycle(0),
    myDumpActive(false),
    myHmoveClock(0),
    myHmoveBlankActive(false),
    myHmoveBlanksAllowed(false),
    myMotionEndStep(),
    myHmoveBlankLineClock(kLongAgo),
    myStuckObjects(0),
    myStuckNextLine(0),
    myFrameDimmed(false),
    myDrawingDeferred(false),
    myDeferralAllowed(true),
    myDeferredClock(kLongAgo),
    myDeferredMotionClock(kLongAgo),
    myWriteLine(0),
    myWriteLineOffset(0)
{
  std::memset(myCurrentFrame, 0, kFrameBytes);
  std::memset(myPreviousFrame, 0, kFrameBytes);
  myWritePointer = myCurrentFrame;

  TIATables::buildPriorityTable(myPriorityTable);
  TIATables::computeAllTables();
  updateAllRows();
  myPlayfieldMask = TIATables::PlayfieldBits[0];
}

TIA::~TIA()
{
  delete[] myCurrentFrame;
  delete[] myPreviousFrame;
}

// ---------------------------------------------------------------------------------------
void TIA::install(System& system)
{
  mySystem = &system;
  mySystem->resetCycles();

  const uInt16 shift = system.pageShift();
  PageAccess access;
  access.device = this;
  for(uInt32 address = 0; address < 0x2000; address += (1u << shift))
    if((address & 0x1080) == 0)
      system.setPageAccess(uInt16(address >> shift), access);
}

void TIA::readDisplayProperties()
{
  const Properties& properties = myConsole.properties();

  myDrawYStart = std::min(decimalValue(properties.get("Display.YStart")), kMaxYStart);
  // The frame buffers hold 300 lines: more would be drawn past their end.
  const uInt32 height = decimalValue(properties.get("Display.Height"));
  myDrawHeight = std::min(height, kMaxLines);
  myDrawStartOffset = kClocksPerLine * myDrawYStart;
  myDrawStopOffset = myDrawStartOffset + kClocksPerLine * myDrawHeight;

  myHmoveBlanksAllowed = (properties.get("Emulation.HmoveBlanks") == "YES");

  // A window that does not fit the 160 visible pixels (or has no width) is replaced by
  // the full line.
  myXStart = decimalValue(properties.get("Display.XStart"));
  myWidth = decimalValue(properties.get("Display.Width"));
  if(myXStart >= kMaxWidth || myWidth == 0 || myWidth > kMaxWidth - myXStart)
  {
    myWidth = kMaxWidth;
    myXStart = 0;
  }
  myHeight = std::min(std::max(height, kMinReportedHeight), kMaxLines);

  // A frame ends at the program's VSYNC while it stays within what a set still locks
  // to. A set's vertical oscillator free-runs a little slower than the field rate and
  // each sync pulse pulls it in; how far depends on the set, and no one figure holds
  // for consumer sets. The limit is four thirds of the standard field (262 and 312
  // lines): it keeps whole every tall frame programs are known to make on purpose
  // (NTSC frames of 280-291 lines, PAL title screens of 358 and 400 lines), while a
  // program that lost its VSYNC (a broken build running 528-line frames) is cut.
  if(properties.get("Display.Format") == "PAL")
  {
    myColorLoss = true;
    myLineLimit = kPalLineLimit;
  }
  else
  {
    myColorLoss = false;
    myLineLimit = kNtscLineLimit;
  }
}

void TIA::reset()
{
  if(mySound)
    mySound->reset();

  std::memset(myCurrentFrame, 0, kFrameBytes);
  std::memset(myPreviousFrame, 0, kFrameBytes);
  myPictureAge = 0;
  myWritePointer = myCurrentFrame;

  readDisplayProperties();

  myClocksLeftOnLine = kClocksPerLine;
  myVsyncEndClock = kNoVsyncPending;
  myFrameStartClock = 3 * Int64(mySystem->cycles());
  myDisplayStartClock = myFrameStartClock + myDrawStartOffset;
  myDisplayStopClock = myFrameStartClock + myDrawStopOffset;
  // Drawing starts at the first displayed line, where the write pointer is. (Starting
  // at the frame's first line would draw myDrawYStart extra lines into the buffer.)
  myLastUpdateClock = myDisplayStartClock;
  myLastFrameLines = 0;
  myScanline = 0;

  myObjectBits = myVSYNC = myVBLANK = myNUSIZ0 = myNUSIZ1 = 0;
  myColors[0] = myColors[1] = myColors[2] = myColors[3] = 0;
  myPriorityBits = myCTRLPF = 0;
  myREFP0 = myREFP1 = false;
  myPF = 0;
  myGRP0 = myGRP1 = myDGRP0 = myDGRP1 = 0;
  myENAM0 = myENAM1 = myENABL = myDENABL = false;
  myHMP0 = myHMP1 = myHMM0 = myHMM1 = myHMBL = 0;
  myVDELP0 = myVDELP1 = myVDELBL = false;
  myRESMP0 = myRESMP1 = false;
  myCollision = 0;
  myPOSP0 = myPOSP1 = myPOSM0 = myPOSM1 = myPOSBL = 0;
  myShownGRP0 = myShownGRP1 = 0;

  updateAllRows();
  myPlayfieldMask = TIATables::PlayfieldBits[0];

  myHmoveClock = 0;
  myHmoveBlankActive = false;
  std::memset(myMotionEndStep, 0, sizeof(myMotionEndStep));
  myHmoveBlankLineClock = kLongAgo;
  myStuckObjects = 0;
  myStuckNextLine = 0;
  myDumpActive = false;
  myDumpReleaseCycle = 0;
  myDumpReleases = 0;
}

void TIA::adjustForCycleReset()
{
  const Int64 cycles = mySystem->cycles();
  const Int64 clocks = 3 * cycles;
  if(mySound)
    mySound->shiftCycleBase(-int(cycles));

  myFrameStartClock -= clocks;
  myDisplayStartClock -= clocks;
  myDisplayStopClock -= clocks;
  myLastUpdateClock -= clocks;
  myHmoveClock = std::max(myHmoveClock - clocks, kLongAgo);
  myHmoveBlankLineClock = std::max(myHmoveBlankLineClock - clocks, kLongAgo);
  myStuckNextLine -= clocks;
  myDeferredClock = std::max(myDeferredClock - clocks, kLongAgo);
  myDeferredMotionClock = std::max(myDeferredMotionClock - clocks, kLongAgo);
  if(myVsyncEndClock != kNoVsyncPending)
    myVsyncEndClock = std::max(myVsyncEndClock - clocks, kLongAgo);
  myDumpReleaseCycle = std::max(myDumpReleaseCycle - cycles, kLongAgo);
}

// ---------------------------------------------------------------------------------------
void TIA::emulateFrame()
{
  openFrameRun();
  bool secondRun = false;
  do
    runProgram();
  while(nextRunInFrame(secondRun));
  closeFrameRun();
}

void TIA::openFrameRun()
{
  if(!myFrameInProgress)
  {
    // After a frame cut at the line limit, the rest of the program's frame runs first:
    // its VSYNC, not the cut, starts the frame shown next.
    myCutFrameLines = myLastFrameLines > myLineLimit ? myLastFrameLines : 0;
    beginFrame();
  }
  myFrameInProgress = true;
}

bool TIA::nextRunInFrame(bool& secondRun)
{
  if(secondRun || myFrameInProgress || !myCutFrameLines || myScanline > myLineLimit)
    return false;
  // The rest of a cut frame ended at its VSYNC: the program's frame was the cut piece
  // and this rest, and that whole frame decides the PAL colour loss of the next, which
  // starts now.
  myLastFrameLines = myCutFrameLines + myScanline;
  myCutFrameLines = 0;
  myCyclesBeforeRestarts += mySystem->cycles();
  startFrame();
  myFrameInProgress = true;
  secondRun = true;
  return true;
}

void TIA::beginStepping()
{
  openFrameRun();
  myStepBudget = kFrameInstructionBudget;
  myStepRestRun = false;
}

bool TIA::stepInstruction()
{
  const bool running = mySystem->m6502().execute(1);
  --myStepBudget;
  if(running && myFrameInProgress && myStepBudget > 0)
    return true;
  // The end of a program run, as runProgram ends one, followed by the frame's second
  // run where emulateFrame runs one.
  myScanline = Int32(scanlines());
  if(!nextRunInFrame(myStepRestRun))
    return false;
  myStepBudget = kFrameInstructionBudget;
  return true;
}

void TIA::endStepping()
{
  myStepBudget = 0;
  closeFrameRun();
}

void TIA::drawToBeam()
{
  if(myFrameInProgress)
    renderUpTo(3 * Int64(mySystem->cycles()));
}

void TIA::beamPosition(Int32& line, uInt32& clock) const
{
  const Int64 since = 3 * Int64(mySystem->cycles()) - myFrameStartClock;
  line = Int32(since >= 0 ? since / kClocksPerLine : -1);
  clock = uInt32(floorMod(since, kClocksPerLine));
}

TIA::Objects TIA::objects() const
{
  Objects o;
  const Int16 positions[5] = { myPOSP0, myPOSP1, myPOSM0, myPOSM1, myPOSBL };
  const Int8 motions[5] = { myHMP0, myHMP1, myHMM0, myHMM1, myHMBL };   // the nibbles
  for(int i = 0; i < 5; ++i)
  {
    o.position[i] = positions[i];
    o.motion[i] = uInt8(motions[i] & 0x0F);
  }
  o.grp[0] = myGRP0; o.grp[1] = myGRP1;
  o.delayedGrp[0] = myDGRP0; o.delayedGrp[1] = myDGRP1;
  o.nusiz[0] = myNUSIZ0; o.nusiz[1] = myNUSIZ1;
  o.reflect[0] = myREFP0; o.reflect[1] = myREFP1;
  o.enam[0] = myENAM0; o.enam[1] = myENAM1;
  o.enabl = myENABL; o.delayedEnabl = myDENABL;
  o.vdelp[0] = myVDELP0; o.vdelp[1] = myVDELP1; o.vdelbl = myVDELBL;
  o.resmp[0] = myRESMP0; o.resmp[1] = myRESMP1;
  o.colubk = uInt8(myColors[0]); o.colupf = uInt8(myColors[1]);
  o.colup0 = uInt8(myColors[2]); o.colup1 = uInt8(myColors[3]);
  o.ctrlpf = myCTRLPF;
  o.pf = myPF;
  o.collisions = myCollision;
  o.vsync = myVSYNC; o.vblank = myVBLANK;
  return o;
}

void TIA::closeFrameRun()
{
  if(myFrameInProgress)
  {
    if(3 * Int64(mySystem->cycles()) - myFrameStartClock >= kMaxFrameClocks)
    {
      myFrameInProgress = false;
      finishFrame();
      return;
    }
    // Out of instructions: show the half-drawn frame darkened; the next call goes on.
    if(!myFrameDimmed)
      dimFrame();
    myFrameDimmed = true;
  }
  else
    finishFrame();
}

void TIA::runProgram()
{
  myDeferredClock = myDeferredMotionClock = kLongAgo;
  myDrawingDeferred = myDeferralAllowed;
  mySystem->m6502().execute(kFrameInstructionBudget);
  myDrawingDeferred = false;
  // What the accesses that let the drawing run on would have done, so that the picture
  // and the state between frames are exactly those of catching up at every access.
  renderUpTo(myDeferredClock);
  if(myStuckObjects)
    applyStuckMotion(myDeferredMotionClock);
  myDeferredClock = myDeferredMotionClock = kLongAgo;

  myScanline = Int32(scanlines());
}

void TIA::beginFrame()
{
  std::swap(myCurrentFrame, myPreviousFrame);
  if(myPictureAge < 2)
    ++myPictureAge;
  startFrame();
}

void TIA::setPictureAge(uInt32 age)
{
  // The next frame draws into the previous buffer (beginFrame swaps them).
  if(age == 0)
    std::memset(myCurrentFrame, 0, kFrameBytes);
  if(age <= 1)
    std::memset(myPreviousFrame, 0, kFrameBytes);
  myPictureAge = std::min<uInt32>(age, 2);
}

void TIA::startFrame()
{
  // Keep the horizontal phase of the running line across the new origin.
  const Int64 clock = 3 * Int64(mySystem->cycles());
  const Int64 phase = floorMod(clock - myFrameStartClock, kClocksPerLine);

  mySystem->resetCycles();

  myFrameStartClock = -phase;
  myDisplayStartClock = myFrameStartClock + myDrawStartOffset;
  myDisplayStopClock = myFrameStartClock + myDrawStopOffset;
  myLastUpdateClock = myDisplayStartClock;
  myClocksLeftOnLine = kClocksPerLine;
  myWritePointer = myCurrentFrame;

  if(myColorLoss)
  {
    for(uInt32& color : myColors)
    {
      if(myLastFrameLines & 1)
        color |= 0x01010101u;
      else
        color &= 0xFEFEFEFEu;
    }
  }
  myFrameDimmed = false;
}

void TIA::finishFrame()
{
  myFrameDimmed = false;
  myLastFrameLines = myScanline;
  ++myFrameCount;
}

void TIA::dimFrame()
{
  // Darken the rows this frame has not drawn yet, from the one being drawn on: they
  // still hold the picture of two frames ago. (Counting from scanlines() instead would
  // dim nothing here, since a program that used up its budget has run hundreds of
  // lines past the display window by then.)
  const Int64 drawn = std::max<Int64>(0, myLastUpdateClock - myDisplayStartClock) / kClocksPerLine;
  for(uInt32 row = uInt32(std::min<Int64>(drawn, myDrawHeight)); row < myDrawHeight; ++row)
  {
    uInt8* p = myCurrentFrame + row * myWidth;
    for(uInt32 i = 0; i < myWidth; ++i)
      p[i] = uInt8((p[i] & 0x0F) >> 1);
  }
}

uInt32 TIA::scanlines() const
{
  return uInt32((3 * Int64(mySystem->cycles()) - myFrameStartClock) / kClocksPerLine);
}

const uInt32* TIA::palette() const
{
  return myPalette;
}

// ---------------------------------------------------------------------------------------
// Drawing

void TIA::renderUpTo(Int64 clock)
{
  if(clock < myDisplayStartClock || myLastUpdateClock >= myDisplayStopClock ||
     myLastUpdateClock >= clock)
    return;
  clock = std::min(clock, myDisplayStopClock);
  if(myStuckObjects)
    applyStuckMotion(myLastUpdateClock);

  const uInt32 stored = kHBlankClocks + myXStart;   // first clock whose pixel is kept
  while(myLastUpdateClock < clock)
  {
    uInt32 f = kClocksPerLine - uInt32(myClocksLeftOnLine);
    uInt32 n;
    if(clock > myLastUpdateClock + myClocksLeftOnLine)
    {
      n = uInt32(myClocksLeftOnLine);
      myLastUpdateClock += n;
      myClocksLeftOnLine = kClocksPerLine;
    }
    else
    {
      n = uInt32(clock - myLastUpdateClock);
      myClocksLeftOnLine -= Int32(n);
      myLastUpdateClock = clock;
    }

    if(f < stored)
    {
      const uInt32 skip = std::min(stored - f, n);
      f += skip;
      n -= skip;
    }

    uInt8* const start = myWritePointer;
    if(n != 0)
      renderSpan(n, f - kHBlankClocks);

    // HMOVE blank: pixels 0..7 (clocks 68..75) of the line are black.
    if(myHmoveBlankActive && f <= 75 && stored <= 75)
    {
      if(f >= stored)
        clearShort(start, 76 - f);
      if(n + f > 75)
        myHmoveBlankActive = false;
    }

    if(myClocksLeftOnLine == Int32(kClocksPerLine))
      endOfLine();
  }
}

void TIA::endOfLine()
{
  // Signed: the step is negative when fewer than the visible pixels are kept.
  myWritePointer += Int32(myXStart) + Int32(myWidth) - Int32(kMaxWidth);

  myPlayfieldMask = TIATables::PlayfieldBits[myCTRLPF & 1];
  updatePlayer0Row(false);
  updatePlayer1Row(false);

  if(myStuckObjects)
    applyStuckMotion(myLastUpdateClock);
}

void TIA::renderSpan(uInt32 n, uInt32 x)
{
  uInt8* const out = myWritePointer;
  myWritePointer += n;

  const uInt32 objects = myObjectBits & 0x3F;
  if((myVBLANK & 0x02) || objects == 0)
  {
    std::memset(out, (myVBLANK & 0x02) ? 0 : uInt8(myColors[0]), n);
    return;
  }

  uInt32 priorityBits = myPriorityBits;
  // The playfield alone with score and priority both set keeps the score colours.
  if(objects == PFBit && priorityBits == (ScoreBit | PriorityBit))
    priorityBits = ScoreBit;

  // The priority table has one half per half of the line.
  const Drawing::Drawer draw = Drawing::kDrawers[objects];
  uInt16 latches;
  if(x >= 80 || x + n <= 80)
    latches = draw(*this, out, n, x, &myPriorityTable[x >= 80 ? 1 : 0][priorityBits]);
  else
  {
    const uInt32 left = 80 - x;
    latches = draw(*this, out, left, x, &myPriorityTable[0][priorityBits]);
    latches |= draw(*this, out + left, n - left, 80, &myPriorityTable[1][priorityBits]);
  }
  myCollision |= latches;
}

// ---------------------------------------------------------------------------------------
// Object rows and derived values

void TIA::updateBallRow()
{
  myBallMask = TIATables::ballRow(uInt32(myPOSBL), (myCTRLPF & 0x30) >> 4);
}

void TIA::updateMissile0Row()
{
  myMissile0Mask = TIATables::missileRow(uInt32(myPOSM0), myNUSIZ0 & 7, (myNUSIZ0 & 0x30) >> 4);
}

void TIA::updateMissile1Row()
{
  myMissile1Mask = TIATables::missileRow(uInt32(myPOSM1), myNUSIZ1 & 7, (myNUSIZ1 & 0x30) >> 4);
}

void TIA::updatePlayer0Row(bool skipFirst)
{
  myPlayer0Mask = TIATables::playerRow(uInt32(myPOSP0), skipFirst, myNUSIZ0 & 7);
}

void TIA::updatePlayer1Row(bool skipFirst)
{
  myPlayer1Mask = TIATables::playerRow(uInt32(myPOSP1), skipFirst, myNUSIZ1 & 7);
}

void TIA::updateAllRows()
{
  updateBallRow();
  updatePlayer0Row(false);
  updatePlayer1Row(false);
  updateMissile0Row();
  updateMissile1Row();
}

void TIA::updateShownGraphics()
{
  const uInt8 g0 = myVDELP0 ? myDGRP0 : myGRP0;
  const uInt8 g1 = myVDELP1 ? myDGRP1 : myGRP1;
  myShownGRP0 = myREFP0 ? TIATables::ReflectTable[g0] : g0;
  myShownGRP1 = myREFP1 ? TIATables::ReflectTable[g1] : g1;
}

void TIA::updateObjectBits()
{
  uInt8 bits = 0;
  if(myShownGRP0) bits |= P0Bit;
  if(myShownGRP1) bits |= P1Bit;
  if(myENAM0 && !myRESMP0) bits |= M0Bit;
  if(myENAM1 && !myRESMP1) bits |= M1Bit;
  if(myVDELBL ? myDENABL : myENABL) bits |= BLBit;
  if(myPF) bits |= PFBit;
  myObjectBits = bits;
}

void TIA::stopCpu()
{
  mySystem->m6502().stop();
}

// ---------------------------------------------------------------------------------------
// Register writes

// Writes come in rising clock order, most a few clocks apart, so the line of the last
// one is kept (as a function of the distance from the frame start it needs no reset
// when the frame start moves) and the division is needed about once a line at most.
void TIA::locate(Int64 sinceFrameStart, Int64& line, uInt32& hpos)
{
  Int64 offset = sinceFrameStart - myWriteLineOffset;
  if(uInt64(offset) >= kClocksPerLine)
  {
    if(sinceFrameStart < 0)   // not kept (a loaded record may start its frame later)
    {
      line = sinceFrameStart / kClocksPerLine;
      hpos = uInt32(floorMod(sinceFrameStart, kClocksPerLine));
      return;
    }
    if(uInt64(offset) < 2 * kClocksPerLine)
    {
      myWriteLineOffset += kClocksPerLine;
      ++myWriteLine;
    }
    else
    {
      myWriteLine = sinceFrameStart / kClocksPerLine;
      myWriteLineOffset = myWriteLine * kClocksPerLine;
    }
    offset = sinceFrameStart - myWriteLineOffset;
  }
  line = myWriteLine;
  hpos = uInt32(offset);
}

// Whether the write of `value` to register `a` (not one of leavesPictureAlone's) at
// `clock` (`hpos` on its line) leaves every field the drawing reads as it is, so that
// drawing on past it gives the same picture as finishing the old one first. Mostly the
// same value again (kernels rewrite PF1/PF2, GRP0/GRP1 and ENAxx on every line), and the
// motion registers once the HMOVE ripple is over. Conservative: false whenever unsure.
// The conditions hold before and after the drawing up to the write: drawing changes only
// the collision latches, the line's playfield mask and player rows (endOfLine) and the
// positions of stuck objects.
// Inlined into poke: a call of its own cost as much as the check.
inline __attribute__((always_inline))
bool TIA::keepsDrawingState(uInt32 a, uInt8 value, uInt32 hpos, Int64 clock) const
{
  switch(a)
  {
    case 0x01: return value == myVBLANK;
    // NUSIZ also ends a reset's "first copy on the next line" (skipFirst).
    case 0x04:
      return value == myNUSIZ0 &&
             myPlayer0Mask == TIATables::playerRow(uInt32(myPOSP0), false, value);
    case 0x05:
      return value == myNUSIZ1 &&
             myPlayer1Mask == TIATables::playerRow(uInt32(myPOSP1), false, value);
    case 0x06: case 0x07: case 0x08: case 0x09:
      return myColors[colorIndex(a)] == replicate(colorValue(value));
    // Up to the middle of the line CTRLPF also sets the line's reflection.
    case 0x0A:
      return value == myCTRLPF &&
             (hpos > 146 || myPlayfieldMask == TIATables::PlayfieldBits[value & 1]);
    case 0x0B: return bool(value & 0x08) == myREFP0;
    case 0x0C: return bool(value & 0x08) == myREFP1;
    case 0x0D: return (myPF & 0x0000F) == (uInt32(value) >> 4);
    case 0x0E: return (myPF & 0x00FF0) == (uInt32(value) << 4);
    case 0x0F: return (myPF & 0xFF000) == (uInt32(value) << 12);
    // GRP0 and GRP1 also copy the other player's (and GRP1 the ball's) delayed value.
    case 0x1B: return value == myGRP0 && myDGRP1 == myGRP1;
    case 0x1C: return value == myGRP1 && myDGRP0 == myGRP0 && myDENABL == myENABL;
    case 0x1D: return bool(value & 0x02) == myENAM0;
    case 0x1E: return bool(value & 0x02) == myENAM1;
    case 0x1F: return bool(value & 0x02) == myENABL;
    // After the ripple's last compare a motion value only waits for the next HMOVE.
    case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x2B:
      return motionRippleOver(clock);
    case 0x25: return bool(value & 0x01) == myVDELP0;
    case 0x26: return bool(value & 0x01) == myVDELP1;
    case 0x27: return bool(value & 0x01) == myVDELBL;
    case 0x28: return bool(value & 0x02) == myRESMP0;
    case 0x29: return bool(value & 0x02) == myRESMP1;
    default:   return false;
  }
}

void TIA::poke(uInt16 addr, uInt8 value)
{
  const uInt32 a = addr & 0x3F;
  const Int64 clock = 3 * Int64(mySystem->cycles());
  Int64 line;
  uInt32 hpos;
  locate(clock - myFrameStartClock, line, hpos);

  if(line > myLineLimit)
  {
    stopCpu();
    myFrameInProgress = false;
  }

  Int32 delay = TIATables::RegisterDelays[a];
  if(delay < 0)
    delay = Int32(TIATables::PlayfieldDelays[(hpos / 3) & 3]);

  // The picture is finished with the old value up to where the write takes effect.
  // While a frame runs, writes that change nothing the picture is drawn from let the
  // drawing run on, so the span being drawn is not split; emulateFrame catches up.
  // A deferred write may reach further than the next access (a delay of up to 8 clocks,
  // and M6502Low gives every access of an instruction the same clock): that access
  // draws up to where the deferred one would have.
  if(myDrawingDeferred && (leavesPictureAlone(a) || keepsDrawingState(a, value, hpos, clock)))
  {
    myDeferredClock = std::max(myDeferredClock, clock + delay);
    myDeferredMotionClock = clock;
    // The same value again has nothing to store; a motion value still has.
    if(!leavesPictureAlone(a) && !isMotionRegister(a))
      return;
  }
  else
  {
    renderUpTo(std::max(myDeferredClock, clock + delay));
    if(myStuckObjects)
      applyStuckMotion(clock);
  }

  switch(a)
  {
    case 0x00:  // VSYNC
      myVSYNC = value;
      if(value & 0x02)
        myVsyncEndClock = clock + kClocksPerLine;
      else if(clock >= myVsyncEndClock)
      {
        myVsyncEndClock = kNoVsyncPending;
        stopCpu();
        myFrameInProgress = false;
      }
      break;

    case 0x01:  // VBLANK
      if(!(myVBLANK & 0x80) && (value & 0x80))
        myDumpActive = true;
      else if((myVBLANK & 0x80) && !(value & 0x80))
      {
        myDumpActive = false;
        myDumpReleaseCycle = mySystem->cycles();
        ++myDumpReleases;
      }
      myVBLANK = value;
      break;

    case 0x02:  // WSYNC: skip the cycles to the start of the next line
    {
      const Int64 cycle = Int64(mySystem->cycles()) - myFrameStartClock / 3;
      const uInt32 t = 76 - uInt32(floorMod(cycle, 76));
      if(t < 76)
        mySystem->incrementCycles(t);
      break;
    }

    case 0x03:  // RSYNC
      break;

    case 0x04:  // NUSIZ0
      myNUSIZ0 = value;
      updatePlayer0Row(false);
      updateMissile0Row();
      break;

    case 0x05:  // NUSIZ1
      myNUSIZ1 = value;
      updatePlayer1Row(false);
      updateMissile1Row();
      break;

    case 0x06: case 0x07: case 0x08: case 0x09:   // COLUP0, COLUP1, COLUPF, COLUBK
    {
      myColors[colorIndex(a)] = replicate(colorValue(value));
      break;
    }

    case 0x0A:  // CTRLPF
      myCTRLPF = value;
      myPriorityBits = uInt8((value & 0x06) << 5);
      // Reflection changes at once only up to the middle of the line.
      if(hpos <= 146)
        myPlayfieldMask = TIATables::PlayfieldBits[value & 1];
      updateBallRow();
      break;

    case 0x0B:  // REFP0
    {
      const bool reflect = value & 0x08;
      if(reflect != myREFP0)
      {
        myREFP0 = reflect;
        myShownGRP0 = TIATables::ReflectTable[myShownGRP0];
      }
      break;
    }

    case 0x0C:  // REFP1
    {
      const bool reflect = value & 0x08;
      if(reflect != myREFP1)
      {
        myREFP1 = reflect;
        myShownGRP1 = TIATables::ReflectTable[myShownGRP1];
      }
      break;
    }

    case 0x0D:  // PF0
      myPF = (myPF & 0xFFFF0) | (uInt32(value) >> 4);
      updateObjectBits();
      break;

    case 0x0E:  // PF1
      myPF = (myPF & 0xFF00F) | (uInt32(value) << 4);
      updateObjectBits();
      break;

    case 0x0F:  // PF2
      myPF = (myPF & 0x00FFF) | (uInt32(value) << 12);
      updateObjectBits();
      break;

    case 0x10:  // RESP0
      playerReset(clock, hpos, 0);
      break;

    case 0x11:  // RESP1
      playerReset(clock, hpos, 1);
      break;

    case 0x12:  // RESM0
      myPOSM0 = Int16(hpos > 67 ? (hpos - 64) % 160 : 2);
      if(hpos == 69 && clock - myHmoveClock == 60)
        myPOSM0 = 8;
      updateMissile0Row();
      break;

    case 0x13:  // RESM1
      myPOSM1 = Int16(hpos > 67 ? (hpos - 64) % 160 : 2);
      if(hpos == 18 && clock - myHmoveClock == 9)
        myPOSM1 = 3;
      updateMissile1Row();
      break;

    case 0x14:  // RESBL
    {
      myPOSBL = Int16(hpos > 67 ? (hpos - 64) % 160 : 2);
      const Int64 t = clock - myHmoveClock;
      if(t == 54 && (hpos == 60 || hpos == 69))
        myPOSBL = 10;
      else if(hpos == 18 && t == 9)
        myPOSBL = 3;
      else if(hpos == 30 && t == 21)
        myPOSBL = 6;
      else if(hpos == 27 && t == 18)
        myPOSBL = 5;
      updateBallRow();
      break;
    }

    case 0x15: case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A:   // AUDC0 .. AUDV1
      if(mySound)
        mySound->registerWrite(uInt16(a), value, Int32(mySystem->cycles()));
      break;

    case 0x1B:  // GRP0
      myGRP0 = value;
      myDGRP1 = myGRP1;
      updateShownGraphics();
      updateObjectBits();
      break;

    case 0x1C:  // GRP1
      myGRP1 = value;
      myDGRP0 = myGRP0;
      myDENABL = myENABL;
      updateShownGraphics();
      updateObjectBits();
      break;

    case 0x1D:  // ENAM0
      myENAM0 = value & 0x02;
      updateObjectBits();
      break;

    case 0x1E:  // ENAM1
      myENAM1 = value & 0x02;
      updateObjectBits();
      break;

    case 0x1F:  // ENABL
      myENABL = value & 0x02;
      updateObjectBits();
      break;

    case 0x20: motionWrite(kP0, value >> 4, clock); break;   // HMP0
    case 0x21: motionWrite(kP1, value >> 4, clock); break;   // HMP1
    case 0x22: motionWrite(kM0, value >> 4, clock); break;   // HMM0
    case 0x23: motionWrite(kM1, value >> 4, clock); break;   // HMM1
    case 0x24: motionWrite(kBL, value >> 4, clock); break;   // HMBL

    case 0x25:  // VDELP0
      myVDELP0 = value & 0x01;
      updateShownGraphics();
      updateObjectBits();
      break;

    case 0x26:  // VDELP1
      myVDELP1 = value & 0x01;
      updateShownGraphics();
      updateObjectBits();
      break;

    case 0x27:  // VDELBL
      myVDELBL = value & 0x01;
      updateObjectBits();
      break;

    case 0x28:  // RESMP0: on release the missile sits at the player's centre
      if(myRESMP0 && !(value & 0x02))
      {
        const uInt32 mode = myNUSIZ0 & 7;
        const int middle = (mode == 5) ? 8 : (mode == 7) ? 16 : 4;
        myPOSM0 = Int16((myPOSP0 + middle) % 160);
        updateMissile0Row();
      }
      myRESMP0 = value & 0x02;
      updateObjectBits();
      break;

    case 0x29:  // RESMP1
      if(myRESMP1 && !(value & 0x02))
      {
        const uInt32 mode = myNUSIZ1 & 7;
        const int middle = (mode == 5) ? 8 : (mode == 7) ? 16 : 4;
        myPOSM1 = Int16((myPOSP1 + middle) % 160);
        updateMissile1Row();
      }
      myRESMP1 = value & 0x02;
      updateObjectBits();
      break;

    case 0x2A:  // HMOVE
    {
      const uInt32 x = hpos / 3;
      if(myHmoveBlanksAllowed && TIATables::HmoveBlankCycles[x])
        myHmoveBlankActive = true;

      auto move = [x](Int16& pos, Int8 motion) {
        int p = pos + TIATables::MotionTable[x][motion & 0x0F];
        if(p < 0) p += 160;
        else if(p >= 160) p -= 160;
        pos = Int16(p);
      };
      move(myPOSP0, myHMP0);
      move(myPOSP1, myHMP1);
      move(myPOSM0, myHMM0);
      move(myPOSM1, myHMM1);
      move(myPOSBL, myHMBL);

      updateAllRows();
      startMotion(clock, hpos);
      break;
    }

    case 0x2B:  // HMCLR
      for(int object = 0; object < kMotionObjects; ++object)
        motionWrite(object, 0, clock);
      break;

    case 0x2C:  // CXCLR
      myCollision = 0;
      break;

    default:    // 0x2D..0x3F: nothing there
      break;
  }
}

void TIA::playerReset(Int64 clock, uInt32 hpos, int player)
{
  Int16& pos = player ? myPOSP1 : myPOSP0;
  const uInt32 mode = (player ? myNUSIZ1 : myNUSIZ0) & 7;
  const uInt32 newx = hpos < 68 ? 3 : (hpos - 63) % 160;
  const Int8 when = TIATables::PlayerPositionResetWhenTable[mode][pos][newx];

  // Inside a shown copy, that copy is finished first at the old position.
  if(when == 1)
    renderUpTo(clock + 11);
  pos = Int16(newx);

  // A reset during a copy's start delay still shows that copy; otherwise the copy at
  // the new position starts only on the next line.
  const bool skipFirst = (when != -1);
  if(player)
    updatePlayer1Row(skipFirst);
  else
    updatePlayer0Row(skipFirst);
}

// ---------------------------------------------------------------------------------------
// Horizontal motion
//
// On the chip HMOVE sets a "moving" latch for each object and starts a 4-bit ripple
// counter that steps every 4 colour clocks. At each step every object still moving is
// compared with its motion value (the counter has then made `step` steps, and an object
// stops at step HM ^ 8); one that goes on gets one extra clock on its position counter,
// a pixel to the left. Those extra clocks only count during horizontal blank, when the
// object gets no normal clocks; an HMOVE that extends the blank by 8 clocks holds every
// object back 8 pixels as well. Timing, from the motion of HMOVEs at every cycle of the
// line (MotionTable is exactly this rule when nothing changes): the compare of step k
// comes 5 + 4k clocks after the HMOVE write and its extra clock 4 clocks later; steps
// 0..15, extra clocks from steps 0..14. A motion value written before an object's step
// changes where it stops; one written after the step of the new value has passed means
// the compare never matches: the latch stays set and the object takes the extra clock
// of every step after the ripple as well, 17 in each later horizontal blank (this is how
// Cosmic Ark and batari Basic's starfield move a missile 17 pixels on every line), until
// the next HMOVE.
namespace {
constexpr uInt32 kMotionSteps = 16;           // compares 0..15
constexpr Int64 kFirstCompare = 5;            // clocks from the HMOVE write to compare 0
constexpr Int64 kFirstMotionClock = 9;        // to the extra clock of step 0
constexpr int kMotionStuckPixelsPerLine = 17;       // 68 clocks of blank / 4
}

void TIA::startMotion(Int64 clock, uInt32 hpos)
{
  const uInt32 cycle = hpos / 3;
  const Int64 lineStart = clock - hpos;
  myHmoveClock = clock;
  myHmoveBlankLineClock = !TIATables::HmoveBlankCycles[cycle] ? kLongAgo
                          : (cycle == 75 ? lineStart + kClocksPerLine : lineStart);
  const Int8 values[kMotionObjects] = { myHMP0, myHMP1, myHMM0, myHMM1, myHMBL };
  for(int object = 0; object < kMotionObjects; ++object)
    myMotionEndStep[object] = uInt8((values[object] & 0x0F) ^ 0x08);
  myStuckObjects = 0;
}

bool TIA::motionRippleOver(Int64 clock) const
{
  // The first compare still to come in motionWrite is past the last one.
  return clock - myHmoveClock >= kFirstCompare + 4 * Int64(kMotionSteps - 1);
}

uInt32 TIA::effectivePulses(uInt32 from, uInt32 to) const
{
  // The line of the last extra clocks (the HMOVE's own, or the next one for an HMOVE
  // late in the line); a stuck object's clocks after the ripple count up to its end.
  const Int64 lastClock = myHmoveClock + kFirstMotionClock + 4 * Int64(kMotionSteps - 2);
  const Int64 lastLineEnd = lastClock - floorMod(lastClock - myFrameStartClock, kClocksPerLine) +
                            kClocksPerLine;
  uInt32 count = 0;
  for(uInt32 k = from; k < to; ++k)
  {
    const Int64 at = myHmoveClock + kFirstMotionClock + 4 * Int64(k);
    if(at >= lastLineEnd)
      break;
    const Int64 hpos = floorMod(at - myFrameStartClock, kClocksPerLine);
    const Int64 blankEnd = (at - hpos == myHmoveBlankLineClock) ? 76 : kHBlankClocks;
    if(hpos < blankEnd)
      ++count;
  }
  return count;
}

void TIA::moveObject(int object, int pixels)
{
  Int16* const positions[kMotionObjects] = { &myPOSP0, &myPOSP1, &myPOSM0, &myPOSM1, &myPOSBL };
  Int16& pos = *positions[object];
  pos = Int16(floorMod(pos + pixels, 160));
  switch(object)
  {
    case kP0: updatePlayer0Row(false); break;
    case kP1: updatePlayer1Row(false); break;
    case kM0: updateMissile0Row(); break;
    case kM1: updateMissile1Row(); break;
    default:  updateBallRow(); break;
  }
}

void TIA::motionWrite(int object, uInt8 value, Int64 clock)
{
  Int8* const values[kMotionObjects] = { &myHMP0, &myHMP1, &myHMM0, &myHMM1, &myHMBL };
  *values[object] = Int8(value & 0x0F);

  // The first compare still to come (a compare at the write's own clock comes first).
  const Int64 since = clock - myHmoveClock;
  const uInt32 next = since < kFirstCompare ? 0 : uInt32(std::min<Int64>(
                        (since - kFirstCompare) / 4 + 1, kMotionSteps));
  uInt8& end = myMotionEndStep[object];
  if(next >= kMotionSteps || (end != kMotionStuck && end < next))
    return;   // the ripple is over, or this object stopped already

  // Extra clocks from step `next` on: up to the new stop, or on for good when the new
  // value's step has passed.
  const uInt32 newStep = (value & 0x0F) ^ 0x08;
  const uInt8 newEnd = newStep >= next ? uInt8(newStep) : uInt8(kMotionStuck);
  auto upTo = [](uInt8 step) { return step == kMotionStuck ? 64u : std::min<uInt32>(step, kMotionSteps - 1); };
  const int pixels = int(effectivePulses(next, upTo(end))) - int(effectivePulses(next, upTo(newEnd)));
  if(pixels != 0)
    moveObject(object, pixels);
  end = newEnd;

  const uInt8 bit = uInt8(1 << object);
  if(newEnd == kMotionStuck)
  {
    if(!myStuckObjects)
    {
      // From the line after the ripple's last extra clock on.
      const Int64 lastClock = myHmoveClock + kFirstMotionClock + 4 * Int64(kMotionSteps - 2);
      myStuckNextLine = lastClock - floorMod(lastClock - myFrameStartClock, kClocksPerLine) +
                        kClocksPerLine;
    }
    myStuckObjects |= bit;
  }
  else
    myStuckObjects &= uInt8(~bit);
}

void TIA::applyStuckMotion(Int64 clock)
{
  if(clock < myStuckNextLine)
    return;
  const Int64 lines = (clock - myStuckNextLine) / kClocksPerLine + 1;
  myStuckNextLine += lines * kClocksPerLine;
  const int pixels = -int(floorMod(lines * kMotionStuckPixelsPerLine, 160));
  for(int object = 0; object < kMotionObjects; ++object)
    if(myStuckObjects & (1 << object))
      moveObject(object, pixels);
}

// ---------------------------------------------------------------------------------------
// Register reads

uInt8 TIA::paddleInput(int jack, bool pin9, uInt8 undriven) const
{
  Controller& controller = myConsole.controller(jack == 0 ? Controller::Left : Controller::Right);
  const Int32 r = controller.readAnalog(pin9 ? Controller::Pin9 : Controller::Pin5);

  // No resistance (or a meaningless negative one): charged at once.
  if(r <= Controller::minimumResistance)
    return 0x80 | undriven;
  if(r == Controller::maximumResistance || myDumpActive)
    return undriven;

  const uInt32 chargeCycles = uInt32(double(r) * 1.6 * 1.0e-8 * 1190000.0);
  // Signed 64-bit: a release stamp from before the last frame rebase is negative.
  return (Int64(chargeCycles) + myDumpReleaseCycle < Int64(mySystem->cycles()))
         ? uInt8(0x80 | undriven) : undriven;
}

uInt8 TIA::peek(uInt16 addr)
{
  // Only the collision latches (0x0-0x7) depend on the pixels drawn so far, and nothing
  // sees them in a dummy read's value (see System::discardedRead); the other reads let
  // the drawing run on while a frame runs, as the writes in poke do.
  const Int64 clock = 3 * Int64(mySystem->cycles());
  if(myDrawingDeferred && ((addr & 0x0F) >= 0x08 || mySystem->discardedRead()))
    myDeferredClock = std::max(myDeferredClock, clock);
  else
    renderUpTo(std::max(myDeferredClock, clock));

  const uInt8 n = mySystem->getDataBusState() & 0x3F;
  const uInt16 c = myCollision;
  auto bits = [c, n](uInt16 bit7, uInt16 bit6) {
    return uInt8(((c & bit7) ? 0x80 : 0) | ((c & bit6) ? 0x40 : 0) | n);
  };

  switch(addr & 0x0F)
  {
    case 0x0: return bits(TIATables::M0P1, TIATables::M0P0);   // CXM0P
    case 0x1: return bits(TIATables::M1P0, TIATables::M1P1);   // CXM1P
    case 0x2: return bits(TIATables::P0PF, TIATables::P0BL);   // CXP0FB
    case 0x3: return bits(TIATables::P1PF, TIATables::P1BL);   // CXP1FB
    case 0x4: return bits(TIATables::M0PF, TIATables::M0BL);   // CXM0FB
    case 0x5: return bits(TIATables::M1PF, TIATables::M1BL);   // CXM1FB
    case 0x6: return bits(TIATables::BLPF, 0);                 // CXBLPF
    case 0x7: return bits(TIATables::P0P1, TIATables::M0M1);   // CXPPMM
    case 0x8: return paddleInput(0, true, n);                  // INPT0
    case 0x9: return paddleInput(0, false, n);                 // INPT1
    case 0xA: return paddleInput(1, true, n);                  // INPT2
    case 0xB: return paddleInput(1, false, n);                 // INPT3
    case 0xC:                                                  // INPT4
      return myConsole.controller(Controller::Left).readDigital(Controller::Pin6) ? uInt8(0x80 | n) : n;
    case 0xD:                                                  // INPT5
      return myConsole.controller(Controller::Right).readDigital(Controller::Pin6) ? uInt8(0x80 | n) : n;
    default:
      return n;
  }
}

