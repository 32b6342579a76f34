#ifndef INPUT_HPP
#define INPUT_HPP

// Pad input: the pad reader every menu uses, the typed-character queue, the three
// key-mapping sets, the per-frame input step, auto-fire, paddle emulation and hotkeys.
#include <cstdint>

// Button bits of PadState::buttons.
enum
{
  PAD_UP = 0x001, PAD_RIGHT = 0x002, PAD_DOWN = 0x004, PAD_LEFT = 0x008,
  PAD_Y = 0x010, PAD_B = 0x020, PAD_X = 0x040, PAD_A = 0x080,
  PAD_SELECT = 0x100, PAD_START = 0x200, PAD_LTRIGGER = 0x400, PAD_RTRIGGER = 0x800,
  PAD_JOY_FIRE = 0x1000
};

// Button indices of the mapping sets (bit = 1 << index for 0..12).
enum
{
  BTN_UP, BTN_RIGHT, BTN_DOWN, BTN_LEFT, BTN_Y, BTN_B, BTN_X, BTN_A,
  BTN_SELECT, BTN_START, BTN_LTRIGGER, BTN_RTRIGGER, BTN_JOY_FIRE,
  BTN_JOY_UP, BTN_JOY_RIGHT, BTN_JOY_DOWN, BTN_JOY_LEFT,
  BTN_COUNT
};

struct PadState
{
  uint32_t buttons;
  uint32_t time;      // microseconds (frontend_ticks)
  int16_t analog_x;
  int16_t analog_y;
};

// Values of the mapping sets. 0..28 are the core's event identifiers, 29..38 commands.
enum AtariKey
{
  AK_NONE, AK_ON, AK_OFF, AK_COLOR, AK_BW, AK_LDIFFA, AK_LDIFFB, AK_RDIFFA, AK_RDIFFB,
  AK_SELECT, AK_RESET,
  AK_J0_UP, AK_J0_DOWN, AK_J0_LEFT, AK_J0_RIGHT, AK_J0_FIRE,
  AK_J1_UP, AK_J1_DOWN, AK_J1_LEFT, AK_J1_RIGHT, AK_J1_FIRE,
  AK_P0_RESISTANCE, AK_P0_FIRE, AK_P1_RESISTANCE, AK_P1_FIRE,
  AK_P2_RESISTANCE, AK_P2_FIRE, AK_P3_RESISTANCE, AK_P3_FIRE,
  AK_C_FPS, AK_C_JOY, AK_C_RENDER, AK_C_LOAD, AK_C_SAVE, AK_C_RESET,
  AK_C_AUTOFIRE, AK_C_INCFIRE, AK_C_DECFIRE, AK_C_SCREEN,
  AK_COUNT,
  // Special values of the normal set.
  AK_UNASSIGNED = -1, AK_L_MAPPING = -2, AK_R_MAPPING = -3
};

enum { MAP_NORMAL, MAP_L, MAP_R, MAP_COUNT };

extern const char* const atari_key_names[AK_COUNT];   // "None" .. "C_SCREEN"
extern const char* const pad_button_names[BTN_COUNT]; // "UP" .. "JOY_LEFT"
extern const int32_t default_key_map[MAP_COUNT][BTN_COUNT];
extern int32_t key_map[MAP_COUNT][BTN_COUNT];
extern int key_map_l_active;
extern int key_map_r_active;

// Scan codes of the handheld's twelve buttons (index 0..11).
extern const int pad_scan_codes[12];

// The first game pad (SDL joystick 0): which pad button each of its buttons is, which
// axes are the analog stick (the hat and axes 0 and 1 are the d-pad), and how far an
// axis must move to count (of 32767).
enum { PAD_CONFIG_BUTTONS = 32 };
struct PadConfig
{
  int button[PAD_CONFIG_BUTTONS];   // a button index 0..11, or -1 for none
  int stick_x, stick_y;
  int dead_zone;
};
// Buttons 0..7 are X, A, Y, B, SELECT, START, L, R; the stick is axes 2 and 3.
PadConfig pad_config_defaults();
// Reads "key=value" lines into config: buttonN=NAME (N 0..31, NAME as the keyboard
// menu names pad buttons, or L, R, NONE), stick_x=N, stick_y=N, deadzone=N; "#" starts
// a comment. A bad line is reported on stderr and ignored. Returns the number of bad
// lines (0 also when the file does not exist).
int read_pad_config(const char* path, PadConfig& config);
void set_pad_config(const PadConfig& config);
const PadConfig& current_pad_config();

// Copies the built-in default sets into the current sets.
void key_map_defaults();

// ---- the pad reader ----
// Non-blocking; true when any button is held. The window's close button asks the
// program to end (frontend_request_exit); the waits below then return at once.
bool pad_poll(PadState* pad);
// Pointer motion counts as the analog stick only when on (the grabbed full-screen
// pointer of the handheld); an idle desktop mouse must not move the joystick.
void input_set_pointer_stick(bool on);
// Buttons pressed since the previous call, including ones already released again: a
// screen that reads the pad only now and then (a repeat delay, a slow frame) adds them
// to the held buttons so that every press acts once. pad_wait_release drops presses
// made before it, key_state_reset all of them.
uint32_t pad_take_presses();
// Waits for a press: a held button, or a tap that came and went within one read.
void pad_wait_any(PadState* pad);
// On while a screen reads text (the editor): Return and Space are then typed characters
// instead of the X button (Escape stays SELECT: back).
void pad_set_text_entry(bool on);
void pad_wait_release();

// Typed characters; -1 when the queue is empty.
int text_queue_pop();
void text_queue_push(int code);
void text_queue_clear();

// ---- play-time input ----
// Per-frame step called by the frame update; may run the menus before returning. The
// events reach the core through the CorePort.
int input_frame();
// Whether the first frame opens the main menu (on; a game named on the command line
// starts in play).
void input_set_first_menu(bool on);
bool vkbd_shown();
// Releases every Atari key still held, clears edge and L/R flags, paddles to 500000.
void key_state_reset();
void run_hotkey(int key);
void set_auto_fire(int mode);
void send_atari_key(int key, int state);
void apply_pad_button(int index, int state);
// The Atari key a typed or virtual-keyboard character presses, or -1.
int console_key_for_code(int code);
int paddle_resistance(int paddle);
// Paddle 0 or 1 to a resistance (clamped to the d-pad's range), sent to the core.
void paddle_set(int paddle, int value);
// How many times its base step a paddle turns in the n-th frame (1, 2, ...) a key or the
// d-pad has turned it without a break: 1 for 8 frames (fine aim), 2 up to frame 24,
// then 4, so a held key crosses the whole range in about half a second.
int paddle_acceleration(int frames);
// Whether this unit holds an event (0..28) pressed now (pad, typed or virtual key).
bool input_event_held(int key);
// Whether pointer motion is the analog stick (see input_set_pointer_stick).
bool input_pointer_is_stick();
// Input state back to how it is at program start (first-frame flag set); for tests.
void input_restart();
// The screen that SELECT (and the first frame) opens in play: the main menu, or for a
// test of the input alone another one (null: the main menu again).
void input_set_menu(int (*menu)());

// The player's play controls as the keys left them (desktop F5/Pause pause, F6 frame
// advance, F7 held rewind, F8 held or Shift+F8 fast-forward; the pad's L and R pressed
// together pause). Reading takes the frame-advance press.
struct PlayState
{
  bool paused, advance, rewind, fast;
};
void play_controls(PlayState& state);
// The same without taking the frame-advance press (what the overlay shows).
PlayState play_state();
void play_controls_reset();

#endif
