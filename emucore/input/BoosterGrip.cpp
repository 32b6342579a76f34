/*
 * Turns event values into port levels: the digital pins go through the joystick mapping inherited
 * from Controller, while each analog pin follows one button event chosen by pin and jack.
 */
#include "BoosterGrip.hpp"
#include "Event.hpp"

BoosterGrip::BoosterGrip(Jack jack, const Event& event)
  : Controller(jack, event, Controller::BoosterGrip)
{
}

BoosterGrip::~BoosterGrip() = default;

bool BoosterGrip::readDigital(DigitalPin pin)
{
  return joystickPin(pin);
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
