// vcsplay-debug: a terminal debugger on the emulator's core, for people who write 2600
// programs. `help` at its prompt lists the commands.
//
//   vcsplay-debug [--cpu high|low] [--type TYPE] [--seed N] [--symbols FILE]...
//                 [-x FILE]... [--batch] ROM
//
// The symbols and listing dasm wrote beside the ROM (NAME.sym, NAME.lst for NAME.bin)
// are loaded by themselves. -x runs the commands of FILE first. --batch (or a standard
// input that is not a terminal) reads the commands from the standard input without the
// line editor, echoing each after the prompt, and ends at its end; the exit status is 1
// when a command failed. Otherwise GNU readline edits the lines, with history and
// completion of commands and labels; Ctrl-C stops a running command.
#include "Console.hpp"
#include "Debugger.hpp"
#include "HostSession.hpp"
#include "OSystemHeadless.hpp"
#include "RandomSource.hpp"
#include "Settings.hpp"

#include <readline/history.h>
#include <readline/readline.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

// Set by SIGINT, read by the running command (a signal handler can only reach a flag of
// the process), and the debugger readline's completion asks (a C callback without context).
volatile std::sig_atomic_t gInterrupted = 0;
Debugger* gCompleting = nullptr;

void onInterrupt(int)
{
  gInterrupted = 1;
}

char* completionEntry(const char* text, int state)
{
  static std::vector<string> matches;
  static size_t next = 0;
  if(state == 0)
  {
    matches.clear();
    next = 0;
    const size_t n = std::strlen(text);
    for(const string& c : gCompleting->completions())
      if(c.compare(0, n, text) == 0)
        matches.push_back(c);
  }
  return next < matches.size() ? strdup(matches[next++].c_str()) : nullptr;
}

char** complete(const char* text, int, int)
{
  rl_attempted_completion_over = 1;
  return rl_completion_matches(text, completionEntry);
}

void usage(std::ostream& out)
{
  out << "usage: vcsplay-debug [--cpu high|low] [--type TYPE] [--seed N] [--symbols FILE]...\n"
         "                     [-x FILE]... [--batch] ROM\n";
}

// Runs the lines of a command file; false when it cannot be read.
bool runFile(Debugger& debugger, const string& path, bool& failed)
{
  std::ifstream in(path);
  if(!in)
  {
    std::cerr << "ERROR: cannot read the command file '" << path << "'" << std::endl;
    return false;
  }
  for(string line; !debugger.quitRequested() && std::getline(in, line); )
  {
    std::cout << "(vcs) " << line << std::endl;
    gInterrupted = 0;
    if(!debugger.execute(line))
      failed = true;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[])
{
  string cpu = "high", type, rom;
  uInt32 seed = 0x2600;
  std::vector<string> symbolFiles, commandFiles;
  bool batch = !isatty(STDIN_FILENO);
  for(int i = 1; i < argc; ++i)
  {
    const string arg = argv[i];
    auto value = [&]() -> const char* {
      if(i + 1 >= argc)
      {
        std::cerr << "ERROR: " << arg << " needs a value" << std::endl;
        return nullptr;
      }
      return argv[++i];
    };
    const char* v = nullptr;
    if(arg == "--cpu")
    {
      if(!(v = value())) return 2;
      cpu = v;
      if(cpu != "high" && cpu != "low")
      {
        std::cerr << "ERROR: --cpu must be high or low, not '" << cpu << "'" << std::endl;
        return 2;
      }
    }
    else if(arg == "--type") { if(!(v = value())) return 2; type = v; }
    else if(arg == "--seed")
    {
      if(!(v = value())) return 2;
      char* end = nullptr;
      seed = uInt32(std::strtoul(v, &end, 0));
      if(!*v || *end)
      {
        std::cerr << "ERROR: bad seed '" << v << "'" << std::endl;
        return 2;
      }
    }
    else if(arg == "--symbols") { if(!(v = value())) return 2; symbolFiles.push_back(v); }
    else if(arg == "-x") { if(!(v = value())) return 2; commandFiles.push_back(v); }
    else if(arg == "--batch") batch = true;
    else if(arg == "--help" || arg == "-h") { usage(std::cout); return 0; }
    else if(arg.size() > 1 && arg[0] == '-')
    {
      std::cerr << "ERROR: unknown option '" << arg << "'" << std::endl;
      return 2;
    }
    else if(rom.empty()) rom = arg;
    else
    {
      std::cerr << "ERROR: more than one ROM given ('" << rom << "', '" << arg << "')" << std::endl;
      return 2;
    }
  }
  if(rom.empty())
  {
    std::cerr << "ERROR: no ROM given" << std::endl;
    usage(std::cerr);
    return 2;
  }

  RandomSource::setSeed(seed);
  HostSession session(new OSystemHeadless);
  session.settings().setString("cpu", cpu);
  session.settings().setString("type", type);
  if(!session.openOutputs(false))
  {
    std::cerr << "ERROR: Couldn't set up the console's outputs." << std::endl;
    return 1;
  }
  if(!session.host().createConsole(rom))
    return 1;

  Debugger debugger(session.host(), session.host().console(), std::cout, &gInterrupted);
  bool failed = false;
  // dasm's files beside the ROM, then those given.
  const string base = rom.size() > 4 && rom.compare(rom.size() - 4, 4, ".bin") == 0 ? rom.substr(0, rom.size() - 4) : rom;
  for(const char* ext : { ".sym", ".lst" })
    if(std::ifstream(base + ext))
    {
      std::cout << "(vcs) symbols " << base + ext << std::endl;
      failed = !debugger.execute("symbols " + base + ext) || failed;
    }
  for(const string& f : symbolFiles)
    failed = !debugger.execute("symbols " + f) || failed;

  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = onInterrupt;
  sigaction(SIGINT, &action, nullptr);

  debugger.showWhere();
  for(const string& f : commandFiles)
    if(debugger.quitRequested() || !runFile(debugger, f, failed))
      break;

  if(batch)
  {
    for(string line; !debugger.quitRequested() && std::getline(std::cin, line); )
    {
      std::cout << "(vcs) " << line << std::endl;
      gInterrupted = 0;
      failed = !debugger.execute(line) || failed;
    }
    return failed ? 1 : 0;
  }

  gCompleting = &debugger;
  rl_attempted_completion_function = complete;
  string last;
  while(!debugger.quitRequested())
  {
    char* input = readline("(vcs) ");
    if(!input)
    {
      std::cout << std::endl;
      break;
    }
    string line = input;
    std::free(input);
    // An empty line repeats the last command (step, scanline ...), as debuggers do.
    if(line.find_first_not_of(" \t") == string::npos)
      line = last;
    else if(line != last)
      add_history(line.c_str());
    last = line;
    gInterrupted = 0;
    debugger.execute(line);
  }
  return 0;
}
