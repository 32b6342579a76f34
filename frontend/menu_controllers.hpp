#ifndef MENU_CONTROLLERS_HPP
#define MENU_CONTROLLERS_HPP

// The Controllers screen: which controller each port of the running game holds (Auto:
// the one its record or the program's detection chose), the mouse's sensitivity, and
// the keys that play each kind. A choice holds for the game until another is loaded.
#include "menu.hpp"

enum { CTL_LEFT, CTL_RIGHT, CTL_SENSITIVITY, CTL_BACK, CTL_ITEM_COUNT };

// The choices a port offers, in the order RIGHT steps through them; 0 is Auto.
enum { CTL_CHOICE_COUNT = 12 };
extern const char* const controller_choice_names[CTL_CHOICE_COUNT];

int controllers_menu();
// The choice in a port (0 Auto), and setting it (applied to the running game at once;
// Auto plugs in the game record's controller again).
int controller_choice(int port);
void set_controller_choice(int port, int choice);

#endif
