/*
 * Answers reads like an idle port while counting how the program makes them, then classifies the
 * counts. Reads fill the per-frame tallies, and port writes record the levels that reveal a keypad
 * scan. endFrame has to close each frame: it turns the tallies into counts of qualifying frames
 * and clears them. verdict weighs those counts together with the keypad and pot-pin totals, which
 * run on across frames whether or not a TV would show them.
 */
#include "ControllerProbe.hpp"

#include <algorithm>

ControllerProbe::ControllerProbe(Jack jack, const Event& event, Clock clock, Flag dummyRead,
                                 Flag dumped)
  : Controller(jack, event, Controller::Joystick),
    myClock(std::move(clock)),
    myDummyRead(std::move(dummyRead)),
    myDumped(std::move(dumped))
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
    // The gap runs from the last read, not the last counted poll: reads at cycles 0, 300 and 700
    // make one poll, since 700 - 300 is below 608.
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
    // Lines are told apart by distance from the last counted read: reads at cycles 10, 50 and 90
    // count as two, as 50 is only 40 cycles on but 90 is 80.
    if(myReadLines == 0 || now - myLastReadLine >= kLine)
    {
      ++myReadLines;
      myLastReadLine = now;
    }
    if(myDumped && myDumped())
      ++myDumpedReads;
    else
    {
      // Lines are 76 cycles from the frame's start: within a frame the remainder is the
      // read's place in its line, give or take a fixed offset.
      const int phase = int(now % kLine);
      // The 76 cycles need two 64-bit words: cycle 70 sets bit 6 of the second.
      myPhases[phase >> 6] |= uInt64(1) << (phase & 63);
      if(myPotLines == 0 || now - myLastPotLine >= kLine)
      {
        ++myPotLines;
        myLastPotLine = now;
      }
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
  // Exactly one row may be low: output 0x0D counts for row 1, while 0x0C or 0x0F matches none.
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
    myMostReadLines = std::max(myMostReadLines, myReadLines);
    int phases = 0;
    // Each pass clears the lowest set bit, so the passes add up to the number of distinct cycles.
    for(uInt64 bits : myPhases)
      for(; bits; bits &= bits - 1)
        ++phases;
    // Dumped reads may reach a quarter of the pot lines: 192 lines allow 48.
    if(dumpReleased && myPotLines >= kPaddleReadsPerFrame && myPotReads <= kPaddleReadsAtMost &&
       myDumpedReads * 4 <= myPotLines && phases <= kPaddlePhases)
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
  // The last-read times can stay, because a zero count or a cleared flag makes the next read start
  // afresh.
  myPotReads = 0;
  myDumpedReads = 0;
  myPotLines = 0;
  myPhases[0] = myPhases[1] = 0;
  myReadLines = 0;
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
  // Keypad comes first because its column reads on the pot lines also raise the counts used below.
  if(myKeypadReads >= kKeypadReads && rows >= kKeypadRows)
    return Controller::Keyboard;
  if(myPaddleFrames >= kPaddleFrames)
    return Controller::Paddles;
  if(myPin5Reads > 0 && myPin9Reads == 0 && myMostReadLines < kPaddleReadsPerFrame)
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
