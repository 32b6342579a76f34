#ifndef CORE_PORT_HPP
#define CORE_PORT_HPP

// The frontend's only way to the running machine: one table of plain functions. The
// handheld layer installs its bridge functions at start-up; tests and fuzzers install
// their own. Until then (and for any entry left null) the table acts as if no game
// were loaded: reads and loads fail, events and resets go nowhere.
#include <cstdint>

// The running game's record as the Cartridge screen shows and edits it: texts as the
// game's properties spell them.
struct GameRecord
{
  char md5[33];
  char type[16];             // the scheme running (the detected one where no record says)
  char left[16], right[16];  // controllers: "JOYSTICK", "PADDLES", "KEYBOARD" ...
  char format[8];            // "NTSC" or "PAL"
  int xstart, width, ystart, height;   // the visible window
};

struct CorePort
{
  // Event identifiers and values as the core's event table has them; invalid ones are
  // ignored.
  void (*set_event)(int event, int value);
  void (*set_paddle_event)(int event, int value);
  void (*reset)();
  // Bus reads and writes of the cheats and the RAM search; false without a console or
  // where the address has no direct memory.
  bool (*peek)(uint16_t address, uint8_t* value);
  bool (*poke)(uint16_t address, uint8_t value);
  bool (*load_rom)(const char* path);
  // 0 on success, 1 on failure (a failed load leaves the machine as it was).
  int (*load_state)(const char* file);
  int (*save_state)(const char* file);
  // The current frame at 2 x 1 into the back buffer (thumbnails).
  void (*render_to_surface)();
  // Holds the sound output back while a menu is open (true), lets it play again (false).
  void (*pause_sound)(bool paused);
  // The bus addresses of the machine's RAM, each byte once (no mirror, no ROM): the
  // RIOT's 128 bytes $80-$FF, then a cartridge's RAM at the first address it is read
  // at. Writes at most max addresses and returns how many; 0 without a console.
  int (*ram_addresses)(uint16_t* addresses, int max);
  // The running game's record; false without a console.
  bool (*game_record)(GameRecord* record);
  // Saves the record as the player's own for the running game (in the records file,
  // every other record kept) and restarts the game with it: 0 done, 1 not saved, 2
  // saved but the game could not be restarted (it runs on as it was).
  int (*save_game_record)(const GameRecord* record);
  // The scheme names the core builds (at most max; returns how many), for choosing one.
  int (*scheme_names)(const char** names, int max);
  // The kind of controller in a port (0 left, 1 right) as the core numbers its kinds
  // (see controller_input.hpp); -1 without a console.
  int (*controller_type)(int port);
  // Plugs a controller of the named kind ("PADDLES", "GENESIS", ...) into a port; ""
  // plugs in the one the game's record names. False without a console.
  bool (*set_controller)(int port, const char* kind);
};

// The table in use.
const CorePort& core_port();
// Installs port (null entries act as without a game) and returns the one it replaces.
CorePort set_core_port(const CorePort& port);

#endif
