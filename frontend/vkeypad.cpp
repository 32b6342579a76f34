/*
 * Lets the pad work a twelve-key keypad drawn over the game, sending its keys to the core as
 * events. vkeypad_open starts a fresh State, vkeypad_step then takes one pad reading per frame,
 * and vkeypad_close ends it. Key events go out through hold(), which keeps state.held equal to the
 * key last sent as down for state.port.
 */
#include "vkeypad.hpp"

#include "controller_input.hpp"
#include "core_port.hpp"
#include "frontend.hpp"

namespace {

// Panel: a title line, then 4 rows of 3 keys; its right and bottom edges where the
// letters' keyboard has them in play (10 and 65 pixels from the screen's edges).
const int kPitchX = VKEYPAD_KEY_W + 6, kPitchY = VKEYPAD_KEY_H + 6;
const int kMargin = 9;
// 18 + 2 * 46 + 40 = 150 pixels, which puts the panel's left edge at x = 640.
const int kPanelW = 2 * kMargin + 2 * kPitchX + VKEYPAD_KEY_W;
const char* const kKeyNames[12] = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#" };
const uint32_t kDirections = PAD_UP | PAD_RIGHT | PAD_DOWN | PAD_LEFT;

struct State
{
  bool shown = false;
  int port = 0;
  int cursor = 4;       // the 5
  int held = -1;
  uint32_t previous = 0;
};
State state;

int panel_h() { return kMargin + cell_height + 4 + 3 * kPitchY + VKEYPAD_KEY_H + kMargin; }
int panel_x() { return 800 - 10 - kPanelW; }
int panel_y() { return 480 - 65 - panel_h(); }

bool port_has_keypad(int port) { return core_port().controller_type(port) == CK_KEYBOARD; }

// Sends events only on a change and releases the old key before pressing the new one, so at most
// one is down; -1 just releases. The event codes must run in kKeyNames order: key 9, the "*", is
// first + 9.
void hold(int key)
{
  if(key == state.held)
    return;
  const int first = state.port == 0 ? EV_K0_1 : EV_K1_1;
  if(state.held >= 0)
    core_port().set_event(first + state.held, 0);
  if(key >= 0)
    core_port().set_event(first + key, 1);
  state.held = key;
}

}  // namespace

bool vkeypad_wanted()
{
  return port_has_keypad(0) || port_has_keypad(1);
}

void vkeypad_open(const PadState& pad)
{
  // Sends no release, so an earlier keypad must have been ended with vkeypad_close.
  state = State();
  state.shown = true;
  state.port = !port_has_keypad(0) && port_has_keypad(1) ? 1 : 0;
  state.previous = pad.buttons;
}

bool vkeypad_shown()
{
  return state.shown;
}

int vkeypad_step(const PadState& pad, uint32_t tapped)
{
  if(!state.shown)
    return VKP_NONE;
  // Buttons newly down since the last step, plus taps that began and ended between two readings
  // and would otherwise be lost.
  const uint32_t pressed = (pad.buttons & ~state.previous) | tapped;
  state.previous = pad.buttons;
  if(pressed & (PAD_START | PAD_SELECT))
  {
    hold(-1);
    return (pressed & PAD_START) ? VKP_CLOSE : VKP_MENU;
  }
  if((pressed & (PAD_LTRIGGER | PAD_RTRIGGER)) && port_has_keypad(1 - state.port))
  {
    // Must come before the port changes, because hold() works out the release event from
    // state.port. If X is still down, the same key is pressed on the other port at the end of this
    // step.
    hold(-1);
    state.port = 1 - state.port;
  }
  if(pressed & kDirections)
  {
    // Adding 3 modulo 4 steps back one row without going negative: up from key 1 (the "2") gives
    // row 3, key 10 (the "0").
    int row = state.cursor / 3, column = state.cursor % 3;
    if(pressed & PAD_UP) row = (row + 3) % 4;
    if(pressed & PAD_DOWN) row = (row + 1) % 4;
    if(pressed & PAD_LEFT) column = (column + 2) % 3;
    if(pressed & PAD_RIGHT) column = (column + 1) % 3;
    state.cursor = 3 * row + column;
  }
  // The key under the cursor is down while X is held (a tap: for this frame).
  hold(((pad.buttons | tapped) & PAD_X) ? state.cursor : -1);
  return VKP_NONE;
}

void vkeypad_close()
{
  hold(-1);
  state.shown = false;
}

void vkeypad_key_box(int key, int* x, int* y)
{
  *x = panel_x() + kMargin + kPitchX * (key % 3);
  *y = panel_y() + kMargin + cell_height + 4 + kPitchY * (key / 3);
}

void vkeypad_draw()
{
  fill_box(panel_x(), panel_y(), kPanelW - 1, panel_h() - 1, map_color(48, 48, 48));
  draw_text(panel_x() + kMargin, panel_y() + kMargin - 2, state.port == 0 ? "Left keypad" : "Right keypad",
            map_color(255, 255, 255));
  for(int key = 0; key < 12; ++key)
  {
    int x, y;
    vkeypad_key_box(key, &x, &y);
    // The held colour is tested first, as a held key is normally also the one under the cursor.
    const uint16_t face = key == state.held ? map_color(255, 255, 0)
                        : key == state.cursor ? map_color(0, 255, 255)
                        : map_color(200, 200, 200);
    fill_box(x, y, VKEYPAD_KEY_W - 1, VKEYPAD_KEY_H - 1, face);
    draw_text(x + (VKEYPAD_KEY_W - cell_width) / 2, y + (VKEYPAD_KEY_H - cell_height) / 2, kKeyNames[key],
              map_color(0, 0, 0));
  }
}

int vkeypad_port() { return state.port; }
int vkeypad_cursor() { return state.cursor; }
int vkeypad_held() { return state.held; }
