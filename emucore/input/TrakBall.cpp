/*
 * Answers port reads from two motion axes, which advance only when pin 1 is read; pins 2 to 4 then
 * report that same sample.
 */
#include "TrakBall.hpp"

#include "Event.hpp"

TrakBall::TrakBall(Jack jack, const Event& event)
  : Controller(jack, event, Controller::TrakBall)
{
}

TrakBall::~TrakBall() = default;

bool TrakBall::readDigital(DigitalPin pin)
{
  const bool left = myJack == Left;
  switch(pin)
  {
    case Pin1:
      // Pin 1 is read first in every read of the port: one sample.
      myX.step(myEvent.eventValue(left ? Event::M0_X : Event::M1_X));
      myY.step(myEvent.eventValue(left ? Event::M0_Y : Event::M1_Y));
      return myX.forward();
    // The lowest position bit flips on each single step: 4 to 5 takes the pin from low to high.
    case Pin2: return (myX.position() & 1) != 0;
    case Pin3: return myY.forward();
    case Pin4: return (myY.position() & 1) != 0;
    // Active low: a pressed button reads false.
    case Pin6: return !pressed(left ? Event::J0_Fire : Event::J1_Fire);
  }
  return true;
}

Int32 TrakBall::readAnalog(AnalogPin)
{
  return maximumResistance;
}

void TrakBall::writeDigital(DigitalPin, bool)
{
}

bool TrakBall::save(Serializer& out)
{
  return MotionAxis::saveRecord(out, "TrakBall", myX, myY);
}

bool TrakBall::load(Deserializer& in)
{
  return MotionAxis::loadRecord(in, "TrakBall", myX, myY);
}
