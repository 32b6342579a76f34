#ifndef BRIDGE_HPP
#define BRIDGE_HPP

// The plain functions through which the frontend drives the emulator core. Each works
// on gOSystem; those that need a console report failure (or do nothing) without one.
#include <cstdint>
#include <string>

#include "core_port.hpp"

class HostSession;
class OSystemPSP;
extern OSystemPSP* gOSystem;

// The core's start-up: the host session (vcs_start_session), the user's game
// properties, frame buffer, sound, the game named on the command line or
// "./default.bin", then the main loop. The arguments were read by the program entry
// (frontend_set_launch).
// Returns 0, or 2 when an input movie could not be used and 3 when a movie played back
// showed another frame than it recorded (the program ends with that status).
int core_main(int argc, char* argv[]);
// An input movie for core_main: recorded from the start of the launch game into `record`,
// or played back from `play` (either may be empty); the launch game starts from the saved
// state `state` when one is named (a recording then starts there too).
void vcs_set_movie(const std::string& record, const std::string& play, const std::string& state = "");

// Makes the functions below the frontend's CorePort (vcs_start_session does it).
void install_bridge_port();

// The handheld's host session (host object, its settings, event handler, game
// database; the outputs are opened by the caller), gOSystem pointing at its host. One
// left from before is torn down first.
HostSession& vcs_start_session();
// Tears the session down (the host object first) and leaves SDL.
void vcs_shutdown();
// Draws the current frame at 2 x 1 pixels per TIA pixel into the frontend's 16-bit
// screen surface from its top-left pixel, rows 320 pixels apart. Nothing without a console.
void vcs_render_to_surface();
void vcs_reset();
void vcs_set_paddle_event(int event, int value);
void vcs_set_event(int event, int value);
bool vcs_peek(uint16_t address, uint8_t* value);
bool vcs_poke(uint16_t address, uint8_t value);
bool vcs_load_rom(const char* path);
// 0 on success, 1 on failure (no console, unreadable file, refused or corrupt state;
// a failed load leaves the machine as it was, a failed save keeps the old file).
int vcs_load_state(const char* file);
int vcs_save_state(const char* file);
// Holds the sound output back or lets it play; nothing without one.
void vcs_pause_sound(bool paused);
// The RAM's bus addresses, each byte once (see CorePort::ram_addresses).
int vcs_ram_addresses(uint16_t* addresses, int max);
bool vcs_game_record(GameRecord* record);
int vcs_save_game_record(const GameRecord* record);
int vcs_scheme_names(const char** names, int max);
// The controller kind in a port (Controller::Type), -1 without a console; a port's
// controller replaced by the named kind ("" = the game record's).
int vcs_controller_type(int port);
bool vcs_set_controller(int port, const char* kind);

#endif
