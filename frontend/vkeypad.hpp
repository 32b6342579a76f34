#ifndef VKEYPAD_HPP
#define VKEYPAD_HPP

// The virtual keyboard's keypad skin, which START opens in play instead of the letters
// while a port holds a keypad (Keyboard / Kid's Controller): that port's twelve keys
// drawn as the keypad is laid out (1 2 3, 4 5 6, 7 8 9, * 0 #), the d-pad moving the
// cursor a key at a time (wrapping), X holding the key under the cursor down for the
// game until X is let go, a trigger turning to the other port's keypad when both ports
// hold one, START closing it and SELECT opening the main menu.
#include "input.hpp"

#include <cstdint>

enum { VKP_NONE, VKP_CLOSE, VKP_MENU };

// Whether a port holds a keypad.
bool vkeypad_wanted();
// Opens on the left port's keypad (the right one's when only it has one), the cursor on
// 5, no key held; the buttons held in pad count as seen.
void vkeypad_open(const PadState& pad);
bool vkeypad_shown();
// One frame of the keypad: pad as read now and the presses since the last read that
// were already released again (each acts for one frame). Sends the keys' presses and
// releases to the core. VKP_CLOSE or VKP_MENU when START or SELECT was pressed (the
// held key is let go first).
int vkeypad_step(const PadState& pad, uint32_t tapped);
// Lets a held key go and hides the keypad.
void vkeypad_close();
// Draws the keypad at its place at the bottom right of the screen (over the game).
void vkeypad_draw();

// The port shown, the key under the cursor and the key held (0..11 row by row, -1: none).
int vkeypad_port();
int vkeypad_cursor();
int vkeypad_held();
// Where vkeypad_draw puts key k: the top left of its VKEYPAD_KEY_W x VKEYPAD_KEY_H box.
enum { VKEYPAD_KEY_W = 40, VKEYPAD_KEY_H = 30 };
void vkeypad_key_box(int key, int* x, int* y);

#endif
