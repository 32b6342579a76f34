#include "input.hpp"

#include <SDL.h>
#include <cctype>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RegularFile.hpp"
#include "cheats.hpp"
#include "core_port.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "menu_main.hpp"
#include "controller_input.hpp"
#include "png_io.hpp"
#include "vkeyboard.hpp"
#include "vkeypad.hpp"

const char* const atari_key_names[AK_COUNT] = {
  "None", "On", "Off", "Color", "B&W", "LDiffA", "LDiffB", "RDiffA", "RDiffB",
  "Select", "Reset",
  "J0_Up", "J0_Down", "J0_Left", "J0_Right", "J0_Fire",
  "J1_Up", "J1_Down", "J1_Left", "J1_Right", "J1_Fire",
  "P0_Resistance", "P0_Fire", "P1_Resistance", "P1_Fire",
  "P2_Resistance", "P2_Fire", "P3_Resistance", "P3_Fire",
  "C_FPS", "C_JOY", "C_RENDER", "C_LOAD", "C_SAVE", "C_RESET",
  "C_AUTOFIRE", "C_INCFIRE", "C_DECFIRE", "C_SCREEN",
};

const char* const pad_button_names[BTN_COUNT] = {
  "UP", "RIGHT", "DOWN", "LEFT", "Y", "B", "X", "A", "SELECT", "START",
  "LTRIGGER", "RTRIGGER", "JOY_FIRE", "JOY_UP", "JOY_RIGHT", "JOY_DOWN", "JOY_LEFT",
};

const int32_t default_key_map[MAP_COUNT][BTN_COUNT] = {
  { AK_J1_UP, AK_J1_RIGHT, AK_J1_DOWN, AK_J1_LEFT, AK_RESET, AK_SELECT, AK_J0_FIRE, AK_RDIFFA,
    AK_UNASSIGNED, AK_UNASSIGNED, AK_L_MAPPING, AK_R_MAPPING,
    AK_J0_FIRE, AK_J0_UP, AK_J0_RIGHT, AK_J0_DOWN, AK_J0_LEFT },
  { AK_J1_UP, AK_J1_RIGHT, AK_J1_DOWN, AK_J1_LEFT, AK_C_LOAD, AK_C_RENDER, AK_C_SAVE, AK_C_FPS,
    AK_UNASSIGNED, AK_UNASSIGNED, AK_L_MAPPING, AK_R_MAPPING,
    AK_J0_FIRE, AK_J0_UP, AK_J0_RIGHT, AK_J0_DOWN, AK_J0_LEFT },
  { AK_J1_UP, AK_C_INCFIRE, AK_J1_DOWN, AK_C_DECFIRE, AK_RESET, AK_SELECT, AK_C_AUTOFIRE, AK_RDIFFB,
    AK_UNASSIGNED, AK_UNASSIGNED, AK_L_MAPPING, AK_R_MAPPING,
    AK_J0_FIRE, AK_J0_UP, AK_J0_RIGHT, AK_J0_DOWN, AK_J0_LEFT },
};

int32_t key_map[MAP_COUNT][BTN_COUNT];
int key_map_l_active = 0;
int key_map_r_active = 0;

// UP, RIGHT, DOWN, LEFT, Y, B, X, A, SELECT, START, LTRIGGER, RTRIGGER
const int pad_scan_codes[12] = { 111, 114, 116, 113, 112, 115, 117, 110, 37, 64, 62, 105 };

// The same buttons by key symbol, for video drivers whose scan codes differ from the
// handheld's (the handheld's codes are the X11 key codes of these keys).
static const SDLKey pad_key_symbols[12] = {
  SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_PAGEUP, SDLK_END, SDLK_PAGEDOWN, SDLK_HOME,
  SDLK_LCTRL, SDLK_LALT, SDLK_RSHIFT, SDLK_RCTRL,
};

namespace {
// The screen SELECT opens in play.
int (*menu_screen_of_play)() = main_menu;

// ConsoleKeyTable: Atari keys 1..20 and the character codes that press them.
const int kConsoleKeyCodes[20] = {
  -1, -1, -1, -1, 23, 24, 25, 26, 28, 29, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

const int kPaddleRest = 500000;
const int kPaddleMin = 10000;
const int kPaddleMax = 1000000;
const uint32_t kTypedHold = 300000;      // a typed console key is held this long (us)
const uint32_t kHotkeyGap = 1000000;     // hotkeys at most once a second
const uint32_t kKeyboardRepeat = 150000;

// ---- pad reader ----
uint32_t held = 0;          // pad keys and pointer buttons
uint32_t held_desktop = 0;  // Escape, Return, Space as SELECT and X
bool text_entry = false;    // a screen reads text: the desktop keys type instead
// The first game pad: its buttons, hat and first stick as pad buttons, its second stick
// as the analog stick (-1, 0, 1 per axis).
uint32_t joy_buttons = 0, joy_hat = 0, joy_axes = 0;
int16_t joy_stick_x = 0, joy_stick_y = 0;
PadConfig pad_config = pad_config_defaults();
// Buttons pressed since the last pad_take_presses, kept even when released again, so a
// tap between two reads of a screen that reads slowly still acts once.
uint32_t pressed_latch = 0;
int16_t latch_x = 0, latch_y = 0;
bool pointer_stick = false;

// ---- play controls (pause, frame advance, rewind, fast-forward) ----
bool play_paused = false;
bool play_advance = false;    // one frame asked for while paused
bool play_rewind = false;     // the rewind key is held
bool play_fast_held = false;  // the fast-forward key is held
bool play_fast_on = false;    // fast-forward switched on
// The pad's play chord: both triggers held, with LEFT rewinding and RIGHT fast-forwarding.
bool chord_held = false, chord_used = false;
bool chord_rewind = false, chord_fast = false;

// ---- typed characters ----
int32_t text_queue[512];
int text_read = 0, text_write = 0;

// ---- play-time input ----
PadState previous_pad = {};
bool press_edge[13] = {};
bool release_edge[13] = {};
bool release_pending = false;
bool hotkey_seen = false;
uint32_t last_hotkey = 0;
int32_t paddle[2] = { kPaddleRest, kPaddleRest };
// Frames each pad button has turned a paddle without a break (the acceleration).
int paddle_frames[BTN_COUNT] = {};
bool autofire_seen = false;
uint32_t last_autofire = 0;
bool first_frame = true;
bool first_menu = true;    // the first frame opens the main menu
bool keyboard_shown = false;
bool typed_pending = false;
int typed_key = 0;
uint32_t typed_time = 0;
bool vk_pending = false;
bool vk_typed = false;   // vk_key is a character held on the game's keyboard
int vk_key = 0;
uint32_t vk_time = 0;
bool vk_decode_seen = false;
uint32_t vk_last_decode = 0;
int32_t pressed_key[BTN_COUNT];
// Events 0..28 currently set to a non-zero value by this unit (not the resistances).
bool event_down[AK_P3_FIRE + 1] = {};

bool is_resistance(int key)
{
  return key == AK_P0_RESISTANCE || key == AK_P1_RESISTANCE ||
         key == AK_P2_RESISTANCE || key == AK_P3_RESISTANCE;
}

void set_event(int key, int value)
{
  if(!is_resistance(key))
    event_down[key] = value != 0;
  core_port().set_event(key, value);
}

uint32_t since(uint32_t then)
{
  return frontend_ticks() - then;   // wraps safely
}

int fire_key()
{
  return frontend_settings.active_player == 1 ? AK_J1_FIRE : AK_J0_FIRE;
}

void open_main_menu()
{
  controller_input_reset();   // lets the pointer go before the menu shows
  menu_screen_of_play();
  key_state_reset();
}

void set_paused(bool on)
{
  play_paused = on;
  play_advance = false;
  osd_message(on ? "Paused" : "Resumed");
}

// The desktop's play keys: F5 (or Pause) pauses and resumes, F6 advances one frame
// while paused, F7 held rewinds, F8 held fast-forwards and Shift+F8 switches it on and
// off. True when the key was one of them.
bool play_key(const SDL_keysym& key, bool down)
{
  switch(key.sym)
  {
    case SDLK_F5:
    case SDLK_PAUSE:
      if(down)
        set_paused(!play_paused);
      return true;
    case SDLK_F6:
      if(down)
      {
        if(!play_paused)
          set_paused(true);
        else
          play_advance = true;
      }
      return true;
    case SDLK_F7:
      play_rewind = down;
      return true;
    case SDLK_F8:
      if(down && (key.mod & (KMOD_LSHIFT | KMOD_RSHIFT)))
      {
        play_fast_on = !play_fast_on;
        osd_message(play_fast_on ? "Fast forward on" : "Fast forward off");
      }
      else if(!(key.mod & (KMOD_LSHIFT | KMOD_RSHIFT)))
        play_fast_held = down;
      return true;
    default:
      return false;
  }
}

int pad_button_for_key(const SDL_keysym& key)
{
  for(int i = 0; i < 12; ++i)
    if(key.scancode == pad_scan_codes[i])
      return i;
  for(int i = 0; i < 12; ++i)
    if(key.sym == pad_key_symbols[i])
      return i;
  return -1;
}

// Shift table for typed characters without a translation from SDL (the handheld's small
// keyboard), applied after letters were upper-cased.
int shifted(int code)
{
  switch(code)
  {
    case '1': return 0xC2A7;   // section sign, its two UTF-8 bytes
    case '2': return '{';
    case '3': return '}';
    case '4': return '~';
    case '5': return '%';
    case '6': return '^';
    case '7': return '&';
    case '8': return '*';
    case '9': return '[';
    case '0': return ']';
    case ',': return '<';
    case '.': return '>';
    default:  return code;
  }
}

void typed_character(const SDL_keysym& key)
{
  int sym = key.sym;
  if(sym < 1 || sym > 511)
    return;
  // Modifier keys alone are not characters.
  if(sym >= SDLK_NUMLOCK && sym <= SDLK_COMPOSE)
    return;
  SDLMod mod = key.mod;
  int code = sym;
  const int unicode = key.unicode;
  if((mod & (KMOD_LCTRL | KMOD_RCTRL)) && sym >= 'a' && sym <= 'z')
    code = sym - 'a' + 1;
  else if(unicode >= 0x80 && unicode < 0x800)
  {
    // The character the keyboard's layout gives (SDL's key translation), as its UTF-8
    // bytes packed into one code, first byte high.
    code = ((0xC0 | (unicode >> 6)) << 8) | (0x80 | (unicode & 0x3F));
  }
  else if(unicode > 0 && unicode < 0x80)
    code = unicode;
  else if(unicode >= 0x800)
    return;   // no character the screens can show
  else if(mod & (KMOD_LSHIFT | KMOD_RSHIFT | KMOD_CAPS))
  {
    if(code >= -128 && code <= 255)
      code = std::toupper(code);
    code = shifted(code);
  }
  text_queue_push(code);
}

// ---- per-frame steps ----

void paddle_step(int index)
{
  if(!frontend_settings.atari_paddle_enable)
    return;
  int mapped = index;
  if(frontend_settings.psp_reverse_analog == 0)
  {
    if(index >= BTN_JOY_UP && index <= BTN_JOY_LEFT)
      mapped = index - BTN_JOY_UP;
    else if(index <= BTN_LEFT)
      mapped = index + BTN_JOY_UP;
  }
  int v = key_map[MAP_NORMAL][mapped];
  if(v == AK_UNASSIGNED)
    return;
  if(frontend_settings.active_player == 1 && v >= AK_J0_UP && v <= AK_J0_FIRE)
    v += 5;
  int step = frontend_settings.atari_paddle_speed * 10000 * paddle_acceleration(++paddle_frames[index]);
  int which;
  switch(v)
  {
    case AK_J0_LEFT:  which = 0; break;
    case AK_J0_RIGHT: which = 0; step = -step; break;
    case AK_J1_LEFT:  which = 1; break;
    case AK_J1_RIGHT: which = 1; step = -step; break;
    default: return;
  }
  long value = long(paddle[which]) + step;
  if(value < kPaddleMin) value = kPaddleMin;
  if(value > kPaddleMax) value = kPaddleMax;
  paddle[which] = int32_t(value);
  core_port().set_paddle_event(which == 0 ? AK_P0_RESISTANCE : AK_P1_RESISTANCE, paddle[which]);
}

void analog_axis(int now, int before, int positive, int negative)
{
  if(now > 0)
  {
    if(before > 0)
      return;
    if(before < 0)
      apply_pad_button(negative, 0);
    apply_pad_button(positive, 1);
  }
  else if(now < 0)
  {
    if(before < 0)
      return;
    if(before > 0)
      apply_pad_button(positive, 0);
    apply_pad_button(negative, 1);
  }
  else if(before > 0)
    apply_pad_button(positive, 0);
  else if(before < 0)
    apply_pad_button(negative, 0);
}

void pad_read_edges()
{
  PadState pad;
  pad_poll(&pad);

  // The auto-fire key alternates; auto_fire_pressed is its state as last sent.
  if(frontend_settings.auto_fire_mode == 1)
  {
    uint32_t gap = 1000000u / uint32_t(frontend_settings.atari_auto_fire_period + 1);
    if(!autofire_seen || pad.time - last_autofire > gap)
    {
      autofire_seen = true;
      last_autofire = pad.time;
      frontend_settings.auto_fire_pressed = !frontend_settings.auto_fire_pressed;
      send_atari_key(fire_key(), frontend_settings.auto_fire_pressed);
    }
  }

  analog_axis(pad.analog_x, previous_pad.analog_x, BTN_JOY_RIGHT, BTN_JOY_LEFT);
  analog_axis(pad.analog_y, previous_pad.analog_y, BTN_JOY_DOWN, BTN_JOY_UP);

  // Both triggers held are the play chord (on the handheld and on a game pad's
  // shoulder buttons): LEFT held with them rewinds, RIGHT held fast-forwards, and the
  // chord let go without either pauses or resumes. The two directions stay out of the
  // game meanwhile.
  const uint32_t triggers = PAD_LTRIGGER | PAD_RTRIGGER;
  const bool chord = (pad.buttons & triggers) == triggers;
  chord_rewind = chord && (pad.buttons & PAD_LEFT);
  chord_fast = chord && !chord_rewind && (pad.buttons & PAD_RIGHT);
  if(chord)
  {
    chord_used = chord_used || chord_rewind || chord_fast;
    pad.buttons &= ~uint32_t(PAD_LEFT | PAD_RIGHT);
  }
  else if(chord_held && !chord_used)
    set_paused(!play_paused);
  if(!chord)
    chord_used = false;
  chord_held = chord;

  // A button pressed and released again since the last frame counts as pressed now
  // and released in the next frame.
  const uint32_t tapped = pad_take_presses() & ~(chord ? uint32_t(PAD_LEFT | PAD_RIGHT) : 0u);
  for(int i = 0; i <= BTN_JOY_FIRE; ++i)
  {
    uint32_t bit = 1u << i;
    if(!(pad.buttons & bit))
      paddle_frames[i] = 0;
    if(pad.buttons & bit)
    {
      paddle_step(i);
      if(!(previous_pad.buttons & bit))
        press_edge[i] = true;
    }
    else if(previous_pad.buttons & bit)
      release_edge[i] = true;
    else if(tapped & bit)
      press_edge[i] = release_edge[i] = true;
  }
  previous_pad = pad;
}

// Returns true when the frame's input work ends here.
bool typed_key_step()
{
  if(!typed_pending)
  {
    int code = text_queue_pop();
    if(code == -1)
      return false;
    int key = console_key_for_code(code);
    if(key >= 0)
    {
      send_atari_key(key, 1);
      typed_pending = true;
      typed_key = key;
      typed_time = frontend_ticks();
    }
    return true;
  }
  if(since(typed_time) > kTypedHold)
  {
    send_atari_key(typed_key, 0);
    typed_pending = false;
  }
  return false;
}

// The keypad skin of the virtual keyboard, for a game that reads a keypad: true when it
// took the frame (opened, shown or closed).
bool vkeypad_frame()
{
  if(!keyboard_shown && vkeypad_wanted())
  {
    key_state_reset();
    keyboard_shown = true;
    PadState now;
    pad_poll(&now);
    pad_take_presses();   // the press that opened it does not act on it
    vkeypad_open(now);
    return true;
  }
  if(!vkeypad_shown())
    return false;
  PadState pad;
  pad_poll(&pad);
  const int r = vkeypad_step(pad, pad_take_presses());
  if(r == VKP_NONE)
    return true;
  keyboard_shown = false;
  vkeypad_close();
  if(r == VKP_MENU)
    open_main_menu();
  else
    screen_fill(0);
  pad_wait_release();
  return true;
}

void vkbd_step()
{
  if(vkeypad_frame())
    return;
  if(!keyboard_shown)
  {
    key_state_reset();
    keyboard_shown = true;
    PadState now;
    pad_poll(&now);
    pad_take_presses();   // the press that opened the keyboard does not act on it
    vkbd_prime(now);
  }

  PadState pad;
  pad_poll(&pad);
  if(vk_pending)
  {
    if(pad.time - vk_time > kTypedHold)
    {
      if(vk_typed)
        controller_input_type(vk_key, false);
      else
        send_atari_key(vk_key, 0);
      vk_pending = false;
    }
    return;
  }

  if(vk_decode_seen && since(vk_last_decode) <= kKeyboardRepeat)
    return;
  vk_decode_seen = true;
  vk_last_decode = frontend_ticks();
  pad_poll(&pad);
  pad.buttons |= pad_take_presses();
  int code = vkbd_decode(pad);
  if(code == VK_START)
  {
    keyboard_shown = false;
    screen_fill(0);
    pad_wait_release();
  }
  else if(code == VK_SELECT)
  {
    keyboard_shown = false;
    open_main_menu();
    pad_wait_release();
  }
  else if(code != VK_NONE)
  {
    int key = console_key_for_code(code);
    // A console key first; else the character on a keyboard the game has (CompuMate).
    vk_typed = key < 0 && controller_input_type(code, true);
    if(vk_typed)
      key = code;
    else if(key >= 0)
      send_atari_key(key, 1);
    if(key >= 0)
    {
      vk_pending = true;
      vk_key = key;
      vk_time = frontend_ticks();
    }
  }
}
}

// ---- mapping ----

void key_map_defaults()
{
  std::memcpy(key_map, default_key_map, sizeof(key_map));
}

int console_key_for_code(int code)
{
  if(code == -1)
    return -1;
  for(int i = 0; i < 20; ++i)
    if(kConsoleKeyCodes[i] == code)
      return i + 1;
  return -1;
}

int paddle_resistance(int which)
{
  return paddle[which & 1];
}

void paddle_set(int which, int value)
{
  value = std::max(kPaddleMin, std::min(kPaddleMax, value));
  paddle[which & 1] = value;
  core_port().set_paddle_event((which & 1) == 0 ? AK_P0_RESISTANCE : AK_P1_RESISTANCE, value);
}

int paddle_acceleration(int frames)
{
  return frames <= 8 ? 1 : frames <= 24 ? 2 : 4;
}

bool input_event_held(int key)
{
  return key >= 0 && key <= AK_P3_FIRE && event_down[key];
}

bool input_pointer_is_stick()
{
  return pointer_stick;
}

// ---- pad reader ----

void input_set_pointer_stick(bool on)
{
  pointer_stick = on;
}

namespace {
uint32_t all_held()
{
  return held | held_desktop | joy_buttons | joy_hat | joy_axes;
}

// Sets the bits of one source to `now`, latching those that were not held before.
void set_source(uint32_t& source, uint32_t now)
{
  pressed_latch |= now & ~all_held();
  source = now;
}

void press(uint32_t bits)
{
  set_source(held, held | bits);
}

// Escape is SELECT (the menu in play, back elsewhere), Return and Space are X.
int desktop_button_for_key(const SDL_keysym& key)
{
  switch(key.sym)
  {
    case SDLK_ESCAPE: return BTN_SELECT;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: return BTN_X;
    default: return -1;
  }
}

// A hat position as d-pad bits.
uint32_t hat_bits(Uint8 hat)
{
  return ((hat & SDL_HAT_UP) ? PAD_UP : 0) | ((hat & SDL_HAT_RIGHT) ? PAD_RIGHT : 0) |
         ((hat & SDL_HAT_DOWN) ? PAD_DOWN : 0) | ((hat & SDL_HAT_LEFT) ? PAD_LEFT : 0);
}

int16_t axis_sign(Sint16 value)
{
  return value > pad_config.dead_zone ? 1 : value < -pad_config.dead_zone ? -1 : 0;
}

void joystick_event(const SDL_Event& event)
{
  switch(event.type)
  {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    {
      const int b = event.jbutton.button;
      if(event.jbutton.which != 0 || b >= PAD_CONFIG_BUTTONS || pad_config.button[b] < 0)
        break;
      const uint32_t bit = 1u << pad_config.button[b];
      set_source(joy_buttons, event.type == SDL_JOYBUTTONDOWN ? joy_buttons | bit : joy_buttons & ~bit);
      break;
    }
    case SDL_JOYHATMOTION:
      if(event.jhat.which == 0 && event.jhat.hat == 0)
        set_source(joy_hat, hat_bits(event.jhat.value));
      break;
    case SDL_JOYAXISMOTION:
    {
      if(event.jaxis.which != 0)
        break;
      const int axis = event.jaxis.axis;
      const int16_t sign = axis_sign(event.jaxis.value);
      if(axis == 0 || axis == 1)
      {
        const uint32_t plus = axis == 0 ? PAD_RIGHT : PAD_DOWN;
        const uint32_t minus = axis == 0 ? PAD_LEFT : PAD_UP;
        uint32_t now = joy_axes & ~(plus | minus);
        now |= sign > 0 ? plus : sign < 0 ? minus : 0;
        set_source(joy_axes, now);
      }
      if(axis == pad_config.stick_x)
        joy_stick_x = sign;
      if(axis == pad_config.stick_y)
        joy_stick_y = sign;
      break;
    }
    default:
      break;
  }
}
}

uint32_t pad_take_presses()
{
  uint32_t bits = pressed_latch;
  pressed_latch = 0;
  return bits;
}

bool pad_poll(PadState* pad)
{
  std::memset(pad, 0, sizeof(*pad));
  uint32_t now = frontend_ticks();
  pad->analog_x = latch_x;
  pad->analog_y = latch_y;
  latch_x = latch_y = 0;

  SDL_Event event;
  bool done = false;
  while(!done && SDL_PollEvent(&event))
  {
    // The game's other controllers take their keys, motion and pads first in play.
    if(controller_input_event(event))
      continue;
    switch(event.type)
    {
      case SDL_MOUSEMOTION:
        // Relative motion is the analog stick only while the pointer is grabbed (the
        // handheld, full screen); an idle desktop mouse must not move the joystick.
        if(pointer_stick)
        {
          pad->analog_x = latch_x = event.motion.xrel;
          pad->analog_y = latch_y = event.motion.yrel;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      {
        uint32_t bit = event.button.button == 1 ? PAD_X : PAD_B;
        if(event.type == SDL_MOUSEBUTTONDOWN)
          press(bit);
        else
          held &= ~bit;
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      {
        const SDL_keysym& key = event.key.keysym;
        const bool down = event.type == SDL_KEYDOWN;
        done = true;
        // Desktop commands, wherever the program is.
        if(key.sym == SDLK_F11 || (key.sym == SDLK_RETURN && (key.mod & KMOD_ALT)))
        {
          if(down)
            toggle_full_screen();
          break;
        }
        if(key.sym == SDLK_F12)
        {
          if(down && take_screenshot())
            osd_message("Screenshot saved");
          break;
        }
        if(play_key(key, down))
          break;
        int button = pad_button_for_key(key);
        if(button >= 0)
        {
          if(down)
            press(1u << button);
          else
            held &= ~(1u << button);
          break;
        }
        button = desktop_button_for_key(key);
        if(text_entry && button == BTN_X)
          button = -1;   // Return and Space are typed where text is read
        if(button >= 0)
        {
          const uint32_t bit = 1u << button;
          set_source(held_desktop, down ? held_desktop | bit : held_desktop & ~bit);
        }
        else if(down)
          typed_character(key);
        break;
      }
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP:
      case SDL_JOYHATMOTION:
      case SDL_JOYAXISMOTION:
        joystick_event(event);
        break;
      case SDL_QUIT:
        // The window's close button: the screens return, the core shuts down, the
        // configuration is written, then the program ends.
        frontend_request_exit(0);
        done = true;
        break;
      default:
        break;
    }
  }
  // A deflected second stick holds the analog stick over (the pointer's motion).
  if(joy_stick_x)
    pad->analog_x = joy_stick_x;
  if(joy_stick_y)
    pad->analog_y = joy_stick_y;
  pad->buttons = all_held();
  pad->time = now;
  return pad->buttons != 0;
}

void pad_set_text_entry(bool on)
{
  text_entry = on;
  held_desktop = 0;   // a key held across the change must not stay down
}

void pad_wait_any(PadState* pad)
{
  while(!pad_poll(pad) && !frontend_exit_requested())
  {
    // A tap that came and went within one read still answers.
    if(uint32_t tapped = pad_take_presses())
    {
      pad->buttons |= tapped;
      return;
    }
    frontend_sleep(5000);
  }
  pad_take_presses();
}

void pad_wait_release()
{
  // Presses up to now belong to the screen being left; those made while waiting are
  // kept for the next one.
  pad_take_presses();
  PadState pad;
  while(pad_poll(&pad) && !frontend_exit_requested())
    frontend_sleep(5000);
}

// ---- typed characters ----

void text_queue_push(int code)
{
  // When full the newest character is dropped (the queue keeps 511 unread codes).
  int next = (text_write + 1) % 512;
  if(next == text_read)
    return;
  text_queue[text_write] = code;
  text_write = next;
}

int text_queue_pop()
{
  if(text_read == text_write)
    return -1;
  int code = text_queue[text_read];
  text_read = (text_read + 1) % 512;
  return code;
}

void text_queue_clear()
{
  text_read = text_write = 0;
}

// ---- play-time input ----

void input_set_first_menu(bool on)
{
  first_menu = on;
}

bool vkbd_shown()
{
  return keyboard_shown;
}

void key_state_reset()
{
  for(int i = 0; i < 13; ++i)
    press_edge[i] = release_edge[i] = false;
  release_pending = false;
  key_map_l_active = key_map_r_active = 0;
  paddle[0] = paddle[1] = kPaddleRest;
  std::memset(paddle_frames, 0, sizeof(paddle_frames));

  // Every key pressed before (pad, typed or virtual) is released, so no direction or
  // fire stays held in the game after a menu; the buttons still held count as seen.
  for(int key = 0; key <= AK_P3_FIRE; ++key)
    if(event_down[key])
      set_event(key, 0);
  typed_pending = false;
  vk_pending = false;
  if(frontend_settings.auto_fire_pressed)
    frontend_settings.auto_fire_pressed = 0;
  previous_pad.buttons = all_held();
  previous_pad.analog_x = previous_pad.analog_y = 0;
  pressed_latch = 0;
  controller_input_reset();
}

void send_atari_key(int key, int state)
{
  if(frontend_settings.active_player == 1 && key >= AK_J0_UP && key <= AK_J0_FIRE)
    key += 5;
  if(key >= AK_C_FPS && key <= AK_C_SCREEN)
  {
    if(state != 1)
      return;
    uint32_t now = frontend_ticks();
    if(hotkey_seen && now - last_hotkey <= kHotkeyGap)
      return;
    hotkey_seen = true;
    last_hotkey = now;
    run_hotkey(key);
    return;
  }
  if(key < 0 || key > AK_P3_FIRE)
    return;
  set_event(key, state);
  if(key == AK_J0_FIRE)
    set_event(AK_P0_FIRE, state);
  else if(key == AK_J1_FIRE)
    set_event(AK_P1_FIRE, state);
}

void set_auto_fire(int mode)
{
  frontend_settings.auto_fire_mode = mode;
  if(frontend_settings.auto_fire_pressed == 1)
  {
    send_atari_key(fire_key(), 0);
    frontend_settings.auto_fire_pressed = 0;
  }
}

void run_hotkey(int key)
{
  FrontendSettings& s = frontend_settings;
  char text[64] = "";
  switch(key)
  {
    case AK_C_FPS:
      s.atari_view_fps = !s.atari_view_fps;
      std::snprintf(text, sizeof(text), "Frame rate %s", s.atari_view_fps ? "shown" : "hidden");
      break;
    case AK_C_JOY:
      s.psp_reverse_analog = !s.psp_reverse_analog;
      std::snprintf(text, sizeof(text), "D-pad and stick %s", s.psp_reverse_analog ? "swapped" : "as usual");
      break;
    case AK_C_RENDER:
      clear_screen_twice();
      s.atari_render_mode = s.atari_render_mode == 0 ? 1 : 0;
      std::snprintf(text, sizeof(text), "Picture %s", s.atari_render_mode ? "enlarged" : "normal");
      break;
    case AK_C_LOAD:
    {
      const int r = slot_load_current();
      std::snprintf(text, sizeof(text), r < 0 ? "Slot %d is empty" : r == 0 ? "Slot %d loaded" : "Can't load slot %d",
                    current_slot() + 1);
      break;
    }
    case AK_C_SAVE:
      std::snprintf(text, sizeof(text), slot_save_current() == 0 ? "Slot %d saved" : "Can't save slot %d",
                    current_slot() + 1);
      break;
    case AK_C_RESET:
      // Like the menu's "Reset Atari", asked first: the game keeps its name, so its saves
      // stay its own.
      if(play_confirmed("Reset ?"))
      {
        reset_atari();
        std::snprintf(text, sizeof(text), "Reset");
      }
      else
        std::snprintf(text, sizeof(text), "Not reset");
      break;
    case AK_C_AUTOFIRE:
      set_auto_fire(!s.auto_fire_mode);
      std::snprintf(text, sizeof(text), "Auto-fire %s", s.auto_fire_mode ? "on" : "off");
      break;
    case AK_C_INCFIRE:
      if(s.atari_auto_fire_period <= 18)
        ++s.atari_auto_fire_period;
      std::snprintf(text, sizeof(text), "Auto-fire period %d", int(s.atari_auto_fire_period) + 1);
      break;
    case AK_C_DECFIRE:
      if(s.atari_auto_fire_period > 0)
        --s.atari_auto_fire_period;
      std::snprintf(text, sizeof(text), "Auto-fire period %d", int(s.atari_auto_fire_period) + 1);
      break;
    case AK_C_SCREEN:
      // The message follows once the picture is written (the frame host says so).
      screenshot_countdown = 10;
      break;
    default:
      break;
  }
  if(text[0])
    osd_message(text);
}

void apply_pad_button(int index, int state)
{
  if(index < 0 || index >= BTN_COUNT)
    return;
  if(frontend_settings.psp_reverse_analog == 0)
  {
    if(index >= BTN_JOY_UP && index <= BTN_JOY_LEFT)
      index -= BTN_JOY_UP;
    else if(index <= BTN_LEFT)
      index += BTN_JOY_UP;
  }
  if(index == BTN_START)
  {
    if(state)
      vkbd_step();
    return;
  }
  if(index == BTN_SELECT)
  {
    if(state)
      open_main_menu();
    return;
  }

  int v = key_map[MAP_NORMAL][index];
  if(v < 0)
  {
    if(v == AK_L_MAPPING)
    {
      key_map_l_active = state;
      key_map_r_active = 0;
    }
    else if(v == AK_R_MAPPING)
    {
      key_map_r_active = state;
      key_map_l_active = 0;
    }
    return;
  }
  if(state)
  {
    int key = key_map_l_active ? key_map[MAP_L][index] : key_map_r_active ? key_map[MAP_R][index] : v;
    pressed_key[index] = key;
    send_atari_key(key, 1);
  }
  else
    send_atari_key(pressed_key[index], 0);
}

int input_frame()
{
  if(first_frame)
  {
    PadState pad;
    pad_poll(&pad);
    for(int i = 0; i < 13; ++i)
      press_edge[i] = release_edge[i] = false;
    first_frame = false;
    previous_pad = pad;
    if(first_menu)
      menu_screen_of_play();
    key_state_reset();
    return 0;
  }

  apply_cheats();

  if(typed_key_step())
    return 0;

  if(keyboard_shown)
  {
    vkbd_step();
    return 0;
  }

  // Releases seen last frame are delivered now, so a press shorter than a frame still
  // reaches the game for one whole frame.
  if(release_pending)
  {
    release_pending = false;
    for(int i = 0; i < 13; ++i)
    {
      if(release_edge[i])
      {
        press_edge[i] = release_edge[i] = false;
        apply_pad_button(i, 0);
      }
    }
  }

  controller_input_set_active(true);
  pad_read_edges();
  controller_input_set_active(false);

  for(int i = 0; i < 13; ++i)
  {
    if(press_edge[i])
    {
      press_edge[i] = false;
      apply_pad_button(i, 1);
    }
  }
  // After the presses, so a d-pad press turns a wheel in its own frame.
  controller_input_frame(previous_pad.buttons);
  for(int i = 0; i < 13; ++i)
    if(release_edge[i])
      release_pending = true;
  return 0;
}

void play_controls(PlayState& state)
{
  state.paused = play_paused;
  state.advance = play_advance;
  play_advance = false;
  state.rewind = play_rewind || chord_rewind;
  state.fast = play_fast_held || play_fast_on || chord_fast;
}

PlayState play_state()
{
  PlayState state = { play_paused, play_advance, play_rewind || chord_rewind,
                      play_fast_held || play_fast_on || chord_fast };
  return state;
}

void play_controls_reset()
{
  play_paused = play_advance = play_rewind = false;
  play_fast_held = play_fast_on = false;
  chord_held = chord_used = chord_rewind = chord_fast = false;
}

void input_set_menu(int (*menu)())
{
  menu_screen_of_play = menu ? menu : main_menu;
}

void input_restart()
{
  held = held_desktop = 0;
  joy_buttons = joy_hat = joy_axes = 0;
  joy_stick_x = joy_stick_y = 0;
  text_entry = false;
  pressed_latch = 0;
  latch_x = latch_y = 0;
  text_queue_clear();
  previous_pad = PadState{};
  for(int i = 0; i < 13; ++i)
    press_edge[i] = release_edge[i] = false;
  release_pending = false;
  hotkey_seen = false;
  autofire_seen = false;
  paddle[0] = paddle[1] = kPaddleRest;
  std::memset(paddle_frames, 0, sizeof(paddle_frames));
  first_frame = true;
  first_menu = true;
  keyboard_shown = false;
  vkeypad_close();
  typed_pending = vk_pending = false;
  vk_decode_seen = false;
  std::memset(pressed_key, 0, sizeof(pressed_key));
  std::memset(event_down, 0, sizeof(event_down));
  key_map_l_active = key_map_r_active = 0;
  play_controls_reset();
}

// ---- game pad configuration ----

PadConfig pad_config_defaults()
{
  PadConfig c;
  for(int i = 0; i < PAD_CONFIG_BUTTONS; ++i)
    c.button[i] = -1;
  // Buttons 0..7 in the documented order.
  const int order[8] = { BTN_X, BTN_A, BTN_Y, BTN_B, BTN_SELECT, BTN_START, BTN_LTRIGGER, BTN_RTRIGGER };
  for(int i = 0; i < 8; ++i)
    c.button[i] = order[i];
  c.stick_x = 2;
  c.stick_y = 3;
  c.dead_zone = 12000;
  return c;
}

namespace {
// A pad button by the name the keyboard menu shows (UP .. RTRIGGER, also L and R), or
// NONE; -2 when unknown.
int pad_button_by_name(const std::string& name)
{
  if(name == "NONE")
    return -1;
  if(name == "L")
    return BTN_LTRIGGER;
  if(name == "R")
    return BTN_RTRIGGER;
  for(int i = 0; i <= BTN_RTRIGGER; ++i)
    if(name == pad_button_names[i])
      return i;
  return -2;
}

bool whole_number(const std::string& text, int low, int high, int& value)
{
  if(text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = leadingDecimal(text);
  return value >= low && value <= high;
}
}

int read_pad_config(const char* path, PadConfig& config)
{
  std::FILE* f = path ? RegularFile::openStream(path) : nullptr;
  if(!f)
    return 0;
  int bad = 0, number = 0;
  char buffer[512];
  while(std::fgets(buffer, sizeof(buffer), f))
  {
    ++number;
    std::string line(buffer);
    const bool cut = !line.empty() && line.back() != '\n' && !std::feof(f);
    while(!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if(cut)
    {
      // Longer than any good line: skip the rest of it.
      int c;
      while((c = std::fgetc(f)) != EOF && c != '\n') {}
    }
    // "#" starts a comment, at the start of a line or after a value.
    line.erase(std::min(line.size(), line.find('#')));
    std::size_t start = line.find_first_not_of(" \t");
    if(start == std::string::npos)
      continue;
    line.erase(0, start);
    const std::size_t eq = line.find('=');
    std::string key = eq == std::string::npos ? line : line.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    for(std::string* t : { &key, &value })
    {
      while(!t->empty() && (t->back() == ' ' || t->back() == '\t'))
        t->pop_back();
      t->erase(0, std::min(t->size(), t->find_first_not_of(" \t")));
      for(char& ch : *t)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    }
    int n = 0, v = 0;
    bool ok = false;
    if(cut || eq == std::string::npos)
      ok = false;
    else if(key.compare(0, 6, "BUTTON") == 0 && whole_number(key.substr(6), 0, PAD_CONFIG_BUTTONS - 1, n))
    {
      v = pad_button_by_name(value);
      ok = v >= -1;
      if(ok)
        config.button[n] = v;
    }
    else if(key == "STICK_X" || key == "STICK_Y")
    {
      ok = whole_number(value, 0, 31, v);
      if(ok)
        (key == "STICK_X" ? config.stick_x : config.stick_y) = v;
    }
    else if(key == "DEADZONE")
    {
      ok = whole_number(value, 0, 32766, v);
      if(ok)
        config.dead_zone = v;
    }
    if(!ok)
    {
      ++bad;
      std::fprintf(stderr, "WARNING: %s line %d ignored: '%s'\n", path, number, line.c_str());
    }
  }
  std::fclose(f);
  return bad;
}

void set_pad_config(const PadConfig& config)
{
  pad_config = config;
  joy_buttons = joy_hat = joy_axes = 0;
  joy_stick_x = joy_stick_y = 0;
}

const PadConfig& current_pad_config()
{
  return pad_config;
}
