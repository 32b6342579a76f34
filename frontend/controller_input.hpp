#ifndef CONTROLLER_INPUT_HPP
#define CONTROLLER_INPUT_HPP

// The game's controllers other than the pad's joystick, played from a desktop's
// keyboard and mouse and from up to four game pads, while a game plays (the keys are
// the defaults; any of them can move, see controller_set_key):
//   keypad (left port)      number row 1-9, 0, "-" = *, "=" = #
//   keypad (right port)     numeric keypad 1-9, 0, "*" = *, "." = #
//   player 2 joystick       W A S D, fire Left Shift (the right port's controller)
//   extra buttons           Z and X (left port), Q and E (right port): the booster
//                           grip's trigger and booster, the Genesis pad's button C
//   mouse                   paddles (horizontal motion), driving (turns the wheel),
//                           trak-ball and mice (both axes); the right button is a
//                           mouse's right button; grabbed while such a game plays
//   game pads 2-4           player 2's joystick (pad 2: hat or first stick, buttons
//                           1-3 fire and the extras); paddles: pad N's first axis
//                           sets paddle N-1 (pad 1 too, and pad 1's analog stick)
//   the handheld's stick    (pointer motion while it is the stick) sets paddle 0
//                           where it leans while the left port holds paddles
//   CompuMate keyboard      letters, digits, Space, Return (Enter), "," and "."; Left
//                           Shift is its SHIFT, Tab its FUNC (the game takes both
//                           jacks, so player 2's keys are free); the virtual
//                           keyboard's letters, digits, space, newline, "," and "."
//                           press its keys too
// The d-pad's left/right also turn a driving controller's wheel and move a trak-ball
// or mouse. Ctrl with a letter stays the typed console key it always was.
#include <SDL.h>

#include <cstdint>

// The core's controller kinds (Controller::Type) and the events this unit sends, by
// the core's numbers (the bridge's test checks them).
enum ControllerKind
{
  CK_BOOSTER_GRIP, CK_DRIVING, CK_KEYBOARD, CK_PADDLES, CK_JOYSTICK, CK_GENESIS,
  CK_SAVEKEY, CK_ATARIVOX, CK_TRAKBALL, CK_ATARIMOUSE, CK_AMIGAMOUSE, CK_COMPUMATE, CK_COUNT
};
enum CoreEvent
{
  EV_J0_UP = 11, EV_J0_FIRE = 15, EV_J1_UP = 16, EV_J1_FIRE = 20,
  EV_P0_RESISTANCE = 21, EV_P0_FIRE = 22,
  EV_G0_PIN9 = 29, EV_G0_PIN5 = 30, EV_K0_1 = 33, EV_K1_1 = 45,
  EV_D0_CODE = 59, EV_D0_FIRE = 60, EV_D1_CODE = 63, EV_D1_FIRE = 64,
  EV_S0_C = 65, EV_M0_X = 67, EV_M0_Y = 68, EV_M0_BUTTON2 = 69, EV_M1_X = 70,
  // The CompuMate's keys row by row (1-0, Q-P, A-L Enter, Z-M , . Space), FUNC, SHIFT.
  EV_CM_1 = 75, EV_CM_FUNC = 115, EV_CM_SHIFT = 116
};
// The property values that name each kind (what CorePort::set_controller takes).
extern const char* const controller_kind_names[CK_COUNT];

// Offered each SDL event while a game plays (pad_read_edges' read); true when it was
// taken here.
bool controller_input_event(const SDL_Event& event);
// On only around the play-time read of the pad.
void controller_input_set_active(bool on);
// Once per played frame, after the pad was read: buttons are the pad's held buttons.
void controller_input_frame(uint32_t buttons);
// A typed character (the virtual keyboard's codes) pressed (down) or released on the
// CompuMate's keyboard; false when no CompuMate is plugged in or it has no such key.
bool controller_input_type(int code, bool down);
// Releases everything held here and lets the pointer go (before a menu, at reset).
void controller_input_reset();

// Mouse sensitivity 1..10 (5: a paddle's whole range in about 400 pixels).
int controller_input_sensitivity();
void controller_input_set_sensitivity(int value);

// The desktop keys above, one row each: the left keypad's twelve keys (1 2 3 4 5 6
// 7 8 9 * 0 #), the right keypad's twelve, player 2's up, down, left, right and fire,
// then the extra buttons (left 1, left 2, right 1, right 2).
enum
{
  CK_KEY_K0 = 0, CK_KEY_K1 = 12, CK_KEY_P2 = 24, CK_KEY_EXTRA = 29, CK_KEY_COUNT = 33
};
// The row's name as a file keeps it ("K0_1" .. "K0_#", "P2_UP", "X1_2") and as the
// screen shows it ("Left keypad 1", "Player 2 fire", "Right extra 2").
const char* controller_key_id(int row);
const char* controller_key_label(int row);
// The key symbol (SDLKey) a row plays on, now and by default.
int controller_key(int row);
int controller_key_default(int row);
void controller_keys_defaults();
// Whether a key belongs to the frontend itself (pad buttons, menu, play and window
// keys) and can never play a controller.
bool controller_key_reserved(int sym);
// Puts a key on a row. A reserved or unknown key is refused (-1, nothing changes); a
// key another row played on moves here and that row takes this row's old key (the
// other row's index is returned); otherwise CK_KEY_COUNT.
int controller_set_key(int row, int sym);

#endif
