#include "TIA.hpp"

#include "Sound.hpp"
#include "StateRecord.hpp"
#include "System.hpp"
#include "TIATables.hpp"

#include <algorithm>
#include <climits>
#include <initializer_list>

// The TIA's state record: one field list (visitStateFields) for both directions, checks
// of the loaded values before they are kept, and the re-derivation of everything that
// follows from the loaded registers.

// Clocks are colour clocks (64-bit here, saved clamped into the int range), the paddle
// dump release is a CPU cycle. The record's missile-0 drift flag carries a missile 0
// whose motion never ended; the step field after it is kept (always 0). The other
// objects' endless motion and a ripple still running are not recorded. The object bits,
// the shown graphics and the priority bits are recorded but derived again on load.
template<class Visitor>
void TIA::visitStateFields(Visitor& field, bool& m0Drift, int& driftStep)
{
  field(myFrameStartClock); field(myDisplayStartClock); field(myDisplayStopClock);
  field(myLastUpdateClock); field(myClocksLeftOnLine); field(myLastFrameLines);
  field(myScanline); field(myVsyncEndClock);
  field(myObjectBits); field(myVSYNC); field(myVBLANK); field(myNUSIZ0); field(myNUSIZ1);
  field(myColors[2]); field(myColors[3]); field(myColors[1]); field(myColors[0]);  // P0 P1 PF BK
  field(myCTRLPF); field(myPriorityBits);
  field(myREFP0); field(myREFP1);
  field(myPF); field(myGRP0); field(myGRP1); field(myDGRP0); field(myDGRP1);
  field(myENAM0); field(myENAM1); field(myENABL); field(myDENABL);
  field(myHMP0); field(myHMP1); field(myHMM0); field(myHMM1); field(myHMBL);
  field(myVDELP0); field(myVDELP1); field(myVDELBL); field(myRESMP0); field(myRESMP1);
  field(myCollision); field(myPOSP0); field(myPOSP1); field(myPOSM0); field(myPOSM1); field(myPOSBL);
  field(myShownGRP0); field(myShownGRP1); field(myHmoveClock);
  field(myHmoveBlankActive); field(m0Drift); field(driftStep);
  field(myDumpActive); field(myDumpReleaseCycle);
}

// The members just read, before they are kept. Byte registers were checked by the
// reader (each holds what was read).
bool TIA::validLoadedState(int driftStep) const
{
  auto in = [](Int64 v, Int64 lo, Int64 hi) { return v >= lo && v <= hi; };
  auto color = [](uInt32 c) { return c == replicate(uInt8(c)); };

  const Int64 cycles = mySystem->cycles();
  const Int64 clock = 3 * cycles;
  const Int64 line = kClocksPerLine;

  // Frame clocks: the frame began in the past, the display window lies on line starts
  // after it, and the drawing position agrees with the clocks left on its line.
  const Int64 frameStart = myFrameStartClock;
  if(frameStart > clock || clock - frameStart > INT_MAX)
    return false;
  const Int64 displayStart = myDisplayStartClock, displayStop = myDisplayStopClock;
  if(displayStart < frameStart || (displayStart - frameStart) % line != 0 ||
     displayStop < displayStart || (displayStop - displayStart) % line != 0)
    return false;
  if(!in(myClocksLeftOnLine, 0, kClocksPerLine))
    return false;
  const Int64 lastUpdate = myLastUpdateClock;
  if(lastUpdate < frameStart || lastUpdate > displayStop)
    return false;
  const Int64 position = floorMod(lastUpdate - frameStart, line);
  const bool consistent = (position == 0)
      ? (myClocksLeftOnLine == 0 || myClocksLeftOnLine == Int32(kClocksPerLine))
      : (myClocksLeftOnLine == Int32(line - position));
  if(!consistent || (myClocksLeftOnLine == 0 && lastUpdate <= displayStart))
    return false;

  if(myLastFrameLines < 0 || myScanline < 0)
    return false;
  if(myVsyncEndClock != kNoVsyncPending && myVsyncEndClock > clock + line)
    return false;
  if(myHmoveClock > clock || myDumpReleaseCycle > cycles)
    return false;

  if(myObjectBits > 0x3F || myPriorityBits != ((myCTRLPF & 0x06) << 5))
    return false;
  for(uInt32 c : myColors)
    if(!color(c))
      return false;
  if(myPF > 0xFFFFF)
    return false;
  for(Int8 hm : { myHMP0, myHMP1, myHMM0, myHMM1, myHMBL })
    if(!in(hm, 0, 15))
      return false;
  for(Int16 pos : { myPOSP0, myPOSP1, myPOSM0, myPOSM1, myPOSBL })
    if(!in(pos, 0, 159))
      return false;
  return myCollision <= 0x7FFF && in(driftStep, 0, 3);
}

void TIA::settleLoadedState(bool m0Drift)
{
  if(myVsyncEndClock != kNoVsyncPending)
    myVsyncEndClock = std::max<Int64>(myVsyncEndClock, kLongAgo);
  myHmoveClock = std::max<Int64>(myHmoveClock, kLongAgo);
  // Motion of the last HMOVE counts as finished, except a missile 0 recorded as moving
  // on (records of older builds: its drift), which moves on from the next line.
  for(uInt8& end : myMotionEndStep)
    end = 0;
  myHmoveBlankLineClock = kLongAgo;
  myStuckObjects = m0Drift ? uInt8(1 << kM0) : 0;
  if(m0Drift)
    myMotionEndStep[kM0] = kMotionStuck;
  {
    const Int64 clock = 3 * Int64(mySystem->cycles());
    myStuckNextLine = clock - floorMod(clock - myFrameStartClock, kClocksPerLine) + kClocksPerLine;
  }
  myDumpReleaseCycle = std::max<Int64>(myDumpReleaseCycle, kLongAgo);

  // Values that follow from the registers are derived again rather than trusted.
  updateShownGraphics();
  updateObjectBits();

  // The display window is this console's; the drawing position is kept inside it.
  myDisplayStartClock = myFrameStartClock + myDrawStartOffset;
  myDisplayStopClock = myFrameStartClock + myDrawStopOffset;
  // A position moved into the window, or at its start, begins its line. One exactly at
  // the window's end keeps its count: a finished last line (0) and the next line not
  // begun (a whole line) are both valid there and draw nothing more, and keeping what
  // was read makes a loaded state save to the same bytes.
  const Int64 lastUpdate = myLastUpdateClock;
  const Int64 kept = std::min(std::max(lastUpdate, myDisplayStartClock), myDisplayStopClock);
  if(kept != lastUpdate || lastUpdate == myDisplayStartClock)
  {
    myLastUpdateClock = kept;
    myClocksLeftOnLine = kClocksPerLine;
  }
  computeWritePointer();

  // Every row pointer from the loaded registers.
  updateAllRows();
  myPlayfieldMask = TIATables::PlayfieldBits[myCTRLPF & 1];

  // The loaded clocks describe their own frame: the next emulateFrame begins a new one.
  myFrameInProgress = false;
  myFrameDimmed = false;
  myStepBudget = 0;   // and no stepping run is open
}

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

bool TIA::save(Serializer& out)
{
  return StateRecord::save(out, name(), [&] {
    bool m0Drift = (myStuckObjects & (1 << kM0)) != 0;
    int driftStep = 0;
    StateRecord::write(out, [&](auto& field) { visitStateFields(field, m0Drift, driftStep); });
    return !mySound || mySound->save(out);
  });
}

// Nothing changes unless the whole record, the sound record inside it included, is
// read and sound.
bool TIA::load(Deserializer& in)
{
  return StateRecord::load(in, name(), [&] {
    bool m0Drift = false;
    int driftStep = 0;
    auto fields = [&](auto& field) { visitStateFields(field, m0Drift, driftStep); };
    StateRecord::Rollback loading(fields);
    if(!StateRecord::read(in, fields) || !validLoadedState(driftStep))
      throw StateError("TIA record out of range");
    if(mySound && !mySound->load(in))
      return false;
    loading.commit();
    settleLoadedState(m0Drift);
    return true;
  });
}
