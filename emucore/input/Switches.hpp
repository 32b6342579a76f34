#ifndef SWITCHES_HPP
#define SWITCHES_HPP

#include "bspf.hpp"

class Event;
class Properties;

// The front-panel switches as the RIOT's port B sees them:
// bit 0 reset (0 = pressed), bit 1 select (0 = pressed), bit 3 TV type (1 = colour),
// bit 6 left difficulty (1 = A), bit 7 right difficulty (1 = A); bits 2, 4, 5 are 1.
// TV type and difficulties are latched; select and reset follow their events.
class Switches
{
  public:
    Switches(const Event& event, const Properties& properties);
    ~Switches();
    Switches(const Switches&) = delete;
    Switches& operator=(const Switches&) = delete;

    // Applies the current events and returns the byte (called on every port B read).
    uInt8 readState();

  private:
    const Event& myEvent;
    uInt8 mySwitches;
};

#endif
