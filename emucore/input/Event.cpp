#include "Event.hpp"

Event::Event()
{
  clearAll();
}

Event::~Event() = default;

Int32 Event::eventValue(int type) const
{
  return isValid(type) ? myValues[type] : 0;
}

void Event::setEventValue(int type, Int32 value)
{
  if(isValid(type))
    myValues[type] = value;
}

void Event::clearAll()
{
  for(int i = 0; i < kNumTypes; ++i)
    myValues[i] = 0;
}
