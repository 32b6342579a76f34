#include "controller_input.hpp"

#include "core_port.hpp"
#include "input.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

const char* const controller_kind_names[CK_COUNT] = {
  "BOOSTER-GRIP", "DRIVING", "KEYBOARD", "PADDLES", "JOYSTICK", "GENESIS",
  "SAVEKEY", "ATARIVOX", "TRAKBALL", "ATARIMOUSE", "AMIGAMOUSE", "COMPUMATE",
};

namespace {

const int kPaddleMin = 10000, kPaddleMax = 1000000;
// Resistance per pixel of mouse motion at sensitivity 1.
const int kPaddlePerPixel = 500;
// Mouse motion (pixels x sensitivity) per step of a driving wheel; the wheel moves at
// most a step a frame (16 steps a turn: about four turns a second at most).
const int kWheelUnits = 40;
// Frames per wheel step while a key turns it.
const int kWheelKeyFrames = 2;
// An axis' value below this (of 32767) counts as centred for the paddle it sets.
const int kAxisDeadZone = 1200;

// Pointer motion (pixels per event) taken as the handheld stick's full deflection until
// a larger one is seen.
const int kStickFull = 8;

// The Gray code a wheel shows for its position, in the turning order of one direction.
const int kGray[4] = { 0, 1, 3, 2 };

struct State
{
  bool active = false;
  int sensitivity = 5;
  bool grabbed = false;
  // Held keys: keypad [port][key 0..11], player 2's directions and fire, extras.
  bool keypad[2][12] = {};
  bool p2[5] = {};           // up, down, left, right, fire
  bool extra[2][2] = {};     // keyboard extras per port
  bool pad_extra[2][2] = {}; // the pad's A and B as extras of the left port
  bool pad2_buttons[3] = {};
  uint32_t pad2_dirs = 0;    // hat or stick of pad 2 (up, down, left, right bits 0..3)
  bool mouse_right = false;
  // Mouse motion since the last frame, in pixels.
  int mouse_dx = 0, mouse_dy = 0;
  // Paddles set from a pad's first axis (-1: centred, the axis leaves the paddle alone).
  int axis_paddle[4] = { -1, -1, -1, -1 };
  // The handheld's analog stick (its pointer motion): the paddle 0 position of the
  // last motion this frame (-1: none), and the largest motion seen, taken as the
  // stick's full deflection (at least kStickFull).
  int stick_paddle = -1;
  int stick_full = kStickFull;
  int p2_paddle_frames = 0;
  int right_paddle[2] = { 500000, 500000 };   // P2, P3 (the left two live in input)
  // Driving wheels and motion devices per port.
  int wheel[2] = {};
  int wheel_units[2] = {};
  int wheel_key_frames[2] = { kWheelKeyFrames - 1, kWheelKeyFrames - 1 };  // a first press steps at once
  int32_t position[2][2] = {};  // [port][x, y]
  // What was last sent, so only changes go out.
  int sent[128];
  State() { for(int& v : sent) v = -0x7FFFFFFF; }
};
State state;

void send(int event, int value)
{
  if(event < 0 || event >= 128 || state.sent[event] == value)
    return;
  state.sent[event] = value;
  core_port().set_event(event, value);
}

int kind(int port) { return core_port().controller_type(port); }

bool moves_with_mouse(int k)
{
  return k == CK_PADDLES || k == CK_DRIVING || k == CK_TRAKBALL || k == CK_ATARIMOUSE ||
         k == CK_AMIGAMOUSE;
}

bool ctrl(const SDL_keysym& key) { return (key.mod & (KMOD_LCTRL | KMOD_RCTRL)) != 0; }

struct KeyRow
{
  const char* id;
  const char* label;
  SDLKey key;
};
// Keypad keys row by row as the pad shows them: 1 2 3, 4 5 6, 7 8 9, * 0 #.
const KeyRow kKeyRows[CK_KEY_COUNT] = {
  { "K0_1", "Left keypad 1", SDLK_1 }, { "K0_2", "Left keypad 2", SDLK_2 },
  { "K0_3", "Left keypad 3", SDLK_3 }, { "K0_4", "Left keypad 4", SDLK_4 },
  { "K0_5", "Left keypad 5", SDLK_5 }, { "K0_6", "Left keypad 6", SDLK_6 },
  { "K0_7", "Left keypad 7", SDLK_7 }, { "K0_8", "Left keypad 8", SDLK_8 },
  { "K0_9", "Left keypad 9", SDLK_9 }, { "K0_*", "Left keypad *", SDLK_MINUS },
  { "K0_0", "Left keypad 0", SDLK_0 }, { "K0_#", "Left keypad #", SDLK_EQUALS },
  { "K1_1", "Right keypad 1", SDLK_KP1 }, { "K1_2", "Right keypad 2", SDLK_KP2 },
  { "K1_3", "Right keypad 3", SDLK_KP3 }, { "K1_4", "Right keypad 4", SDLK_KP4 },
  { "K1_5", "Right keypad 5", SDLK_KP5 }, { "K1_6", "Right keypad 6", SDLK_KP6 },
  { "K1_7", "Right keypad 7", SDLK_KP7 }, { "K1_8", "Right keypad 8", SDLK_KP8 },
  { "K1_9", "Right keypad 9", SDLK_KP9 }, { "K1_*", "Right keypad *", SDLK_KP_MULTIPLY },
  { "K1_0", "Right keypad 0", SDLK_KP0 }, { "K1_#", "Right keypad #", SDLK_KP_PERIOD },
  { "P2_UP", "Player 2 up", SDLK_w }, { "P2_DOWN", "Player 2 down", SDLK_s },
  { "P2_LEFT", "Player 2 left", SDLK_a }, { "P2_RIGHT", "Player 2 right", SDLK_d },
  { "P2_FIRE", "Player 2 fire", SDLK_LSHIFT },
  { "X0_1", "Left extra 1", SDLK_z }, { "X0_2", "Left extra 2", SDLK_x },
  { "X1_1", "Right extra 1", SDLK_q }, { "X1_2", "Right extra 2", SDLK_e },
};

// The keys the frontend reads itself: the handheld's buttons by symbol, Escape, Return
// and Space (menu, fire), the play keys F5-F8 and Pause, F11 and F12 (full screen,
// screenshot), and Right Alt / Meta that the window manager may keep.
const SDLKey kReserved[] = {
  SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_PAGEUP, SDLK_END, SDLK_PAGEDOWN, SDLK_HOME,
  SDLK_LCTRL, SDLK_LALT, SDLK_RSHIFT, SDLK_RCTRL, SDLK_ESCAPE, SDLK_RETURN, SDLK_KP_ENTER,
  SDLK_SPACE, SDLK_F5, SDLK_F6, SDLK_F7, SDLK_F8, SDLK_PAUSE, SDLK_F11, SDLK_F12,
  SDLK_RALT, SDLK_LMETA, SDLK_RMETA, SDLK_LSUPER, SDLK_RSUPER, SDLK_MODE, SDLK_COMPOSE,
};

// The keys played on now; they outlast controller_input_reset.
struct Keys
{
  int sym[CK_KEY_COUNT];
  Keys() { for(int row = 0; row < CK_KEY_COUNT; ++row) sym[row] = kKeyRows[row].key; }
};
Keys gKeys;

int key_row(int sym)
{
  for(int row = 0; row < CK_KEY_COUNT; ++row)
    if(gKeys.sym[row] == sym)
      return row;
  return -1;
}

// The CompuMate key (its event) of a character, or -1: the keys' characters in the
// order of their events.
int compumate_key(int code)
{
  static const char kKeys[] = "1234567890QWERTYUIOPASDFGHJKL\nZXCVBNM,. ";
  if(code >= 'a' && code <= 'z')
    code -= 'a' - 'A';
  if(code == '\r')
    code = '\n';
  if(code <= 0 || code > 127)
    return -1;
  const char* at = std::strchr(kKeys, code);
  return at ? EV_CM_1 + int(at - kKeys) : -1;
}

bool compumate_plugged() { return kind(0) == CK_COMPUMATE || kind(1) == CK_COMPUMATE; }

// A desktop key on the CompuMate's keyboard: its character, Left Shift, Tab.
int compumate_key_of(SDLKey sym)
{
  if(sym == SDLK_LSHIFT) return EV_CM_SHIFT;
  if(sym == SDLK_TAB) return EV_CM_FUNC;
  if(sym == SDLK_RETURN || sym == SDLK_KP_ENTER) return compumate_key('\n');
  return sym < 128 ? compumate_key(int(sym)) : -1;
}

// The extra buttons of a port (keyboard, pad 1's A/B, pad 2's buttons 2 and 3) as the
// controller there reads them.
void send_extras(int port)
{
  const bool e1 = state.extra[port][0] || (port == 0 ? state.pad_extra[0][0] : state.pad2_buttons[1]);
  const bool e2 = state.extra[port][1] || (port == 0 ? state.pad_extra[0][1] : state.pad2_buttons[2]);
  switch(kind(port))
  {
    case CK_GENESIS:
      send(EV_S0_C + port, e1 ? 1 : 0);
      break;
    case CK_BOOSTER_GRIP:
      send(EV_G0_PIN9 + 2 * port, e1 ? 1 : 0);   // the trigger
      send(EV_G0_PIN5 + 2 * port, e2 ? 1 : 0);   // the booster
      break;
    default:
      break;
  }
}

// Player 2: the right jack's joystick events, and what a right-port controller (or the
// left port's second paddle) reads of them.
void send_player2()
{
  static const uint32_t bits[4] = { 1, 2, 4, 8 };
  for(int i = 0; i < 4; ++i)
    send(EV_J1_UP + i, (state.p2[i] || (state.pad2_dirs & bits[i])) ? 1 : 0);
  const int fire = (state.p2[4] || state.pad2_buttons[0]) ? 1 : 0;
  send(EV_J1_FIRE, fire);
  send(EV_P0_FIRE + 2, fire);             // paddle 1
  send(EV_D1_FIRE, fire);
}

bool key_event(const SDL_KeyboardEvent& e)
{
  const SDL_keysym& key = e.keysym;
  const bool down = e.type == SDL_KEYDOWN;
  if(ctrl(key))
    return false;
  // The CompuMate's keyboard: a letter (or digit ...) presses that key.
  if(compumate_plugged())
  {
    const int event = compumate_key_of(key.sym);
    if(event >= 0)
    {
      send(event, down ? 1 : 0);
      return true;
    }
  }
  const int row = key_row(key.sym);
  if(row < 0)
    return false;
  if(row < CK_KEY_P2)
  {
    // A keypad's key plays only while that port holds a keypad (else it is typed).
    const int port = row < CK_KEY_K1 ? 0 : 1;
    if(kind(port) != CK_KEYBOARD)
      return false;
    const int k = row - (port == 0 ? CK_KEY_K0 : CK_KEY_K1);
    state.keypad[port][k] = down;
    send((port == 0 ? EV_K0_1 : EV_K1_1) + k, down ? 1 : 0);
    return true;
  }
  if(row < CK_KEY_EXTRA)
  {
    state.p2[row - CK_KEY_P2] = down;
    send_player2();
    return true;
  }
  const int port = (row - CK_KEY_EXTRA) / 2;
  state.extra[port][(row - CK_KEY_EXTRA) % 2] = down;
  send_extras(port);
  return true;
}

// The paddle position a stick's deflection (-32767..32767) points at, or -1 when it is
// centred (the paddle stays where it is). Full left is the largest resistance, as the
// d-pad's left adds to it.
int axis_paddle_position(int value)
{
  if(std::abs(value) < kAxisDeadZone)
    return -1;
  const long span = kPaddleMax - kPaddleMin;
  return int(kPaddleMin + (long(32767 - value) * span) / 65534);
}

void pad_axis_paddle(int pad, int value)
{
  state.axis_paddle[pad] = axis_paddle_position(value);
}

// The handheld's analog stick arrives as pointer motion while its stick moves; the
// motion's size is how far the stick leans, so it sets paddle 0 where it points.
void stick_motion_paddle(int dx)
{
  if(dx == 0)
    return;
  state.stick_full = std::max(state.stick_full, std::abs(dx));
  const int deflection = int(long(dx) * 32767 / state.stick_full);
  const int position = axis_paddle_position(deflection);
  if(position >= 0)
    state.stick_paddle = position;
}

bool joystick_event(const SDL_Event& e)
{
  const int which = e.type == SDL_JOYAXISMOTION ? e.jaxis.which
                  : e.type == SDL_JOYHATMOTION ? e.jhat.which : e.jbutton.which;
  // A pad's first axis sets its paddle when that paddle's port holds paddles.
  // Pad 1's analog stick (the axis the pad configuration names) sets paddle 0 too.
  const bool first_axis = e.type == SDL_JOYAXISMOTION &&
    (e.jaxis.axis == 0 || (which == 0 && e.jaxis.axis == current_pad_config().stick_x));
  if(first_axis && which < 4 && kind(which < 2 ? 0 : 1) == CK_PADDLES)
  {
    pad_axis_paddle(which, e.jaxis.value);
    return true;
  }
  if(which != 1)
    return false;   // pad 1 is the pad; pads 3 and 4 only turn paddles
  switch(e.type)
  {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if(e.jbutton.button < 3)
      {
        state.pad2_buttons[e.jbutton.button] = e.type == SDL_JOYBUTTONDOWN;
        send_player2();
        send_extras(1);
      }
      return true;
    case SDL_JOYHATMOTION:
    {
      const Uint8 v = e.jhat.value;
      state.pad2_dirs = ((v & SDL_HAT_UP) ? 1u : 0) | ((v & SDL_HAT_DOWN) ? 2u : 0) |
                        ((v & SDL_HAT_LEFT) ? 4u : 0) | ((v & SDL_HAT_RIGHT) ? 8u : 0);
      send_player2();
      return true;
    }
    case SDL_JOYAXISMOTION:
      if(e.jaxis.axis < 2)
      {
        const uint32_t minus = e.jaxis.axis == 0 ? 4u : 1u, plus = e.jaxis.axis == 0 ? 8u : 2u;
        state.pad2_dirs &= ~(minus | plus);
        if(e.jaxis.value > current_pad_config().dead_zone) state.pad2_dirs |= plus;
        if(e.jaxis.value < -current_pad_config().dead_zone) state.pad2_dirs |= minus;
        send_player2();
      }
      return true;
    default:
      return true;
  }
}

void grab(bool on)
{
  if(on == state.grabbed)
    return;
  state.grabbed = on;
  if(SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetVideoSurface())
  {
    SDL_WM_GrabInput(on ? SDL_GRAB_ON : SDL_GRAB_OFF);
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
  }
}

int clamp_paddle(long v)
{
  return int(v < kPaddleMin ? kPaddleMin : v > kPaddleMax ? kPaddleMax : v);
}

void paddles_frame(int k0, int k1)
{
  const long mouse = -long(state.mouse_dx) * state.sensitivity * kPaddlePerPixel;
  // The mouse turns the first paddle of the first port that holds paddles.
  if(k0 == CK_PADDLES)
  {
    if(mouse)
      paddle_set(0, clamp_paddle(paddle_resistance(0) + mouse));
    for(int p = 0; p < 2; ++p)
      if(state.axis_paddle[p] >= 0)
        paddle_set(p, state.axis_paddle[p]);
    if(state.stick_paddle >= 0)
      paddle_set(0, state.stick_paddle);
    // Player 2's left and right keys turn paddle 1, faster the longer they are held.
    const int dir = (state.p2[2] ? 1 : 0) - (state.p2[3] ? 1 : 0);
    state.p2_paddle_frames = dir ? state.p2_paddle_frames + 1 : 0;
    if(dir)
      paddle_set(1, clamp_paddle(paddle_resistance(1) +
                                 long(dir) * paddle_acceleration(state.p2_paddle_frames) * 10000));
  }
  if(k1 == CK_PADDLES)
  {
    if(mouse && k0 != CK_PADDLES)
      state.right_paddle[0] = clamp_paddle(state.right_paddle[0] + mouse);
    for(int p = 0; p < 2; ++p)
    {
      if(state.axis_paddle[2 + p] >= 0)
        state.right_paddle[p] = state.axis_paddle[2 + p];
      send(EV_P0_RESISTANCE + 4 + 2 * p, state.right_paddle[p]);
    }
  }
}

// A direction (0 up, 1 down, 2 left, 3 right) of a port's joystick events as held now:
// through the pad and its key map, or for the right port player 2's keys and pad.
bool direction_held(int port, int direction)
{
  const int j = port == 0 ? EV_J0_UP : EV_J1_UP;
  return input_event_held(j + direction) ||
         (port == 1 && (state.p2[direction] || (state.pad2_dirs & (1u << direction))));
}

void wheel_frame(int port)
{
  const bool left = direction_held(port, 2);
  const bool right = direction_held(port, 3);
  int step = 0;
  if(left != right)
  {
    if(++state.wheel_key_frames[port] >= kWheelKeyFrames)
    {
      state.wheel_key_frames[port] = 0;
      step = right ? 1 : -1;
    }
  }
  else
    state.wheel_key_frames[port] = kWheelKeyFrames - 1;   // the first press steps at once
  if(port == 0 && !step)
  {
    state.wheel_units[0] += state.mouse_dx * state.sensitivity;
    if(state.wheel_units[0] >= kWheelUnits) { step = 1; state.wheel_units[0] -= kWheelUnits; }
    else if(state.wheel_units[0] <= -kWheelUnits) { step = -1; state.wheel_units[0] += kWheelUnits; }
    // Motion beyond a step a frame is not stored up.
    if(std::abs(state.wheel_units[0]) > kWheelUnits)
      state.wheel_units[0] = state.wheel_units[0] > 0 ? kWheelUnits : -kWheelUnits;
  }
  state.wheel[port] = (state.wheel[port] + step) & 3;
  send(port == 0 ? EV_D0_CODE : EV_D1_CODE, kGray[state.wheel[port]]);
  if(port == 0)
    send(EV_D0_FIRE, input_event_held(EV_J0_FIRE) ? 1 : 0);
}

void motion_frame(int port)
{
  int dx = 0, dy = 0;
  if(port == 0)
  {
    // A count per pixel at sensitivity 5.
    dx = state.mouse_dx * state.sensitivity / 5;
    dy = state.mouse_dy * state.sensitivity / 5;
  }
  dy += (direction_held(port, 1) ? 1 : 0) - (direction_held(port, 0) ? 1 : 0);
  dx += (direction_held(port, 3) ? 1 : 0) - (direction_held(port, 2) ? 1 : 0);
  state.position[port][0] += dx;
  state.position[port][1] += dy;
  send(EV_M0_X + 3 * port, state.position[port][0]);
  send(EV_M0_Y + 3 * port, state.position[port][1]);
  send(EV_M0_BUTTON2 + 3 * port, port == 0 && state.mouse_right ? 1 : 0);
}

}  // namespace

bool controller_input_event(const SDL_Event& event)
{
  if(!state.active)
    return false;
  switch(event.type)
  {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return key_event(event.key);
    case SDL_MOUSEMOTION:
      if(input_pointer_is_stick())
      {
        // The handheld's analog stick: paddle 0's position while the left port holds
        // paddles, otherwise the joystick it always was.
        if(kind(0) != CK_PADDLES)
          return false;
        stick_motion_paddle(event.motion.xrel);
        return true;
      }
      if(!(moves_with_mouse(kind(0)) || moves_with_mouse(kind(1))))
        return false;
      state.mouse_dx += event.motion.xrel;
      state.mouse_dy += event.motion.yrel;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if(event.button.button != 3 || (kind(0) != CK_ATARIMOUSE && kind(0) != CK_AMIGAMOUSE))
        return false;
      state.mouse_right = event.type == SDL_MOUSEBUTTONDOWN;
      return true;
    case SDL_JOYAXISMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      return joystick_event(event);
    default:
      return false;
  }
}

void controller_input_set_active(bool on)
{
  state.active = on;
}

void controller_input_frame(uint32_t buttons)
{
  const int k[2] = { kind(0), kind(1) };
  grab(!input_pointer_is_stick() && (moves_with_mouse(k[0]) || moves_with_mouse(k[1])));

  // The pad's A and B are the left port's extra buttons for a booster grip or a
  // Genesis pad.
  const bool extras = k[0] == CK_BOOSTER_GRIP || k[0] == CK_GENESIS;
  state.pad_extra[0][0] = extras && (buttons & PAD_A);
  state.pad_extra[0][1] = extras && (buttons & PAD_B);
  send_extras(0);

  paddles_frame(k[0], k[1]);
  for(int port = 0; port < 2; ++port)
  {
    if(k[port] == CK_DRIVING)
      wheel_frame(port);
    else if(k[port] == CK_TRAKBALL || k[port] == CK_ATARIMOUSE || k[port] == CK_AMIGAMOUSE)
      motion_frame(port);
  }
  state.mouse_dx = state.mouse_dy = 0;
  state.stick_paddle = -1;
}

bool controller_input_type(int code, bool down)
{
  const int event = compumate_plugged() ? compumate_key(code) : -1;
  if(event < 0)
    return false;
  send(event, down ? 1 : 0);
  return true;
}

void controller_input_reset()
{
  grab(false);
  const int sensitivity = state.sensitivity;
  // Everything this unit holds goes back to rest in the core.
  for(int port = 0; port < 2; ++port)
    for(int k = 0; k < 12; ++k)
      if(state.keypad[port][k])
        core_port().set_event((port == 0 ? EV_K0_1 : EV_K1_1) + k, 0);
  for(int e = 0; e < 128; ++e)
    if(state.sent[e] != -0x7FFFFFFF && e != EV_D0_CODE && e != EV_D1_CODE &&
       e != EV_M0_X && e != EV_M0_Y && e != EV_M1_X && e != EV_M1_X + 1 &&
       !(e >= EV_P0_RESISTANCE && e <= EV_P0_RESISTANCE + 6 && (e - EV_P0_RESISTANCE) % 2 == 0))
      core_port().set_event(e, 0);
  const int32_t position[2][2] = { { state.position[0][0], state.position[0][1] },
                                   { state.position[1][0], state.position[1][1] } };
  const int wheel[2] = { state.wheel[0], state.wheel[1] };
  state = State();
  state.sensitivity = sensitivity;
  // Positions stay where they are (the controller in the machine holds them too).
  std::memcpy(state.position, position, sizeof(position));
  state.wheel[0] = wheel[0];
  state.wheel[1] = wheel[1];
}

int controller_input_sensitivity()
{
  return state.sensitivity;
}

void controller_input_set_sensitivity(int value)
{
  state.sensitivity = value < 1 ? 1 : value > 10 ? 10 : value;
}

const char* controller_key_id(int row)
{
  return row >= 0 && row < CK_KEY_COUNT ? kKeyRows[row].id : "";
}

const char* controller_key_label(int row)
{
  return row >= 0 && row < CK_KEY_COUNT ? kKeyRows[row].label : "";
}

int controller_key(int row)
{
  return row >= 0 && row < CK_KEY_COUNT ? gKeys.sym[row] : SDLK_UNKNOWN;
}

int controller_key_default(int row)
{
  return row >= 0 && row < CK_KEY_COUNT ? kKeyRows[row].key : SDLK_UNKNOWN;
}

void controller_keys_defaults()
{
  for(int row = 0; row < CK_KEY_COUNT; ++row)
    gKeys.sym[row] = kKeyRows[row].key;
}

bool controller_key_reserved(int sym)
{
  if(sym <= SDLK_UNKNOWN || sym >= SDLK_LAST)
    return true;
  for(SDLKey k : kReserved)
    if(k == sym)
      return true;
  return false;
}

int controller_set_key(int row, int sym)
{
  if(row < 0 || row >= CK_KEY_COUNT || controller_key_reserved(sym))
    return -1;
  // A key held on the old row is let go first, so nothing stays pressed.
  controller_input_reset();
  const int other = key_row(sym);
  if(other >= 0 && other != row)
    gKeys.sym[other] = gKeys.sym[row];
  gKeys.sym[row] = sym;
  return other >= 0 && other != row ? other : CK_KEY_COUNT;
}
