#include "LibretroInput.hpp"

#include "Event.hpp"
#include "EventHandler.hpp"
#include "StateRecord.hpp"

#include <algorithm>

namespace {

constexpr Int32 kTravel = LibretroInput::kPaddleLeft - LibretroInput::kPaddleRight;
// At 100 %: a stick held fully over turns a paddle across its travel in 45 frames
// (0.75 s); a mouse does it in 400 pixels; the d-pad moves it as the full stick does.
constexpr Int64 kStickFramesPerTravel = 45;
constexpr Int64 kMousePixelsPerTravel = 400;
// The wheel under a stick held fully over: half a gray-code step a frame; a mouse
// turns one step every 8 pixels.
constexpr Int32 kWheelStep = 256;
constexpr Int32 kStickWheelPerFrame = kWheelStep / 2;
constexpr Int32 kMouseWheelPerPixel = kWheelStep / 8;
// Gray-code positions in the order of turning right (the core's TurnA sequence).
constexpr int kWheelCode[4] = { 3, 2, 0, 1 };
// A stick counts as a joystick direction beyond half its travel.
constexpr int kStickThreshold = 0x4000;

// Keypad keys 1 2 3 4 5 6 7 8 9 * 0 #, in the event table's order.
constexpr unsigned kKeypadPad[12] = {
  RETRO_DEVICE_ID_JOYPAD_UP, RETRO_DEVICE_ID_JOYPAD_RIGHT, RETRO_DEVICE_ID_JOYPAD_DOWN,
  RETRO_DEVICE_ID_JOYPAD_LEFT, RETRO_DEVICE_ID_JOYPAD_Y, RETRO_DEVICE_ID_JOYPAD_X,
  RETRO_DEVICE_ID_JOYPAD_B, RETRO_DEVICE_ID_JOYPAD_A, RETRO_DEVICE_ID_JOYPAD_L,
  RETRO_DEVICE_ID_JOYPAD_R, RETRO_DEVICE_ID_JOYPAD_L3, RETRO_DEVICE_ID_JOYPAD_R3,
};
// The left port's keypad on the keyboard's number row, the right port's on the
// numeric keypad.
constexpr unsigned kKeypadKeys[2][12] = {
  { RETROK_1, RETROK_2, RETROK_3, RETROK_4, RETROK_5, RETROK_6, RETROK_7, RETROK_8,
    RETROK_9, RETROK_MINUS, RETROK_0, RETROK_EQUALS },
  { RETROK_KP1, RETROK_KP2, RETROK_KP3, RETROK_KP4, RETROK_KP5, RETROK_KP6, RETROK_KP7,
    RETROK_KP8, RETROK_KP9, RETROK_KP_MULTIPLY, RETROK_KP0, RETROK_KP_ENTER },
};

bool pad(LibretroInput::StateCallback state, unsigned port, unsigned id)
{
  return state(port, RETRO_DEVICE_JOYPAD, 0, id) != 0;
}

int axis(LibretroInput::StateCallback state, unsigned port, unsigned stick, unsigned id)
{
  return state(port, RETRO_DEVICE_ANALOG, stick, id);
}

}  // namespace

const char* LibretroInput::controllerKind(unsigned device)
{
  switch(device)
  {
    case kJoystick: return "JOYSTICK";
    case kPaddles:  return "PADDLES";
    case kKeypad:   return "KEYBOARD";
    case kDriving:  return "DRIVING";
    case kBooster:  return "BOOSTER-GRIP";
    case kGenesis:  return "GENESIS";
    case kSaveKey:  return "SAVEKEY";
    default:        return "";
  }
}

LibretroInput::LibretroInput()
  : myType{ Controller::Joystick, Controller::Joystick },
    myJack{ 0, 1 },
    mySensitivity(100)
{
  reset(false, false, true);
}

void LibretroInput::reset(bool leftA, bool rightA, bool color)
{
  myLeftA = leftA;
  myRightA = rightA;
  myColor = color;
  myPanelHeld = 0;
  std::fill(std::begin(myPaddle), std::end(myPaddle), EventHandler::kPaddleRest);
  myWheel[0] = myWheel[1] = 0;
}

void LibretroInput::plug(int port, Controller::Type type, Controller::Jack jack)
{
  myType[port & 1] = type;
  myJack[port & 1] = jack;
}

void LibretroInput::setSensitivity(int percent)
{
  mySensitivity = std::min(400, std::max(10, percent));
}

void LibretroInput::apply(StateCallback state, Event& event)
{
  for(unsigned port = 0; port < 2; ++port)
  {
    const int jack = myJack[port];
    switch(myType[port])
    {
      case Controller::Paddles:     applyPaddles(state, port, jack, event); break;
      case Controller::Keyboard:    applyKeypad(state, port, jack, event); break;
      case Controller::Driving:     applyDriving(state, port, jack, event); break;
      case Controller::SaveKey:
      case Controller::AtariVox:    break;  // no buttons: the game talks to its EEPROM
      default:                      applyJoystick(state, port, jack, event, myType[port]); break;
    }
  }
  applySwitches(state, event);
}

void LibretroInput::applyJoystick(StateCallback state, unsigned port, int jack, Event& event,
                                  Controller::Type type)
{
  const int x = axis(state, port, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X);
  const int y = axis(state, port, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y);
  const int base = jack == 0 ? Event::J0_Up : Event::J1_Up;
  event.setEventValue(base + 0, pad(state, port, RETRO_DEVICE_ID_JOYPAD_UP) || y < -kStickThreshold);
  event.setEventValue(base + 1, pad(state, port, RETRO_DEVICE_ID_JOYPAD_DOWN) || y > kStickThreshold);
  event.setEventValue(base + 2, pad(state, port, RETRO_DEVICE_ID_JOYPAD_LEFT) || x < -kStickThreshold);
  event.setEventValue(base + 3, pad(state, port, RETRO_DEVICE_ID_JOYPAD_RIGHT) || x > kStickThreshold);
  if(type == Controller::BoosterGrip)
  {
    // The grip's thumb button is the fire button; its trigger and booster buttons are
    // read on the paddle lines (pins 9 and 5).
    event.setEventValue(base + 4, pad(state, port, RETRO_DEVICE_ID_JOYPAD_B));
    event.setEventValue(jack == 0 ? Event::G0_Pin9 : Event::G1_Pin9, pad(state, port, RETRO_DEVICE_ID_JOYPAD_A));
    event.setEventValue(jack == 0 ? Event::G0_Pin5 : Event::G1_Pin5, pad(state, port, RETRO_DEVICE_ID_JOYPAD_Y));
  }
  else if(type == Controller::Genesis)
  {
    // The pad's B is the fire button, its C (on a paddle line) the RetroPad's A.
    event.setEventValue(base + 4, pad(state, port, RETRO_DEVICE_ID_JOYPAD_B));
    event.setEventValue(jack == 0 ? Event::S0_C : Event::S1_C, pad(state, port, RETRO_DEVICE_ID_JOYPAD_A));
  }
  else
    event.setEventValue(base + 4, pad(state, port, RETRO_DEVICE_ID_JOYPAD_B) ||
                                      pad(state, port, RETRO_DEVICE_ID_JOYPAD_A));
}

void LibretroInput::turnPaddle(int which, Int64 delta)
{
  const Int64 moved = Int64(myPaddle[which]) - delta;
  myPaddle[which] = Int32(std::min<Int64>(kPaddleLeft, std::max<Int64>(kPaddleRight, moved)));
}

void LibretroInput::applyPaddles(StateCallback state, unsigned port, int jack, Event& event)
{
  // The first paddle of the pair on the left stick, the d-pad, the mouse and B / the
  // left mouse button; the second on the right stick and A / the right mouse button.
  const Int64 stickScale = Int64(kTravel) * mySensitivity / (kStickFramesPerTravel * 100);
  const int mouseX = state(port, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_X);
  for(int k = 0; k < 2; ++k)
  {
    const int which = 2 * jack + k;
    int x = axis(state, port, k == 0 ? RETRO_DEVICE_INDEX_ANALOG_LEFT : RETRO_DEVICE_INDEX_ANALOG_RIGHT,
                 RETRO_DEVICE_ID_ANALOG_X);
    if(k == 0 && pad(state, port, RETRO_DEVICE_ID_JOYPAD_LEFT))
      x = -0x8000;
    else if(k == 0 && pad(state, port, RETRO_DEVICE_ID_JOYPAD_RIGHT))
      x = 0x7FFF;
    Int64 delta = Int64(x) * stickScale / 0x8000;
    if(k == 0)
      delta += Int64(mouseX) * kTravel * mySensitivity / (kMousePixelsPerTravel * 100);
    turnPaddle(which, delta);
    const bool fire = k == 0 ? (pad(state, port, RETRO_DEVICE_ID_JOYPAD_B) ||
                                state(port, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_LEFT))
                             : (pad(state, port, RETRO_DEVICE_ID_JOYPAD_A) ||
                                state(port, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_RIGHT));
    event.setEventValue(Event::P0_Resistance + 2 * which, myPaddle[which]);
    event.setEventValue(Event::P0_Fire + 2 * which, fire);
  }
}

void LibretroInput::applyKeypad(StateCallback state, unsigned port, int jack, Event& event)
{
  const int base = jack == 0 ? Event::K0_1 : Event::K1_1;
  for(int key = 0; key < 12; ++key)
  {
    const bool held = pad(state, port, kKeypadPad[key]) ||
                      state(0, RETRO_DEVICE_KEYBOARD, 0, kKeypadKeys[jack][key]) != 0;
    event.setEventValue(base + key, held);
  }
}

void LibretroInput::applyDriving(StateCallback state, unsigned port, int jack, Event& event)
{
  const bool left = pad(state, port, RETRO_DEVICE_ID_JOYPAD_LEFT);
  const bool right = pad(state, port, RETRO_DEVICE_ID_JOYPAD_RIGHT);
  // The d-pad turns the wheel at the controller's own rate; a stick or a mouse turns it
  // to a position of their own.
  const int x = axis(state, port, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X);
  const int mouseX = state(port, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_X);
  const Int64 turn = (Int64(x) * kStickWheelPerFrame / 0x8000 + Int64(mouseX) * kMouseWheelPerPixel) *
                     mySensitivity / 100;
  myWheel[jack] = Int32(myWheel[jack] + turn);
  const int step = int((myWheel[jack] >> 8) & 3);
  event.setEventValue(jack == 0 ? Event::D0_TurnA : Event::D1_TurnA, right);
  event.setEventValue(jack == 0 ? Event::D0_TurnB : Event::D1_TurnB, left && !right);
  event.setEventValue(jack == 0 ? Event::D0_Code : Event::D1_Code, kWheelCode[step]);
  event.setEventValue(jack == 0 ? Event::D0_Fire : Event::D1_Fire,
                      pad(state, port, RETRO_DEVICE_ID_JOYPAD_B) ||
                      state(port, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_LEFT) != 0);
}

void LibretroInput::applySwitches(StateCallback state, Event& event)
{
  uInt32 held = 0;
  for(unsigned id : { RETRO_DEVICE_ID_JOYPAD_L2, RETRO_DEVICE_ID_JOYPAD_R2, RETRO_DEVICE_ID_JOYPAD_R3 })
    if(pad(state, 0, id))
      held |= 1u << id;
  // A keypad in the left port takes R3 for its # key.
  if(myType[0] == Controller::Keyboard)
    held &= ~(1u << RETRO_DEVICE_ID_JOYPAD_R3);
  const uInt32 pressed = held & ~myPanelHeld;
  myPanelHeld = held;
  if(pressed & (1u << RETRO_DEVICE_ID_JOYPAD_L2)) myLeftA = !myLeftA;
  if(pressed & (1u << RETRO_DEVICE_ID_JOYPAD_R2)) myRightA = !myRightA;
  if(pressed & (1u << RETRO_DEVICE_ID_JOYPAD_R3)) myColor = !myColor;

  event.setEventValue(Event::Select, pad(state, 0, RETRO_DEVICE_ID_JOYPAD_SELECT));
  event.setEventValue(Event::Reset, pad(state, 0, RETRO_DEVICE_ID_JOYPAD_START));
  event.setEventValue(Event::LDiffA, myLeftA);
  event.setEventValue(Event::LDiffB, !myLeftA);
  event.setEventValue(Event::RDiffA, myRightA);
  event.setEventValue(Event::RDiffB, !myRightA);
  event.setEventValue(Event::Color, myColor);
  event.setEventValue(Event::BW, !myColor);
}

template<class Visit> void LibretroInput::fields(Visit& field)
{
  field(myLeftA);
  field(myRightA);
  field(myColor);
  field(myPanelHeld);
  for(Int32& p : myPaddle)
    field(p);
  field(myWheel[0]);
  field(myWheel[1]);
}

bool LibretroInput::save(Serializer& out)
{
  return StateRecord::save(out, "LibretroInput", [&] {
    StateRecord::Writer writer{ out };
    fields(writer);
    return true;
  });
}

bool LibretroInput::load(Deserializer& in)
{
  return StateRecord::load(in, "LibretroInput", [&] {
    auto visit = [this](auto& field) { fields(field); };
    StateRecord::Rollback<decltype(visit)> keep(visit);
    if(!StateRecord::read(in, visit))
      return false;
    for(Int32 p : myPaddle)
      if(p < kPaddleRight || p > kPaddleLeft)
        return false;
    keep.commit();
    return true;
  });
}
