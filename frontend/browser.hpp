#ifndef BROWSER_HPP
#define BROWSER_HPP

// The file browser every "Load ..." entry uses: one directory filtered by file type,
// walking the tree, letter jumps, deletion, and a preview of a ROM's saved picture and
// comment.
#include <string>
#include <vector>

// File types by the text after a name's last ".", any case.
enum
{
  FILE_TYPE_NONE = 0,
  FILE_TYPE_ROM = 1,    // .rom .a26 .bin .mvc
  FILE_TYPE_KBD = 3,
  FILE_TYPE_JOY = 4,
  FILE_TYPE_CHT = 5,
  FILE_TYPE_ZIP = 6,
  FILE_TYPE_SET = 7
};

enum { BROWSER_MAX_ENTRIES = 2048 };

int file_type(const char* name);

// Browses from the start directory of the type and loads the chosen file by its type:
// 1 chosen and loaded; -1 the file cannot be examined, its loader failed or nothing loads
// a file of its type here; 0 cancelled.
int file_browser(int type);

// Lets the user pick a file of the type, starting in start_dir. 1 with the chosen path and
// its directory (ending in "/"), 0 when cancelled.
int browse(const char* start_dir, int type, std::string& chosen_path, std::string& chosen_dir);

// Sorted names (each ending in "/") of the sub-directories of path not starting with ".",
// at most max_count and at most BROWSER_MAX_ENTRIES.
std::vector<std::string> list_directories(const char* path, int max_count);

// Start directory currently used for a file type (absolute, ending in "/").
std::string browser_start_dir(int type);

// The entries browse shows for a directory (ending in "/") and type, in order: ".."
// first (not at "/"), then directories (with "/"), then files. Names starting with "."
// are left out, but for directories on the way to the home or the ROM directory.
// LTRIGGER in the browser goes to the home directory's "roms/".
std::vector<std::string> browser_listing(const char* dir, int type);
// The selected line, shared by all types and kept for the run.
int browser_selection();
void browser_set_selection(int index);

#endif
