#ifndef MENU_CONTROLLERS_HPP
#define MENU_CONTROLLERS_HPP

// The Controllers screen: which controller each port of the running game holds (Auto:
// the one its record or the program's detection chose), the mouse's sensitivity, the
// desktop keys that play each kind and a screen to change them. A choice holds for the
// game until another is loaded; "Save for this game" keeps it in the game's settings
// file (read again whenever the game is loaded), the sensitivity is kept in global.cfg
// and the keys in the game's key-map file as soon as one is changed.
#include "menu.hpp"

enum { CTL_LEFT, CTL_RIGHT, CTL_SENSITIVITY, CTL_KEYS, CTL_SAVE, CTL_BACK, CTL_ITEM_COUNT };

// The choices a port offers, in the order RIGHT steps through them; 0 is Auto.
enum { CTL_CHOICE_COUNT = 12 };
extern const char* const controller_choice_names[CTL_CHOICE_COUNT];

int controllers_menu();
MenuScreen controllers_menu_screen();
// The choice in a port (0 Auto), and setting it (applied to the running game at once;
// Auto plugs in the game record's controller again; without a running game nothing is
// chosen).
int controller_choice(int port);
void set_controller_choice(int port, int choice);
// The choice a settings file names ("AUTO" or a controller_choice_names entry, any
// case), or -1.
int controller_choice_for_name(const char* name);

// The keys screen: the rows of one group of desktop keys (left keypad, right keypad,
// player 2, extras; LEFT/RIGHT on the first item change the group); X on a row waits
// for the key to put there (Escape or SELECT: keep the old one).
int controller_keys_menu();
MenuScreen controller_keys_menu_screen();
// The screens' current items (tests start a screen on a given one).
void controllers_menu_set_item(int item);
void controller_keys_menu_set_item(int group, int item);

#endif
