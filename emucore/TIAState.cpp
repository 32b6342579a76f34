/*
 * Saves and restores the TIA through an intermediate StateRecord. Saving copies the members into
 * the record and streams it; loading streams into a record, validates it against the current bus
 * cycle count, loads the sound part and only then touches the members. The System must therefore
 * already hold the cycle count that belongs to the record when load() runs.
 */
#include "TIA.hpp"

#include "Deserializer.hpp"
#include "Serializer.hpp"
#include "Sound.hpp"
#include "System.hpp"
#include "TIATables.hpp"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <iostream>

// The TIA's state record: one field list (visitRecord) for both directions, checks of
// a loaded record before anything is changed, and the re-derivation of everything that
// follows from the loaded registers.

namespace {

// Clocks are 64-bit but the record holds 32-bit ints, so values outside the range are clamped
// instead of wrapped: 3000000000 is stored as 2147483647.
int toRecordInt(Int64 value)
{
  return int(std::max<Int64>(INT_MIN, std::min<Int64>(INT_MAX, value)));
}

// The overload picked by a field's type decides its encoding, so changing a StateRecord field
// between int and bool changes the file format.
struct RecordWriter
{
  Serializer& out;
  void operator()(int& v) { out.putInt(v); }
  void operator()(bool& v) { out.putBool(v); }
};

struct RecordReader
{
  Deserializer& in;
  void operator()(int& v) { v = in.getInt(); }
  void operator()(bool& v) { v = in.getBool(); }
};

}  // namespace

// Registers are held as plain ints so that validRecord() sees the full loaded value before
// applyRecord() narrows it; narrowing first would let 256 pass as 0.
struct TIA::StateRecord
{
  int frameStartClock, displayStartClock, displayStopClock, lastUpdateClock;
  int clocksLeftOnLine, lastFrameLines, scanline, vsyncEndClock;
  int objectBits, vsync, vblank, nusiz0, nusiz1;
  int colup0, colup1, colupf, colubk, ctrlpf, priorityBits;
  bool refp0, refp1;
  int pf, grp0, grp1, dgrp0, dgrp1;
  bool enam0, enam1, enabl, denabl;
  int hmp0, hmp1, hmm0, hmm1, hmbl;
  bool vdelp0, vdelp1, vdelbl, resmp0, resmp1;
  int collision, posp0, posp1, posm0, posm1, posbl, shownGRP0, shownGRP1, hmoveClock;
  bool hmoveBlankActive, m0DriftActive;
  int m0DriftStep;
  bool dumpActive;
  int dumpReleaseCycle;
};

// The order of these calls is the file layout. Adding, dropping or moving a field makes existing
// state files unreadable.
template<class Visitor>
void TIA::visitRecord(StateRecord& r, Visitor& v)
{
  v(r.frameStartClock); v(r.displayStartClock); v(r.displayStopClock); v(r.lastUpdateClock);
  v(r.clocksLeftOnLine); v(r.lastFrameLines); v(r.scanline); v(r.vsyncEndClock);
  v(r.objectBits); v(r.vsync); v(r.vblank); v(r.nusiz0); v(r.nusiz1);
  v(r.colup0); v(r.colup1); v(r.colupf); v(r.colubk); v(r.ctrlpf); v(r.priorityBits);
  v(r.refp0); v(r.refp1);
  v(r.pf); v(r.grp0); v(r.grp1); v(r.dgrp0); v(r.dgrp1);
  v(r.enam0); v(r.enam1); v(r.enabl); v(r.denabl);
  v(r.hmp0); v(r.hmp1); v(r.hmm0); v(r.hmm1); v(r.hmbl);
  v(r.vdelp0); v(r.vdelp1); v(r.vdelbl); v(r.resmp0); v(r.resmp1);
  v(r.collision); v(r.posp0); v(r.posp1); v(r.posm0); v(r.posm1); v(r.posbl);
  v(r.shownGRP0); v(r.shownGRP1); v(r.hmoveClock);
  v(r.hmoveBlankActive); v(r.m0DriftActive);
  v(r.m0DriftStep);
  v(r.dumpActive);
  v(r.dumpReleaseCycle);
}


// Copies members only, deriving nothing. The colour array is indexed background, playfield, player
// 0, player 1, which differs from the order in the record.
void TIA::captureRecord(StateRecord& r) const
{
  r.frameStartClock = toRecordInt(myFrameStartClock);
  r.displayStartClock = toRecordInt(myDisplayStartClock);
  r.displayStopClock = toRecordInt(myDisplayStopClock);
  r.lastUpdateClock = toRecordInt(myLastUpdateClock);
  r.clocksLeftOnLine = myClocksLeftOnLine;
  r.lastFrameLines = myLastFrameLines;
  r.scanline = myScanline;
  r.vsyncEndClock = toRecordInt(myVsyncEndClock);
  r.objectBits = myObjectBits;
  r.vsync = myVSYNC;
  r.vblank = myVBLANK;
  r.nusiz0 = myNUSIZ0;
  r.nusiz1 = myNUSIZ1;
  r.colup0 = int(myColors[2]);
  r.colup1 = int(myColors[3]);
  r.colupf = int(myColors[1]);
  r.colubk = int(myColors[0]);
  r.ctrlpf = myCTRLPF;
  r.priorityBits = myPriorityBits;
  r.refp0 = myREFP0;
  r.refp1 = myREFP1;
  r.pf = int(myPF);
  r.grp0 = myGRP0;
  r.grp1 = myGRP1;
  r.dgrp0 = myDGRP0;
  r.dgrp1 = myDGRP1;
  r.enam0 = myENAM0;
  r.enam1 = myENAM1;
  r.enabl = myENABL;
  r.denabl = myDENABL;
  r.hmp0 = myHMP0;
  r.hmp1 = myHMP1;
  r.hmm0 = myHMM0;
  r.hmm1 = myHMM1;
  r.hmbl = myHMBL;
  r.vdelp0 = myVDELP0;
  r.vdelp1 = myVDELP1;
  r.vdelbl = myVDELBL;
  r.resmp0 = myRESMP0;
  r.resmp1 = myRESMP1;
  r.collision = myCollision;
  r.posp0 = myPOSP0;
  r.posp1 = myPOSP1;
  r.posm0 = myPOSM0;
  r.posm1 = myPOSM1;
  r.posbl = myPOSBL;
  r.shownGRP0 = myShownGRP0;
  r.shownGRP1 = myShownGRP1;
  r.hmoveClock = toRecordInt(myHmoveClock);
  r.hmoveBlankActive = myHmoveBlankActive;
  // The record's missile-0 drift flag carries a missile 0 whose motion never ended;
  // the step field is kept (always 0). The other objects' endless motion and a ripple
  // still running are not recorded.
  r.m0DriftActive = (myStuckObjects & (1 << kM0)) != 0;
  r.m0DriftStep = 0;
  r.dumpActive = myDumpActive;
  r.dumpReleaseCycle = toRecordInt(myDumpReleaseCycle);
}

// Only reads, so a rejected record leaves the TIA as it was. applyRecord() relies on these ranges
// for its narrowing casts.
bool TIA::validRecord(const StateRecord& r) const
{
  auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  auto byte = [&in](int v) { return in(v, 0, 255); };
  // A colour must equal what replicate() makes of its low byte.
  auto color = [](int v) { const uInt32 c = uInt32(v); return c == replicate(uInt8(c)); };

  const Int64 cycles = mySystem->cycles();
  // The TIA runs three colour clocks to each processor cycle.
  const Int64 clock = 3 * cycles;
  const Int64 line = kClocksPerLine;

  // Frame clocks: the frame began in the past, the display window lies on line starts
  // after it, and the drawing position agrees with the clocks left on its line.
  const Int64 frameStart = r.frameStartClock;
  // The frame may not start in the future, nor so long ago that the distance overflows an int.
  if(frameStart > clock || clock - frameStart > INT_MAX)
    return false;
  const Int64 displayStart = r.displayStartClock, displayStop = r.displayStopClock;
  if(displayStart < frameStart || (displayStart - frameStart) % line != 0 ||
     displayStop < displayStart || (displayStop - displayStart) % line != 0)
    return false;
  if(!in(r.clocksLeftOnLine, 0, int(kClocksPerLine)))
    return false;
  const Int64 lastUpdate = r.lastUpdateClock;
  if(lastUpdate < frameStart || lastUpdate > displayStop)
    return false;
  const Int64 position = floorMod(lastUpdate - frameStart, line);
  // At 228 clocks to a line, 100 clocks into it must leave 128. On a boundary two values are
  // legal: 0 for a finished line whose end is still pending, or a full line for one about to
  // start.
  const bool consistent = (position == 0)
      ? (r.clocksLeftOnLine == 0 || r.clocksLeftOnLine == int(kClocksPerLine))
      : (r.clocksLeftOnLine == int(line - position));
  // A pending line end needs a displayed line before it, because computeWritePointer() steps back
  // one line in that case.
  if(!consistent || (r.clocksLeftOnLine == 0 && lastUpdate <= displayStart))
    return false;

  if(r.lastFrameLines < 0 || r.scanline < 0)
    return false;
  // A pending end of VSYNC may lie ahead of the present, but by one line at most.
  if(r.vsyncEndClock != kNoVsyncPending && Int64(r.vsyncEndClock) > clock + line)
    return false;
  if(Int64(r.hmoveClock) > clock || Int64(r.dumpReleaseCycle) > cycles)
    return false;

  // The priority bits are a copy of CTRLPF bits 1 and 2 moved up by five, so 0x04 there demands
  // 0x80 here.
  if(!in(r.objectBits, 0, 0x3F) || !byte(r.vsync) || !byte(r.vblank) ||
     !byte(r.nusiz0) || !byte(r.nusiz1) || !byte(r.ctrlpf) ||
     r.priorityBits != ((r.ctrlpf & 0x06) << 5))
    return false;
  if(!color(r.colup0) || !color(r.colup1) || !color(r.colupf) || !color(r.colubk))
    return false;
  if(!in(r.pf, 0, 0xFFFFF) || !byte(r.grp0) || !byte(r.grp1) || !byte(r.dgrp0) ||
     !byte(r.dgrp1) || !byte(r.shownGRP0) || !byte(r.shownGRP1))
    return false;
  for(int hm : { r.hmp0, r.hmp1, r.hmm0, r.hmm1, r.hmbl })
    if(!in(hm, 0, 15))
      return false;
  // Object positions are pixels of the 160-pixel visible line.
  for(int pos : { r.posp0, r.posp1, r.posm0, r.posm1, r.posbl })
    if(!in(pos, 0, 159))
      return false;
  return in(r.collision, 0, 0x7FFF) && in(r.m0DriftStep, 0, 3);
}

// Expects a record that passed validRecord(). Registers come first, then the values derived from
// them, then the clocks and the write pointer, since each stage reads the one before.
void TIA::applyRecord(const StateRecord& r)
{
  myLastFrameLines = r.lastFrameLines;
  myScanline = r.scanline;
  // The marker for no pending VSYNC must survive unchanged; other values are raised to kLongAgo if
  // they lie further back.
  myVsyncEndClock = (r.vsyncEndClock == kNoVsyncPending) ? kNoVsyncPending
                    : std::max<Int64>(r.vsyncEndClock, kLongAgo);
  myVSYNC = uInt8(r.vsync);
  myVBLANK = uInt8(r.vblank);
  myNUSIZ0 = uInt8(r.nusiz0);
  myNUSIZ1 = uInt8(r.nusiz1);
  myColors[2] = uInt32(r.colup0);
  myColors[3] = uInt32(r.colup1);
  myColors[1] = uInt32(r.colupf);
  myColors[0] = uInt32(r.colubk);
  myCTRLPF = uInt8(r.ctrlpf);
  myPriorityBits = uInt8((myCTRLPF & 0x06) << 5);
  myREFP0 = r.refp0;
  myREFP1 = r.refp1;
  myPF = uInt32(r.pf);
  myGRP0 = uInt8(r.grp0);
  myGRP1 = uInt8(r.grp1);
  myDGRP0 = uInt8(r.dgrp0);
  myDGRP1 = uInt8(r.dgrp1);
  myENAM0 = r.enam0;
  myENAM1 = r.enam1;
  myENABL = r.enabl;
  myDENABL = r.denabl;
  myHMP0 = Int8(r.hmp0);
  myHMP1 = Int8(r.hmp1);
  myHMM0 = Int8(r.hmm0);
  myHMM1 = Int8(r.hmm1);
  myHMBL = Int8(r.hmbl);
  myVDELP0 = r.vdelp0;
  myVDELP1 = r.vdelp1;
  myVDELBL = r.vdelbl;
  myRESMP0 = r.resmp0;
  myRESMP1 = r.resmp1;
  myCollision = uInt16(r.collision);
  myPOSP0 = Int16(r.posp0);
  myPOSP1 = Int16(r.posp1);
  myPOSM0 = Int16(r.posm0);
  myPOSM1 = Int16(r.posm1);
  myPOSBL = Int16(r.posbl);
  myHmoveClock = std::max<Int64>(r.hmoveClock, kLongAgo);
  myHmoveBlankActive = r.hmoveBlankActive;
  // Motion of the last HMOVE counts as finished, except a missile 0 recorded as moving
  // on (records of older builds: its drift), which moves on from the next line.
  for(uInt8& end : myMotionEndStep)
    end = 0;
  myHmoveBlankLineClock = kLongAgo;
  myStuckObjects = r.m0DriftActive ? uInt8(1 << kM0) : 0;
  if(r.m0DriftActive)
    myMotionEndStep[kM0] = kMotionStuck;
  {
    const Int64 clock = 3 * Int64(mySystem->cycles());
    // The start of the line after the current one. With 228 clocks to a line, a frame start of
    // 1000 and a clock of 1500, the offset is 44 and the result 1684, three lines after the frame
    // start.
    myStuckNextLine = clock - floorMod(clock - Int64(r.frameStartClock), kClocksPerLine) + kClocksPerLine;
  }
  myDumpActive = r.dumpActive;
  myDumpReleaseCycle = std::max<Int64>(r.dumpReleaseCycle, kLongAgo);

  // Values that follow from the registers are derived again rather than trusted.
  updateShownGraphics();
  updateObjectBits();

  // The display window is this console's; the drawing position is kept inside it.
  myFrameStartClock = r.frameStartClock;
  // The record's own display start and stop served only for validation; this console's offsets
  // replace them.
  myDisplayStartClock = myFrameStartClock + myDrawStartOffset;
  myDisplayStopClock = myFrameStartClock + myDrawStopOffset;
  const Int64 lastUpdate = r.lastUpdateClock;
  if(lastUpdate <= myDisplayStartClock || lastUpdate >= myDisplayStopClock)
  {
    // A position at or beyond either edge is pulled to that edge and given a whole line, because
    // the recorded remainder no longer describes it.
    myLastUpdateClock = std::min(std::max(lastUpdate, myDisplayStartClock), myDisplayStopClock);
    myClocksLeftOnLine = kClocksPerLine;
  }
  else
  {
    myLastUpdateClock = lastUpdate;
    myClocksLeftOnLine = r.clocksLeftOnLine;
  }
  computeWritePointer();

  // Every row pointer from the loaded registers.
  updateAllRows();
  myPlayfieldMask = TIATables::PlayfieldBits[myCTRLPF & 1];

  // The loaded clocks describe their own frame: the next emulateFrame begins a new one.
  myFrameInProgress = false;
  myFrameDimmed = false;
}

// Turns the drawing position into an address in the current frame buffer; nothing is stored for
// blank clocks or pixels left of myXStart. Two lines and 100 clocks in, with 68 blank clocks,
// myXStart 0 and width 160, it gives 2 * 160 + 32 = 352. myLastUpdateClock, myDisplayStartClock
// and myClocksLeftOnLine must be set beforehand.
void TIA::computeWritePointer()
{
  Int64 elapsed = myLastUpdateClock - myDisplayStartClock;
  if(elapsed <= 0)
  {
    myWritePointer = myCurrentFrame;
    return;
  }
  Int64 lines = elapsed / kClocksPerLine;
  Int64 position = elapsed % kClocksPerLine;
  if(myClocksLeftOnLine == 0)          // a finished line whose end is still pending
  {
    lines -= 1;
    position = kClocksPerLine;
  }
  const Int64 firstStored = kHBlankClocks + myXStart;
  const Int64 stored = position > firstStored ? position - firstStored : 0;
  myWritePointer = myCurrentFrame + lines * myWidth + stored;
}

// Writes the name, the fields and then the sound's record; load() reads them in that order.
// Exceptions end here as a false result.
bool TIA::save(Serializer& out)
{
  try
  {
    out.putString(name());
    StateRecord record;
    captureRecord(record);
    RecordWriter writer{ out };
    visitRecord(record, writer);
    if(mySound && !mySound->save(out))
      return false;
  }
  catch(...)
  {
    std::cerr << "Unknown error in save state for '" << name() << "'" << std::endl;
    return false;
  }
  return true;
}

bool TIA::load(Deserializer& in)
{
  try
  {
    if(in.getString() != name())
      return false;

    StateRecord record;
    RecordReader reader{ in };
    visitRecord(record, reader);
    if(!validRecord(record))
    {
      std::cerr << "Unknown error in load state for '" << name() << "'" << std::endl;
      return false;
    }
    // The sound goes before applyRecord(), so a sound record that is refused leaves the TIA's own
    // registers unchanged.
    if(mySound && !mySound->load(in))
      return false;
    applyRecord(record);
  }
  catch(...)
  {
    std::cerr << "Unknown error in load state for '" << name() << "'" << std::endl;
    return false;
  }
  return true;
}
