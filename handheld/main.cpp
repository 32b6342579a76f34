// The program entry: exit handler, the frontend's start-up, then the core's start-up and
// main loop. The process normally ends inside frontend_exit (the menu's exit or the
// window's close button).
#include <cstdio>
#include <cstdlib>

#include "bridge.hpp"
#include "frontend.hpp"

static void close_standard_streams()
{
  std::fclose(stdout);
  std::fclose(stderr);
}

int main(int argc, char* argv[])
{
  std::atexit(close_standard_streams);
  // A screen, video mode or font that cannot be opened has been reported in one line.
  if(!frontend_init())
    return 1;
  core_main(argc, argv);
  return 0;
}
