#ifndef MENU_MAIN_HPP
#define MENU_MAIN_HPP

// The main menu (opened with SELECT) and the five save-state slots of the current game.
#include <cstdint>

enum
{
  MM_SCREENSHOT, MM_VOLUME, MM_LOAD_SLOT, MM_SAVE_SLOT, MM_DELETE_SLOT, MM_HELP,
  MM_LOAD_ROM, MM_COMMENT, MM_CHEATS, MM_KEYBOARD, MM_JOYSTICK, MM_CONTROLLERS, MM_SETTINGS,
  MM_RESET, MM_BACK, MM_EXIT,
  MM_ITEM_COUNT
};

// Runs the menu until the user goes back to the game; always 1.
int main_menu();

// Slot operations, 0 on success. A failed load leaves the running game as it was.
int slot_load(int slot);
int slot_save(int slot);
int slot_delete(int slot);
// For the hotkeys: load the current slot when it is used (-1 when it is not), save into it.
int slot_load_current();
int slot_save_current();

// Resets the console like "Reset Atari": the screen is cleared, the game and its name stay.
void reset_atari();
// During play, before an action that cannot be undone: the question over the game's
// picture with "press X to confirm !"; true when X answers, false for any other button.
bool play_confirmed(const char* question);

int main_menu_item();
void main_menu_set_item(int item);
int current_slot();
void set_current_slot(int slot);

// Draws the menu (over the background when asked); nothing is shown until a flip.
void draw_main_menu(bool background);
// A result message at (240, 200) over a freshly drawn menu, shown for one second.
void main_menu_message(const char* text, uint16_t colour);

#endif
