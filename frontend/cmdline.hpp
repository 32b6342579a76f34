#ifndef CMDLINE_HPP
#define CMDLINE_HPP

// The desktop command line: vcsplay [--help] [--version] [--scale N]
// [--record MOVIE | --play MOVIE] [--load-state FILE] [ROM]. The handheld starts without arguments and then
// behaves as it always did.
#include <cstdio>
#include <string>

enum { SCALE_MIN = 1, SCALE_MAX = 4 };

struct CommandLine
{
  bool help = false;
  bool version = false;
  int scale = 0;        // 0: not given (VCSPLAY_SCALE or 1)
  std::string rom;      // empty: the bundled "./default.bin" and the main menu first
  std::string record;   // an input movie to record from the start of the ROM
  std::string play;     // an input movie to play back (and check) with the ROM
  std::string state;    // a saved state the ROM starts from (a recording from it too)
  bool last = false;    // --last: the last game played, when no ROM is given
};

// 0 when the arguments are good; otherwise 2, with one line saying why in `error`.
int parse_command_line(int argc, char* argv[], CommandLine& line, std::string& error);

// Usage, the desktop keys and the home directory (the working directory).
void print_usage(std::FILE* out);

// A scale factor from text ("1" to "4"); false for anything else.
bool parse_scale(const char* text, int& scale);

#endif
