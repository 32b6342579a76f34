// Compiled into every test program: without a display or sound card, SDL must use its
// dummy drivers unless a test (or the caller's environment) chooses another one.
#include <cstdlib>

namespace {

struct DummyDrivers
{
  DummyDrivers()
  {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
};

const DummyDrivers dummyDrivers;

}  // namespace
