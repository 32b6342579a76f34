#ifndef MENU_CARTRIDGE_HPP
#define MENU_CARTRIDGE_HPP

// The Cartridge screen (from the settings menu): what the running game is taken for —
// its MD5, bank-switching scheme, left and right controllers, TV format and visible
// window — edited on a working copy and saved as the player's own record for the game
// ("Save and restart": the records file keeps every other record, and the game starts
// again with the new one). A leaves without saving.
#include "menu.hpp"

enum
{
  CM_MD5, CM_TYPE, CM_LEFT, CM_RIGHT, CM_FORMAT, CM_XSTART, CM_WIDTH, CM_YSTART, CM_HEIGHT,
  CM_SAVE, CM_BACK,
  CM_ITEM_COUNT
};

// Runs the screen until it is left; always 1.
int cartridge_menu();

int cartridge_menu_item();
void cartridge_menu_set_item(int item);
MenuScreen cartridge_menu_screen();

#endif
