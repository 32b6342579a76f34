// The Cartridge screen on the real core: it shows what the running game is taken for,
// its edits stay in the working copy until "Save and restart", which writes the player's
// record (every other record of the file kept byte for byte) and restarts the game with
// it; the settings menu opens it.
#include "MenuCore.hpp"
#include "MenuDriver.hpp"

#include "Cartridge.hpp"
#include "core_port.hpp"
#include "menu_cartridge.hpp"
#include "menu_settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using menutest::read_bytes;
using menutest::tap;
using menutest::write_bytes;

std::string shown(const MenuScreen& s, int item)
{
  char text[MENU_VALUE_MAX + 1] = "";
  if(s.items[item].value)
    s.items[item].value(text, MENU_VALUE_MAX);
  return text;
}

class CartridgeMenu : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { ourCore.start("cartmenu", testpaths::rom("cart_e0")); }
    static void TearDownTestSuite() { ourCore.stop(); }
    void SetUp() override
    {
      ASSERT_EQ(chdir(ourCore.home.c_str()), 0);
      menutest::reset_script();
    }
    void TearDown() override
    {
      EXPECT_FALSE(menutest::state().overran) << "the menu wanted more presses than scheduled";
      EXPECT_TRUE(menutest::script_done());
    }
    static menutest::Core ourCore;
};

menutest::Core CartridgeMenu::ourCore;

TEST_F(CartridgeMenu, SavesTheRecordKeepsTheOthersAndRestartsWithIt)
{
  const std::string pro = ourCore.home + "/user.pro";
  const std::string others = "; mine\n\"Cartridge.MD5\" \"aa\"\n\t\"Cartridge.Name\"  \"Kept\"\n\"\"\n"
                             "broken line\n\n\"Cartridge.MD5\" \"bb\"\n\"Display.YStart\" \"40\"\n\"\"\n";
  write_bytes(pro, others);

  GameRecord before;
  ASSERT_TRUE(core_port().game_record(&before));
  EXPECT_STREQ(before.type, "E0");          // found by detection
  EXPECT_STREQ(before.left, "JOYSTICK");

  const MenuScreen s = cartridge_menu_screen();
  cartridge_menu_set_item(CM_LEFT);
  tap(BTN_RIGHT);                            // JOYSTICK -> PADDLES
  tap(BTN_DOWN);
  tap(BTN_LEFT);                             // right: JOYSTICK -> BOOSTER-GRIP (wraps)
  tap(BTN_DOWN);
  tap(BTN_RIGHT);                            // NTSC -> PAL
  menutest::run_at(20, [&] {
    EXPECT_EQ(shown(s, CM_MD5), before.md5);
    EXPECT_EQ(shown(s, CM_LEFT), "PADDLES");
    EXPECT_EQ(shown(s, CM_RIGHT), "BOOSTER-GRIP");
    EXPECT_EQ(shown(s, CM_FORMAT), "PAL");
    EXPECT_EQ(read_bytes(pro), others) << "nothing saved before the player says so";
  });
  for(int i = CM_FORMAT; i < CM_SAVE; ++i)
    tap(BTN_DOWN);
  tap(BTN_X);                                // Save and restart
  menutest::wait_ms(1200);
  tap(BTN_A);
  EXPECT_EQ(cartridge_menu(), 1);

  const std::string now = read_bytes(pro);
  const std::string added = "\"Cartridge.MD5\" \"" + std::string(before.md5) + "\"\n"
                            "\"Cartridge.Type\" \"E0\"\n\"Controller.Left\" \"PADDLES\"\n"
                            "\"Controller.Right\" \"BOOSTER-GRIP\"\n\"Display.Format\" \"PAL\"\n";
  EXPECT_EQ(now.substr(0, others.size()), others) << now;
  EXPECT_EQ(now.compare(others.size(), added.size(), added), 0) << now;

  GameRecord after;
  ASSERT_TRUE(core_port().game_record(&after));
  EXPECT_STREQ(after.left, "PADDLES");
  EXPECT_STREQ(after.right, "BOOSTER-GRIP");
  EXPECT_STREQ(after.format, "PAL");
  EXPECT_STREQ(after.type, "E0");

  // A second save of the same game replaces its record; the others stay.
  menutest::reset_script();
  cartridge_menu_set_item(CM_LEFT);
  tap(BTN_LEFT);                             // PADDLES -> JOYSTICK
  for(int i = CM_LEFT; i < CM_SAVE; ++i)
    tap(BTN_DOWN);
  tap(BTN_X);
  menutest::wait_ms(1200);
  tap(BTN_A);
  EXPECT_EQ(cartridge_menu(), 1);
  const std::string again = read_bytes(pro);
  EXPECT_EQ(again.substr(0, others.size()), others);
  EXPECT_EQ(again.find(before.md5), again.rfind(before.md5)) << "one record of the game";
  EXPECT_NE(again.find("\"Controller.Left\" \"JOYSTICK\""), std::string::npos) << again;
  ASSERT_TRUE(core_port().game_record(&after));
  EXPECT_STREQ(after.left, "JOYSTICK");
}

// The scheme item offers exactly the types the factory builds, in its order: stepped
// from the running game's scheme all the way round to it again.
TEST_F(CartridgeMenu, SchemeStepsThroughEveryTypeTheFactoryBuilds)
{
  const std::vector<std::string> types = Cartridge::typeNames();
  const auto start = std::find(types.begin(), types.end(), "E0");
  ASSERT_NE(start, types.end());
  std::vector<std::string> want;
  for(std::size_t k = 0; k <= types.size(); ++k)
    want.push_back(types[(std::size_t(start - types.begin()) + k) % types.size()]);

  const MenuScreen s = cartridge_menu_screen();
  cartridge_menu_set_item(CM_TYPE);
  std::vector<std::string> seen;
  for(std::size_t k = 0; k <= types.size(); ++k)
  {
    menutest::run_at(20, [&] { seen.push_back(shown(s, CM_TYPE)); });
    if(k < types.size())
      tap(BTN_RIGHT);
  }
  tap(BTN_A);                                // leaves without saving
  EXPECT_EQ(cartridge_menu(), 1);
  EXPECT_EQ(seen, want);
}

TEST_F(CartridgeMenu, SettingsMenuOpensIt)
{
  settings_menu_set_item(SM_CARTRIDGE);
  cartridge_menu_set_item(CM_TYPE);
  tap(BTN_X);                                // opens the Cartridge screen
  menutest::run_at(20, [&] {
    EXPECT_EQ(shown(cartridge_menu_screen(), CM_TYPE), "E0");
  });
  tap(BTN_A);                                // leaves it
  tap(BTN_A);                                // leaves the settings menu
  EXPECT_EQ(settings_menu(), 1);
}

}  // namespace
