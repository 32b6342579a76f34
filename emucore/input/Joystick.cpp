#include "Joystick.hpp"
#include "Event.hpp"

Joystick::Joystick(Jack jack, const Event& event)
  : Controller(jack, event, Controller::Joystick)
{
}

Joystick::~Joystick() = default;

bool Joystick::readDigital(DigitalPin pin)
{
  // The J1 events follow the J0 events in the same order.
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

Int32 Joystick::readAnalog(AnalogPin)
{
  return maximumResistance;
}

void Joystick::writeDigital(DigitalPin, bool)
{
}
