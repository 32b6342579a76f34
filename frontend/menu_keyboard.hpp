#ifndef MENU_KEYBOARD_HPP
#define MENU_KEYBOARD_HPP

// The keyboard menu: the virtual keyboard's skin and the three key-mapping sets, edited
// on a working copy (A discards it, SELECT and "Back to Menu" apply it), loaded from and
// saved to the game's ".kbd" file. START opens the virtual keyboard inside the menu to
// put a console key on the current row.
#include "menu.hpp"

enum
{
  KM_SKIN, KM_MAPPING,
  KM_FIRST_ROW, KM_LAST_ROW = KM_FIRST_ROW + 14,
  KM_LOAD, KM_SAVE, KM_SET_HOTKEYS, KM_RESET, KM_BACK,
  KM_ITEM_COUNT
};

// Runs the menu until it is left; always 1.
int keyboard_menu();

// Every entry of the current sets whose built-in default is a command (C_FPS..C_SCREEN)
// goes back to that default; the other entries stay.
void set_hotkeys();

// The text a mapping value is shown with: the AtariKey name for 0..38, "UNASSIGNED",
// "L MAPPING", "R MAPPING" for -1, -2, -3, otherwise "KEY %d".
void key_value_text(int32_t value, char* text, int size);

int keyboard_menu_item();
void keyboard_menu_set_item(int item);
// The set shown and edited: MAP_NORMAL, MAP_L or MAP_R; kept for the run.
int keyboard_menu_set();
void keyboard_menu_show_set(int set);
// The menu's screen: its items show the working copy while the menu runs.
MenuScreen keyboard_menu_screen();

#endif
