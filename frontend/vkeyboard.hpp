#ifndef VKEYBOARD_HPP
#define VKEYBOARD_HPP

// The on-screen keyboard: a 3 x 3 grid of cells chosen with the d-pad, four characters
// per cell chosen with Y, A, X, B, four layouts switched with the triggers. Drawn from a
// skin of twelve PNG images under "./graphics/<skin>/".
#include <SDL.h>
#include "input.hpp"

// Special codes of the layout table (besides plain characters).
enum
{
  VK_NONE = 0, VK_SELECT = 1, VK_START = 2,
  VK_DEL = 9, VK_NL = 10, VK_TAB = 14, VK_CLR = 17, VK_TOP = 18,
  VK_LDA = 23, VK_LDB = 24, VK_RDA = 25, VK_RDB = 26, VK_X27 = 27, VK_SEL = 28, VK_RST = 29
};

#define VKBD_SIZE 150         // the overlay is about 150 x 150 pixels
#define VKBD_CELL_PITCH 43
#define VKBD_SELECT_SIZE 64
#define VKBD_MAX_SKINS 128

// [layout][row y][column x][button Y, A, X, B]
extern const int32_t vkbd_layout[4][3][3][4];

int vkbd_decode(const PadState& pad);
// Takes the buttons held now as already seen, so the press that opened the keyboard
// does not also act on it.
void vkbd_prime(const PadState& pad);
// Set when the cell or a switch changed since the last draw.
bool vkbd_needs_redraw();
void vkbd_draw(int full);
void vkbd_place(int dx, int dy);
void vkbd_init(SDL_Surface* screen);
// Loads the current skin once. At start-up there is no fallback: a missing skin
// directory or image prints the reason and gives false (screen_init fails, and the
// program ends with status 1).
bool vkbd_load_skin();
// Loads the current skin again (after the skin index changed). When the new images
// cannot be loaded the previous skin stays in use: returns 0 loaded, 1 kept the old one.
int vkbd_reload_skin();
int vkbd_key_code(int typed);

// Skin list for the keyboard menu: names end in "/".
int vkbd_skin_count();
const char* vkbd_skin_name(int index);
int vkbd_skin_index();
// The skin to choose when the skins are read (the name of its directory, as kept in
// "global.cfg"); "default" or the first one when it is missing.
void vkbd_prefer_skin(const char* name);
// Steps the skin (+1 / -1, wrapping) and reloads; on failure the old skin stays.
int vkbd_step_skin(int step);

// Current layout (c + 2 s) mod 4, the cell position and the position on the screen.
int vkbd_layout_in_use();
void vkbd_cell(int* x, int* y);
void vkbd_position(int* x, int* y);
// Switches, cell and button memory back to their start values (tests, new sessions).
void vkbd_reset_state();
// Frees the images and forgets the skin list (read again on the next load).
void vkbd_free_skin();

#endif
