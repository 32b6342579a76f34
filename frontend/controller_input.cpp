#include "controller_input.hpp"

#include "core_port.hpp"
#include "input.hpp"

#include <cstdlib>
#include <cstring>

const char* const controller_kind_names[CK_COUNT] = {
  "BOOSTER-GRIP", "DRIVING", "KEYBOARD", "PADDLES", "JOYSTICK", "GENESIS",
  "SAVEKEY", "ATARIVOX", "TRAKBALL", "ATARIMOUSE", "AMIGAMOUSE",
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

// Keypad key index (row by row: 1 2 3, 4 5 6, 7 8 9, * 0 #) of a key, or -1.
int keypad_key(SDLKey sym, bool numeric)
{
  if(numeric)
  {
    if(sym >= SDLK_KP1 && sym <= SDLK_KP9) return sym - SDLK_KP1;
    if(sym == SDLK_KP_MULTIPLY) return 9;
    if(sym == SDLK_KP0) return 10;
    if(sym == SDLK_KP_PERIOD) return 11;
    return -1;
  }
  if(sym >= SDLK_1 && sym <= SDLK_9) return sym - SDLK_1;
  if(sym == SDLK_MINUS) return 9;
  if(sym == SDLK_0) return 10;
  if(sym == SDLK_EQUALS) return 11;
  return -1;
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
  // Keypads: the left one on the number row, the right one on the numeric keypad.
  for(int port = 0; port < 2; ++port)
  {
    const int k = keypad_key(key.sym, port == 1);
    if(k >= 0 && kind(port) == CK_KEYBOARD)
    {
      state.keypad[port][k] = down;
      send((port == 0 ? EV_K0_1 : EV_K1_1) + k, down ? 1 : 0);
      return true;
    }
  }
  int p2 = -1;
  switch(key.sym)
  {
    case SDLK_w: p2 = 0; break;
    case SDLK_s: p2 = 1; break;
    case SDLK_a: p2 = 2; break;
    case SDLK_d: p2 = 3; break;
    case SDLK_LSHIFT: p2 = 4; break;
    default: break;
  }
  if(p2 >= 0)
  {
    state.p2[p2] = down;
    send_player2();
    return true;
  }
  int port = -1, which = 0;
  switch(key.sym)
  {
    case SDLK_z: port = 0; which = 0; break;
    case SDLK_x: port = 0; which = 1; break;
    case SDLK_q: port = 1; which = 0; break;
    case SDLK_e: port = 1; which = 1; break;
    default: break;
  }
  if(port < 0)
    return false;
  state.extra[port][which] = down;
  send_extras(port);
  return true;
}

void pad_axis_paddle(int pad, int value)
{
  if(std::abs(value) < kAxisDeadZone)
  {
    state.axis_paddle[pad] = -1;
    return;
  }
  // Full left is the largest resistance, as the d-pad's left adds to it.
  const long span = kPaddleMax - kPaddleMin;
  state.axis_paddle[pad] = int(kPaddleMin + (long(32767 - value) * span) / 65534);
}

bool joystick_event(const SDL_Event& e)
{
  const int which = e.type == SDL_JOYAXISMOTION ? e.jaxis.which
                  : e.type == SDL_JOYHATMOTION ? e.jhat.which : e.jbutton.which;
  // A pad's first axis sets its paddle when that paddle's port holds paddles.
  if(e.type == SDL_JOYAXISMOTION && e.jaxis.axis == 0 && which < 4 &&
     kind(which < 2 ? 0 : 1) == CK_PADDLES)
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
    // Player 2's A and D turn paddle 1, faster the longer they are held.
    static int held_frames = 0;
    const int dir = (state.p2[2] ? 1 : 0) - (state.p2[3] ? 1 : 0);
    held_frames = dir ? held_frames + 1 : 0;
    if(dir)
    {
      const int speed = held_frames < 8 ? 1 : held_frames < 24 ? 2 : 4;
      paddle_set(1, clamp_paddle(paddle_resistance(1) + long(dir) * speed * 10000));
    }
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
      if(input_pointer_is_stick() || !(moves_with_mouse(kind(0)) || moves_with_mouse(kind(1))))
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
