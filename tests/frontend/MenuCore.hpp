#ifndef MENU_CORE_HPP
#define MENU_CORE_HPP

// The real core running a game behind the menus under test: the host system, its settings,
// event handler and property set, the frame buffer and sound, as the program builds them.
#include "CoreSetup.hpp"
#include "MenuDriver.hpp"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace menutest {

struct Core
{
  std::string home, rom;
  coretest::Core machine;

  // A fresh home (prefix names it), the screen and the core with rom loaded.
  void start(const char* prefix, const std::string& rom_path)
  {
    home = testpaths::makeTempDir(prefix);
    ASSERT_TRUE(open_screen(home));
    ASSERT_TRUE(machine.start());
    rom = rom_path;
    ASSERT_TRUE(vcs_load_rom(rom.c_str())) << rom;
  }

  void stop()
  {
    machine.stop();
    frontend_set_clock(nullptr, nullptr);
    EXPECT_EQ(chdir("/"), 0);
    testpaths::removeTree(home);
  }
};

}  // namespace menutest

#endif
