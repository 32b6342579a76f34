#ifndef CORE_SETUP_HPP
#define CORE_SETUP_HPP

// The core as core_main sets it up (host object, settings, event handler, game database,
// frame buffer, sound), without entering the main loop; for frontend tests on the real
// machine. One per test suite.
#include "EventHandler.hpp"
#include "OSystemPSP.hpp"
#include "PropertiesSet.hpp"
#include "SettingsPSP.hpp"
#include "SoundSDL.hpp"
#include "bridge.hpp"

#include <memory>

namespace coretest {

struct Core
{
  std::unique_ptr<SettingsPSP> settings;
  std::unique_ptr<EventHandler> events;
  std::unique_ptr<PropertiesSet> props;

  // false when the frame buffer cannot be made. Without sound no audio thread runs
  // beside the emulation (benchmarks).
  bool start(bool sound = true)
  {
    SoundSDL::setStartDelay(0);
    gOSystem = new OSystemPSP();
    settings.reset(new SettingsPSP(gOSystem));
    gOSystem->create();
    events.reset(new EventHandler(*gOSystem));
    props.reset(new PropertiesSet(gOSystem));
    gOSystem->attach(props.get());
    if(!gOSystem->createFrameBuffer())
      return false;
    if(sound)
      gOSystem->createSound();
    return true;
  }
  // The host object first, as the program does.
  void stop()
  {
    vcs_shutdown();
    props.reset();
    events.reset();
    settings.reset();
  }
};

}  // namespace coretest

#endif
