// The program entry: exit handler, the frontend's start-up, then the core's start-up and
// main loop. The main loop ends when the frontend asks for the end (the menu's exit or
// the window's close button); the core shuts down, then the frontend, and main returns.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HomeDirectory.hpp"
#include "bridge.hpp"
#include "cmdline.hpp"
#include "frontend.hpp"

static void close_standard_streams()
{
  std::fclose(stdout);
  std::fclose(stderr);
}

int main(int argc, char* argv[])
{
  std::atexit(close_standard_streams);
  CommandLine line;
  std::string error;
  if(parse_command_line(argc, argv, line, error) != 0)
  {
    std::fprintf(stderr, "vcsplay: %s\n", error.c_str());
    return 2;
  }
  if(line.version)
  {
    std::printf("vcsplay %s\n", FRONTEND_VERSION);
    return 0;
  }
  // An installed program goes into its home (made on the first start).
  if(!HomeDirectory::enter({ &line.rom, &line.record, &line.play, &line.state }))
    return 1;
  if(line.help)
  {
    print_usage(stdout);
    return 0;
  }
  frontend_set_launch(line.rom.c_str(), line.scale);
  vcs_set_movie(line.record, line.play, line.state);
  frontend_set_launch_last(line.last);
  // A screen, video mode or font that cannot be opened has been reported in one line.
  if(!frontend_init())
    return 1;
  // The window may have been closed during the splash already.
  int movie_status = 0;
  if(!frontend_exit_requested())
    movie_status = core_main(argc, argv);
  // The core has shut down: the frontend writes its configuration and closes SDL.
  const int status = frontend_exit(frontend_exit_status());
  return movie_status ? movie_status : status;
}
