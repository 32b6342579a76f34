#include "ControllerProbe.hpp"

#include <algorithm>

ControllerProbe::ControllerProbe(Jack jack, const Event& event, Clock clock, Discarded discarded)
  : Controller(jack, event, Controller::Joystick),
    myClock(std::move(clock)),
    myDiscarded(std::move(discarded))
{
}

ControllerProbe::~ControllerProbe() = default;

bool ControllerProbe::readDigital(DigitalPin pin)
{
  if(!counts())
    return true;
  if(pin == Pin6)
    columnRead();
  else if(pin == Pin1)  // once per read of port A (the RIOT reads pins 1 to 4 in turn)
  {
    // Reads in one stretch of code count as one poll.
    const uInt64 now = myClock ? myClock() : 0;
    if(!myPinReadSeen || now - myLastPinRead >= kPollGap)
      ++myPolls;
    myPinReadSeen = true;
    myLastPinRead = now;
  }
  return true;
}

Int32 ControllerProbe::readAnalog(AnalogPin pin)
{
  const bool keypadRow = rowDrivenLow();
  if(counts())
  {
    ++myPotReads;
    ++(pin == Pin9 ? myPin9Reads : myPin5Reads);
    const uInt64 now = myClock ? myClock() : 0;
    if(myPotLines == 0 || now - myLastPotLine >= kLine)
    {
      ++myPotLines;
      myLastPotLine = now;
    }
    columnRead();
  }
  // A keypad column with no key pressed is pulled high; an open line never charges.
  return keypadRow ? minimumResistance : maximumResistance;
}

void ControllerProbe::writeDigital(DigitalPin, bool)
{
}

void ControllerProbe::columnRead()
{
  if(myDirection != 0x0F)
    return;
  for(int row = 0; row < 4; ++row)
    if((myOutput | (1 << row)) == 0x0F && !(myOutput & (1 << row)))
    {
      ++myKeypadReads;
      myKeypadRows |= uInt8(1 << row);
    }
}

void ControllerProbe::writePort(uInt8 output, uInt8 direction)
{
  myOutput = output & 0x0F;
  myDirection = direction & 0x0F;
}

void ControllerProbe::writeDirection(uInt8 direction)
{
  myDirection = direction & 0x0F;
}

void ControllerProbe::endFrame(bool tvFrame, bool dumpReleased)
{
  if(tvFrame)
  {
    ++myTvFrames;
    if(dumpReleased && myPotLines >= kPaddleReadsPerFrame && myPotReads <= kPaddleReadsAtMost)
    {
      ++myPaddleFrames;
      myMostPotLines = std::max(myMostPotLines, myPotLines);
    }
    if(myPolls >= kDrivingPollsPerFrame)
    {
      ++myDrivingFrames;
      myMostPolls = std::max(myMostPolls, myPolls);
    }
  }
  myPotReads = 0;
  myPotLines = 0;
  myPolls = 0;
  myPinReadSeen = false;
}

Controller::Type ControllerProbe::verdict() const
{
  if(myTvFrames < kTvFrames)
    return Controller::Joystick;
  int rows = 0;
  for(int row = 0; row < 4; ++row)
    rows += (myKeypadRows >> row) & 1;
  if(myKeypadReads >= kKeypadReads && rows >= kKeypadRows)
    return Controller::Keyboard;
  if(myPaddleFrames >= kPaddleFrames)
    return Controller::Paddles;
  if(myPin5Reads > 0 && myPin9Reads == 0)
    return Controller::Genesis;
  if(myDrivingFrames >= kDrivingFrames && myPin9Reads + myPin5Reads == 0)
    return Controller::Driving;
  return Controller::Joystick;
}

string ControllerProbe::reason() const
{
  switch(verdict())
  {
    case Controller::Keyboard:
      return "drives keypad rows and reads the columns";
    case Controller::Paddles:
      return "reads its pot lines on up to " + std::to_string(myMostPotLines) + " lines a frame";
    case Controller::Genesis:
      return "reads button C on its pin-5 line";
    case Controller::Driving:
      return "polls the wheel's code up to " + std::to_string(myMostPolls) + " times a frame";
    default:
      return "reads a joystick";
  }
}
