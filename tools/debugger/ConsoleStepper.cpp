#include "ConsoleStepper.hpp"

#include "Cartridge.hpp"
#include "Console.hpp"
#include "M6502.hpp"
#include "System.hpp"
#include "TIA.hpp"

ConsoleStepper::ConsoleStepper(Console& console)
  : myConsole(console),
    myTia(console.system().tia())
{
  resync();
}

void ConsoleStepper::account()
{
  // The bus's counter restarts from 0 when a frame starts. Inside a run (a step, or a
  // whole frame on the fast path) that is the frame after a cut frame's rest: the TIA
  // keeps what the counter had reached there.
  const uInt64 restarts = myTia.cyclesBeforeRestarts();
  if(restarts != myRestartsSeen)
  {
    myCycles += restarts - myRestartsSeen - myLastSystemCycles;
    myRestartsSeen = restarts;
    myLastSystemCycles = 0;
  }
  const uInt32 now = myConsole.system().cycles();
  myCycles += now >= myLastSystemCycles ? now - myLastSystemCycles : now;
  myLastSystemCycles = now;
}

void ConsoleStepper::resync()
{
  myLastSystemCycles = myConsole.system().cycles();
  myRestartsSeen = myTia.cyclesBeforeRestarts();
}

void ConsoleStepper::openRun()
{
  if(myTia.stepping())
    return;
  // A new frame starts its clock at 0 (the TIA resets the bus's cycle counter).
  const bool newFrame = !myTia.frameInProgress();
  account();
  myTia.beginStepping();
  if(newFrame)
    myLastSystemCycles = myConsole.system().cycles();
}

bool ConsoleStepper::step()
{
  openRun();
  const bool goesOn = myTia.stepInstruction();
  account();
  if(goesOn)
    return false;
  myTia.endStepping();
  return true;
}

void ConsoleStepper::finishFrame()
{
  if(myTia.stepping())
  {
    while(!step())
      ;
    return;
  }
  const bool newFrame = !myTia.frameInProgress();
  account();
  myTia.emulateFrame();
  // A new frame's clock started from 0; what it ran is counted after it.
  if(newFrame)
    myLastSystemCycles = 0;
  account();
}

bool ConsoleStepper::inFrameRun() const
{
  return myTia.stepping();
}

uInt64 ConsoleStepper::cycles()
{
  account();
  return myCycles;
}

Int32 ConsoleStepper::frame() const
{
  return myTia.frameCount() + myFrameOffset;
}

void ConsoleStepper::restoreCounts(Int32 frame, uInt64 cycles)
{
  myFrameOffset = frame - myTia.frameCount();
  myCycles = cycles;
  resync();
}

void ConsoleStepper::beam(Int32& line, uInt32& clock) const
{
  myTia.beamPosition(line, clock);
}

bool ConsoleStepper::inspect(uInt16 address, uInt8& value) const
{
  value = 0;
  System& system = myConsole.system();
  const uInt16 line = address & 0x1FFF;   // the 6507's 13 address lines
  if(system.rawPeek(line, value))
    return true;
  const PageAccess& page = system.getPageAccess(uInt16(line >> system.pageShift()));
  if(page.device == &myConsole.cartridge())
    return myConsole.cartridge().inspect(address, value);   // FE decodes line 13 as well
  return false;
}
