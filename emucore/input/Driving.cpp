/*
 * Puts a two-bit wheel code on pins 1 and 2, taken from a turning table while a turn event is held
 * and from the code event otherwise. Only a read of pin 1 advances the counter, so turning speed
 * follows how often the program reads the port.
 */
#include "Driving.hpp"
#include "Event.hpp"

namespace {
// Positions in turning order for each direction.
const int ourTurnA[4] = { 3, 2, 0, 1 };
const int ourTurnB[4] = { 3, 1, 0, 2 };
}

Driving::Driving(Jack jack, const Event& event)
  : Controller(jack, event, Controller::Driving),
    myCounter(0)
{
}

Driving::~Driving() = default;

int Driving::code() const
{
  // Each position lasts 20 counts: counter 45 gives step 2, which is code 0 for turn A.
  int step = (myCounter / 20) % 4;
  bool left = myJack == Left;
  if(pressed(left ? Event::D0_TurnA : Event::D1_TurnA))
    return ourTurnA[step];
  if(pressed(left ? Event::D0_TurnB : Event::D1_TurnB))
    return ourTurnB[step];
  return myEvent.eventValue(left ? Event::D0_Code : Event::D1_Code) & 3;
}

bool Driving::readDigital(DigitalPin pin)
{
  switch(pin)
  {
    case Pin1:
      ++myCounter;
      return (code() & 1) != 0;
    case Pin2:
      return (code() & 2) != 0;
    case Pin6:
      return !pressed(myJack == Left ? Event::D0_Fire : Event::D1_Fire);
    default:
      return true;
  }
}

Int32 Driving::readAnalog(AnalogPin)
{
  return maximumResistance;
}

void Driving::writeDigital(DigitalPin, bool)
{
}
