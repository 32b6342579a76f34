#ifndef FRONTEND_HPP
#define FRONTEND_HPP

// The frontend's settings record, start-up and exit, the screen surfaces and the
// drawing primitives every menu uses. Colours are 5-6-5 values made with map_color; the
// primitives write them in the screen's format (5-6-5, or the 32-bit format of a 24- or
// 32-bit display, where each shows as the 16-bit screen's pixel converted would).
#include <cstdint>
#include <SDL.h>

#include "FrameBuffer.hpp"
#include "FrameBufferSoft.hpp"

#define FRONTEND_VERSION "1.1.0"

// Size of the fixed text fields below, terminator included.
#define FRONTEND_PATH_MAX 256

struct SaveSlot
{
  SDL_Surface* thumbnail;   // 280 x 200, 5-6-5; created at start-up, never freed
  uint8_t used;             // the slot's state file exists
  uint8_t has_thumbnail;    // thumbnail holds the slot's picture
  int32_t saved_time;       // modification time of the state file, seconds since the epoch
};

struct CheatEntry
{
  uint8_t state;            // 0 = empty entry
  uint16_t address;
  uint8_t value;
  char comment[26];         // at most 25 characters
};

struct FrontendSettings
{
  SaveSlot slots[5];
  CheatEntry cheats[10];
  int32_t comment_present;
  char game_name[FRONTEND_PATH_MAX];
  char home_dir[FRONTEND_PATH_MAX];
  int32_t screenshot_number;
  int32_t psp_reverse_analog;
  int32_t atari_view_fps;
  int32_t measured_fps;
  int32_t active_player;
  int32_t atari_flicker_mode;
  int32_t atari_snd_enable;
  int32_t atari_render_mode;
  int32_t atari_speed_limiter;
  int32_t psp_skip_max_frame;
  int32_t skip_countdown;
  int32_t atari_paddle_enable;
  int32_t atari_paddle_speed;
  int32_t auto_fire_mode;
  int32_t auto_fire_pressed;
  int32_t atari_auto_fire_period;
  char font_filename[FRONTEND_PATH_MAX];
  char rom_directory[FRONTEND_PATH_MAX];
  int32_t font_size;
  // Fast-forward: frames emulated per shown frame, 2..10, or 0 as fast as possible.
  int32_t ffwd_speed;
  // Run-ahead: 0 (off), 1 or 2 frames.
  int32_t run_ahead;
  // 1: a start without a game named starts the last game played (as --last does).
  int32_t start_last;
};

extern FrontendSettings frontend_settings;

// Sound volume 0..100 (initially 50); read by the sound output's callback.
extern int frontend_volume;
// The sound switch (atari_snd_enable) and frontend_volume, for the sound output, which
// asks at every fragment on its own thread.
void frontend_sound_level(bool& enabled, int& volume);

// Frames until the pending screenshot is written (0 = none); see take_screenshot.
extern int screenshot_countdown;

// Font cell: the rendered size of "W" in the TrueType font (8 x 8 before it is opened).
extern int cell_width;
extern int cell_height;

// ---- start-up and exit ----
// Defaults, SDL, screen, font, splash, virtual keyboard, the files of the game "default".
// 1 on success; 0 when the screen or the font could not be opened (already reported on
// stderr), and the program should then end with status 1.
int frontend_init();
// SDL, video mode, font, surfaces, splash, virtual keyboard. 1 on success, 0 when SDL,
// the video mode or the font cannot be opened (a line on stderr says which).
int screen_init();
// Asks the program to end with status (a later request keeps the first status): every
// screen returns at its next read of the pad, no more frames are shown, the main loop
// ends and the core shuts down; then the program entry calls frontend_exit. Input
// (the menu's exit, the window's close button) never ends the process itself.
void frontend_request_exit(int status);
bool frontend_exit_requested();
int frontend_exit_status();
// Writes "global.cfg", closes the font and SDL, and returns status for main to return.
int frontend_exit(int status);
// The desktop command line: a game to start instead of "./default.bin" (straight into
// play, no splash wait, no menu) and a window factor 1..4 (0: VCSPLAY_SCALE or 1). Set
// before frontend_init.
void frontend_set_launch(const char* rom, int scale);
// --last: with no game named, the last game played (global.cfg's recent list) starts;
// the setting start_last does the same. Set before frontend_init.
void frontend_set_launch_last(bool on);
// The video mode's depth: 0 follows the display (32 bits on a 24- or 32-bit one, else 16),
// 16 or 32 asks for that one (SDL's dummy driver names no depth). Set before screen_init.
void frontend_set_depth(int bits);
// Loads the game named on the command line like the browser does (name, per-game files,
// ROM directory). False when none was named or it failed; a failure is told in one line
// on stderr and the start goes on as without one (bundled game, main menu).
bool frontend_load_launch_rom();
// Full screen on or off at run time (F11, Alt+Return): the picture as large as fits the
// display, centred. 0 done, 1 the mode could not be changed (the old one is kept).
int toggle_full_screen();
bool screen_is_full();
// Video pixels per screen pixel in each direction, and the video surface itself.
int screen_scale();
SDL_Surface* video_surface();
// Sets the defaults of the record (step 1 and 2 of start-up), no exit requested; no SDL
// involved.
void frontend_defaults();
// Joystick options back to their defaults (also the joystick menu's reset).
void joystick_defaults();
// The "global.cfg" values before the file is read: ROM directory, font file and size.
void global_defaults();

// Clock used by the frontend and the frame driver: microseconds, wrapping at 2^32, so
// only differences (uint32_t(now - then)) are meaningful. Tests may install their own.
uint32_t frontend_ticks();
void frontend_sleep(uint32_t usec);
void frontend_set_clock(uint32_t (*ticks)(), void (*sleep)(uint32_t));

// The frame driver's view of the frontend (input step, picture options, this clock,
// the screen, the overlays): the program's host object gives it to its frame buffer.
FrameBuffer::Host& frontend_frame_host();
// The same host's account of what the frontend drew on the screen, so that a frame is
// drawn and shown only where it changed: the program gives it to its frame buffer too.
FrameBufferSoft::ScreenTracker& frontend_screen_tracker();

// ---- surfaces ----
SDL_Surface* screen_surface();       // 800 x 480, 16 or 32 bits; null before screen_init
SDL_Surface* backbuffer_surface();   // 320 x 300, 5-6-5
SDL_Surface* browser_thumbnail();    // 280 x 200, 5-6-5
SDL_Surface* empty_thumb_image();    // "./thumb.png", screen format, null when missing
uint16_t* screen_pixel(int x, int y);   // null unless the screen is 16-bit
// The screen's pixel at (x, y) as 5-6-5 at either depth (0 outside the screen).
uint16_t screen_colour_at(int x, int y);
uint16_t* backbuffer_pixel(int x, int y);
int backbuffer_pitch();              // in pixels: 320
// A new w x h surface in 5-6-5 (thumbnails, the back buffer); the caller frees it.
SDL_Surface* create_surface_565(int w, int h);
// The screen as a new 5-6-5 surface, as a 16-bit screen holds it; null without a screen.
SDL_Surface* screen_copy_565();

uint16_t map_color(uint8_t r, uint8_t g, uint8_t b);
// Takes a loaded image and returns it in the screen's pixel format (images with an
// alpha channel keep it), freeing the original when a copy was made. Unchanged when
// there is no screen yet.
SDL_Surface* convert_to_screen(SDL_Surface* image);

// ---- drawing (nothing is shown until flip) ----
// Shows the whole screen. The frames of a game are shown by the frame host, which sends
// only the lines the frame changed and what the primitives drew since the last flip.
void flip();
// Tells the frame host that the box (w x h pixels at x, y) of the screen was drawn on by
// other means than the primitives here (the virtual keyboard's images).
void screen_drawn(int x, int y, int w, int h);
void screen_fill(uint16_t colour);
void backbuffer_fill(uint16_t colour);
void clear_screen_twice();
void draw_text(int x, int y, const char* text, uint16_t colour);
void draw_char_cursor(int x, int y, uint16_t fg, uint16_t bg, int ch, int cursor);
int draw_label(int x, int y, const char* label, uint16_t colour);
// Makes text exactly n characters long (blank-padded or cut); text must hold n + 1 bytes.
void pad_spaces(char* text, int n);
void blit(int x, int y, SDL_Surface* surface);
void draw_background();
void show_help_image();
void show_splash_image();
// Boxes cover x..x+w and y..y+h inclusive, clipped to the screen.
void restore_background_box(int x, int y, int w, int h);
void fill_box(int x, int y, int w, int h, uint16_t colour);
void invert_box(int x, int y, int w, int h, uint16_t colour);
void draw_bitmap_text(int x, int y, const char* text, uint16_t fg, uint16_t bg);

// ---- on-screen messages ----
// A line shown over the game for about two seconds (hotkeys, slots, screenshots, errors)
// without stopping it; a newer message replaces an older one. Drawn by the frame host.
void osd_message(const char* text);
// The message shown now, or "" once it has expired.
const char* osd_current();
// The window's title: "vcsplay - <game>" (just "vcsplay" for the bundled game).
void update_window_title();
const char* window_title();

// Drops the cached images; each loads again on its next use (tests, a new home).
void frontend_forget_images();

// Copies at most size - 1 bytes and terminates; returns false when src had to be cut.
bool copy_field(char* dest, const char* src, int size = FRONTEND_PATH_MAX);

#endif
