#ifndef GAMEFILES_HPP
#define GAMEFILES_HPP

// Per-game files of the frontend and the paths under the home directory.
//
// Every file the frontend writes goes through the core's FileReplacer (here
// write_file_replacing, PngWriter for pictures): the bytes go to a fresh temporary file beside the
// destination (created exclusively, mode 0666 less the umask), which is synced and
// renamed over it only when every write succeeded. A failed save therefore keeps the
// previous file whole. Every file it reads is opened through RegularFile (no FIFO or
// device, never blocking).
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Paths are built into buffers of this size (terminator included); a path that does
// not fit is an error, never a shortened path.
enum { GAME_PATH_MAX = 256 };

// ---- Safe replacement of a file ----

// The whole file in one call: 0 success, 1 failure (old file kept).
int write_file_replacing(const char* path, const std::string& bytes);

// ---- Paths ----

// snprintf into out; false (out emptied) when the result does not fit or formatting fails.
bool build_path(char* out, std::size_t size, const char* format, ...)
  __attribute__((format(printf, 3, 4)));
// "<home>/<dir>/<game>.<ext>" for the current game, e.g. ("set", "set") -> "./set/Pac.set".
bool game_file_path(char* out, std::size_t size, const char* dir, const char* ext);
// "<home>/save/sav_<game>_<n>.sta" and ".png".
bool slot_state_path(char* out, std::size_t size, int slot);
bool slot_picture_path(char* out, std::size_t size, int slot);
// Creates home_dir's sub-directories set, joy, kbd, cht, txt, save and scr when missing.
// true when all of them exist afterwards.
bool ensure_home_dirs();

// ---- Game name and slots ----

// The game name for a ROM file's name (directory and extension already removed; "" at
// start-up and on reset): a state file's name "sav_<game>_<digit>" gives back <game>,
// "" gives "default". Pure; the result has at most 255 characters.
std::string game_name_for(const char* file_name);
// Sets game_name from game_name_for, rescans the slots and the comment flag.
void derive_game_name(const char* file_name);
// Rescans the five slots of the current game (used, saved time, thumbnail).
void scan_slots();
// comment_present from whether the current game's comment file exists.
void rescan_comment_flag();
// Slot deletion: removes the state file (failure: 1, nothing else changes), clears the
// slot and removes its picture. 0 on success.
int slot_delete_files(int slot);

// ---- Key=value files ----

// Common line reader: lines cut at LF then CR, at most 511 characters kept, "#" comments
// and lines without "=" skipped. Calls fn(key, value) for the others (key unchanged).
// false when the file cannot be opened.
bool read_key_values(const char* path, void (*fn)(const char* key, const char* value, void* ctx),
                     void* ctx);
// Formatting of each file, exactly as written (also used by the tests).
std::string format_settings_file();
std::string format_joystick_file();
std::string format_keyboard_file();
std::string format_cheat_file();
std::string format_global_config();

// Loaders: 0 when read. The keyboard and joystick loaders return 1 when the file cannot
// be opened; the settings and cheat loaders treat it as empty and return 0.
// Values are clamped to the ranges the menus can set.
int load_settings_file(const char* path);
int load_joystick_file(const char* path);
int load_keyboard_file(const char* path);
int load_cheat_file(const char* path);
// Savers write the current game's file: 0 success, 1 failure (old file kept).
int save_settings_file();
int save_joystick_file();
int save_keyboard_file();
int save_cheat_file();
// For the current game: the player's global choices, then ".set", ".kbd", ".joy",
// ".cht" (start-up order).
void load_game_files();
// After a ROM load: the global choices, then ".kbd", ".joy", ".cht", ".set".
void load_game_files_after_rom();

// "global.cfg" in the current directory: rom_directory, font_filename, font_size, the
// volume, the virtual keyboard's skin and the player's choices of the settings and
// joystick options (what a game without its own ".set" / ".joy" plays with; a game's
// file wins for that game). read: 0 read, 1 missing; the choices read become the
// current values. write: 0 success, 1 failure.
int read_global_config();
int write_global_config();
// The current settings and joystick options become the player's global choices, each
// group unless the current game has its own file for it (its values are the game's).
// Called before another game's files replace them, and by write_global_config.
void remember_global_choices();

// The last games loaded (at most 10, the latest first, full paths), kept in global.cfg
// as "recent=" lines. A game loaded again moves to the front.
enum { RECENT_GAMES_MAX = 10 };
void remember_recent_game(const char* path);
const std::vector<std::string>& recent_games();
void forget_recent_games();

// ---- Shared cheat list "cheat.txt" ----

// Non-blank lines of the file, at most 8192; the single line "no cheat file found !" when
// the file is missing.
std::vector<std::string> read_cheat_list(const char* path);
// "%x-%x comment": true with address, value and comment (at most 25 characters).
bool parse_cheat_list_line(const char* line, unsigned& address, unsigned& value, std::string& comment);

// ---- Browser look-ups ----

// Rebuild the lists of comment names ("<home>/txt/*.txt") and saved-picture names
// ("<home>/save/sav_<name>_*.png"); the file browser calls them when it lists a directory.
void build_comment_list();
void build_saved_picture_list();
struct NamedFile
{
  std::string name;   // the game name the file belongs to
  std::string file;   // file name inside the directory
};
const std::vector<NamedFile>& comment_names();
const std::vector<NamedFile>& saved_picture_names();
// First line (at most 59 characters) of the comment of the ROM at rom_path: true with it.
bool comment_first_line(const char* rom_path, std::string& line);
// Loads a saved-slot picture of the ROM at rom_path into the browser thumbnail: true on success.
bool saved_picture_for(const char* rom_path);

#endif
