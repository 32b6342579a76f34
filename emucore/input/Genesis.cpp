#include "Genesis.hpp"
#include "Event.hpp"

Genesis::Genesis(Jack jack, const Event& event)
  : Controller(jack, event, Controller::Genesis)
{
}

Genesis::~Genesis() = default;

bool Genesis::readDigital(DigitalPin pin)
{
  return joystickPin(pin);
}

// Button C is the line games read as INPT1 (INPT3 in the right jack): pressed pulls it
// low for good (maximum resistance: never charges), released drives it high at once
// (no resistance), even while the dump holds the paddle lines.
Int32 Genesis::readAnalog(AnalogPin pin)
{
  if(pin != Pin5)
    return maximumResistance;
  return pressed(myJack == Left ? Event::S0_C : Event::S1_C) ? maximumResistance
                                                             : minimumResistance;
}

void Genesis::writeDigital(DigitalPin, bool)
{
}
