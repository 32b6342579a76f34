#ifndef MENU_JOYSTICK_HPP
#define MENU_JOYSTICK_HPP

// The joystick menu: active player, d-pad/analog swap, auto-fire and paddles of the
// current game, edited on a working copy (A discards it, SELECT and "Back to Menu" apply
// it), loaded from and saved to the game's ".joy" file.
#include "menu.hpp"

enum
{
  JM_PLAYER, JM_SWAP_ANALOG, JM_FIRE_PERIOD, JM_FIRE_MODE, JM_PADDLE, JM_PADDLE_SPEED,
  JM_LOAD, JM_SAVE, JM_RESET, JM_BACK,
  JM_ITEM_COUNT
};

// Runs the menu until it is left; always 1.
int joystick_menu();

int joystick_menu_item();
void joystick_menu_set_item(int item);
// The menu's screen: its items show the working copy while the menu runs.
MenuScreen joystick_menu_screen();

#endif
