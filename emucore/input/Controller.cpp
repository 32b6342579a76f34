/*
 * Holds what the derived controllers share: any non-zero event value counts as pressed, and
 * joystickPin inverts that, because a held direction or fire button pulls its pin low.
 */
#include "Controller.hpp"
#include "Event.hpp"

Controller::Controller(Jack jack, const Event& event, Type type)
  : myJack(jack),
    myEvent(event),
    myType(type)
{
}

Controller::~Controller() = default;

bool Controller::pressed(int type) const
{
  return myEvent.eventValue(type) != 0;
}

bool Controller::joystickPin(DigitalPin pin) const
{
  // The J1 events follow the J0 events in the same order.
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
