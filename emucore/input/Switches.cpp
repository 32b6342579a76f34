/*
 * Keeps one byte of switch levels between reads: the constructor sets the latched bits from the
 * game's properties, and readState() updates the byte from the current events before returning it.
 * Starting from 0xFF leaves the unused bits at 1, since nothing clears them.
 */
#include "Switches.hpp"
#include "Event.hpp"
#include "Properties.hpp"

Switches::Switches(const Event& event, const Properties& properties)
  : myEvent(event),
    mySwitches(0xFF)
{
  if(properties.get(Properties::Console_RightDifficulty) == "B")
    mySwitches &= ~0x80;
  else
    mySwitches |= 0x80;

  if(properties.get(Properties::Console_LeftDifficulty) == "B")
    mySwitches &= ~0x40;
  else
    mySwitches |= 0x40;

  // Only the exact text "COLOR" sets the bit. With both difficulties "B", the byte starts as 0x3F.
  if(properties.get(Properties::Console_TelevisionType) == "COLOR")
    mySwitches |= 0x08;
  else
    mySwitches &= ~0x08;
}

Switches::~Switches() = default;

uInt8 Switches::readState()
{
  // Of two active events of a pair the first one tested wins.
  if(myEvent.eventValue(Event::Color) != 0)
    mySwitches |= 0x08;
  else if(myEvent.eventValue(Event::BW) != 0)
    mySwitches &= ~0x08;

  if(myEvent.eventValue(Event::RDiffA) != 0)
    mySwitches |= 0x80;
  else if(myEvent.eventValue(Event::RDiffB) != 0)
    mySwitches &= ~0x80;

  if(myEvent.eventValue(Event::LDiffA) != 0)
    mySwitches |= 0x40;
  else if(myEvent.eventValue(Event::LDiffB) != 0)
    mySwitches &= ~0x40;

  // Not latched: the else branch restores the 1 on release.
  if(myEvent.eventValue(Event::Select) != 0)
    mySwitches &= ~0x02;
  else
    mySwitches |= 0x02;

  if(myEvent.eventValue(Event::Reset) != 0)
    mySwitches &= ~0x01;
  else
    mySwitches |= 0x01;

  return mySwitches;
}
