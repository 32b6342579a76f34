#ifndef MENU_CHEAT_HPP
#define MENU_CHEAT_HPP

// The cheat menu: the two-value RAM search, turning matches into cheats, editing,
// enabling and deleting the ten entries of the current game, importing entries from the
// shared list "cheat.txt", and loading and saving the game's ".cht" file.
#include <cstdint>

enum
{
  CM_SCAN_OLD, CM_SCAN_NEW, CM_POKE_VALUE, CM_ADD_CHEAT, CM_SAVE_RAM,
  CM_ENABLE, CM_ALL, CM_VALUE, CM_IMPORT, CM_EDIT, CM_DELETE,
  CM_LOAD, CM_SAVE, CM_RESET, CM_BACK,
  CM_ITEM_COUNT
};

// Runs the menu until it is left; always 1. The first visit of a run takes the memory
// snapshot; every visit runs the search.
int cheat_menu();

// The import list over the help image for one entry: X or B on a line "<address>-<value>
// comment" fills the entry (enabled) and ends the list, SELECT cancels. 1 when the entry
// was filled, 0 otherwise.
int cheat_import(int entry);

// Values kept between visits (for tests and the screens that show them).
int cheat_menu_item();
void cheat_menu_set_item(int item);
int cheat_menu_entry();                // the selected entry 0..9
void cheat_menu_set_entry(int entry);
struct CheatSearchValues
{
  uint8_t old_value, new_value, poke_value;   // 0x03 each at start
};
CheatSearchValues& cheat_search_values();
// The lines of "cheat.txt" as the import list shows them (read on first use).
int cheat_list_size();

#endif
