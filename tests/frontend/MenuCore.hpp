#ifndef MENU_CORE_HPP
#define MENU_CORE_HPP

// The real core running a game behind the menus under test: the host system, its settings,
// event handler and property set, the frame buffer and sound, as the program builds them.
#include "MenuDriver.hpp"

#include "EventHandler.hpp"
#include "OSystemPSP.hpp"
#include "PropertiesSet.hpp"
#include "SettingsPSP.hpp"
#include "SoundSDL.hpp"
#include "bridge.hpp"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace menutest {

struct Core
{
  std::string home, rom;
  SettingsPSP* settings = nullptr;
  EventHandler* events = nullptr;
  PropertiesSet* props = nullptr;

  // A fresh home (prefix names it), the screen and the core with rom loaded.
  void start(const char* prefix, const std::string& rom_path)
  {
    home = testpaths::makeTempDir(prefix);
    ASSERT_TRUE(open_screen(home));
    SoundSDL::setStartDelay(0);
    gOSystem = new OSystemPSP();
    settings = new SettingsPSP(gOSystem);
    gOSystem->create();
    events = new EventHandler(*gOSystem);
    props = new PropertiesSet(gOSystem);
    gOSystem->attach(props);
    ASSERT_TRUE(gOSystem->createFrameBuffer());
    gOSystem->createSound();
    rom = rom_path;
    ASSERT_TRUE(vcs_load_rom(rom.c_str())) << rom;
  }

  void stop()
  {
    vcs_shutdown();
    delete props;
    delete events;
    delete settings;
    frontend_set_clock(nullptr, nullptr);
    EXPECT_EQ(chdir("/"), 0);
    testpaths::removeTree(home);
  }
};

}  // namespace menutest

#endif
