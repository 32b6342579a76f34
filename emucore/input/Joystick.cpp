/*
 * Passes digital reads to the shared joystickPin, reports both paddle lines as never charging, and
 * ignores writes.
 */
#include "Joystick.hpp"
#include "Event.hpp"

Joystick::Joystick(Jack jack, const Event& event)
  : Controller(jack, event, Controller::Joystick)
{
}

Joystick::~Joystick() = default;

bool Joystick::readDigital(DigitalPin pin)
{
  return joystickPin(pin);
}

Int32 Joystick::readAnalog(AnalogPin)
{
  return maximumResistance;
}

void Joystick::writeDigital(DigitalPin, bool)
{
}
