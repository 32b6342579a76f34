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
