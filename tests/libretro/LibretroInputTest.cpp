// The libretro core's input mapping: what a frontend's pad, sticks, mouse and keyboard
// become in the event table for each controller, and the front-panel switches.
#include "Event.hpp"
#include "EventHandler.hpp"
#include "LibretroInput.hpp"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

// What the fake frontend reports: (port, device, index, id) -> value.
std::map<std::tuple<unsigned, unsigned, unsigned, unsigned>, int16_t> ourState;

// Passed to apply() as the input callback. A key that was never set reads as 0, like a released
// button or a centred stick, so a test sets just the controls it needs.
int16_t state(unsigned port, unsigned device, unsigned index, unsigned id)
{
  auto it = ourState.find(std::make_tuple(port, device, index, id));
  return it == ourState.end() ? 0 : it->second;
}

// Values stay in ourState until they are overwritten or the map is cleared, so a button counts as
// held over the following frames; passing v = 0 releases it.
void pad(unsigned port, unsigned id, int16_t v = 1) { ourState[std::make_tuple(port, RETRO_DEVICE_JOYPAD, 0u, id)] = v; }
void stickX(unsigned port, unsigned index, int16_t v)
{
  ourState[std::make_tuple(port, unsigned(RETRO_DEVICE_ANALOG), index, unsigned(RETRO_DEVICE_ID_ANALOG_X))] = v;
}
// For the X axis v is the movement reported anew on each frame, not a position, so a test must set
// it back to 0 to stop the motion.
void mouse(unsigned port, unsigned id, int16_t v) { ourState[std::make_tuple(port, unsigned(RETRO_DEVICE_MOUSE), 0u, id)] = v; }
void key(unsigned code) { ourState[std::make_tuple(0u, unsigned(RETRO_DEVICE_KEYBOARD), 0u, code)] = 1; }

// googletest builds a new fixture, and so a new input and event, for each test. The fake
// frontend's state lives outside the fixture and has to be emptied in SetUp, or buttons would
// carry over from the test before.
class LibretroInputTest : public ::testing::Test
{
  protected:
    void SetUp() override { ourState.clear(); }
    // One frontend frame: reads the fake state and writes the resulting events. Calling it again
    // without changing ourState stands for controls still held.
    void frame() { input.apply(state, event); }

    LibretroInput input;
    Event event;
};

struct ButtonCase
{
  const char* name;
  Controller::Type type;
  unsigned port;
  Controller::Jack jack;
  // A plain function pointer is enough because the lambdas capture nothing; they act through
  // pad(), stickX(), mouse() and key() on ourState.
  void (*press)();
  int event;  // the one event of the port's controller that must be set
};

// Each case is applied twice, first at rest and then with its one control pressed. All button
// events are compared both times, so a control that sets an extra event fails just like one that
// sets none.
TEST_F(LibretroInputTest, EachControllerTakesItsButtonsKeysAndStick)
{
  // The port says where the input is read and the jack says which events it becomes. In "swapped
  // ports" the pad on port 0 plays in the right jack, so B must give J1_Fire, not J0_Fire.
  const ButtonCase cases[] = {
    { "joystick up", Controller::Joystick, 0, Controller::Left, [] { pad(0, RETRO_DEVICE_ID_JOYPAD_UP); }, Event::J0_Up },
    { "joystick stick left", Controller::Joystick, 0, Controller::Left, [] { stickX(0, 0, -0x6000); }, Event::J0_Left },
    { "joystick A fires", Controller::Joystick, 0, Controller::Left, [] { pad(0, RETRO_DEVICE_ID_JOYPAD_A); }, Event::J0_Fire },
    { "second joystick", Controller::Joystick, 1, Controller::Right, [] { pad(1, RETRO_DEVICE_ID_JOYPAD_DOWN); }, Event::J1_Down },
    { "swapped ports", Controller::Joystick, 0, Controller::Right, [] { pad(0, RETRO_DEVICE_ID_JOYPAD_B); }, Event::J1_Fire },
    { "grip trigger", Controller::BoosterGrip, 0, Controller::Left, [] { pad(0, RETRO_DEVICE_ID_JOYPAD_A); }, Event::G0_Pin9 },
    { "grip booster", Controller::BoosterGrip, 1, Controller::Right, [] { pad(1, RETRO_DEVICE_ID_JOYPAD_Y); }, Event::G1_Pin5 },
    { "grip thumb", Controller::BoosterGrip, 0, Controller::Left, [] { pad(0, RETRO_DEVICE_ID_JOYPAD_B); }, Event::J0_Fire },
    { "keypad 1 on up", Controller::Keyboard, 0, Controller::Left, [] { pad(0, RETRO_DEVICE_ID_JOYPAD_UP); }, Event::K0_1 },
    { "keypad # on R3", Controller::Keyboard, 0, Controller::Left, [] { pad(0, RETRO_DEVICE_ID_JOYPAD_R3); }, Event::K0_Pound },
    { "keypad 5 on the number row", Controller::Keyboard, 0, Controller::Left, [] { key(RETROK_5); }, Event::K0_5 },
    { "right keypad on the numeric pad", Controller::Keyboard, 1, Controller::Right, [] { key(RETROK_KP_ENTER); }, Event::K1_Pound },
    { "right keypad * from its pad", Controller::Keyboard, 1, Controller::Right, [] { pad(1, RETRO_DEVICE_ID_JOYPAD_R); }, Event::K1_Star },
    { "wheel right", Controller::Driving, 0, Controller::Left, [] { pad(0, RETRO_DEVICE_ID_JOYPAD_RIGHT); }, Event::D0_TurnA },
    { "wheel left", Controller::Driving, 1, Controller::Right, [] { pad(1, RETRO_DEVICE_ID_JOYPAD_LEFT); }, Event::D1_TurnB },
    { "wheel fire on the mouse", Controller::Driving, 0, Controller::Left, [] { mouse(0, RETRO_DEVICE_ID_MOUSE_LEFT, 1); }, Event::D0_Fire },
    { "first paddle fires on B", Controller::Paddles, 0, Controller::Left, [] { pad(0, RETRO_DEVICE_ID_JOYPAD_B); }, Event::P0_Fire },
    { "second paddle on the right mouse button", Controller::Paddles, 1, Controller::Right, [] { mouse(1, RETRO_DEVICE_ID_MOUSE_RIGHT, 1); }, Event::P3_Fire },
    { "Genesis B fires", Controller::Genesis, 0, Controller::Left, [] { pad(0, RETRO_DEVICE_ID_JOYPAD_B); }, Event::J0_Fire },
    { "Genesis C on A", Controller::Genesis, 1, Controller::Right, [] { pad(1, RETRO_DEVICE_ID_JOYPAD_A); }, Event::S1_C },
    { "Genesis C, swapped ports", Controller::Genesis, 0, Controller::Right, [] { pad(0, RETRO_DEVICE_ID_JOYPAD_A); }, Event::S1_C },
  };
  // The events any controller may set, apart from resistances and wheel codes.
  std::vector<int> buttons;
  // Walks the event numbers from J0_Up to S1_C, so these must stay one unbroken range. Resistances
  // and wheel codes are left out because they carry values that can be nonzero with nothing
  // pressed, as a paddle at rest does.
  for(int e = Event::J0_Up; e <= Event::S1_C; ++e)
    if(e != Event::P0_Resistance && e != Event::P1_Resistance && e != Event::P2_Resistance &&
       e != Event::P3_Resistance && e != Event::D0_Code && e != Event::D1_Code)
      buttons.push_back(e);
  for(const ButtonCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    ourState.clear();
    event.clearAll();
    // A new object per case, so that controllers and switch positions left by the previous case
    // cannot affect this one.
    LibretroInput in;
    // The other port holds a joystick in the other jack.
    in.plug(int(1 - c.port), Controller::Joystick, c.jack == Controller::Left ? Controller::Right : Controller::Left);
    // Port and jack are set separately: for port 0 in the right jack, the line above has put port
    // 1's joystick in the left one, so the two never share a jack.
    in.plug(int(c.port), c.type, c.jack);
    in.apply(state, event);
    for(int e : buttons)
      EXPECT_EQ(event.eventValue(e) != 0, false) << "event " << e << " set at rest";
    // Only now does the control go down, so an event seen below comes from this press and not from
    // plugging in the controllers.
    c.press();
    in.apply(state, event);
    for(int e : buttons)
      EXPECT_EQ(event.eventValue(e) != 0, e == c.event) << "event " << e;
  }
}

// The steps build on each other: the paddle positions carry over from one to the next, so every
// control must be centred before another is measured.
TEST_F(LibretroInputTest, PaddlesTurnWithStickDpadAndMouseWithinTheirTravel)
{
  input.plug(0, Controller::Paddles, Controller::Left);
  input.plug(1, Controller::Paddles, Controller::Right);
  frame();
  EXPECT_EQ(event.eventValue(Event::P0_Resistance), EventHandler::kPaddleRest);
  EXPECT_EQ(event.eventValue(Event::P3_Resistance), EventHandler::kPaddleRest);

  // kPaddleLeft is the larger resistance, so turning right lowers the value. That is why the
  // differences below are taken as old minus new for a right turn.
  const Int32 travel = LibretroInput::kPaddleLeft - LibretroInput::kPaddleRight;
  stickX(0, 0, 0x7FFF);  // full right: 1/45 of the travel a frame
  frame();
  const Int32 oneFrame = EventHandler::kPaddleRest - event.eventValue(Event::P0_Resistance);
  // The margin is one hundredth of a step plus 1, which leaves room for integer rounding and for
  // 0x7FFF being slightly short of 0x8000.
  EXPECT_NEAR(oneFrame, travel / 45, travel / 45 / 100 + 1);
  EXPECT_EQ(event.eventValue(Event::P1_Resistance), EventHandler::kPaddleRest) << "the second paddle stays";

  // Without centring, the first paddle would go on turning and add to the mouse movement measured
  // below.
  stickX(0, 0, 0);
  stickX(1, 1, 0x7FFF);  // the right port's second paddle on its right stick
  frame();
  EXPECT_LT(event.eventValue(Event::P3_Resistance), EventHandler::kPaddleRest);
  EXPECT_EQ(event.eventValue(Event::P2_Resistance), EventHandler::kPaddleRest);

  stickX(1, 1, 0);
  mouse(0, RETRO_DEVICE_ID_MOUSE_X, 40);  // 40 of 400 pixels: a tenth
  // Taken after the stick is centred and before the frame, so the difference is the mouse's share
  // alone.
  const Int32 before = event.eventValue(Event::P0_Resistance);
  frame();
  EXPECT_NEAR(before - event.eventValue(Event::P0_Resistance), travel / 10, 2);
  // The fake frontend would otherwise report the same 40 pixels on every later frame.
  mouse(0, RETRO_DEVICE_ID_MOUSE_X, 0);

  // Held right for long: it stops at the end of its travel; the d-pad turns it back.
  stickX(0, 0, 0x7FFF);
  // At 1/45 of the travel a frame, 100 frames would cover more than twice the whole range, so the
  // end is reached from any starting position.
  for(int i = 0; i < 100; ++i)
    frame();
  EXPECT_EQ(event.eventValue(Event::P0_Resistance), LibretroInput::kPaddleRight);
  stickX(0, 0, 0);
  pad(0, RETRO_DEVICE_ID_JOYPAD_LEFT);
  frame();
  // The d-pad turns as fast as a full stick. A full step back on the first frame also shows that
  // the position stopped at the limit; had it run on past the end, part of this step would be
  // lost.
  EXPECT_NEAR(event.eventValue(Event::P0_Resistance) - LibretroInput::kPaddleRight, oneFrame, 1);

  // Half the sensitivity, half the turn.
  input.setSensitivity(50);
  // Left is still held on the pad, so the next frame turns again, this time by half of oneFrame.
  const Int32 now = event.eventValue(Event::P0_Resistance);
  frame();
  EXPECT_NEAR(event.eventValue(Event::P0_Resistance) - now, oneFrame / 2, 1);
}

// The expected codes are counted from wherever the wheel starts, so the test fixes their order and
// direction but not the starting code.
TEST_F(LibretroInputTest, MouseTurnsTheWheelThroughItsGrayCode)
{
  input.plug(0, Controller::Driving, Controller::Left);
  frame();
  const int start = event.eventValue(Event::D0_Code);
  // One gray-code step each 8 pixels, in the order 3 2 0 1.
  const int order[4] = { 3, 2, 0, 1 };
  // Finds the place of the starting code in the cycle; every expectation below is an offset from
  // it.
  int pos = 0;
  while(order[pos] != start)
    ++pos;
  // Five steps go once round the four codes and one further, which covers the wrap. Starting at
  // code 3, the expected codes are 2, 0, 1, 3, 2.
  for(int step = 1; step <= 5; ++step)
  {
    mouse(0, RETRO_DEVICE_ID_MOUSE_X, 8);
    frame();
    EXPECT_EQ(event.eventValue(Event::D0_Code), order[(pos + step) % 4]) << "step " << step;
  }
  // 16 pixels the other way are two steps back: from pos + 5 to pos + 3. With pos 0 the wheel goes
  // from code 2 back through 3 to 1.
  mouse(0, RETRO_DEVICE_ID_MOUSE_X, -16);
  frame();
  EXPECT_EQ(event.eventValue(Event::D0_Code), order[(pos + 3) % 4]);
}

// Difficulty and colour are toggles that keep their position between frames, while Select and
// Reset follow their buttons. Each toggle drives a pair of events of which exactly one may be set.
TEST_F(LibretroInputTest, PanelButtonsFlipTheSwitchesOncePerPress)
{
  // Starts from left difficulty B, right difficulty A and colour, so the flips below are seen in
  // both directions.
  input.reset(false, true, true);
  frame();
  EXPECT_TRUE(event.eventValue(Event::LDiffB) && !event.eventValue(Event::LDiffA));
  EXPECT_TRUE(event.eventValue(Event::RDiffA) && !event.eventValue(Event::RDiffB));
  EXPECT_TRUE(event.eventValue(Event::Color) && !event.eventValue(Event::BW));

  // L2 flips the left difficulty and R3 the colour switch. If a held button flipped on every
  // frame, the second frame would undo the first and the checks would fail.
  pad(0, RETRO_DEVICE_ID_JOYPAD_L2);
  pad(0, RETRO_DEVICE_ID_JOYPAD_R3);
  frame();
  frame();  // still held: no second flip
  EXPECT_TRUE(input.leftDifficultyA());
  EXPECT_FALSE(input.color());
  EXPECT_TRUE(event.eventValue(Event::LDiffA) && !event.eventValue(Event::LDiffB));
  EXPECT_TRUE(event.eventValue(Event::BW) && !event.eventValue(Event::Color));
  // Letting go must not flip anything: the left difficulty stays at A while R2, pressed in the
  // same frame, moves the right one from A to B.
  pad(0, RETRO_DEVICE_ID_JOYPAD_L2, 0);
  pad(0, RETRO_DEVICE_ID_JOYPAD_R3, 0);
  pad(0, RETRO_DEVICE_ID_JOYPAD_R2);
  frame();
  EXPECT_TRUE(input.leftDifficultyA());
  EXPECT_FALSE(input.rightDifficultyA());

  // Select and Reset are held only while their buttons are; port 2's pad has no panel.
  pad(0, RETRO_DEVICE_ID_JOYPAD_SELECT);
  pad(1, RETRO_DEVICE_ID_JOYPAD_START);
  // Port 0's L2 is already up, so a change of the left difficulty here could come only from port
  // 1.
  pad(1, RETRO_DEVICE_ID_JOYPAD_L2);
  frame();
  EXPECT_NE(event.eventValue(Event::Select), 0);
  EXPECT_EQ(event.eventValue(Event::Reset), 0);
  EXPECT_TRUE(input.leftDifficultyA());

  // A keypad in the left port takes R3 as its # key: the colour switch stays.
  input.plug(0, Controller::Keyboard, Controller::Left);
  // R3 was released above, so this is a new press, which would flip the switch back to colour if
  // the keypad did not claim it.
  pad(0, RETRO_DEVICE_ID_JOYPAD_R3);
  frame();
  EXPECT_FALSE(input.color());
  EXPECT_NE(event.eventValue(Event::K0_Pound), 0);
}

// Moves the paddle and the left difficulty away from their defaults before saving, so a load that
// did nothing could not pass.
TEST_F(LibretroInputTest, StateRoundTripsAndRefusesAPaddleOffItsTravel)
{
  input.plug(0, Controller::Paddles, Controller::Left);
  stickX(0, 0, 0x4000);
  pad(0, RETRO_DEVICE_ID_JOYPAD_L2);
  frame();
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(input.save(out));

  LibretroInput other;
  Deserializer in;
  in.openMemory(out.data());
  ASSERT_TRUE(other.load(in));
  // load() must consume exactly what save() wrote; a field added to only one of them shows up here
  // or as a failed load.
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(other.paddle(0), input.paddle(0));
  EXPECT_TRUE(other.leftDifficultyA());

  // The first paddle's value sits after the name and four fields: make it negative.
  string bytes = out.data();
  // 4 bytes ahead of the name, its 13 characters and four 4-byte fields put the paddle at offset
  // 33. A change to the order or size of the saved fields must be followed here.
  const std::size_t paddleAt = 4 + string("LibretroInput").size() + 4 * 4;
  // The fourth byte, at offset 36, is the value's highest one, and 0x80 sets its sign bit.
  bytes[paddleAt + 3] = char(0x80);
  LibretroInput third;
  Deserializer bad;
  bad.openMemory(bytes);
  EXPECT_FALSE(third.load(bad));
  // The record also holds left difficulty A, so finding the paddle at rest and the difficulty
  // still at B shows that no part of it was taken over.
  EXPECT_EQ(third.paddle(0), EventHandler::kPaddleRest) << "a refused record changes nothing";
  EXPECT_FALSE(third.leftDifficultyA());
}

}  // namespace
