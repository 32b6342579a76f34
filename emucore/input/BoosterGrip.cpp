#include "BoosterGrip.hpp"
#include "Event.hpp"

BoosterGrip::BoosterGrip(Jack jack, const Event& event)
  : Controller(jack, event, Controller::BoosterGrip)
{
}

BoosterGrip::~BoosterGrip() = default;

bool BoosterGrip::readDigital(DigitalPin pin)
{
  int base = myJack == Left ? Event::J0_Up : Event::J1_Up;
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

// A pressed button shorts the pin: minimum resistance.
Int32 BoosterGrip::readAnalog(AnalogPin pin)
{
  int event;
  if(pin == Pin9)
    event = myJack == Left ? Event::G0_Pin9 : Event::G1_Pin9;
  else
    event = myJack == Left ? Event::G0_Pin5 : Event::G1_Pin5;
  return pressed(event) ? minimumResistance : maximumResistance;
}

void BoosterGrip::writeDigital(DigitalPin, bool)
{
}
