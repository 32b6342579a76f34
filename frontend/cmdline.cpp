/*
 * Turns the program's arguments into a CommandLine and prints the usage text. parse_command_line
 * goes through the arguments once and stops with 2 and a message at the first one it cannot use.
 * Conflicts between options are checked after the loop, so the order in which they were given does
 * not matter.
 */
#include "cmdline.hpp"

#include <cstring>
#include <unistd.h>

bool parse_scale(const char* text, int& scale)
{
  // Exactly one character is accepted, so "12", "" and null are refused and scale keeps its value.
  if(!text || std::strlen(text) != 1 || text[0] < '0' + SCALE_MIN || text[0] > '0' + SCALE_MAX)
    return false;
  scale = text[0] - '0';
  return true;
}

int parse_command_line(int argc, char* argv[], CommandLine& line, std::string& error)
{
  // Clears what an earlier call left in line; error is written only on failure.
  line = CommandLine();
  for(int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    // Parsing goes on after --help, so a bad argument later still gives 2.
    if(arg == "--help" || arg == "-h")
      line.help = true;
    else if(arg == "--version")
      line.version = true;
    else if(arg == "--scale" || arg.compare(0, 8, "--scale=") == 0)
    {
      // "--scale=" is 8 characters long: "--scale=3" has its value at argv[i] + 8, while "--scale
      // 3" takes the next argument and steps i past it. With nothing following, value stays null
      // and parse_scale refuses it.
      const char* value = nullptr;
      if(arg.size() > 8)
        value = argv[i] + 8;
      else if(i + 1 < argc)
        value = argv[++i];
      if(!parse_scale(value, line.scale))
      {
        error = std::string("--scale needs a whole number from 1 to 4") +
                (value ? std::string(", not '") + value + "'" : std::string());
        return 2;
      }
    }
    else if(arg == "--last")
      line.last = true;
    else if(arg == "--record" || arg == "--play")
    {
      // The next argument is taken as the file whatever it looks like, and ++i keeps it from being
      // read again as a ROM.
      if(i + 1 >= argc)
      {
        error = arg + " needs a movie file";
        return 2;
      }
      (arg == "--record" ? line.record : line.play) = argv[++i];
    }
    else if(arg == "--load-state")
    {
      if(i + 1 >= argc)
      {
        error = "--load-state needs a state file";
        return 2;
      }
      line.state = argv[++i];
    }
    else if(arg.size() > 1 && arg[0] == '-')
    {
      error = "unknown option '" + arg + "' (see --help)";
      return 2;
    }
    else if(line.rom.empty())
      line.rom = arg;
    else
    {
      error = "more than one ROM given ('" + line.rom + "', '" + arg + "')";
      return 2;
    }
  }
  if(!line.record.empty() && !line.play.empty())
  {
    error = "--record and --play do not go together";
    return 2;
  }
  // --last does not count as a ROM here: the game must be named.
  if((!line.record.empty() || !line.play.empty()) && line.rom.empty())
  {
    error = "a movie needs the ROM it is of";
    return 2;
  }
  if(!line.state.empty() && line.rom.empty())
  {
    error = "a saved state needs the ROM it is of";
    return 2;
  }
  if(!line.state.empty() && !line.play.empty())
  {
    error = "--load-state and --play do not go together (the movie says where it starts)";
    return 2;
  }
  return 0;
}

void print_usage(std::FILE* out)
{
  char cwd[4096];
  // The path is only for display, so "." will do when getcwd fails. cwd must live until fprintf
  // has run, as home may point into it.
  const char* home = getcwd(cwd, sizeof(cwd)) ? cwd : ".";
  // The text is one format string whose only conversion is the %s for home; a percent sign added
  // to it would have to be doubled.
  std::fprintf(out,
    "usage: vcsplay [--help] [--version] [--scale N] [--last] [--record MOVIE | --play MOVIE]\n"
    "               [--load-state FILE] [ROM]\n"
    "\n"
    "Plays an Atari 2600 game image (.bin, .a26, .rom, a Moviecart movie .mvc, or a .zip\n"
    "holding one). With a ROM it starts that game at once; without one it starts\n"
    "default.bin and shows the main menu.\n"
    "\n"
    "  --scale N   window N times 800 x 480, N from 1 to 4 (also VCSPLAY_SCALE=N)\n"
    "  --last      start the last game played (the file browser's L shows the last ten)\n"
    "  --record MOVIE  record the session's input from power-on into MOVIE\n"
    "  --play MOVIE    play MOVIE back (the player's input is not used); the program\n"
    "              ends after its last frame, with status 3 when a frame differed\n"
    "  --load-state FILE  start the game from a saved state (a slot: save/sav_GAME_N.sta);\n"
    "              with --record the movie starts there and keeps the state\n"
    "  --version   print the version\n"
    "  --help      print this text\n"
    "  VCSPLAY_FULLSCREEN=1 starts in full screen, the picture as large as fits.\n"
    "\n"
    "Desktop keys:\n"
    "  arrow keys          d-pad (joystick of player 1)\n"
    "  Page Down / Home    X (fire) / A\n"
    "  Page Up / End       Y (console RESET) / B (console SELECT)\n"
    "  Left Ctrl / Left Alt  SELECT (main menu) / START (virtual keyboard)\n"
    "  Right Shift / Right Ctrl  L / R trigger\n"
    "  Escape              main menu in a game; back in the menus and the browser\n"
    "  Return, Space       X: fire, confirm in the menus and the browser\n"
    "  F12                 screenshot into scr/\n"
    "  F11, Alt+Return     full screen on / off\n"
    "  F5 or Pause / F6    pause / one frame on while paused\n"
    "  F7 (hold)           rewind\n"
    "  F8 (hold), Shift+F8 fast forward; on / off\n"
    "  A game pad: hat or first stick d-pad, second stick analog stick, buttons\n"
    "  X A Y B SELECT START L R in that order; pad.cfg in the home directory\n"
    "  changes the buttons (lines like button2=START).\n"
    "\n"
    "Home directory (ROMs in roms/, saves, screenshots, settings): %s\n"
    "(the working directory; scripts/run uses ~/.vcsplay or VCSPLAY_HOME)\n",
    home);
}
