/*
 * Sets values in an Event and checks what the console switches and five kinds of controller report
 * from them. A device is built on an Event and looks its values up when it is read, so an event
 * set after construction still shows at the next read. A nonzero value means held, and a held
 * button or direction pulls its digital pin low, which reads as false. Two devices also depend on
 * the calls made before: the keypad needs its row pins written before its columns are read, and
 * the driving wheel moves on by counting reads of pin 1.
 */
#include "BoosterGrip.hpp"
#include "Driving.hpp"
#include "Event.hpp"
#include "Joystick.hpp"
#include "Keyboard.hpp"
#include "Paddles.hpp"
#include "Properties.hpp"
#include "Switches.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

// The order matters: entry p is the pin driven by the event p places after J0_Up or J1_Up, so
// fire, the fifth event, pairs with Pin6.
const Controller::DigitalPin kDigital[] = {
  Controller::Pin1, Controller::Pin2, Controller::Pin3, Controller::Pin4, Controller::Pin6 };

// ---------------------------------------------------------------- Event table

// The frontend's key-map numbers and saved maps depend on these identifiers.
TEST(EventTest, IdentifiersHaveTheirTableIndexes)
{
  // Both ends of a run are listed because other tests do arithmetic inside it. K0_1 at 33 and
  // K0_Pound at 44 leave room for exactly twelve keys, and J0_Up at 11 to J0_Fire at 15 for four
  // directions and fire.
  struct { int id; int value; } cases[] = {
    { Event::None, 0 }, { Event::Color, 3 }, { Event::BW, 4 }, { Event::Select, 9 },
    { Event::Reset, 10 }, { Event::J0_Up, 11 }, { Event::J0_Fire, 15 }, { Event::J1_Up, 16 },
    { Event::J1_Fire, 20 }, { Event::P0_Resistance, 21 }, { Event::P3_Fire, 28 },
    { Event::G0_Pin9, 29 }, { Event::G1_Pin5, 32 }, { Event::K0_1, 33 }, { Event::K0_Pound, 44 },
    { Event::K1_1, 45 }, { Event::K1_Pound, 56 }, { Event::D0_TurnB, 57 }, { Event::D0_Fire, 60 },
    { Event::D1_TurnB, 61 }, { Event::D1_Fire, 64 }, { Event::S0_C, 65 }, { Event::S1_C, 66 },
    { Event::M0_X, 67 }, { Event::M0_Button2, 69 }, { Event::M1_X, 70 }, { Event::M1_Button2, 72 },
    { Event::CM_1, 75 }, { Event::CM_0, 84 }, { Event::CM_Q, 85 }, { Event::CM_A, 95 },
    { Event::CM_Enter, 104 }, { Event::CM_Z, 105 }, { Event::CM_Space, 114 },
    { Event::CM_Func, 115 }, { Event::CM_Shift, 116 }, { Event::LastType, 117 },
  };
  for(const auto& c : cases)
    EXPECT_EQ(c.id, c.value);
}

// Names are what the runner and scripts write; each names exactly one identifier.
TEST(EventTest, NamesFindTheirIdentifiers)
{
  // The round trip also proves that names are unique: if two identifiers shared one, findName
  // could return only one of them and the other would fail here.
  for(int id = 0; id < Event::kNumTypes; ++id)
  {
    const string name = Event::name(id);
    // These two lie in the gap between M1_Button2 (72) and CM_1 (75).
    if(id == 73 || id == 74)
      EXPECT_EQ(name, "") << id;   // reserved
    else
      EXPECT_EQ(Event::findName(name), id) << name;
  }
  EXPECT_STREQ(Event::name(Event::K1_Star), "K1_Star");
  EXPECT_STREQ(Event::name(-1), "");
  EXPECT_STREQ(Event::name(Event::CM_Period), "CM_Period");
  EXPECT_STREQ(Event::name(117), "");
  EXPECT_EQ(Event::findName(""), -1);
  // The lookup is case-sensitive, so a spelling in capitals finds nothing.
  EXPECT_EQ(Event::findName("J0_FIRE"), -1);
}

TEST(EventTest, EveryIdentifierHoldsItsOwnValueUntilClearAll)
{
  Event event;
  for(int id = 0; id < Event::kNumTypes; ++id)
    EXPECT_EQ(event.eventValue(id), 0) << id;

  // Every slot gets a different value, from -7 for id 0 upwards in steps of 1000. Reading back
  // only after all the writes shows up two identifiers that share a slot.
  for(int id = 0; id < Event::kNumTypes; ++id)
    event.setEventValue(id, id * 1000 - 7);
  for(int id = 0; id < Event::kNumTypes; ++id)
    EXPECT_EQ(event.eventValue(id), id * 1000 - 7) << id;

  // Values are full ints, not flags: the lowest one must come back without being clamped or turned
  // into 1.
  event.setEventValue(Event::P0_Resistance, INT_MIN);
  EXPECT_EQ(event.eventValue(Event::P0_Resistance), INT_MIN);

  event.clearAll();
  for(int id = 0; id < Event::kNumTypes; ++id)
    EXPECT_EQ(event.eventValue(id), 0) << id;
}

// Identifiers come from key-map files; a bad one must neither read nor write memory.
TEST(EventTest, IdentifiersOutsideTheTableAreIgnored)
{
  Event event;
  for(int id = 0; id < Event::kNumTypes; ++id)
    event.setEventValue(id, 5);

  // 117 is LastType, the first index past the table. A write there is dropped, so reading the same
  // index gives 0 and not 99.
  for(int bad : { -1, 117, 118, 1000, INT_MIN, INT_MAX })
  {
    event.setEventValue(bad, 99);
    EXPECT_EQ(event.eventValue(bad), 0) << bad;
  }
  // The table was filled with 5 so that both a stray 99 and a slot wrongly reset to 0 would be
  // noticed.
  for(int id = 0; id < Event::kNumTypes; ++id)
    EXPECT_EQ(event.eventValue(id), 5) << id;
}

// ---------------------------------------------------------------- Switches

Properties props(const char* left, const char* right, const char* tv)
{
  Properties p;
  p.set(Properties::Console_LeftDifficulty, left);
  p.set(Properties::Console_RightDifficulty, right);
  p.set(Properties::Console_TelevisionType, tv);
  return p;
}

TEST(SwitchesTest, ByteFromPropertiesWithNoEvent)
{
  // Difficulty A sets bit 6 for the left player and bit 7 for the right, and colour sets bit 3.
  // Bits 0 and 1 are reset and select, which are 1 while released. A, A and BW thus give 0x3F +
  // 0xC0 - 0x08 = 0xF7.
  struct { const char* left; const char* right; const char* tv; uInt8 expected; } cases[] = {
    { "B", "B", "COLOR", 0x3F },
    { "A", "B", "COLOR", 0x7F },
    { "B", "A", "COLOR", 0xBF },
    { "A", "A", "COLOR", 0xFF },
    { "B", "B", "BW",    0x37 },
    { "A", "A", "BW",    0xF7 },
    // Only exactly "B" is difficulty B, only exactly "COLOR" is colour.
    { "",  "",  "",      0xF7 },
    { "C", "BB", "PAL",  0xF7 },
  };
  for(const auto& c : cases)
  {
    Event event;
    Switches switches(event, props(c.left, c.right, c.tv));
    EXPECT_EQ(int(switches.readState()), int(c.expected))
        << c.left << " " << c.right << " " << c.tv;
  }

  // Properties nobody has set give the same byte as B, B and COLOR.
  Event event;
  Switches defaults(event, Properties());
  EXPECT_EQ(int(defaults.readState()), 0x3F);
}

TEST(SwitchesTest, ByteFromHeldEvents)
{
  // Select clears bit 1 and reset clears bit 0. With A held over B the A event wins, as colour
  // does over BW. The long row works out as 0x3F + 0xC0 for both difficulties, less 0x08, 0x02 and
  // 0x01, which is 0xF4.
  struct { std::vector<int> events; uInt8 expected; } cases[] = {
    { {},                                  0x3F },
    { { Event::Select },                   0x3D },
    { { Event::Reset },                    0x3E },
    { { Event::Select, Event::Reset },     0x3C },
    { { Event::BW },                       0x37 },
    { { Event::Color },                    0x3F },
    { { Event::Color, Event::BW },         0x3F },  // colour tested first
    { { Event::LDiffA },                   0x7F },
    { { Event::LDiffA, Event::LDiffB },    0x7F },
    { { Event::RDiffA },                   0xBF },
    { { Event::RDiffA, Event::RDiffB },    0xBF },
    { { Event::LDiffA, Event::RDiffA, Event::BW, Event::Select, Event::Reset }, 0xF4 },
    // Events nobody reads.
    { { Event::None, Event::On, Event::Off, Event::J0_Fire }, 0x3F },
  };
  for(const auto& c : cases)
  {
    Event event;
    for(int id : c.events)
      event.setEventValue(id, 1);
    Switches switches(event, Properties());
    EXPECT_EQ(int(switches.readState()), int(c.expected)) << "case with " << c.events.size() << " events";
  }

  // Difficulty B events override A properties.
  Event event;
  // The properties alone would give 0xFF; the two B events clear bits 6 and 7. The -3 shows that a
  // negative value counts as held too.
  event.setEventValue(Event::LDiffB, 1);
  event.setEventValue(Event::RDiffB, -3);
  Switches switches(event, props("A", "A", "COLOR"));
  EXPECT_EQ(int(switches.readState()), 0x3F);
}

// TV type and difficulties stay where the last event put them; select and reset follow.
TEST(SwitchesTest, LatchedAndMomentarySwitches)
{
  Event event;
  Switches switches(event, Properties());

  // The steps build on each other and cannot be reordered: RDiffA expects 0xFF only because the
  // left switch is still at A from two steps before. An A event has to be released before its B
  // event is tried, since A wins while both are held.
  struct { int id; int value; uInt8 expected; } steps[] = {
    { Event::Select, 1,  0x3D },
    { Event::Select, 0,  0x3F },
    { Event::Reset, 2,   0x3E },
    { Event::Reset, 0,   0x3F },
    { Event::BW, 1,      0x37 },
    { Event::BW, 0,      0x37 },
    { Event::Color, 1,   0x3F },
    { Event::Color, 0,   0x3F },
    { Event::LDiffA, 1,  0x7F },
    { Event::LDiffA, 0,  0x7F },
    { Event::RDiffA, -1, 0xFF },
    { Event::RDiffA, 0,  0xFF },
    { Event::LDiffB, 1,  0xBF },
    { Event::LDiffB, 0,  0xBF },
    { Event::RDiffB, 1,  0x3F },
    { Event::RDiffB, 0,  0x3F },
  };
  int n = 0;
  for(const auto& s : steps)
  {
    event.setEventValue(s.id, s.value);
    EXPECT_EQ(int(switches.readState()), int(s.expected)) << "step " << n;
    ++n;
  }
}

// ---------------------------------------------------------------- Joystick and booster grip

template <class Kind>
void checkJoystickPins()
{
  for(Controller::Jack jack : { Controller::Left, Controller::Right })
  {
    // The five events of a jack are consecutive and in the order of kDigital, so own + p is the
    // event for pin kDigital[p].
    int own = jack == Controller::Left ? Event::J0_Up : Event::J1_Up;
    int other = jack == Controller::Left ? Event::J1_Up : Event::J0_Up;
    for(int p = 0; p < 5; ++p)
    {
      for(int value : { 1, 2, -1 })
      {
        Event event;
        Kind stick(jack, event);
        // The other jack's event is taken in mirrored order, so for p = 0 the other player holds
        // fire while this one holds up. A stick that listened to both jacks would then pull a
        // second pin low. Only p = 2 falls on the same pin.
        event.setEventValue(own + p, value);
        event.setEventValue(other + (4 - p), 1);  // the other player's event changes nothing
        for(int q = 0; q < 5; ++q)
          EXPECT_EQ(stick.readDigital(kDigital[q]), q != p)
              << "jack " << jack << " event " << own + p << " pin index " << q;
      }
    }
    Event event;
    Kind stick(jack, event);
    for(Controller::DigitalPin pin : kDigital)
    {
      // With no event held, a pin that the program drives low still reads high: the write does not
      // come back through the stick.
      stick.writeDigital(pin, false);
      EXPECT_TRUE(stick.readDigital(pin));
    }
  }
}

TEST(JoystickTest, DirectionsAndFireByJack)
{
  checkJoystickPins<Joystick>();

  Event event;
  Joystick stick(Controller::Left, event);
  EXPECT_EQ(stick.type(), Controller::Joystick);
  // Holding everything, booster buttons and paddle resistances included, proves that a plain
  // joystick leaves both analog pins open.
  for(int id = 0; id < Event::kNumTypes; ++id)
    event.setEventValue(id, 1);
  EXPECT_EQ(stick.readAnalog(Controller::Pin9), Controller::maximumResistance);
  EXPECT_EQ(stick.readAnalog(Controller::Pin5), Controller::maximumResistance);
}

TEST(BoosterGripTest, JoystickPinsPlusTwoGroundedButtons)
{
  checkJoystickPins<BoosterGrip>();

  // A held button grounds its pin, which then reads minimumResistance, and the other pin stays
  // open. The rows with the other jack's button expect both pins open.
  struct { Controller::Jack jack; int id; Int32 pin9; Int32 pin5; } cases[] = {
    { Controller::Left,  Event::None,    Controller::maximumResistance, Controller::maximumResistance },
    { Controller::Left,  Event::G0_Pin9, Controller::minimumResistance, Controller::maximumResistance },
    { Controller::Left,  Event::G0_Pin5, Controller::maximumResistance, Controller::minimumResistance },
    { Controller::Left,  Event::G1_Pin9, Controller::maximumResistance, Controller::maximumResistance },
    { Controller::Right, Event::G1_Pin9, Controller::minimumResistance, Controller::maximumResistance },
    { Controller::Right, Event::G1_Pin5, Controller::maximumResistance, Controller::minimumResistance },
    { Controller::Right, Event::G0_Pin5, Controller::maximumResistance, Controller::maximumResistance },
  };
  for(const auto& c : cases)
  {
    Event event;
    BoosterGrip grip(c.jack, event);
    EXPECT_EQ(grip.type(), Controller::BoosterGrip);
    // None is a real slot in the table, so the row for no button leaves the event unset.
    if(c.id != Event::None)
      event.setEventValue(c.id, 1);
    EXPECT_EQ(grip.readAnalog(Controller::Pin9), c.pin9) << c.jack << " " << c.id;
    EXPECT_EQ(grip.readAnalog(Controller::Pin5), c.pin5) << c.jack << " " << c.id;
  }
}

// ---------------------------------------------------------------- Paddles

TEST(PaddlesTest, FirePinsAndResistancesByJack)
{
  // The first paddle of a pair uses Pin4 for fire and Pin9 for resistance, the second Pin3 and
  // Pin5. The left jack takes paddles 0 and 1, the right jack 2 and 3.
  struct { Controller::Jack jack; int fireA; int fireB; int resA; int resB; } cases[] = {
    { Controller::Left,  Event::P0_Fire, Event::P1_Fire, Event::P0_Resistance, Event::P1_Resistance },
    { Controller::Right, Event::P2_Fire, Event::P3_Fire, Event::P2_Resistance, Event::P3_Resistance },
  };
  for(const auto& c : cases)
  {
    Event event;
    Paddles paddles(c.jack, event);
    EXPECT_EQ(paddles.type(), Controller::Paddles);
    for(Controller::DigitalPin pin : kDigital)
      EXPECT_TRUE(paddles.readDigital(pin));

    event.setEventValue(c.fireA, 1);
    EXPECT_FALSE(paddles.readDigital(Controller::Pin4));
    EXPECT_TRUE(paddles.readDigital(Controller::Pin3));
    // The first button has to be released before the second is pressed, to show that each pin
    // follows its own button in both directions.
    event.setEventValue(c.fireA, 0);
    event.setEventValue(c.fireB, -5);
    EXPECT_TRUE(paddles.readDigital(Controller::Pin4));
    EXPECT_FALSE(paddles.readDigital(Controller::Pin3));

    // Joystick and driving fire never reach the paddles' pins 1, 2 and 6.
    for(int id : { Event::J0_Up, Event::J0_Down, Event::J0_Fire, Event::J1_Fire, Event::D0_Fire })
      event.setEventValue(id, 1);
    EXPECT_TRUE(paddles.readDigital(Controller::Pin1));
    EXPECT_TRUE(paddles.readDigital(Controller::Pin2));
    EXPECT_TRUE(paddles.readDigital(Controller::Pin6));

    // The resistance reaches the pin as the raw event value, with no scaling or range check, so
    // even -1 comes through. The XOR gives the second paddle a different value (0 becomes 85),
    // which would expose swapped pins.
    for(Int32 r : { 0, 1, 123456, Controller::maximumResistance, -1 })
    {
      event.setEventValue(c.resA, r);
      event.setEventValue(c.resB, r ^ 0x55);
      EXPECT_EQ(paddles.readAnalog(Controller::Pin9), r);
      EXPECT_EQ(paddles.readAnalog(Controller::Pin5), r ^ 0x55);
    }
  }

  // The left pair does not see paddles 2 and 3.
  Event event;
  Paddles left(Controller::Left, event);
  event.setEventValue(Event::P2_Resistance, 77);
  event.setEventValue(Event::P2_Fire, 1);
  event.setEventValue(Event::P3_Fire, 1);
  // Paddle 0 was never set, so its pin shows the 0 the table starts with, not an open line.
  EXPECT_EQ(left.readAnalog(Controller::Pin9), 0);
  EXPECT_TRUE(left.readDigital(Controller::Pin4));
  EXPECT_TRUE(left.readDigital(Controller::Pin3));
}

// ---------------------------------------------------------------- Keypad

void writeLatch(Keyboard& pad, int bits)
{
  // Bit i of the value goes to pin i + 1, the same layout that latch() returns. For 0x9 pins 1 and
  // 4 go high and pins 2 and 3 low.
  const Controller::DigitalPin rows[4] = {
    Controller::Pin1, Controller::Pin2, Controller::Pin3, Controller::Pin4 };
  for(int i = 0; i < 4; ++i)
    pad.writeDigital(rows[i], (bits >> i) & 1);
}

// When several row pins are low the lowest-numbered one decides. 0x3 leaves pins 3 and 4 low, so
// pin 3 selects the keys from index 6; 0xF has no low pin and selects no row.
TEST(KeyboardTest, RowSelectedByFirstLowPin)
{
  // (pin 1..4 levels as bits 0..3) -> first key of the selected row, or -1 for none.
  struct { int latch; int firstKey; } rows[] = {
    { 0x0, 0 }, { 0xE, 0 }, { 0x9, 3 },  // 1,0,0,1 (pins 1..4) selects the row 4 5 6
    { 0xB, 6 }, { 0x3, 6 }, { 0x7, 9 }, { 0xF, -1 }, { 0x1, 3 }, { 0x5, 3 }, { 0xD, 3 },
  };
  for(Controller::Jack jack : { Controller::Left, Controller::Right })
  {
    int base = jack == Controller::Left ? Event::K0_1 : Event::K1_1;
    int otherBase = jack == Controller::Left ? Event::K1_1 : Event::K0_1;
    for(const auto& r : rows)
    {
      // Key -1 stands for no key held. The other pad's index is then held at 0, because for the
      // left jack otherBase - 1 is 44, which is K0_Pound, a key of the very pad under test.
      for(int key = -1; key < 12; ++key)
      {
        Event event;
        Keyboard pad(jack, event);
        EXPECT_EQ(pad.type(), Controller::Keyboard);
        writeLatch(pad, r.latch);
        EXPECT_EQ(int(pad.latch()), r.latch);
        // A key of the other player held as well changes nothing.
        event.setEventValue(otherBase + (key < 0 ? 0 : key), 1);
        if(key >= 0)
          event.setEventValue(base + key, 1);

        Int32 pin9 = pad.readAnalog(Controller::Pin9);
        Int32 pin5 = pad.readAnalog(Controller::Pin5);
        bool pin6 = pad.readDigital(Controller::Pin6);
        // With no row selected the columns look open whatever key is held.
        if(r.firstKey < 0)
        {
          EXPECT_EQ(pin9, Controller::maximumResistance);
          EXPECT_EQ(pin5, Controller::maximumResistance);
          EXPECT_TRUE(pin6);
        }
        else
        {
          // Pins 9, 5 and 6 are the three columns of the selected row. A held key raises its
          // analog column from 0 to maximumResistance, but pulls pin 6 low for the third column.
          // Latch 0x9 with key index 4 gives 0 on pin 9, the maximum on pin 5 and true on pin 6.
          // Keys in other rows change nothing.
          EXPECT_EQ(pin9, key == r.firstKey ? Controller::maximumResistance : 0)
              << "latch " << r.latch << " key " << key;
          EXPECT_EQ(pin5, key == r.firstKey + 1 ? Controller::maximumResistance : 0)
              << "latch " << r.latch << " key " << key;
          EXPECT_EQ(pin6, key != r.firstKey + 2) << "latch " << r.latch << " key " << key;
        }
        // The row pins read high even where the latch holds them low.
        for(Controller::DigitalPin pin : { Controller::Pin1, Controller::Pin2,
                                           Controller::Pin3, Controller::Pin4 })
          EXPECT_TRUE(pad.readDigital(pin));
      }
    }
  }
}

TEST(KeyboardTest, LatchStartsLowAndIgnoresPin6)
{
  Event event;
  Keyboard pad(Controller::Left, event);
  EXPECT_EQ(int(pad.latch()), 0);
  event.setEventValue(Event::K0_1, 1);  // row 1 2 3 selected from the start
  EXPECT_EQ(pad.readAnalog(Controller::Pin9), Controller::maximumResistance);

  // Pin 6 is a column, not a row, so writing it must leave the latch as it is.
  pad.writeDigital(Controller::Pin6, true);
  EXPECT_EQ(int(pad.latch()), 0);
  pad.writeDigital(Controller::Pin3, true);
  EXPECT_EQ(int(pad.latch()), 0x4);
  pad.writeDigital(Controller::Pin3, false);
  EXPECT_EQ(int(pad.latch()), 0);
}

// ---------------------------------------------------------------- Driving controller

int position(Driving& wheel)
{
  // Pin 1 has to be read first, because that read advances the counter and pin 2 does not. In the
  // other order pin 2 would still show the old step: at read 40 of a TurnA turn the result would
  // be 2 instead of 0. Each call therefore costs one count.
  bool bit0 = wheel.readDigital(Controller::Pin1);
  bool bit1 = wheel.readDigital(Controller::Pin2);
  return (bit1 ? 2 : 0) | (bit0 ? 1 : 0);
}

TEST(DrivingTest, TurningSequencesAdvanceEveryTwentyReads)
{
  // Neighbouring positions differ in one bit, also from the last back to the first. TurnB runs
  // through the same cycle as TurnA in reverse.
  struct { Controller::Jack jack; int turn; int expected[4]; } cases[] = {
    { Controller::Left,  Event::D0_TurnA, { 3, 2, 0, 1 } },
    { Controller::Left,  Event::D0_TurnB, { 3, 1, 0, 2 } },
    { Controller::Right, Event::D1_TurnA, { 3, 2, 0, 1 } },
    { Controller::Right, Event::D1_TurnB, { 3, 1, 0, 2 } },
  };
  for(const auto& c : cases)
  {
    Event event;
    Driving wheel(c.jack, event);
    EXPECT_EQ(wheel.type(), Controller::Driving);
    event.setEventValue(c.turn, 1);
    // Read n of pin 1 (n from 1) shows step (n / 20) mod 4.
    for(int n = 1; n <= 200; ++n)
    {
      // Step 0 lasts only 19 reads, as the count goes up before the position is taken. Read 19
      // gives 3 and read 20 the next position; at read 80 the division gives 4, which wraps to
      // step 0.
      int expected = c.expected[(n / 20) % 4];
      ASSERT_EQ(position(wheel), expected) << "turn " << c.turn << " read " << n;
    }
    EXPECT_EQ(wheel.counter(), 200u);
  }
}

TEST(DrivingTest, DirectCodeFireAndOtherJack)
{
  Event event;
  Driving wheel(Controller::Left, event);
  // With no turn held the code sets the position directly, and only its two low bits count: 6
  // gives 2 and -1 gives 3.
  for(int code : { 0, 1, 2, 3, 6, -1 })
  {
    event.setEventValue(Event::D0_Code, code);
    EXPECT_EQ(position(wheel), code & 3) << code;
  }

  EXPECT_TRUE(wheel.readDigital(Controller::Pin6));
  event.setEventValue(Event::D0_Fire, 1);
  EXPECT_FALSE(wheel.readDigital(Controller::Pin6));
  EXPECT_TRUE(wheel.readDigital(Controller::Pin3));
  EXPECT_TRUE(wheel.readDigital(Controller::Pin4));
  EXPECT_EQ(wheel.readAnalog(Controller::Pin9), Controller::maximumResistance);

  // The right player's events do not reach the left jack.
  event.setEventValue(Event::D0_Code, 0);
  // The code is back at 0 so that a leak would show: this is only the seventh pin 1 read, still
  // step 0, where a turn event that got through would give 3.
  event.setEventValue(Event::D0_Fire, 0);
  event.setEventValue(Event::D1_TurnA, 1);
  event.setEventValue(Event::D1_Fire, 1);
  EXPECT_EQ(position(wheel), 0);
  EXPECT_TRUE(wheel.readDigital(Controller::Pin6));
}

// The counter runs only on pin 1 reads, and keeps its place while no turn is held.
TEST(DrivingTest, CounterCountsPin1ReadsOnly)
{
  Event event;
  Driving wheel(Controller::Left, event);
  for(int i = 0; i < 100; ++i)
    wheel.readDigital(Controller::Pin2);
  EXPECT_EQ(wheel.counter(), 0u);

  event.setEventValue(Event::D0_Code, 0);
  // Reads count even though no turn is held, and nineteen of them leave the wheel one read short
  // of step 1.
  for(int i = 0; i < 19; ++i)
    wheel.readDigital(Controller::Pin1);
  EXPECT_EQ(wheel.counter(), 19u);

  // Read 20 while TurnA is held: step 1, position 2; B from the same step gives 1.
  event.setEventValue(Event::D0_TurnA, 1);
  EXPECT_EQ(position(wheel), 2);
  event.setEventValue(Event::D0_TurnA, 0);
  event.setEventValue(Event::D0_TurnB, 1);
  // This is read 21, still within step 1, which lasts until read 39. Only the direction has
  // changed, so the answer goes from 2 to 1 without the counter starting again.
  EXPECT_EQ(position(wheel), 1);
  // Both held: A wins.
  event.setEventValue(Event::D0_TurnA, 1);
  EXPECT_EQ(position(wheel), 2);
}

}  // namespace
