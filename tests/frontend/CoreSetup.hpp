#ifndef CORE_SETUP_HPP
#define CORE_SETUP_HPP

// The core as core_main sets it up (the bridge's host session, frame buffer, sound),
// without entering the main loop; for frontend tests on the real machine. One per test
// suite.
#include "HostSession.hpp"
#include "OSystemPSP.hpp"
#include "SoundSDL.hpp"
#include "bridge.hpp"

namespace coretest {

struct Core
{
  // false when the frame buffer cannot be made. Without sound no audio thread runs
  // beside the emulation (benchmarks).
  bool start(bool sound = true)
  {
    HostSession& session = vcs_start_session();
    gOSystem->setSoundStartDelay(0);
    return session.openOutputs(sound);
  }
  void stop() { vcs_shutdown(); }
};

}  // namespace coretest

#endif
