/*
 * Scans a key matrix through two port halves that can share one column counter. Writes arrive
 * through writePort or writeDirection; the left half turns its line levels into the counter's
 * clock and reset, and each half answers pin reads by looking up the key event at its row and the
 * current column. Until join gives both halves one counter, the right half stays on column 0,
 * because only the left one steps it.
 */
#include "CompuMate.hpp"

#include "Event.hpp"
#include "StateRecord.hpp"

namespace {

const int ourKeys[4][10] = {
  { Event::CM_1, Event::CM_2, Event::CM_3, Event::CM_4, Event::CM_5,
    Event::CM_6, Event::CM_7, Event::CM_8, Event::CM_9, Event::CM_0 },
  { Event::CM_Q, Event::CM_W, Event::CM_E, Event::CM_R, Event::CM_T,
    Event::CM_Y, Event::CM_U, Event::CM_I, Event::CM_O, Event::CM_P },
  { Event::CM_A, Event::CM_S, Event::CM_D, Event::CM_F, Event::CM_G,
    Event::CM_H, Event::CM_J, Event::CM_K, Event::CM_L, Event::CM_Enter },
  { Event::CM_Z, Event::CM_X, Event::CM_C, Event::CM_V, Event::CM_B,
    Event::CM_N, Event::CM_M, Event::CM_Comma, Event::CM_Period, Event::CM_Space },
};

}  // namespace

CompuMate::CompuMate(Jack jack, const Event& event)
  : Controller(jack, event, Controller::CompuMate),
    myKeyboard(std::make_shared<Keyboard>())
{
}

CompuMate::~CompuMate() = default;

void CompuMate::join(CompuMate& other)
{
  myKeyboard = other.myKeyboard;
}

int CompuMate::keyEvent(int row, int column)
{
  return (row >= 0 && row < 4 && column >= 0 && column < 10) ? ourKeys[row][column] : Event::None;
}

bool CompuMate::keyDown(int row) const
{
  return pressed(keyEvent(row, myKeyboard->column));
}

bool CompuMate::readDigital(DigitalPin pin)
{
  // Pin6 is handled before the bit is formed: its value 4 would fall outside the four-bit port
  // masks.
  if(pin == Pin6)
    return !keyDown(myJack == Left ? 0 : 2);
  const uInt8 bit = uInt8(1u << pin);   // Pin1..Pin4 are bits 0..3
  if(myDirection & bit)
    return (myOutput & bit) != 0;
  if(myJack == Right && pin == Pin3)
    return !keyDown(1);
  if(myJack == Right && pin == Pin4)
    return !keyDown(3);
  return true;
}

Int32 CompuMate::readAnalog(AnalogPin pin)
{
  // A held key (and the pull-ups) connect the input at once: it reads high.
  int key = Event::None;
  if(myJack == Left && pin == Pin9)
    key = Event::CM_Func;
  else if(myJack == Right && pin == Pin5)
    key = Event::CM_Shift;
  else
    return minimumResistance;
  return pressed(key) ? minimumResistance : maximumResistance;
}

void CompuMate::writeDigital(DigitalPin, bool)
{
  // writePort carries the whole nibble with its directions.
}

void CompuMate::writePort(uInt8 output, uInt8 direction)
{
  myOutput = output & 0x0F;
  myDirection = direction & 0x0F;
  updateCounter();
}

void CompuMate::writeDirection(uInt8 direction)
{
  myDirection = direction & 0x0F;
  // A direction change alone can step the counter: with output 0, turning D6 from output to input
  // lifts its level from low to high, which is a clock edge.
  updateCounter();
}

void CompuMate::updateCounter()
{
  if(myJack != Left)
    return;
  // With direction 0x07, output 0x03 gives levels 0x0B, so D4 and D5 are high and the column
  // clears. Output 0x04 then gives 0x0C: D4 is low, D6 has risen, and the column steps to 1.
  const uInt8 lines = levels();
  const bool ramOff = (lines & 0x01) != 0;   // D4
  const bool reset = ramOff && (lines & 0x02) != 0;   // D5
  const bool clock = (lines & 0x04) != 0;    // D6
  Keyboard& k = *myKeyboard;
  // The 4017's reset wins over its clock.
  if(reset)
    k.column = 0;
  else if(clock && !k.clock)
    k.column = uInt8((k.column + 1) % 10);
  // The level is stored during a reset too, so ending the reset while D6 is still high does not
  // count as an edge.
  k.clock = clock;
}

bool CompuMate::save(Serializer& out)
{
  return StateRecord::save(out, "CompuMate", [&] {
    StateRecord::write(out, [this](auto& field) {
      field(myOutput);
      field(myDirection);
      if(myJack == Left)
      {
        field(myKeyboard->column);
        field(myKeyboard->clock);
      }
    });
    return true;
  });
}

bool CompuMate::load(Deserializer& in)
{
  return StateRecord::load(in, "CompuMate", [&] {
    auto fields = [this](auto& field) {
      field(myOutput);
      field(myDirection);
      if(myJack == Left)
      {
        field(myKeyboard->column);
        field(myKeyboard->clock);
      }
    };
    StateRecord::Rollback<decltype(fields)> keep(fields);
    // The limits are tested once the fields are in, and commit is reached only when they hold; a
    // column above 9 lies outside ourKeys.
    if(!StateRecord::read(in, fields) || myOutput > 0x0F || myDirection > 0x0F ||
       myKeyboard->column > 9)
      return false;
    keep.commit();
    return true;
  });
}
