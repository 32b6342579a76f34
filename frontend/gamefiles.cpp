/*
 * Turns the frontend's settings, joystick options, key map, cheats and global choices into small
 * text files and back, and finds the files that belong to a game. The paths are built from
 * home_dir and game_name in frontend_settings, so derive_game_name has to run before a game's
 * files are loaded or saved. Two layers of values meet here: gGlobal holds the player's general
 * choices, and loading a game first copies them into frontend_settings, then lets the game's own
 * files override them. read_global_config therefore has to fill gGlobal before the first game is
 * loaded. The browser's look-ups work on two cached directory lists, which must be built before
 * they are asked.
 */
#include "gamefiles.hpp"

#include "cheats.hpp"
#include "frontend.hpp"
#include "controller_input.hpp"
#include "input.hpp"
#include "menu_controllers.hpp"
#include "vkeyboard.hpp"
#include "png_io.hpp"
#include "FileReplacer.hpp"
#include "RegularFile.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Subdirectories of home_dir that ensure_home_dirs creates. The path builders below spell the same
// names, so a new kind of file needs its directory added here too.
const char* const kHomeDirs[] = { "set", "joy", "kbd", "cht", "txt", "save", "scr" };

// Caches of the "txt" and "save" directories. They change only when build_comment_list or
// build_saved_picture_list runs again, so files added later stay unseen until then.
std::vector<NamedFile> gCommentNames;
std::vector<NamedFile> gPictureNames;

// A text shorter than the prefix ends the loop by itself: its terminator differs from the prefix's
// next character, so nothing behind it is read. The casts keep bytes above 127 from reaching
// tolower as negative values.
bool starts_with_nocase(const char* text, const char* prefix)
{
  for(; *prefix; ++text, ++prefix)
    if(std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix)))
      return false;
  return true;
}

bool ends_with_nocase(const std::string& text, const char* suffix)
{
  std::size_t n = std::strlen(suffix);
  // The size test comes first, since without it the subtraction would point before the start of a
  // text shorter than the suffix.
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

int clamp(int v, int lo, int hi)
{
  return v < lo ? lo : (v > hi ? hi : v);
}

// A whole field as an unsigned number in base 10 or 16: blanks around it allowed, at
// least one digit, nothing else (no sign), at most max. false otherwise.
bool parse_unsigned(const std::string& text, int base, unsigned long max, unsigned long& out)
{
  // Once a first non-blank exists a last one does too, so only the first needs the check. A blank
  // between digits is inside this range and fails as a non-digit.
  std::size_t i = text.find_first_not_of(" \t");
  std::size_t last = text.find_last_not_of(" \t");
  if(i == std::string::npos)
    return false;
  unsigned long v = 0;
  for(; i <= last; ++i)
  {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int digit;
    if(c >= '0' && c <= '9')
      digit = c - '0';
    else if(base == 16 && std::isxdigit(c))
      digit = std::tolower(c) - 'a' + 10;
    else
      return false;
    // v is at most max before each step, so it cannot wrap as long as max * base plus one digit
    // fits the type. With max 0xFF, "1FF" goes 1, 31, 511 and is refused at the third digit;
    // leading zeros do no harm.
    v = v * unsigned(base) + unsigned(digit);
    if(v > max)
      return false;
  }
  // Written only on success, so a refused field leaves the caller's variable as it was.
  out = v;
  return true;
}

// The name after the last "/" without its extension (from the last ".").
std::string rom_stem(const char* rom_path)
{
  // "roms/a.b.bin" gives "a.b", and ".bin" gives an empty name, which the callers below treat as
  // no match.
  const char* base = std::strrchr(rom_path, '/');
  std::string name = base ? base + 1 : rom_path;
  std::size_t dot = name.rfind('.');
  if(dot != std::string::npos)
    name.erase(dot);
  return name;
}

// Reads one line, cut at LF then CR, at most `limit` characters kept (the rest of a longer
// line is dropped). false at the end of the file.
bool read_line(FILE* fp, std::string& line, std::size_t limit)
{
  line.clear();
  int c;
  bool any = false;
  while((c = std::fgetc(fp)) != EOF)
  {
    // Set even for a lone LF, so that an empty line inside the file is told apart from the end of
    // the file.
    any = true;
    if(c == '\n')
      break;
    // Reading goes on past the limit, so the tail of a long line is not taken for a line of its
    // own.
    if(line.size() < limit)
      line.push_back(char(c));
  }
  if(!any)
    return false;
  // Cuts at the first CR wherever it stands, which handles CR LF endings and also drops whatever
  // follows a stray CR.
  std::size_t cr = line.find('\r');
  if(cr != std::string::npos)
    line.erase(cr);
  return true;
}

// The attribute sits on a separate declaration because GCC does not take it on a function
// definition; it lets the compiler check the arguments against the format.
std::string format_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_line(const char* format, ...)
{
  char buffer[600];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buffer, sizeof(buffer), format, ap);
  va_end(ap);
  if(n < 0)
    return std::string();
  // vsnprintf returns the full length without the terminator, so 599 characters still fit the
  // buffer while 600 need the second pass.
  if(std::size_t(n) < sizeof(buffer))
    return std::string(buffer, std::size_t(n));
  // One byte more than the text for vsnprintf's terminator, which the resize at the end takes off
  // again. The argument list was used up by the first pass and has to be started anew.
  std::string big(std::size_t(n) + 1, '\0');
  va_start(ap, format);
  std::vsnprintf(&big[0], big.size(), format, ap);
  va_end(ap);
  big.resize(std::size_t(n));
  return big;
}

// Saves the current game's file <home>/<dir>/<game>.<ext>.
int save_game_file(const char* dir, const char* ext, const std::string& bytes)
{
  char path[GAME_PATH_MAX];
  // Run before each save, so that a home without its directories gets them on first use. Its
  // result is not looked at; the write's own result decides what is returned.
  ensure_home_dirs();
  if(!game_file_path(path, sizeof(path), dir, ext))
    return 1;
  return write_file_replacing(path, bytes);
}

// Lists <home>/<dir> entries accepted by `pick`, sorted by file name.
void scan_names(const char* dir, bool (*pick)(const std::string& file, std::string& name),
                std::vector<NamedFile>& out)
{
  // Cleared before anything can fail, so a missing directory yields an empty list and not the
  // previous one.
  out.clear();
  char path[GAME_PATH_MAX];
  if(!build_path(path, sizeof(path), "%s/%s", frontend_settings.home_dir, dir))
    return;
  DIR* d = opendir(path);
  if(!d)
    return;
  while(struct dirent* e = readdir(d))
  {
    std::string file = e->d_name;
    // Skips "." and ".." along with hidden files.
    if(file.empty() || file[0] == '.')
      continue;
    std::string full = std::string(path) + "/" + file;
    struct stat st;
    // Only entries known to be directories are left out; when stat fails the name still goes to
    // pick.
    if(stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      continue;
    std::string name;
    if(pick(file, name))
      out.push_back(NamedFile{ name, file });
  }
  closedir(d);
  // readdir gives no particular order. Sorting by bytes makes the result repeatable, and both
  // look-ups rely on it: it decides which spelling of a comment file wins and which slot's picture
  // is tried first.
  std::sort(out.begin(), out.end(), [](const NamedFile& a, const NamedFile& b) { return a.file < b.file; });
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Safe replacement

int write_file_replacing(const char* path, const std::string& bytes)
{
  // Turns the replacer's success flag into the 0 / 1 status that the save functions return; a null
  // or empty path counts as a failure.
  return path && *path && FileReplacer::writeFile(path, bytes) ? 0 : 1;
}

// ---------------------------------------------------------------------------------------
// Paths

bool build_path(char* out, std::size_t size, const char* format, ...)
{
  if(!out || size == 0)
    return false;
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(out, size, format, ap);
  va_end(ap);
  // A result of exactly size characters is already cut, as the terminator needs a place. The
  // output is emptied so that a shortened path, which could name another file, is never left for
  // use.
  if(n < 0 || std::size_t(n) >= size)
  {
    out[0] = '\0';
    return false;
  }
  return true;
}

// With game "chess", dir "cht" and ext "cht" this gives "<home>/cht/chess.cht". False, with out
// emptied, when the path does not fit.
bool game_file_path(char* out, std::size_t size, const char* dir, const char* ext)
{
  return build_path(out, size, "%s/%s/%s.%s", frontend_settings.home_dir, dir,
                    frontend_settings.game_name, ext);
}

// The name has the form that game_name_for takes apart again: slot 3 of "chess" is
// "sav_chess_3.sta".
bool slot_state_path(char* out, std::size_t size, int slot)
{
  return build_path(out, size, "%s/save/sav_%s_%d.sta", frontend_settings.home_dir,
                    frontend_settings.game_name, slot);
}

// Differs from the state's path only in its extension, so a picture belongs to a state by name
// alone.
bool slot_picture_path(char* out, std::size_t size, int slot)
{
  return build_path(out, size, "%s/save/sav_%s_%d.png", frontend_settings.home_dir,
                    frontend_settings.game_name, slot);
}

// Carries on after a failure so that the other directories still get made; the result is true only
// when none failed. home_dir itself is not created, as mkdir makes a single level.
bool ensure_home_dirs()
{
  bool all = true;
  for(const char* sub : kHomeDirs)
  {
    char path[GAME_PATH_MAX];
    if(!build_path(path, sizeof(path), "%s/%s", frontend_settings.home_dir, sub))
    {
      all = false;
      continue;
    }
    struct stat st;
    if(stat(path, &st) == 0)
    {
      // Something that exists under the name but is not a directory counts as a failure and is
      // left alone.
      all = all && S_ISDIR(st.st_mode);
      continue;
    }
    // EEXIST means the directory appeared between the stat and this call, which is as good as
    // having made it.
    if(mkdir(path, 0755) != 0 && errno != EEXIST)
      all = false;
  }
  return all;
}

// ---------------------------------------------------------------------------------------
// Game name and slots

std::string game_name_for(const char* file_name)
{
  // Accepts a full path, a bare name or null; null ends up as "default" below.
  const char* base = file_name ? std::strrchr(file_name, '/') : nullptr;
  std::string part = base ? base + 1 : (file_name ? file_name : "");
  std::string name = part;
  if(part.size() > 4 && starts_with_nocase(part.c_str(), "sav_"))
  {
    // The last "_" separates the slot, so a game name may contain underscores itself. For
    // "sav_chess_3.sta" it stands at 9, and substr(4, 5) gives "chess". A name of any other form
    // is kept whole, extension included.
    std::size_t last = part.rfind('_');
    // The "_" of "sav_" is at 3: a later one is needed.
    if(last != std::string::npos && last >= 4 && last + 1 < part.size() &&
       part[last + 1] >= '0' && part[last + 1] <= '5')
      name = part.substr(4, last - 4);
  }
  // Cut to what the game_name field holds beside its terminator, so the later copy into it loses
  // nothing.
  if(name.size() > FRONTEND_PATH_MAX - 1)
    name.resize(FRONTEND_PATH_MAX - 1);
  // Reached for null, for a path ending in "/" and for "sav__2.sta", whose game part is empty. An
  // empty name would otherwise give files called just ".set" or ".kbd".
  if(name.empty())
    name = "default";
  return name;
}

// Rebuilds the slot records from the disk for the current game. Each record is reset first, so a
// slot without a state file shows nothing of the previous game.
void scan_slots()
{
  for(int n = 0; n < 5; ++n)
  {
    SaveSlot& slot = frontend_settings.slots[n];
    slot.used = 0;
    slot.has_thumbnail = 0;
    slot.saved_time = 0;
    char path[GAME_PATH_MAX];
    struct stat st;
    if(!slot_state_path(path, sizeof(path), n) || stat(path, &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    slot.used = 1;
    slot.saved_time = int32_t(st.st_mtime);
    // The state file alone makes a slot used; a missing or unreadable picture only leaves
    // has_thumbnail at 0. The path buffer is reused, as the state's path is no longer needed.
    if(slot.thumbnail && slot_picture_path(path, sizeof(path), n) &&
       png_read_into_surface(slot.thumbnail, path))
      slot.has_thumbnail = 1;
  }
}

// The name is stored first because the slot scan and the comment check build their paths from it.
// The game's settings, keys and cheats are not read here; load_game_files does that.
void derive_game_name(const char* file_name)
{
  std::string name = game_name_for(file_name);
  copy_field(frontend_settings.game_name, name.c_str());
  scan_slots();
  rescan_comment_flag();
  update_window_title();
}

void rescan_comment_flag()
{
  char path[GAME_PATH_MAX];
  struct stat st;
  // The conditional applies to the whole && expression, so a path that does not fit gives 0 just
  // like a missing file.
  frontend_settings.comment_present =
    game_file_path(path, sizeof(path), "txt", "txt") && stat(path, &st) == 0 ? 1 : 0;
}

// Returns 0 once the state file is gone, 1 for a slot outside 0..4 or a state that could not be
// removed.
int slot_delete_files(int slot)
{
  if(slot < 0 || slot > 4)
    return 1;
  char path[GAME_PATH_MAX];
  // The state goes first: if that fails, the picture and the record stay, and the slot remains
  // usable.
  if(!slot_state_path(path, sizeof(path), slot) || std::remove(path) != 0)
    return 1;
  SaveSlot& s = frontend_settings.slots[slot];
  s.used = 0;
  s.has_thumbnail = 0;
  s.saved_time = 0;
  // A slot may have no picture, so the result of this removal is not looked at.
  if(slot_picture_path(path, sizeof(path), slot))
    std::remove(path);
  return 0;
}

// ---------------------------------------------------------------------------------------
// Key=value files

bool read_key_values(const char* path, void (*fn)(const char* key, const char* value, void* ctx),
                     void* ctx)
{
  // False means the file could not be opened and fn was never called; an empty file still gives
  // true. The loaders use this difference to keep the current values.
  FILE* fp = path ? RegularFile::openStream(path) : nullptr;
  if(!fp)
    return false;
  std::string line;
  while(read_line(fp, line, 511))
  {
    if(line.empty() || line[0] == '#')
      continue;
    // The first "=" divides the line, so a value may hold more of them: "font_filename=a=b.ttf"
    // has the value "a=b.ttf". Blanks around key and value are kept.
    std::size_t eq = line.find('=');
    if(eq == std::string::npos)
      continue;
    std::string key = line.substr(0, eq);
    // Both pointers refer to strings that the next line overwrites, so a callback has to copy what
    // it wants to keep.
    fn(key.c_str(), line.c_str() + eq + 1, ctx);
  }
  std::fclose(fp);
  return true;
}

namespace {

// One option: its key in the files, the field it lives in and its inclusive range. The member
// pointer lets the same table drive both reading and writing.
struct IntKey
{
  const char* name;
  int32_t FrontendSettings::*field;
  int lo, hi;
};

// Ranges are those the settings and joystick menus can set.
const IntKey kSettingsKeys[] = {
  { "psp_skip_max_frame", &FrontendSettings::psp_skip_max_frame, 0, 25 },
  { "atari_view_fps", &FrontendSettings::atari_view_fps, 0, 1 },
  { "atari_snd_enable", &FrontendSettings::atari_snd_enable, 0, 1 },
  { "atari_render_mode", &FrontendSettings::atari_render_mode, 0, 1 },
  { "atari_flicker_mode", &FrontendSettings::atari_flicker_mode, 0, 3 },
  { "atari_speed_limiter", &FrontendSettings::atari_speed_limiter, 0, 60 },
};

// Options kept in a game's ".joy" file, and as general choices in "global.cfg".
const IntKey kJoystickKeys[] = {
  { "psp_reverse_analog", &FrontendSettings::psp_reverse_analog, 0, 1 },
  { "atari_auto_fire_period", &FrontendSettings::atari_auto_fire_period, 0, 19 },
  { "atari_paddle_speed", &FrontendSettings::atari_paddle_speed, 1, 3 },
  { "atari_paddle_enable", &FrontendSettings::atari_paddle_enable, 0, 1 },
};

// Kept in "global.cfg" only: how the desktop's play keys behave.
const IntKey kPlayKeys[] = {
  { "ffwd_speed", &FrontendSettings::ffwd_speed, 0, 10 },
  { "run_ahead", &FrontendSettings::run_ahead, 0, 2 },
  { "start_last", &FrontendSettings::start_last, 0, 1 },
};

// Wraps a table for the void* context of read_key_values, so that set_int_key can serve several of
// them.
struct IntKeyTable
{
  const IntKey* keys;
  std::size_t count;
};

// Stores the value if the table has the key and ignores unknown keys. A value out of range is
// brought to the nearest limit: atari_speed_limiter=90 becomes 60. When a key comes twice, the
// later line wins.
void set_int_key(const char* key, const char* value, void* ctx)
{
  const IntKeyTable* table = static_cast<const IntKeyTable*>(ctx);
  for(std::size_t i = 0; i < table->count; ++i)
    if(strcasecmp(key, table->keys[i].name) == 0)
      frontend_settings.*(table->keys[i].field) =
        clamp(leadingDecimal(value), table->keys[i].lo, table->keys[i].hi);
}

// Reads the live values in frontend_settings. The general choices in gGlobal are written
// separately by format_global_config.
std::string format_int_keys(const IntKey* keys, std::size_t count)
{
  std::string out;
  for(std::size_t i = 0; i < count; ++i)
    out += format_line("%s=%d\n", keys[i].name, int(frontend_settings.*(keys[i].field)));
  return out;
}

// Font sizes the TrueType renderer and the menus' layout cope with.
const int kFontSizeMin = 6, kFontSizeMax = 72;

// These counts also size the arrays of GlobalChoices, so a new table row gets its place there
// without further changes.
const std::size_t kSettingsCount = sizeof(kSettingsKeys) / sizeof(kSettingsKeys[0]);
const std::size_t kJoystickCount = sizeof(kJoystickKeys) / sizeof(kJoystickKeys[0]);

// The player's own choices of the settings and joystick options, kept in "global.cfg":
// what a game without its own ".set" or ".joy" file plays with. A game's file wins for
// that game and changes nothing here.
struct GlobalChoices
{
  // Entry i belongs to row i of the matching key table. The pairing exists in memory only, since
  // the file stores names, so rows may be reordered.
  int32_t settings[kSettingsCount];
  int32_t joystick[kJoystickCount];
};
// All zeros until read_global_config seeds it. Applying it earlier would put zeros into the
// settings, even where a range starts at 1 as for atari_paddle_speed.
GlobalChoices gGlobal;
// Paths of the games last played, newest first, without an entry beyond RECENT_GAMES_MAX.
std::vector<std::string> gRecent;

void copy_to_global(const IntKey* keys, std::size_t count, int32_t* into)
{
  for(std::size_t i = 0; i < count; ++i)
    into[i] = frontend_settings.*(keys[i].field);
}

void copy_from_global(const IntKey* keys, std::size_t count, const int32_t* from)
{
  for(std::size_t i = 0; i < count; ++i)
    frontend_settings.*(keys[i].field) = from[i];
}

// True when the key belongs to the table, even if the value had to be clamped, so the caller knows
// to stop looking in further tables.
bool set_global_int(const char* key, const char* value, const IntKey* keys, std::size_t count, int32_t* into)
{
  for(std::size_t i = 0; i < count; ++i)
    if(strcasecmp(key, keys[i].name) == 0)
    {
      into[i] = clamp(leadingDecimal(value), keys[i].lo, keys[i].hi);
      return true;
    }
  return false;
}

// Tells only that something exists under the name; whether it can be read plays no part.
bool game_has_file(const char* dir, const char* ext)
{
  char path[GAME_PATH_MAX];
  struct stat st;
  return game_file_path(path, sizeof(path), dir, ext) && stat(path, &st) == 0;
}

// Handles one line of "global.cfg". Settings and joystick options go into gGlobal and reach
// frontend_settings only through apply_global_choices; the strings, font size, volume and play
// keys take effect at once.
void set_global_key(const char* key, const char* value, void*)
{
  // Strings are stored whole: one too long for its field is refused, not cut.
  if(strcasecmp(key, "rom_directory") == 0)
  {
    if(std::strlen(value) < FRONTEND_PATH_MAX)
      copy_field(frontend_settings.rom_directory, value);
  }
  else if(strcasecmp(key, "font_filename") == 0)
  {
    if(std::strlen(value) < FRONTEND_PATH_MAX)
      copy_field(frontend_settings.font_filename, value);
  }
  else if(strcasecmp(key, "font_size") == 0)
    frontend_settings.font_size = clamp(leadingDecimal(value), kFontSizeMin, kFontSizeMax);
  else if(strcasecmp(key, "volume") == 0)
    frontend_volume = clamp(leadingDecimal(value), 0, 100);
  else if(strcasecmp(key, "vkbd_skin") == 0)
    vkbd_prefer_skin(value);
  else if(strcasecmp(key, "mouse_sensitivity") == 0)
    controller_input_set_sensitivity(leadingDecimal(value));
  else if(strcasecmp(key, "recent") == 0)
  {
    // Appending keeps the file's order, which is newest first, so lines beyond the limit are the
    // oldest ones and are dropped.
    if(*value && gRecent.size() < RECENT_GAMES_MAX && std::strlen(value) < FRONTEND_PATH_MAX)
      gRecent.push_back(value);
  }
  else if(!set_global_int(key, value, kSettingsKeys, kSettingsCount, gGlobal.settings) &&
          !set_global_int(key, value, kJoystickKeys, kJoystickCount, gGlobal.joystick))
  {
    // The last table tried; a key it does not know either is ignored.
    IntKeyTable play{ kPlayKeys, sizeof(kPlayKeys) / sizeof(kPlayKeys[0]) };
    set_int_key(key, value, &play);
  }
}

// A key-map file as read: the three sets and the desktop's controller keys.
struct KeyboardFile
{
  int32_t sets[MAP_COUNT][BTN_COUNT];
  int keys[CK_KEY_COUNT];
};

// Fills the KeyboardFile given as ctx, not the live map, so that load_keyboard_file can install
// the result as a whole.
void set_keyboard_key(const char* key, const char* value, void* ctx)
{
  KeyboardFile* file = static_cast<KeyboardFile*>(ctx);
  int32_t (*sets)[BTN_COUNT] = file->sets;
  // "KEY_<row>=<key symbol>": a desktop key of the controllers; a frontend key or a
  // number that names no key leaves the row's default.
  if(starts_with_nocase(key, "KEY_"))
  {
    for(int row = 0; row < CK_KEY_COUNT; ++row)
      if(strcasecmp(key + 4, controller_key_id(row)) == 0)
      {
        const int sym = leadingDecimal(value);
        if(!controller_key_reserved(sym))
          file->keys[row] = sym;
      }
    // A "KEY_" line ends here even when no row matches, so it is never compared with the pad
    // button names.
    return;
  }
  // No pad button name starts with "L_" or "R_", so the prefix alone picks the set.
  int set = MAP_NORMAL;
  if(starts_with_nocase(key, "L_"))
    set = MAP_L;
  else if(starts_with_nocase(key, "R_"))
    set = MAP_R;
  // The two characters of "L_" or "R_" are skipped, because the button names are the same in the
  // three sets.
  const char* name = set == MAP_NORMAL ? key : key + 2;
  for(int i = 0; i < BTN_COUNT; ++i)
    if(strcasecmp(name, pad_button_names[i]) == 0)
    {
      int v = leadingDecimal(value);
      // Values outside what the keyboard menu can choose leave the default entry.
      if(v >= AK_R_MAPPING && v < AK_COUNT)
        sets[set][i] = v;
      return;
    }
}

// A settings file as read: the values go straight into the settings, the ports'
// controller choices (0 Auto) are kept until the whole file was read.
const char* const kControllerKeys[2] = { "left_controller", "right_controller" };
// ctx of set_settings_key. table names the options to store at once, choice collects one
// controller per port.
struct SettingsFile
{
  IntKeyTable table;
  int choice[2];
};

void set_settings_key(const char* key, const char* value, void* ctx)
{
  SettingsFile* file = static_cast<SettingsFile*>(ctx);
  for(int port = 0; port < 2; ++port)
    if(strcasecmp(key, kControllerKeys[port]) == 0)
    {
      // A negative result stands for a name that is not known; the port then keeps the choice
      // collected so far, and the rest of the file is still read.
      const int choice = controller_choice_for_name(value);
      if(choice >= 0)
        file->choice[port] = choice;
      else
        std::fprintf(stderr, "WARNING: unknown controller '%s' ignored\n", value);
      return;
    }
  set_int_key(key, value, &file->table);
}

}  // namespace

// Leaving out a port on Auto loses nothing, since load_settings_file starts both ports at 0 and a
// missing line reads back as Auto.
std::string format_settings_file()
{
  std::string out = format_int_keys(kSettingsKeys, sizeof(kSettingsKeys) / sizeof(kSettingsKeys[0]));
  // The ports' controllers, those not on Auto.
  for(int port = 0; port < 2; ++port)
    if(controller_choice(port) != 0)
      out += format_line("%s=%s\n", kControllerKeys[port], controller_choice_names[controller_choice(port)]);
  return out;
}

std::string format_joystick_file()
{
  return format_int_keys(kJoystickKeys, sizeof(kJoystickKeys) / sizeof(kJoystickKeys[0]));
}

// The pad map is written in full, but a controller key only when moved. Loading starts from the
// defaults, so the keys left out come back as such.
std::string format_keyboard_file()
{
  static const char* const kPrefixes[MAP_COUNT] = { "", "L_", "R_" };
  std::string out;
  for(int s = 0; s < MAP_COUNT; ++s)
    for(int i = 0; i < BTN_COUNT; ++i)
      out += format_line("%s%s=%d\n", kPrefixes[s], pad_button_names[i], int(key_map[s][i]));
  // The desktop's controller keys, those moved from their defaults.
  for(int row = 0; row < CK_KEY_COUNT; ++row)
    if(controller_key(row) != controller_key_default(row))
      out += format_line("KEY_%s=%d\n", controller_key_id(row), controller_key(row));
  return out;
}

// Empty entries are not written, so the list closes up on the next load: entries 0 and 3 come back
// as 0 and 1. An entry with state 1, address 0x80, value 10 and comment "lives" becomes
// "1,80,a,lives".
std::string format_cheat_file()
{
  std::string out;
  for(const CheatEntry& c : frontend_settings.cheats)
  {
    if(c.state == 0)
      continue;
    // The format is one line per entry: a line break inside a comment would split it.
    std::string comment(c.comment, strnlen(c.comment, sizeof(c.comment)));
    std::replace(comment.begin(), comment.end(), '\n', ' ');
    std::replace(comment.begin(), comment.end(), '\r', ' ');
    out += format_line("%d,%x,%x,%s\n", int(c.state), unsigned(c.address), unsigned(c.value), comment.c_str());
  }
  return out;
}

// Writes the general choices from gGlobal, not the values now in play, which may come from a
// game's own file. write_global_config brings gGlobal up to date first.
std::string format_global_config()
{
  std::string out = format_line("rom_directory=%s\n", frontend_settings.rom_directory) +
                    format_line("font_filename=%s\n", frontend_settings.font_filename) +
                    format_line("font_size=%d\n", int(frontend_settings.font_size));
  out += format_line("volume=%d\n", frontend_volume);
  out += format_line("mouse_sensitivity=%d\n", controller_input_sensitivity());
  const std::string skin = vkbd_skin_name(vkbd_skin_index());
  // Takes off one trailing "/", the comparison counting as 1 or 0: "blue/" is stored as "blue".
  if(!skin.empty())
    out += format_line("vkbd_skin=%s\n", skin.substr(0, skin.size() - (skin.back() == '/')).c_str());
  for(std::size_t i = 0; i < kSettingsCount; ++i)
    out += format_line("%s=%d\n", kSettingsKeys[i].name, int(gGlobal.settings[i]));
  for(std::size_t i = 0; i < kJoystickCount; ++i)
    out += format_line("%s=%d\n", kJoystickKeys[i].name, int(gGlobal.joystick[i]));
  out += format_int_keys(kPlayKeys, sizeof(kPlayKeys) / sizeof(kPlayKeys[0]));
  for(const std::string& game : gRecent)
    out += "recent=" + game + "\n";
  return out;
}

// Moves the path to the front or adds it there: with A, B, C in the list, B gives B, A, C. Paths
// are compared byte by byte, so two spellings of one file are two entries.
void remember_recent_game(const char* path)
{
  // A line break would split the "recent=" line in the file, and a path too long for the fixed
  // text fields would be refused when read back.
  if(!path || !*path || std::strlen(path) >= FRONTEND_PATH_MAX || std::strchr(path, '\n'))
    return;
  gRecent.erase(std::remove(gRecent.begin(), gRecent.end(), std::string(path)), gRecent.end());
  gRecent.insert(gRecent.begin(), path);
  if(gRecent.size() > RECENT_GAMES_MAX)
    gRecent.resize(RECENT_GAMES_MAX);
}

const std::vector<std::string>& recent_games() { return gRecent; }
void forget_recent_games() { gRecent.clear(); }

// Takes the values in play as general choices, but not where the game has its own file: those
// values are the game's and would otherwise spread to the others. The two groups are judged
// separately.
void remember_global_choices()
{
  if(!game_has_file("set", "set"))
    copy_to_global(kSettingsKeys, kSettingsCount, gGlobal.settings);
  if(!game_has_file("joy", "joy"))
    copy_to_global(kJoystickKeys, kJoystickCount, gGlobal.joystick);
}

// Overwrites the values in play, so it has to come before a game's own ".set" and ".joy" files are
// read.
void apply_global_choices()
{
  copy_from_global(kSettingsKeys, kSettingsCount, gGlobal.settings);
  copy_from_global(kJoystickKeys, kJoystickCount, gGlobal.joystick);
}

// Returns 0 whether or not the file could be read. Values change while the file is being read; the
// ports follow once it has ended.
int load_settings_file(const char* path)
{
  SettingsFile file{ { kSettingsKeys, sizeof(kSettingsKeys) / sizeof(kSettingsKeys[0]) }, { 0, 0 } };
  // A file read without a port's line plays that port on Auto; a missing one changes
  // nothing, like the values.
  if(!read_key_values(path, set_settings_key, &file))
    return 0;
  // The setter is called only for a port whose choice differs from the one in force.
  for(int port = 0; port < 2; ++port)
    if(controller_choice(port) != file.choice[port])
      set_controller_choice(port, file.choice[port]);
  return 0;
}

// Returns 1 when the file cannot be opened, in which case the options stay as they are; keys the
// file leaves out keep their values too.
int load_joystick_file(const char* path)
{
  IntKeyTable table{ kJoystickKeys, sizeof(kJoystickKeys) / sizeof(kJoystickKeys[0]) };
  return read_key_values(path, set_int_key, &table) ? 0 : 1;
}

// Returns 1 with the current map untouched when the file cannot be opened. Otherwise the new map
// is the defaults with the file's lines on top, not a mixture with the previous map.
int load_keyboard_file(const char* path)
{
  KeyboardFile file;
  std::memcpy(file.sets, default_key_map, sizeof(file.sets));
  for(int row = 0; row < CK_KEY_COUNT; ++row)
    file.keys[row] = controller_key_default(row);
  if(!read_key_values(path, set_keyboard_key, &file))
    return 1;
  std::memcpy(key_map, file.sets, sizeof(file.sets));
  key_map_l_active = 0;
  key_map_r_active = 0;
  // Row by row through the one setter, so a key named twice ends on one row only.
  controller_keys_defaults();
  for(int row = 0; row < CK_KEY_COUNT; ++row)
    if(file.keys[row] != controller_key(row))
      controller_set_key(row, file.keys[row]);
  return 0;
}

// Always returns 0, since having no cheat file is an ordinary state. The old entries are cleared
// before the file is opened, so null can be passed just to empty the list.
int load_cheat_file(const char* path)
{
  cheats_clear_all();
  FILE* fp = path ? RegularFile::openStream(path) : nullptr;
  if(!fp)
    return 0;
  std::string line;
  int count = 0;
  while(count < CHEAT_COUNT && read_line(fp, line, 511))
  {
    if(line.empty() || line[0] == '#')
      continue;
    std::size_t c1 = line.find(',');
    // npos is handed on from one search to the next, so testing c3 alone finds a line with fewer
    // than three commas.
    std::size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
    std::size_t c3 = c2 == std::string::npos ? c2 : line.find(',', c2 + 1);
    if(c3 == std::string::npos)
      continue;
    // Numbers out of range are a damaged or foreign line, not a cheat to shorten: the
    // line is skipped. State 0 is an empty entry and is skipped as well.
    unsigned long state, address, value;
    // For "1,80,a,lives" the commas are at 1, 4 and 6, giving the fields "1", "80" and "a".
    // Address and value are hexadecimal, the state decimal.
    if(!parse_unsigned(line.substr(0, c1), 10, CHEAT_DISABLED, state) ||
       !parse_unsigned(line.substr(c1 + 1, c2 - c1 - 1), 16, CHEAT_ADDRESS_MAX, address) ||
       !parse_unsigned(line.substr(c2 + 1, c3 - c2 - 1), 16, 0xFF, value) || state == CHEAT_EMPTY)
      continue;
    // The comment is all that follows the third comma, so it may contain commas itself. count
    // moves on only when the entry was taken, which leaves no gap behind a refused line.
    if(cheat_set(count, int(state), unsigned(address), unsigned(value), line.c_str() + c3 + 1))
      ++count;
  }
  std::fclose(fp);
  return 0;
}

// The four savers write the values now in play under the current game's name and return 0 on
// success, 1 on failure.
int save_settings_file() { return save_game_file("set", "set", format_settings_file()); }
int save_joystick_file() { return save_game_file("joy", "joy", format_joystick_file()); }
int save_keyboard_file() { return save_game_file("kbd", "kbd", format_keyboard_file()); }
int save_cheat_file() { return save_game_file("cht", "cht", format_cheat_file()); }

namespace {

// Cheats belong to the game: when its file cannot even be named, the entries are still
// cleared, so the previous game's pokes never reach this one.
void load_game_cheats()
{
  char path[GAME_PATH_MAX];
  load_cheat_file(game_file_path(path, sizeof(path), "cht", "cht") ? path : nullptr);
}

}  // namespace

// Needs game_name set and gGlobal filled. The general choices go in first, so what the game's
// files do not mention falls back to them and not to the previous game's values.
void load_game_files()
{
  char path[GAME_PATH_MAX];
  apply_global_choices();
  if(game_file_path(path, sizeof(path), "set", "set")) load_settings_file(path);
  if(game_file_path(path, sizeof(path), "kbd", "kbd")) load_keyboard_file(path);
  if(game_file_path(path, sizeof(path), "joy", "joy")) load_joystick_file(path);
  load_game_cheats();
}

// The same steps as load_game_files, except that the ".set" file with the ports' controllers is
// read last, after keys, joystick options and cheats.
void load_game_files_after_rom()
{
  char path[GAME_PATH_MAX];
  apply_global_choices();
  if(game_file_path(path, sizeof(path), "kbd", "kbd")) load_keyboard_file(path);
  if(game_file_path(path, sizeof(path), "joy", "joy")) load_joystick_file(path);
  load_game_cheats();
  if(game_file_path(path, sizeof(path), "set", "set")) load_settings_file(path);
}

int read_global_config()
{
  // What the file does not name stays as the program starts (the current values).
  copy_to_global(kSettingsKeys, kSettingsCount, gGlobal.settings);
  copy_to_global(kJoystickKeys, kJoystickCount, gGlobal.joystick);
  // Emptied because set_global_key appends; a second read would otherwise double the list.
  gRecent.clear();
  const bool read = read_key_values("global.cfg", set_global_key, nullptr);
  // Done even when there is no file: gGlobal then still holds the values copied above, so nothing
  // changes.
  apply_global_choices();
  return read ? 0 : 1;
}

int write_global_config()
{
  // Has to come before the formatting, which takes the settings and joystick options from gGlobal.
  remember_global_choices();
  return write_file_replacing("global.cfg", format_global_config());
}

// ---------------------------------------------------------------------------------------
// Shared cheat list

std::vector<std::string> read_cheat_list(const char* path)
{
  // Lines come back as text for display and are not checked here; parse_cheat_list_line takes one
  // apart.
  std::vector<std::string> lines;
  FILE* fp = path ? RegularFile::openStream(path) : nullptr;
  if(!fp)
  {
    // A message in place of an empty list, so there is a line to show. It does not parse as a
    // cheat, as its first character is no hex digit.
    lines.push_back("no cheat file found !");
    return lines;
  }
  std::string line;
  // At most 8192 lines of 2047 characters, so a huge file cannot grow the list without bound.
  // Lines holding only blanks are not counted.
  while(lines.size() < 8192 && read_line(fp, line, 2047))
    if(line.find_first_not_of(" \t") != std::string::npos)
      lines.push_back(line);
  std::fclose(fp);
  return lines;
}

// "80-0A lives" gives address 0x80, value 0x0A and the comment "lives". On false the three outputs
// are left untouched.
bool parse_cheat_list_line(const char* line, unsigned& address, unsigned& value, std::string& comment)
{
  // "<hex address>-<hex value>" from the first character, the value ending the line or
  // followed by a blank.
  const char* hyphen = line;
  while(std::isxdigit(static_cast<unsigned char>(*hyphen)))
    ++hyphen;
  // When the digits end at the terminator, end lies behind it; the loop tests *hyphen first and so
  // never reads there, and the check below stops in the same way.
  const char* end = hyphen + 1;
  while(*hyphen == '-' && std::isxdigit(static_cast<unsigned char>(*end)))
    ++end;
  unsigned long a, v;
  if(hyphen == line || *hyphen != '-' || end == hyphen + 1 || (*end != '\0' && *end != ' ' && *end != '\t') ||
     !parse_unsigned(std::string(line, hyphen), 16, CHEAT_ADDRESS_MAX, a) ||
     !parse_unsigned(std::string(hyphen + 1, end), 16, 0xFF, v))
    return false;
  address = unsigned(a);
  value = unsigned(v);
  comment.clear();
  // Searching from the end of the value finds nothing on a line without a comment, which leaves
  // the comment empty.
  const char* blank = std::strpbrk(end, " \t");
  if(blank)
  {
    while(*blank == ' ' || *blank == '\t')
      ++blank;
    // 25 characters are what CheatEntry's comment field holds beside its terminator.
    comment.assign(blank, strnlen(blank, 25));
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Browser look-ups

namespace {

// Accepts "chess.txt" in either case of the extension and names it "chess".
bool pick_comment(const std::string& file, std::string& name)
{
  if(!ends_with_nocase(file, ".txt"))
    return false;
  name = file.substr(0, file.size() - 4);
  return true;
}

bool pick_picture(const std::string& file, std::string& name)
{
  if(!ends_with_nocase(file, ".png") || !starts_with_nocase(file.c_str(), "sav_"))
    return false;
  // The last "_" has to come after the one of "sav_". "sav_my_game_0.png" gives "my_game", while
  // "sav_chess.png" has only the one at 3 and is refused.
  std::size_t last = file.rfind('_');
  if(last == std::string::npos || last < 4)
    return false;
  name = file.substr(4, last - 4);
  return true;
}

}  // namespace

void build_comment_list()
{
  std::vector<NamedFile> all;
  scan_names("txt", pick_comment, all);
  // A name present in several cases is listed once.
  gCommentNames.clear();
  for(const NamedFile& f : all)
  {
    // The list is sorted by bytes, so of "CHESS.txt" and "chess.txt" the upper-case one is kept.
    bool seen = std::any_of(gCommentNames.begin(), gCommentNames.end(),
                            [&](const NamedFile& g) { return strcasecmp(g.name.c_str(), f.name.c_str()) == 0; });
    if(!seen)
      gCommentNames.push_back(f);
  }
}

// Several pictures of one game all stay in the list, so that saved_picture_for can go on to the
// next when one does not load.
void build_saved_picture_list()
{
  scan_names("save", pick_picture, gPictureNames);
}

// Both return the cache itself, whose contents change with the next build.
const std::vector<NamedFile>& comment_names() { return gCommentNames; }
const std::vector<NamedFile>& saved_picture_names() { return gPictureNames; }

// Searches the list made by build_comment_list, ignoring case. line is emptied at the start, so it
// holds no text from an earlier call when the result is false.
bool comment_first_line(const char* rom_path, std::string& line)
{
  line.clear();
  if(!rom_path)
    return false;
  std::string stem = rom_stem(rom_path);
  if(stem.empty())
    return false;
  for(const NamedFile& f : gCommentNames)
  {
    if(strcasecmp(f.name.c_str(), stem.c_str()) != 0)
      continue;
    char path[GAME_PATH_MAX];
    if(!build_path(path, sizeof(path), "%s/txt/%s", frontend_settings.home_dir, f.file.c_str()))
      return false;
    FILE* fp = RegularFile::openStream(path);
    if(!fp)
      return false;
    // At most 59 characters are kept. An empty file gives false, a file starting with an empty
    // line true with an empty text.
    bool ok = read_line(fp, line, 59);
    std::fclose(fp);
    return ok;
  }
  return false;
}

// Loads the picture into the one surface that browser_thumbnail returns, so each success replaces
// the previous picture. Needs build_saved_picture_list to have run.
bool saved_picture_for(const char* rom_path)
{
  if(!rom_path || !browser_thumbnail())
    return false;
  std::string stem = rom_stem(rom_path);
  if(stem.empty())
    return false;
  for(const NamedFile& f : gPictureNames)
  {
    if(strcasecmp(f.name.c_str(), stem.c_str()) != 0)
      continue;
    char path[GAME_PATH_MAX];
    // A picture that fails to load does not end the search: with slots 1 and 3 saved,
    // "sav_chess_1.png" is tried first, then "sav_chess_3.png".
    if(build_path(path, sizeof(path), "%s/save/%s", frontend_settings.home_dir, f.file.c_str()) &&
       png_read_into_surface(browser_thumbnail(), path))
      return true;
  }
  return false;
}
