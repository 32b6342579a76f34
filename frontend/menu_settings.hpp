#ifndef MENU_SETTINGS_HPP
#define MENU_SETTINGS_HPP

// The settings menu: sound, frame-rate display, speed limiter, frame skip, render and
// flicker modes of the current game, edited on a working copy (A discards it, SELECT and
// "Back to Menu" apply it), loaded from and saved to the game's ".set" file; "Cartridge"
// opens the Cartridge screen (menu_cartridge.hpp).
#include "menu.hpp"

enum
{
  SM_SOUND, SM_FPS, SM_SPEED_LIMITER, SM_SKIP_FRAME, SM_RENDER, SM_FLICKER, SM_FFWD, SM_RUN_AHEAD, SM_START_LAST,
  SM_LOAD, SM_SAVE, SM_RESET, SM_CARTRIDGE, SM_BACK,
  SM_ITEM_COUNT
};

// Runs the menu until it is left; always 1.
int settings_menu();
// "Reset Settings !" over the menu, then the defaults (frame skip kept, screenshot
// number back to 0), refilled into the working copy when the menu is open.
void settings_reset();

int settings_menu_item();
void settings_menu_set_item(int item);
// The menu's screen: its items show the working copy while the menu runs.
MenuScreen settings_menu_screen();

#endif
