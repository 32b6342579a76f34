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
  // The bus's counter restarts from 0 when a frame starts: within a step that can only
  // be right after the instruction that ended the frame (the rest of a cut frame).
  const uInt32 now = myConsole.system().cycles();
  myCycles += now >= myLastSystemCycles ? now - myLastSystemCycles : now;
  myLastSystemCycles = now;
}

void ConsoleStepper::resync()
{
  myLastSystemCycles = myConsole.system().cycles();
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
  if(newFrame)
  {
    // The frame's clock starts from 0; what it runs is counted after it.
    myTia.emulateFrame();
    myCycles += myConsole.system().cycles();
    myLastSystemCycles = myConsole.system().cycles();
  }
  else
  {
    myTia.emulateFrame();
    account();
  }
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
