// The desktop command line: options, the ROM, and the refusals with their one line.
#include "cmdline.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// What one call of the parser gave back. The error text is kept beside the return code so that a
// failed expectation can print the reason.
struct Parsed
{
  int rc;
  CommandLine line;
  std::string error;
};

// Builds an argc/argv pair as main would get it. The list is taken by value because argv needs
// writable characters, and those belong to this call's own strings.
Parsed parse(std::vector<std::string> args)
{
  // The program name goes in before any pointer is taken: an insert can move the strings and would
  // leave earlier pointers dangling.
  args.insert(args.begin(), "vcsplay");
  std::vector<char*> argv;
  // By reference, so that the pointers lead into args itself and not into a loop copy that is gone
  // after each pass.
  for(std::string& a : args)
    argv.push_back(&a[0]);
  Parsed p;
  p.rc = parse_command_line(int(argv.size()), argv.data(), p.line, p.error);
  return p;
}

TEST(CommandLine, OptionsAndTheRom)
{
  // A scale of 0 stands for no --scale given, as the accepted values start at 1; an empty rom
  // means that no ROM was named.
  struct Case { std::vector<std::string> args; bool help, version; int scale; const char* rom; };
  const Case cases[] = {
    { {}, false, false, 0, "" },
    { { "game.bin" }, false, false, 0, "game.bin" },
    { { "roms/game.zip", "--scale", "2" }, false, false, 2, "roms/game.zip" },
    { { "--scale=4", "x.a26" }, false, false, 4, "x.a26" },
    { { "--scale", "1" }, false, false, 1, "" },
    { { "--help" }, true, false, 0, "" },
    { { "-h", "game.bin" }, true, false, 0, "game.bin" },
    { { "--version" }, false, true, 0, "" },
    { { "-" }, false, false, 0, "-" },   // a file named "-"
  };
  // The movies take their files.
  Parsed movie = parse({ "--record", "out.vcsmovie", "game.bin" });
  EXPECT_EQ(movie.rc, 0) << movie.error;
  EXPECT_EQ(movie.line.record, "out.vcsmovie");
  EXPECT_EQ(movie.line.rom, "game.bin");
  EXPECT_FALSE(movie.line.last);
  EXPECT_TRUE(parse({ "--last" }).line.last);
  movie = parse({ "game.bin", "--play", "in.vcsmovie" });
  EXPECT_EQ(movie.rc, 0) << movie.error;
  EXPECT_EQ(movie.line.play, "in.vcsmovie");
  // A saved state to start from, alone or for a recording.
  movie = parse({ "--load-state", "save/game_1.sav", "--record", "out.vcsmovie", "game.bin" });
  EXPECT_EQ(movie.rc, 0) << movie.error;
  EXPECT_EQ(movie.line.state, "save/game_1.sav");
  EXPECT_EQ(parse({ "game.bin", "--load-state", "s" }).rc, 0);
  for(const Case& c : cases)
  {
    Parsed p = parse(c.args);
    SCOPED_TRACE(c.rom);
    EXPECT_EQ(p.rc, 0) << p.error;
    EXPECT_EQ(p.line.help, c.help);
    EXPECT_EQ(p.line.version, c.version);
    EXPECT_EQ(p.line.scale, c.scale);
    EXPECT_EQ(p.line.rom, c.rom);
  }
}

TEST(CommandLine, BadArgumentsAreRefusedWithTheReason)
{
  // The text in says need only be a part of the error, so a case can check just the piece that
  // matters, such as the quoted bad value.
  struct Case { std::vector<std::string> args; const char* says; };
  const Case cases[] = {
    { { "--scale" }, "--scale needs a whole number from 1 to 4" },
    { { "--scale", "0" }, "not '0'" },
    { { "--scale", "5" }, "not '5'" },
    { { "--scale", "2x" }, "not '2x'" },
    { { "--scale=" }, "--scale needs" },
    { { "--fast", "game.bin" }, "unknown option '--fast'" },
    { { "a.bin", "b.bin" }, "more than one ROM given ('a.bin', 'b.bin')" },
    { { "game.bin", "--record" }, "--record needs a movie file" },
    { { "--play", "m.vcsmovie" }, "a movie needs the ROM it is of" },
    { { "--record", "a", "--play", "b", "g.bin" }, "--record and --play do not go together" },
    { { "g.bin", "--load-state" }, "--load-state needs a state file" },
    { { "--load-state", "s" }, "a saved state needs the ROM it is of" },
    { { "--load-state", "s", "--play", "m", "g.bin" }, "--load-state and --play do not go together" },
  };
  for(const Case& c : cases)
  {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.rc, 2) << c.says;
    EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
    // The reason must fit on one line, so a line feed anywhere in it fails the case, even at the
    // end.
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << "one line: " << p.error;
  }
  // Starts outside the range 1 to 4, so the 3 expected at the end can only come from the
  // successful parse_scale call.
  int scale = 7;
  EXPECT_FALSE(parse_scale(nullptr, scale));
  EXPECT_FALSE(parse_scale("", scale));
  EXPECT_TRUE(parse_scale("3", scale));
  EXPECT_EQ(scale, 3);
}

TEST(CommandLine, UsageNamesTheOptionsTheDesktopKeysAndTheHome)
{
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  ASSERT_NE(out, nullptr);
  print_usage(out);
  // The stream's buffer pointer and size are only valid after a flush or close, so this must come
  // before text and size are read.
  std::fclose(out);
  const std::string usage(text, size);
  // The buffer that open_memstream allocated belongs to the caller; usage already holds its own
  // copy.
  free(text);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  const std::vector<std::string> wanted = { "usage: vcsplay [--help] [--version] [--scale N] [--last] [--record MOVIE | --play MOVIE]",
                           "[--load-state FILE] [ROM]", "--load-state FILE",
                           "--scale N", "--record MOVIE", "--play MOVIE", "--last", "F5", "F7", "F8",
                           "VCSPLAY_SCALE", "VCSPLAY_FULLSCREEN", "Escape", "Return", "Space", "F12",
                           "F11", "Alt+Return", "pad.cfg", cwd };
  // Each piece may stand anywhere in the usage text; the order is not checked. The last one is the
  // current directory, which the test expects to be printed as the home.
  for(const std::string& want : wanted)
    EXPECT_NE(usage.find(want), std::string::npos) << want;
}

}  // namespace
