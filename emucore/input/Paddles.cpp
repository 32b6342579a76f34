#include "Paddles.hpp"
#include "Event.hpp"

Paddles::Paddles(Jack jack, const Event& event)
  : Controller(jack, event, Controller::Paddles)
{
}

Paddles::~Paddles() = default;

bool Paddles::readDigital(DigitalPin pin)
{
  if(pin == Pin4)
    return !pressed(myJack == Left ? Event::P0_Fire : Event::P2_Fire);
  if(pin == Pin3)
    return !pressed(myJack == Left ? Event::P1_Fire : Event::P3_Fire);
  return true;
}

// The resistance value is passed through unchanged; the TIA turns it into a charge time.
Int32 Paddles::readAnalog(AnalogPin pin)
{
  if(pin == Pin9)
    return myEvent.eventValue(myJack == Left ? Event::P0_Resistance : Event::P2_Resistance);
  return myEvent.eventValue(myJack == Left ? Event::P1_Resistance : Event::P3_Resistance);
}

void Paddles::writeDigital(DigitalPin, bool)
{
}
