#ifndef MENU_HPP
#define MENU_HPP

// The menu engine every list-of-items screen runs on (main menu, settings, joystick and
// keyboard menus). A screen is a table of MenuItem rows plus one MenuScreen record; the
// screen's own unit keeps both and its current item (process-wide, kept between visits):
//
//   int32_t gCopy[2];                                 // the working copy
//   MenuResult sound_act(int step) { gCopy[0] = menu_wrap(gCopy[0], step, 0, 1); return MENU_STAY; }
//   void sound_value(char* text, int size) { menu_yes_no(text, size, gCopy[0]); }
//   const MenuItem kItems[] = {
//     { "Sound enable       :", sound_value, 4, sound_act, false },
//     ...
//     { "Back to Menu", nullptr, 0, menu_apply_act, false },
//   };
//   int gItem = 6;
//   MenuScreen screen() { MenuScreen s = menu_screen(kItems, 10, &gItem, 340, 220);
//                         s.enter = fill_copy; s.apply = apply_copy; s.reset = reset;
//                         s.leave = menu_clear_twice; return s; }
//   int settings_menu() { return menu_run(screen()); }
//
// menu_run: enter, wait until no button is held, then repeatedly draw the menu (over the
// background after an action, without it after a cursor move) and wait for a button set
// that differs from the last one acted on, or for the same set held more than 150 ms
// (auto-repeat). Then, in this order:
//   - `buttons`, when set, sees the set first (triggers, START, an open keyboard) and may
//     take it by returning true with its result;
//   - a set containing RTRIGGER, when `reset` is set: reset, apply (when set), leave;
//   - exactly RIGHT, LEFT, X or B: the current item's act with +1, -1 or 0;
//   - a set containing UP / DOWN: the previous / next item, wrapping at both ends;
//   - a set containing A: leave; SELECT: `apply` (when set), then leave.
// An act's result says what follows: MENU_STAY, MENU_NO_REPEAT (the next read does not
// wait for a change: after a sub-screen, or a value meant to change at every redraw),
// MENU_LEAVE, or MENU_APPLY (apply, then leave). Leaving waits until no button is held,
// then runs `leave`.
//
// A sub-screen opened from an act returns to the loop, which redraws over the background.
// Messages go through menu_message at the screen's own position. A screen the main menu
// opens is one entry of its screen table (menu_main.cpp).
#include <cstdint>

#include "frontend.hpp"
#include "input.hpp"

enum MenuResult { MENU_STAY, MENU_NO_REPEAT, MENU_LEAVE, MENU_APPLY };

enum { MENU_MAX_ITEMS = 32, MENU_VALUE_MAX = 64 };

struct MenuItem
{
  const char* label;                      // drawn with draw_label
  void (*value)(char* text, int size);    // the value drawn after the label; null: none
  int width;                              // value made this wide with pad_spaces; 0: as it is
  MenuResult (*act)(int step);            // RIGHT +1, LEFT -1, X or B 0; null: nothing
  int gap_after;                          // blank lines that follow (true: one)
};

// Where the last draw put each item: its line's top and the column of its value.
struct MenuLayout
{
  int y[MENU_MAX_ITEMS];
  int column[MENU_MAX_ITEMS];
};

struct MenuScreen
{
  const MenuItem* items;
  int count;                              // at most MENU_MAX_ITEMS
  int* current;                           // the current item, kept by the screen's unit
  int message_x, message_y;               // where menu_message draws
  void (*background)();                   // full-screen picture under the menu
  // Optional hooks (null: the default).
  const char* (*label)(int item);         // a label that changes; default items[i].label
  uint16_t (*colour)(int item);           // colour of a non-current item; default (128,128,255)
  void (*extra)(const MenuLayout& layout);// draws more after the items (slots, overlays)
  bool (*buttons)(const PadState& pad, MenuResult* result);
  void (*reset)();                        // RTRIGGER's reset
  void (*enter)();
  void (*apply)();
  void (*leave)();
};

// A screen with the given table and message position, over the help image, no hooks.
MenuScreen menu_screen(const MenuItem* items, int count, int* current, int message_x, int message_y);

// The act of a "Back to Menu" item: apply and leave.
MenuResult menu_apply_act(int step);

// Runs the screen until it is left; always 1.
int menu_run(const MenuScreen& screen);

// Draws the screen (over its background when asked) and the "Game:" line; no flip.
void menu_draw(const MenuScreen& screen, bool background);
// A message over a freshly drawn menu at the screen's position, flipped; menu_message
// then shows it for one second.
void menu_show_message(const MenuScreen& screen, const char* text, uint16_t colour);
void menu_message(const MenuScreen& screen, const char* text, uint16_t colour);

uint16_t menu_yellow();   // (255, 255, 0): success
uint16_t menu_red();      // (255, 0, 0): failures and resets

// Both screen buffers black (the option menus' leave).
void menu_clear_twice();

// ---- helpers for option items ----
int32_t menu_clamp(int32_t v, int32_t lo, int32_t hi);
// Steps v by +1 for RIGHT (step > 0) and by -1 for LEFT, X and B: menu_wrap wraps
// around within lo..hi, menu_limit stops at the ends.
int32_t menu_wrap(int32_t v, int step, int32_t lo, int32_t hi);
int32_t menu_limit(int32_t v, int step, int32_t lo, int32_t hi);
void menu_yes_no(char* text, int size, int32_t v);
// A working copy of settings fields: each value copied in clamped to its item's range
// (whatever put it there), and stored back as it is.
struct MenuField
{
  int32_t FrontendSettings::*field;
  int32_t lo, hi;
};
void menu_fill_copy(const MenuField* fields, int count, int32_t* copy);
void menu_store_copy(const MenuField* fields, int count, const int32_t* copy);
// "Load ...": the file browser for the type; a loaded file runs `loaded` (refill the
// working copy) and says "File loaded !", a failure "Can't load file !".
MenuResult menu_load_file(const MenuScreen& screen, int type, void (*loaded)());
// "Save ...": save() (0 success) with "File saved !" or "Can't save file !".
MenuResult menu_save_file(const MenuScreen& screen, int (*save)());

// The pad reads of every menu and the browser: wait for a button set other than the one
// acted on last, for the same set held more than 150 ms since then, or for a press
// since the last read; a button pressed and already released again is in the result
// as if held, so every press acts once.
struct MenuPad
{
  uint32_t buttons;   // the set acted on last
  uint32_t time;      // when it was read
};
void menu_pad_start(MenuPad& pad);
void menu_pad_read(MenuPad& pad, PadState* out);
// The next read acts on any set at once (after a sub-screen or a message).
inline void menu_pad_no_repeat(MenuPad& pad) { pad.buttons = 0; }

#endif
