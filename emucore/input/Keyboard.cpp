/*
 * Remembers the levels written to pins 1-4 and answers each read from the row they select, so the
 * program must write a row before it reads the columns. Pins 9, 5 and 6 are columns 0, 1 and 2.
 */
#include "Keyboard.hpp"
#include "Event.hpp"

Keyboard::Keyboard(Jack jack, const Event& event)
  : Controller(jack, event, Controller::Keyboard),
    myPinState(0)
{
}

Keyboard::~Keyboard() = default;

int Keyboard::selectedRow() const
{
  // With several rows low, the lowest row number wins.
  for(int row = 0; row < 4; ++row)
    if((myPinState & (1 << row)) == 0)
      return row;
  return -1;
}

// The K0/K1 events run row by row: 1 2 3, 4 5 6, 7 8 9, * 0 #.
int Keyboard::keyEvent(int row, int column) const
{
  int base = myJack == Left ? Event::K0_1 : Event::K1_1;
  // Row 1, column 2 in the left jack is K0_1 + 5, which is K0_6.
  return base + row * 3 + column;
}

bool Keyboard::readDigital(DigitalPin pin)
{
  if(pin != Pin6)
    return true;
  int row = selectedRow();
  if(row < 0)
    return true;
  return !pressed(keyEvent(row, 2));
}

// Opposite sense to the booster grip: a pressed key reads the maximum resistance.
Int32 Keyboard::readAnalog(AnalogPin pin)
{
  int row = selectedRow();
  if(row < 0)
    return maximumResistance;
  int column = pin == Pin9 ? 0 : 1;
  return pressed(keyEvent(row, column)) ? maximumResistance : minimumResistance;
}

void Keyboard::writeDigital(DigitalPin pin, bool value)
{
  if(pin == Pin6)
    return;
  uInt8 bit = uInt8(1 << int(pin));
  if(value)
    myPinState |= bit;
  else
    myPinState &= uInt8(~bit);
}
