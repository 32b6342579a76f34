#include "Genesis.hpp"
#include "Event.hpp"

Genesis::Genesis(Jack jack, const Event& event)
  : Controller(jack, event, Controller::Genesis)
{
}

Genesis::~Genesis() = default;

bool Genesis::readDigital(DigitalPin pin)
{
  // Directions and B: the joystick's events (J1 follows J0 in the same order).
  const int base = myJack == Left ? Event::J0_Up : Event::J1_Up;
  switch(pin)
  {
    case Pin1: return !pressed(base + 0);
    case Pin2: return !pressed(base + 1);
    case Pin3: return !pressed(base + 2);
    case Pin4: return !pressed(base + 3);
    case Pin6: return !pressed(base + 4);
  }
  return true;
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
