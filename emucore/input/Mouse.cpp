/*
 * Moves both axes toward the host's position when pin 1 is read, then derives all four direction
 * pins from the two counters. Reading the other pins moves nothing, so they must be read after pin
 * 1 to belong to the same sample.
 */
#include "Mouse.hpp"

#include "Event.hpp"

Mouse::Mouse(Jack jack, const Event& event, Type type)
  : Controller(jack, event, type)
{
}

Mouse::~Mouse() = default;

bool Mouse::readDigital(DigitalPin pin)
{
  const bool left = myJack == Left;
  const bool amiga = myType == Controller::AmigaMouse;
  switch(pin)
  {
    case Pin1:
      // Pin 1 is read first in every read of the port: one sample.
      myX.step(myEvent.eventValue(left ? Event::M0_X : Event::M1_X));
      myY.step(myEvent.eventValue(left ? Event::M0_Y : Event::M1_Y));
      // Going from position 0 to 1 raises phase A alone, and 1 to 2 raises phase B, so one count
      // changes one pin.
      return amiga ? myY.phaseA() : myX.phaseB();
    case Pin2: return myX.phaseA();
    case Pin3: return amiga ? myY.phaseB() : myY.phaseA();
    case Pin4: return amiga ? myX.phaseB() : myY.phaseB();
    case Pin6: return !pressed(left ? Event::J0_Fire : Event::J1_Fire);
  }
  return true;
}

Int32 Mouse::readAnalog(AnalogPin pin)
{
  if(pin != Pin5)
    return maximumResistance;
  return pressed(myJack == Left ? Event::M0_Button2 : Event::M1_Button2) ? maximumResistance
                                                                         : minimumResistance;
}

void Mouse::writeDigital(DigitalPin, bool)
{
}

bool Mouse::save(Serializer& out)
{
  return MotionAxis::saveRecord(out, recordName(), myX, myY);
}

bool Mouse::load(Deserializer& in)
{
  return MotionAxis::loadRecord(in, recordName(), myX, myY);
}
