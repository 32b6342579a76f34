// The settings, joystick and keyboard menus driven by scripted pad presses on the real
// core: each item's effect on the working copy and the wrap of its range, A discarding and
// SELECT or "Back to Menu" applying, loading and saving the per-game files, the resets,
// the keyboard menu's sets, hotkeys, virtual keyboard and skins, and their layout.
#include "MenuCore.hpp"
#include "MenuDriver.hpp"

#include "browser.hpp"
#include "gamefiles.hpp"
#include "menu.hpp"
#include "controller_input.hpp"
#include "menu_controllers.hpp"
#include "menu_joystick.hpp"
#include "menu_keyboard.hpp"
#include "menu_main.hpp"
#include "menu_settings.hpp"
#include "vkeyboard.hpp"
#include "core_port.hpp"

#include <vector>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using menutest::Picture;
using menutest::count_colour;
using menutest::snapshot;
using menutest::tap;

using menutest::read_bytes;
using menutest::write_bytes;

// The result is the screen's own 16-bit pixel value, so it can be compared for equality with
// pixels taken by grab_screen. Each component is cut to eight bits, so pass 0 to 255.
uint16_t rgb(int r, int g, int b) { return map_color(uint8_t(r), uint8_t(g), uint8_t(b)); }

// The text an item shows for the working copy right now.
std::string shown(const MenuScreen& s, int item)
{
  // One char longer than the limit handed to the item's value function, and empty at the start, so
  // an item without a value function gives "".
  char text[MENU_VALUE_MAX + 1] = "";
  if(s.items[item].value)
    s.items[item].value(text, MENU_VALUE_MAX);
  return text;
}

// Red or yellow message pixels at a screen's message position.
int message_pixels(const Picture& p, const MenuScreen& s, uint16_t colour)
{
  // Only the first 16 character cells from the message position are counted. Tests expect more
  // than 10 pixels of the right colour, not an exact number, so the wording of a message may
  // change without breaking them.
  return count_colour(p, s.message_x, s.message_y, 16 * cell_width, cell_height, colour);
}

// While the message is up (one second) and after it.
void message_then_wait(Picture& during)
{
  // After a tap with its default 40 ms hold and 60 ms gap, the picture is taken 400 ms after the
  // press, well inside the one-second message. The further 1200 ms put the next event at least
  // 1600 ms after the press, when the message is gone. The picture is filled later through the
  // reference, so it must outlive the menu run.
  snapshot(300, during);
  menutest::wait_ms(1200);
}

// A full disk for the saves in between: every write past 8 bytes fails.
struct DiskFull
{
  // Filled by on() and put back by off(). Calling off() twice after one on() just restores the
  // same limit and handler again.
  rlimit saved;
  void (*handler)(int) = SIG_DFL;
  void on()
  {
    getrlimit(RLIMIT_FSIZE, &saved);
    // A write past the limit raises SIGXFSZ, whose default action ends the process. Ignored, the
    // write fails with an error the saving code can see. It has to be ignored before the limit
    // drops.
    handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, because an ordinary process
    // may raise its soft limit again only up to the hard one, and off() depends on that.
    tiny.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &tiny);
  }
  void off()
  {
    // The limit goes up before the old handler returns, so no write can meet the small limit while
    // the signal would still end the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
  }
};

// One core runs for the whole suite, so settings, key map, shown keyboard set and browser
// selection outlive a test. SetUp puts them back to a known state. TearDown checks that the script
// and the menu agreed on how many presses were needed.
class OptionMenus : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { ourCore.start("options", testpaths::testdata("homebrew/boing26/boing26.bin")); }
    static void TearDownTestSuite() { ourCore.stop(); }

    void SetUp() override
    {
      ASSERT_EQ(chdir(ourCore.home.c_str()), 0);
      menutest::reset_script();
      // The browser lists whatever lies in these directories, and tests pick a file by counting
      // DOWN presses. A file left by an earlier test would shift that count.
      for(const char* d : { "/set", "/joy", "/kbd" })
        testpaths::removeTree(ourCore.home + d);
      // Puts back the directories just removed; the tests write files straight into them.
      ASSERT_TRUE(ensure_home_dirs());
      frontend_defaults();
      frontend_settings.atari_snd_enable = 0;
      // The game name decides the per-game file names, such as set/Boing.set, joy/Boing.joy and
      // kbd/Boing.kbd, which the tests read back.
      derive_game_name("Boing");
      key_map_defaults();
      // The keyboard menu remembers the shown set between runs, and a test that ends on the R set
      // would otherwise change which set the next one edits.
      keyboard_menu_show_set(MAP_NORMAL);
      browser_set_selection(0);
    }
    void TearDown() override
    {
      // The two checks catch opposite mistakes. With too few presses the driver runs dry and
      // leaves by its own A presses, setting overran; with too many, the menu returns early and
      // events stay in the script.
      EXPECT_FALSE(menutest::state().overran) << "the menu wanted more presses than scheduled";
      EXPECT_TRUE(menutest::script_done());
    }

    std::string home(const std::string& relative) { return ourCore.home + "/" + relative; }

    static menutest::Core ourCore;
};

menutest::Core OptionMenus::ourCore;

// One press on an item of a settings-like menu, the value it then shows, and the value
// the field has once SELECT applied the working copy.
struct ValueCase
{
  int item;
  // Stored in the settings record before the menu opens, so the working copy starts from it. The
  // record must still hold it while the menu is open.
  int32_t before;
  int button;
  const char* shown_after;
  int32_t after;
};

// What run_value_cases needs to drive a menu: its loop, a way to choose the current item before it
// opens, and its description, through which the shown value texts are read.
struct ValueMenu
{
  const char* name;
  int (*run)();
  void (*set_item)(int);
  MenuScreen (*screen)();
};

// Runs each case as a menu visit of its own: store the start value, open on the item, press one
// button, look at the shown text, then leave with SELECT and look at the record. The fields array
// is indexed by item number, so its order must be that of the menu's items from 0, and a case may
// name only an item that has an entry there.
void run_value_cases(const ValueMenu& menu, int32_t FrontendSettings::*const* fields,
                     const ValueCase* cases, std::size_t count)
{
  for(std::size_t k = 0; k < count; ++k)
  {
    const ValueCase& c = cases[k];
    int32_t FrontendSettings::*field = fields[c.item];
    SCOPED_TRACE(std::string(menu.name) + " item " + std::to_string(c.item) + " from " +
                 std::to_string(c.before) + " button " + std::to_string(c.button));
    menutest::reset_script();
    // Must come before menu.run(), which takes its working copy from the record when it opens.
    frontend_settings.*field = c.before;
    menu.set_item(c.item);
    tap(c.button);
    const MenuScreen s = menu.screen();
    // Runs from inside menu.run(), 20 ms after the tap's closing gap and before SELECT. The
    // references it captures are still alive then, as the menu returns within this pass of the
    // loop.
    menutest::run_at(20, [&] {
      EXPECT_EQ(shown(s, c.item), c.shown_after);
      EXPECT_EQ(frontend_settings.*field, c.before) << "only the working copy changes";
    });
    tap(BTN_SELECT);
    EXPECT_EQ(menu.run(), 1);
    EXPECT_EQ(frontend_settings.*field, c.after);
  }
}

const ValueMenu kSettingsMenu = { "settings", settings_menu, settings_menu_set_item, settings_menu_screen };
const ValueMenu kJoystickMenu = { "joystick", joystick_menu, joystick_menu_set_item, joystick_menu_screen };

TEST_F(OptionMenus, SettingsItemsStepTheirValuesAndWrap)
{
  // Entry i belongs to item i of the settings menu. An item added among these needs its field at
  // the same position, or the cases after it would test the wrong field.
  int32_t FrontendSettings::*const fields[] = {
    &FrontendSettings::atari_snd_enable, &FrontendSettings::atari_view_fps,
    &FrontendSettings::atari_speed_limiter, &FrontendSettings::psp_skip_max_frame,
    &FrontendSettings::atari_render_mode, &FrontendSettings::atari_flicker_mode,
    &FrontendSettings::ffwd_speed, &FrontendSettings::run_ahead,
  };
  // The edges differ by item. The speed limiter is a ring of 0 to 60, so 60 goes RIGHT to 0 and 0
  // goes LEFT to 60. Frame skip stops at its ends, so 25 stays 25 and 0 stays 0. Fast forward
  // leaves out 1: from "max", stored as 0, RIGHT gives 2. X and B step back as LEFT does, for
  // example 30 to 29 on the limiter; on two-valued items each button simply toggles.
  const ValueCase cases[] = {
    // Fast forward: x2..x10, then "max" (0), then x2 again.
    { SM_FFWD, 10, BTN_RIGHT, "max", 0 },
    { SM_FFWD, 0, BTN_RIGHT, "x2", 2 },
    { SM_FFWD, 2, BTN_LEFT, "max", 0 },
    { SM_FFWD, 0, BTN_LEFT, "x10", 10 },
    { SM_FFWD, 4, BTN_RIGHT, "x5", 5 },
    { SM_RUN_AHEAD, 0, BTN_RIGHT, "1 frame", 1 },
    { SM_RUN_AHEAD, 2, BTN_RIGHT, "off", 0 },
    { SM_RUN_AHEAD, 0, BTN_LEFT, "2 frames", 2 },
    { SM_SOUND, 1, BTN_RIGHT, "no", 0 },
    { SM_SOUND, 0, BTN_X, "yes", 1 },
    { SM_SOUND, 1, BTN_LEFT, "no", 0 },
    { SM_SOUND, 0, BTN_B, "yes", 1 },
    { SM_FPS, 0, BTN_LEFT, "yes", 1 },
    { SM_FPS, 1, BTN_B, "no", 0 },
    { SM_FPS, 0, BTN_RIGHT, "yes", 1 },
    { SM_FPS, 1, BTN_X, "no", 0 },
    { SM_SPEED_LIMITER, 60, BTN_RIGHT, "no", 0 },
    { SM_SPEED_LIMITER, 0, BTN_LEFT, "60 fps", 60 },
    { SM_SPEED_LIMITER, 0, BTN_RIGHT, "1 fps", 1 },
    { SM_SPEED_LIMITER, 30, BTN_X, "29 fps", 29 },
    { SM_SPEED_LIMITER, 1, BTN_B, "no", 0 },
    { SM_SPEED_LIMITER, 59, BTN_LEFT, "58 fps", 58 },
    { SM_SKIP_FRAME, 25, BTN_RIGHT, "25", 25 },
    { SM_SKIP_FRAME, 0, BTN_LEFT, "0", 0 },
    { SM_SKIP_FRAME, 3, BTN_RIGHT, "4", 4 },
    { SM_SKIP_FRAME, 3, BTN_B, "2", 2 },
    { SM_SKIP_FRAME, 0, BTN_X, "0", 0 },
    { SM_SKIP_FRAME, 25, BTN_LEFT, "24", 24 },
    { SM_RENDER, 0, BTN_RIGHT, "x25", 1 },
    { SM_RENDER, 1, BTN_LEFT, "normal", 0 },
    { SM_RENDER, 0, BTN_X, "x25", 1 },
    { SM_RENDER, 1, BTN_B, "normal", 0 },
    { SM_FLICKER, 3, BTN_RIGHT, "none", 0 },
    { SM_FLICKER, 0, BTN_LEFT, "phosphor", 3 },
    { SM_FLICKER, 1, BTN_RIGHT, "average", 2 },
    { SM_FLICKER, 2, BTN_X, "simple", 1 },
    { SM_FLICKER, 1, BTN_B, "none", 0 },
  };
  run_value_cases(kSettingsMenu, fields, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST_F(OptionMenus, JoystickItemsStepTheirValuesAndWrap)
{
  // Indexed by joystick item number, in the same way as the settings fields.
  int32_t FrontendSettings::*const fields[] = {
    &FrontendSettings::active_player, &FrontendSettings::psp_reverse_analog,
    &FrontendSettings::atari_auto_fire_period, &FrontendSettings::auto_fire_mode,
    &FrontendSettings::atari_paddle_enable, &FrontendSettings::atari_paddle_speed,
  };
  // The auto-fire period is stored as 0 to 19, shown as 1 to 20, and stops at both ends: 19 stays
  // 19 on RIGHT and still shows "20". Paddle speed runs from 1 to 3 and wraps, so 3 goes RIGHT to
  // 1 and 1 goes LEFT to 3.
  const ValueCase cases[] = {
    { JM_PLAYER, 0, BTN_RIGHT, "player 2", 1 },
    { JM_PLAYER, 1, BTN_X, "player 1", 0 },
    { JM_PLAYER, 0, BTN_LEFT, "player 2", 1 },
    { JM_PLAYER, 1, BTN_B, "player 1", 0 },
    { JM_SWAP_ANALOG, 0, BTN_LEFT, "yes", 1 },
    { JM_SWAP_ANALOG, 1, BTN_RIGHT, "no", 0 },
    { JM_SWAP_ANALOG, 0, BTN_X, "yes", 1 },
    { JM_SWAP_ANALOG, 1, BTN_B, "no", 0 },
    { JM_FIRE_PERIOD, 9, BTN_RIGHT, "11", 10 },   // shown one more than stored
    { JM_FIRE_PERIOD, 19, BTN_RIGHT, "20", 19 },
    { JM_FIRE_PERIOD, 0, BTN_LEFT, "1", 0 },
    { JM_FIRE_PERIOD, 5, BTN_B, "5", 4 },
    { JM_FIRE_PERIOD, 19, BTN_X, "19", 18 },
    { JM_FIRE_MODE, 0, BTN_RIGHT, "yes", 1 },
    { JM_FIRE_MODE, 1, BTN_LEFT, "no", 0 },
    { JM_FIRE_MODE, 0, BTN_X, "yes", 1 },
    { JM_FIRE_MODE, 1, BTN_B, "no", 0 },
    { JM_PADDLE, 1, BTN_X, "no", 0 },
    { JM_PADDLE, 0, BTN_RIGHT, "yes", 1 },
    { JM_PADDLE, 1, BTN_LEFT, "no", 0 },
    { JM_PADDLE, 0, BTN_B, "yes", 1 },
    { JM_PADDLE_SPEED, 3, BTN_RIGHT, "1", 1 },
    { JM_PADDLE_SPEED, 1, BTN_LEFT, "3", 3 },
    { JM_PADDLE_SPEED, 2, BTN_RIGHT, "3", 3 },
    { JM_PADDLE_SPEED, 2, BTN_X, "1", 1 },
    { JM_PADDLE_SPEED, 1, BTN_B, "3", 3 },
  };
  run_value_cases(kJoystickMenu, fields, cases, sizeof(cases) / sizeof(cases[0]));
}

// The same two edits are made three times and only the way out differs. The last part checks that
// applying an unedited copy leaves the record as it was.
TEST_F(OptionMenus, ADiscardsTheWorkingCopySelectAndBackToMenuApplyIt)
{
  enum Leave { BY_A, BY_SELECT, BY_BACK };
  for(Leave how : { BY_A, BY_SELECT, BY_BACK })
  {
    SCOPED_TRACE(how);
    menutest::reset_script();
    frontend_settings.atari_view_fps = 0;
    frontend_settings.atari_speed_limiter = 60;
    // No item edits this countdown. Applying the copy sets it to 0, while leaving by A keeps the
    // 7, so it shows whether the apply step ran at all.
    frontend_settings.skip_countdown = 7;
    settings_menu_set_item(SM_FPS);
    tap(BTN_RIGHT);
    // The speed limiter is the line below the frame rate item; its 60 wraps to 0 on the next
    // RIGHT.
    tap(BTN_DOWN);
    tap(BTN_RIGHT);                       // speed limiter 60 -> 0
    if(how == BY_A)
      tap(BTN_A);
    else if(how == BY_SELECT)
      tap(BTN_SELECT);
    else
    {
      // The current item is the speed limiter here, so the number of DOWN presses is the distance
      // from it to the last item.
      for(int i = SM_SPEED_LIMITER; i < SM_BACK; ++i)
        tap(BTN_DOWN);
      tap(BTN_X);
    }
    EXPECT_EQ(settings_menu(), 1);
    const bool applied = how != BY_A;
    EXPECT_EQ(frontend_settings.atari_view_fps, applied ? 1 : 0);
    EXPECT_EQ(frontend_settings.atari_speed_limiter, applied ? 0 : 60);
    EXPECT_EQ(frontend_settings.skip_countdown, applied ? 0 : 7);
    // Leaving clears the screen.
    EXPECT_EQ(menutest::pixel(400, 240), 0);
    // A point within the first item's label, which was drawn there while the menu was open.
    EXPECT_EQ(menutest::pixel(2 * cell_width + 2, 5 + cell_height / 2), 0);
  }

  // The joystick menu left through "Back to Menu" without an edit changes nothing.
  menutest::reset_script();
  FrontendSettings& s = frontend_settings;
  s.active_player = 1;
  s.psp_reverse_analog = 1;
  s.atari_auto_fire_period = 4;
  s.auto_fire_mode = 1;
  // Auto-fire is on and holding the key. Applying an unchanged mode must not let go of it, unlike
  // switching the mode off.
  s.auto_fire_pressed = 1;
  s.atari_paddle_enable = 0;
  s.atari_paddle_speed = 3;
  const FrontendSettings before = s;
  joystick_menu_set_item(JM_BACK);
  tap(BTN_X);
  EXPECT_EQ(joystick_menu(), 1);
  // Comparing the whole record rather than the fields set above also catches a change to a field
  // this test does not name.
  EXPECT_EQ(std::memcmp(&before, &frontend_settings, sizeof(before)), 0);
}

// "Back to Menu" is the last item, one UP from the first; each of RIGHT, LEFT, X and B
// applies the working copy there and leaves.
TEST_F(OptionMenus, BackToMenuAppliesOnEveryActionButton)
{
  struct Case
  {
    const char* name;
    int (*run)();
    void (*set_item)(int);
    // The number of UP presses from the edited item round to the last one. The settings and
    // joystick cases edit the first item, so one press wraps. In the keyboard menu the skin and
    // mapping lines stand above the first row, so the third press wraps.
    int edited, ups_to_back;
    std::function<bool()> applied;
  } cases[] = {
    { "settings", settings_menu, settings_menu_set_item, SM_SOUND, 1,
      [] { return frontend_settings.atari_snd_enable == 1; } },
    { "joystick", joystick_menu, joystick_menu_set_item, JM_PLAYER, 1,
      [] { return frontend_settings.active_player == 1; } },
    { "keyboard", keyboard_menu, keyboard_menu_set_item, KM_FIRST_ROW, 3,
      [] { return key_map[MAP_NORMAL][BTN_JOY_UP] == AK_J0_DOWN; } },
  };
  for(const Case& c : cases)
    for(int button : { BTN_RIGHT, BTN_LEFT, BTN_X, BTN_B })
    {
      SCOPED_TRACE(std::string(c.name) + " button " + std::to_string(button));
      menutest::reset_script();
      // The previous round applied its edit. Without fresh defaults the next RIGHT would start
      // from the edited value: the player would go from 1 back to 0, and the check would fail.
      frontend_defaults();
      frontend_settings.atari_snd_enable = 0;
      key_map_defaults();
      c.set_item(c.edited);
      // Makes the edit whose arrival in the record shows that the copy was applied: sound 0 to 1,
      // player 0 to 1, or J0_Up to J0_Down, depending on the case.
      tap(BTN_RIGHT);
      for(int i = 0; i < c.ups_to_back; ++i)
        tap(BTN_UP);
      tap(button);
      EXPECT_EQ(c.run(), 1);
      EXPECT_TRUE(c.applied());
    }
  frontend_settings.atari_snd_enable = 0;
}

TEST_F(OptionMenus, AutoFireModeIsAppliedThroughSetAutoFire)
{
  // The auto-fire holds the fire key down right now; switching it off must let go.
  frontend_settings.auto_fire_mode = 1;
  frontend_settings.auto_fire_pressed = 1;
  // The item starts at 1, so one RIGHT makes it 0 in the working copy, and SELECT applies it.
  joystick_menu_set_item(JM_FIRE_MODE);
  tap(BTN_RIGHT);
  tap(BTN_SELECT);
  EXPECT_EQ(joystick_menu(), 1);
  EXPECT_EQ(frontend_settings.auto_fire_mode, 0);
  // Storing the new mode alone would leave this flag at 1, so applying a mode change has to do
  // more than copy the field.
  EXPECT_EQ(frontend_settings.auto_fire_pressed, 0);
}

TEST_F(OptionMenus, SettingsSaveWritesTheGameFileAndLoadReadsItBackClamped)
{
  const MenuScreen s = settings_menu_screen();
  frontend_settings.psp_skip_max_frame = 2;
  frontend_settings.atari_speed_limiter = 50;
  settings_menu_set_item(SM_FLICKER);
  tap(BTN_RIGHT);                         // flicker none -> simple
  // The current item is still the flicker line, as RIGHT changed its value and not the position.
  for(int i = SM_FLICKER; i < SM_SAVE; ++i)
    tap(BTN_DOWN);                        // "Save settings"
  tap(BTN_X);
  Picture saved;
  message_then_wait(saved);
  tap(BTN_A);                             // saving applied the copy: A keeps it
  EXPECT_EQ(settings_menu(), 1);
  // The whole text is compared, so key names, their order and the closing newline are all fixed
  // here. The flicker value of 1 was never applied by SELECT; finding it in the file shows that
  // saving applies the working copy first.
  EXPECT_EQ(read_bytes(home("set/Boing.set")),
            "psp_skip_max_frame=2\natari_view_fps=0\natari_snd_enable=0\natari_render_mode=0\n"
            "atari_flicker_mode=1\natari_speed_limiter=50\n");
  EXPECT_EQ(frontend_settings.atari_flicker_mode, 1);
  EXPECT_GT(message_pixels(saved, s, menu_yellow()), 10);

  // Another file with values out of range: loaded through the browser ("..", "Boing.set",
  // "Odd.set"), clamped on the way into the settings and the working copy.
  write_bytes(home("set/Odd.set"), "atari_flicker_mode=9\natari_speed_limiter=500\npsp_skip_max_frame=-4\n"
                                   "atari_view_fps=7\n");
  menutest::reset_script();
  settings_menu_set_item(SM_LOAD);
  tap(BTN_X);
  tap(BTN_DOWN);
  tap(BTN_DOWN);
  tap(BTN_X);
  Picture loaded;
  message_then_wait(loaded);
  // Each value is brought to the nearest end of its range: flicker 9 to 3, limiter 500 to 60,
  // frame skip -4 to 0, frame rate display 7 to 1. The menu is still open, so this reads the
  // working copy; the checks after the run read the record.
  menutest::run_at(10, [&] {
    EXPECT_EQ(shown(s, SM_FLICKER), "phosphor");
    EXPECT_EQ(shown(s, SM_SPEED_LIMITER), "60 fps");
    EXPECT_EQ(shown(s, SM_SKIP_FRAME), "0");
    EXPECT_EQ(shown(s, SM_FPS), "yes");
  });
  tap(BTN_SELECT);
  EXPECT_EQ(settings_menu(), 1);
  EXPECT_GT(message_pixels(loaded, s, menu_yellow()), 10);
  EXPECT_EQ(frontend_settings.atari_flicker_mode, 3);
  EXPECT_EQ(frontend_settings.atari_speed_limiter, 60);
  EXPECT_EQ(frontend_settings.psp_skip_max_frame, 0);
  EXPECT_EQ(frontend_settings.atari_view_fps, 1);
}

TEST_F(OptionMenus, FailedLoadSaysSoAndKeepsTheEdits)
{
  // The settings browser lists archives too, and nothing loads one here.
  write_bytes(home("set/Packed.zip"), "PK\3\4 not settings");
  const MenuScreen s = settings_menu_screen();
  // The item starts at 60, so that LEFT gives 59, a value found nowhere but in the working copy.
  frontend_settings.atari_speed_limiter = 60;
  settings_menu_set_item(SM_SPEED_LIMITER);
  tap(BTN_LEFT);                          // 59, in the working copy only
  for(int i = SM_SPEED_LIMITER; i < SM_LOAD; ++i)
    tap(BTN_DOWN);
  tap(BTN_X);                             // "..", "Packed.zip"
  // SetUp emptied the directory, so the archive is the one entry after ".." and a single DOWN
  // reaches it.
  tap(BTN_DOWN);
  tap(BTN_X);
  Picture failed;
  message_then_wait(failed);
  // A failed load must not refill the working copy from the record, which would show "60 fps"
  // again.
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, SM_SPEED_LIMITER), "59 fps"); });
  tap(BTN_SELECT);
  EXPECT_EQ(settings_menu(), 1);
  EXPECT_GT(message_pixels(failed, s, menu_red()), 10);
  // Yellow is the colour of a message for success, so none of it may appear beside the red.
  EXPECT_EQ(message_pixels(failed, s, menu_yellow()), 0);
  EXPECT_EQ(frontend_settings.atari_speed_limiter, 59);
}

TEST_F(OptionMenus, FailedSaveSaysSoAndKeepsTheOldFile)
{
  struct Case
  {
    const char* name;
    int (*run)();
    void (*set_item)(int);
    int item;
    MenuScreen (*screen)();
    const char* file;
  } cases[] = {
    { "settings", settings_menu, settings_menu_set_item, SM_SAVE, settings_menu_screen, "set/Boing.set" },
    { "joystick", joystick_menu, joystick_menu_set_item, JM_SAVE, joystick_menu_screen, "joy/Boing.joy" },
    { "keyboard", keyboard_menu, keyboard_menu_set_item, KM_SAVE, keyboard_menu_screen, "kbd/Boing.kbd" },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    menutest::reset_script();
    // Longer than the eight bytes the limit lets through, so a save that wrote over the file in
    // place would leave visibly different contents.
    const std::string old = "an older file, longer than eight bytes\n";
    write_bytes(home(c.file), old);
    c.set_item(c.item);
    DiskFull disk;
    // Scheduled to run inside the menu just before the X press. Switched on any earlier, the limit
    // would also apply to the test's own writes, including the old file above.
    menutest::run_at(10, [&] { disk.on(); });
    tap(BTN_X);
    Picture failed;
    snapshot(300, failed);
    // Lifted while the message is still up, by which time the save attempt is over.
    menutest::run_at(10, [&] { disk.off(); });
    menutest::wait_ms(1200);
    tap(BTN_A);
    EXPECT_EQ(c.run(), 1);
    // Covers a menu that returned before the scheduled off() came due; otherwise this call repeats
    // it.
    disk.off();
    EXPECT_EQ(read_bytes(home(c.file)), old);
    const MenuScreen s = c.screen();
    EXPECT_GT(message_pixels(failed, s, menu_red()), 10);
    EXPECT_EQ(message_pixels(failed, s, menu_yellow()), 0);
  }
}

// Each reset, by its item (with its message, staying in the menu) and by RTRIGGER (reset,
// apply, leave). The joystick menu's RTRIGGER resets its own options, not the settings.
TEST_F(OptionMenus, ResetsByItemAndByRightTrigger)
{
  struct Case
  {
    const char* name;
    int (*run)();
    void (*set_item)(int);
    MenuScreen (*screen)();
    // The item that does the reset, and another item whose text shows that the working copy was
    // reset as well.
    int reset_item, shown_item;
    const char* shown_after;
  } cases[] = {
    { "settings", settings_menu, settings_menu_set_item, settings_menu_screen, SM_RESET, SM_SPEED_LIMITER, "60 fps" },
    { "joystick", joystick_menu, joystick_menu_set_item, joystick_menu_screen, JM_RESET, JM_FIRE_PERIOD, "11" },
  };
  FrontendSettings& f = frontend_settings;
  for(const Case& c : cases)
    for(int way = 0; way < 2; ++way)
    {
      SCOPED_TRACE(std::string(c.name) + (way ? " RTRIGGER" : " item"));
      menutest::reset_script();
      // Every field checked below starts away from its reset value, so a field that a reset misses
      // shows up, and so does one that it should have left to the other menu.
      f.atari_view_fps = 1;
      f.atari_snd_enable = 0;
      f.atari_speed_limiter = 12;
      f.atari_render_mode = 1;
      f.atari_flicker_mode = 2;
      f.screenshot_number = 4;
      f.psp_skip_max_frame = 5;
      f.active_player = 1;
      f.atari_paddle_enable = 0;
      f.atari_paddle_speed = 3;
      f.atari_auto_fire_period = 3;
      f.auto_fire_mode = 1;
      f.psp_reverse_analog = 1;
      // Holds the values that the fields belonging to the other menu must still have afterwards.
      const FrontendSettings before = f;
      const MenuScreen s = c.screen();
      Picture message;
      if(way == 0)
      {
        c.set_item(c.reset_item);
        tap(BTN_X);
        message_then_wait(message);
        menutest::run_at(10, [&] { EXPECT_EQ(shown(s, c.shown_item), c.shown_after); });
        // A drops whatever is only in the working copy. The reset values found in the record after
        // the run therefore show that the item had already applied them.
        tap(BTN_A);
      }
      else
      {
        c.set_item(0);
        // The menu leaves by itself after this, so no leaving press is scheduled; one more press
        // would stay in the script and fail TearDown.
        tap(BTN_RTRIGGER);
        snapshot(300, message);
      }
      EXPECT_EQ(c.run(), 1);
      EXPECT_GT(message_pixels(message, s, menu_red()), 10);
      // Chooses the expected half. With the settings menu the first group of fields takes its
      // reset values and the joystick group keeps those in before; with the joystick menu it is
      // the other way round.
      const bool settings = c.run == settings_menu;
      EXPECT_EQ(f.atari_view_fps, settings ? 0 : before.atari_view_fps);
      EXPECT_EQ(f.atari_snd_enable, settings ? 1 : before.atari_snd_enable);
      EXPECT_EQ(f.atari_speed_limiter, settings ? 60 : before.atari_speed_limiter);
      EXPECT_EQ(f.atari_render_mode, settings ? 0 : before.atari_render_mode);
      EXPECT_EQ(f.atari_flicker_mode, settings ? 0 : before.atari_flicker_mode);
      EXPECT_EQ(f.screenshot_number, settings ? 0 : before.screenshot_number);
      EXPECT_EQ(f.psp_skip_max_frame, 5) << "never reset";
      EXPECT_EQ(f.active_player, settings ? before.active_player : 0);
      EXPECT_EQ(f.atari_paddle_enable, settings ? before.atari_paddle_enable : 1);
      EXPECT_EQ(f.atari_paddle_speed, settings ? before.atari_paddle_speed : 2);
      // 10 as stored, which the item shows as "11".
      EXPECT_EQ(f.atari_auto_fire_period, settings ? before.atari_auto_fire_period : 10);
      EXPECT_EQ(f.auto_fire_mode, settings ? before.auto_fire_mode : 0);
      EXPECT_EQ(f.psp_reverse_analog, settings ? before.psp_reverse_analog : 0);
    }
  f.atari_snd_enable = 0;
}

TEST_F(OptionMenus, JoystickSaveAndLoadRoundTripThroughTheFile)
{
  frontend_settings.psp_reverse_analog = 1;
  frontend_settings.atari_auto_fire_period = 5;
  frontend_settings.atari_paddle_speed = 3;
  frontend_settings.atari_paddle_enable = 1;
  joystick_menu_set_item(JM_PADDLE);
  tap(BTN_RIGHT);                         // paddle off
  // Three lines down from the paddle item is the save item.
  tap(BTN_DOWN);
  tap(BTN_DOWN);
  tap(BTN_DOWN);                          // "Save joystick"
  tap(BTN_X);
  menutest::wait_ms(1300);
  tap(BTN_A);
  EXPECT_EQ(joystick_menu(), 1);
  // The edited paddle value is in the file next to the three values set in the record beforehand,
  // so saving wrote the edited copy.
  EXPECT_EQ(read_bytes(home("joy/Boing.joy")),
            "psp_reverse_analog=1\natari_auto_fire_period=5\natari_paddle_speed=3\natari_paddle_enable=0\n");

  // Changed since, then loaded back; a second file's wild values come in clamped.
  write_bytes(home("joy/Wild.joy"), "atari_paddle_speed=9\natari_auto_fire_period=-5\n");
  const MenuScreen s = joystick_menu_screen();
  // The number serves twice: it names the case and is the count of DOWN presses from ".." to the
  // file, 1 for Boing.joy and 2 for Wild.joy.
  for(int file = 1; file <= 2; ++file)
  {
    SCOPED_TRACE(file);
    menutest::reset_script();
    // The count of DOWN presses holds only if the browser opens on "..", and the previous round
    // chose another entry.
    browser_set_selection(0);
    // Clears what the previous round loaded, so the values shown afterwards come from this round's
    // file or from the defaults.
    frontend_defaults();
    joystick_menu_set_item(JM_LOAD);
    tap(BTN_X);                           // "..", "Boing.joy", "Wild.joy"
    for(int i = 0; i < file; ++i)
      tap(BTN_DOWN);
    tap(BTN_X);
    menutest::wait_ms(1300);
    if(file == 1)
      menutest::run_at(10, [&] {
        // The file holds a period of 5, shown one higher.
        EXPECT_EQ(shown(s, JM_SWAP_ANALOG), "yes");
        EXPECT_EQ(shown(s, JM_FIRE_PERIOD), "6");
        EXPECT_EQ(shown(s, JM_PADDLE_SPEED), "3");
        EXPECT_EQ(shown(s, JM_PADDLE), "no");
      });
    else
      menutest::run_at(10, [&] {
        // The speed of 9 is cut to 3, and the period of -5 is raised to 0, which is shown as "1".
        EXPECT_EQ(shown(s, JM_PADDLE_SPEED), "3");
        EXPECT_EQ(shown(s, JM_FIRE_PERIOD), "1");
      });
    // Leaves by A although the loaded values are expected in the record below: loading applies
    // them at once and does not wait for SELECT.
    tap(BTN_A);
    EXPECT_EQ(joystick_menu(), 1);
  }
  EXPECT_EQ(frontend_settings.atari_paddle_speed, 3);
  EXPECT_EQ(frontend_settings.atari_auto_fire_period, 0);
}

TEST_F(OptionMenus, KeyValuesAreShownByName)
{
  // Covers both ends of the named range, -3 and 38, and the first value beyond each, 39 and -4,
  // which fall back to "KEY" and the number.
  const struct { int32_t value; const char* text; } cases[] = {
    { -3, "R MAPPING" }, { -2, "L MAPPING" }, { -1, "UNASSIGNED" }, { 0, "None" },
    { AK_J0_FIRE, "J0_Fire" }, { AK_P3_FIRE, "P3_Fire" }, { AK_C_FPS, "C_FPS" },
    { 38, "C_SCREEN" }, { 39, "KEY 39" }, { -4, "KEY -4" },
  };
  for(const auto& c : cases)
  {
    char text[MENU_VALUE_MAX + 1];
    key_value_text(c.value, text, MENU_VALUE_MAX);
    EXPECT_STREQ(text, c.text) << c.value;
  }
}

// Rows are labelled by what the player presses: "Up".."Right" edit the entries the
// d-pad goes through (the JOY_ ones unless swapped), "Stick Up".."Stick Rt" the analog
// stick's.
TEST_F(OptionMenus, EveryKeyboardRowEditsItsButtonInTheShownSet)
{
  // Row 2..16 and the pad button each edits, unswapped and swapped.
  const int unswapped[15] = {
    BTN_JOY_UP, BTN_JOY_DOWN, BTN_JOY_LEFT, BTN_JOY_RIGHT, BTN_X, BTN_A, BTN_Y, BTN_B,
    BTN_LTRIGGER, BTN_RTRIGGER, BTN_JOY_FIRE, BTN_UP, BTN_DOWN, BTN_LEFT, BTN_RIGHT,
  };
  // The first four and the last four rows trade their entries when the stick and d-pad are
  // swapped; the seven between them stay as they are.
  const int swapped[15] = {
    BTN_UP, BTN_DOWN, BTN_LEFT, BTN_RIGHT, BTN_X, BTN_A, BTN_Y, BTN_B,
    BTN_LTRIGGER, BTN_RTRIGGER, BTN_JOY_FIRE, BTN_JOY_UP, BTN_JOY_DOWN, BTN_JOY_LEFT, BTN_JOY_RIGHT,
  };
  const struct { int set; int reverse; const int* buttons; } cases[] = {
    { MAP_NORMAL, 0, unswapped }, { MAP_R, 0, unswapped }, { MAP_NORMAL, 1, swapped },
  };
  for(const auto& c : cases)
  {
    const int set = c.set;
    SCOPED_TRACE(std::to_string(set) + " reverse " + std::to_string(c.reverse));
    menutest::reset_script();
    key_map_defaults();
    frontend_settings.psp_reverse_analog = c.reverse;
    // Trigger entries everywhere else would be copied into the other sets: none here.
    key_map[MAP_NORMAL][BTN_LTRIGGER] = key_map[MAP_NORMAL][BTN_RTRIGGER] = AK_NONE;
    keyboard_menu_show_set(set);
    keyboard_menu_set_item(KM_FIRST_ROW);
    // One RIGHT on every row, so each button of the set should end exactly one step on. A row tied
    // to the wrong button would leave one entry unchanged and move another twice.
    for(int row = 0; row < 15; ++row)
    {
      tap(BTN_RIGHT);
      tap(BTN_DOWN);
    }
    tap(BTN_SELECT);
    EXPECT_EQ(keyboard_menu(), 1);
    for(int row = 0; row < 15; ++row)
    {
      const int b = c.buttons[row];
      // The value the row started from. In the normal set that is the default, apart from the two
      // triggers, which were cleared before the run.
      int32_t before = default_key_map[set][b];
      if(set == MAP_NORMAL && (b == BTN_LTRIGGER || b == BTN_RTRIGGER))
        before = AK_NONE;
      // One step forward in the ring from -3 to 38: 38 wraps to -3, and any other value grows by
      // 1.
      const int32_t want = before == 38 ? -3 : before + 1;
      EXPECT_EQ(key_map[set][b], want) << "row " << row + 2;
    }
    // Only the shown set changed; SELECT and START have no row.
    const int other = set == MAP_NORMAL ? MAP_L : MAP_NORMAL;
    // When the other set is the normal one, its two trigger entries are left out, because they
    // were cleared above and no longer equal the defaults.
    for(int b = 0; b < BTN_COUNT; ++b)
      if(other == MAP_L || (b != BTN_LTRIGGER && b != BTN_RTRIGGER))
      {
        EXPECT_EQ(key_map[other][b], default_key_map[other][b]) << b;
      }
    EXPECT_EQ(key_map[set][BTN_SELECT], AK_UNASSIGNED);
    EXPECT_EQ(key_map[set][BTN_START], AK_UNASSIGNED);
  }
  // Back to unswapped, so that the d-pad goes through the JOY_ entries in the part below, where
  // the second row stands for its DOWN.
  frontend_settings.psp_reverse_analog = 0;

  // Remapping "Down" changes what the d-pad's DOWN presses in the game.
  key_map_defaults();
  menutest::reset_script();
  keyboard_menu_show_set(MAP_NORMAL);
  keyboard_menu_set_item(KM_FIRST_ROW + 1);
  tap(BTN_RIGHT);                          // J0_Down -> J0_Left
  tap(BTN_SELECT);
  EXPECT_EQ(keyboard_menu(), 1);
  std::vector<std::pair<int, int>> sent;
  CorePort port = {};
  // The lambda given to the port captures nothing. It reaches this test's local vector through a
  // static pointer, which is set again on each run because the vector is new each time.
  static std::vector<std::pair<int, int>>* events;
  events = &sent;
  port.set_event = [](int e, int v) { events->push_back({ e, v }); };
  // The running core's port is swapped out for a single press and put straight back, as the rest
  // of the suite needs it. Apart from set_event the temporary port is zeroed.
  const CorePort old = set_core_port(port);
  apply_pad_button(BTN_DOWN, 1);
  set_core_port(old);
  ASSERT_FALSE(sent.empty());
  // The d-pad's DOWN goes through the JOY_DOWN entry that was just edited, so the first event is
  // J0_Left with value 1, meaning pressed.
  EXPECT_EQ(sent.front(), std::make_pair(int(AK_J0_LEFT), 1));
  key_map_defaults();
}

TEST_F(OptionMenus, KeyboardRowValuesCycleFromMinusThreeTo38)
{
  const MenuScreen s = keyboard_menu_screen();
  // Counted from the first row in the order of the unswapped button list of the test above, where
  // the right trigger has index 9.
  const int rtrigger_row = KM_FIRST_ROW + 9;   // "RTrigger :", R MAPPING by default
  keyboard_menu_set_item(rtrigger_row);
  menutest::run_at(100, [&] { EXPECT_EQ(shown(s, rtrigger_row), "R MAPPING"); });
  // R MAPPING is -3, the lowest value, so LEFT wraps to 38, shown as C_SCREEN.
  tap(BTN_LEFT);
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, rtrigger_row), "C_SCREEN"); });
  tap(BTN_X);                              // X and B leave a row alone
  tap(BTN_B);
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, rtrigger_row), "C_SCREEN"); });
  tap(BTN_RIGHT);
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, rtrigger_row), "R MAPPING"); });
  // Three steps up from -3, through -2 and -1 to 0, which is shown as "None".
  tap(BTN_RIGHT);
  tap(BTN_RIGHT);
  tap(BTN_RIGHT);
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, rtrigger_row), "None"); });
  tap(BTN_LEFT);
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, rtrigger_row), "UNASSIGNED"); });
  tap(BTN_A);
  EXPECT_EQ(keyboard_menu(), 1);
  EXPECT_EQ(key_map[MAP_NORMAL][BTN_RTRIGGER], AK_R_MAPPING) << "A discards";
}

TEST_F(OptionMenus, TriggersStepTheShownSetAndCarryTheNormalSetsTriggerEntries)
{
  const MenuScreen s = keyboard_menu_screen();
  const int y_row = KM_FIRST_ROW + 6;     // "Y        :"
  // The normal set's Y switches to the L set; the other two sets must follow.
  key_map[MAP_NORMAL][BTN_Y] = AK_L_MAPPING;
  keyboard_menu_set_item(KM_LOAD);
  // RTRIGGER goes from standard to left, to right and round to standard; LTRIGGER takes the same
  // ring backwards. The sequence wraps once in each direction and ends on the left set.
  struct Step { int button; const char* set; } steps[] = {
    { BTN_RTRIGGER, "left" }, { BTN_RTRIGGER, "right" }, { BTN_RTRIGGER, "standard" },
    { BTN_LTRIGGER, "right" }, { BTN_LTRIGGER, "left" },
  };
  for(const Step& st : steps)
  {
    tap(st.button);
    const std::string want = st.set;
    menutest::run_at(10, [&s, want, y_row] {
      EXPECT_EQ(shown(s, KM_MAPPING), want);
      // The L and R sets had no such entry in the record, and nothing has been applied yet. Seeing
      // it here means that changing the shown set already copies the normal set's mapping entries
      // within the working copy.
      EXPECT_EQ(shown(s, y_row), "L MAPPING");
    });
  }
  // The Mapping item: RIGHT forward, LEFT, X and B back.
  for(int i = KM_LOAD; i > KM_MAPPING; --i)
    tap(BTN_UP);
  menutest::run_at(10, [] { EXPECT_EQ(keyboard_menu_item(), KM_MAPPING); });
  // The set was left when the triggers were done, so RIGHT shows the right one. X and B then go
  // back twice to standard, and the LEFT below wraps to the right set again.
  tap(BTN_RIGHT);
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, KM_MAPPING), "right"); });
  tap(BTN_X);
  tap(BTN_B);
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, KM_MAPPING), "standard"); });
  tap(BTN_LEFT);
  tap(BTN_SELECT);
  EXPECT_EQ(keyboard_menu(), 1);
  EXPECT_EQ(keyboard_menu_set(), MAP_R) << "the shown set is kept for the run";
  for(int set : { MAP_NORMAL, MAP_L, MAP_R })
    EXPECT_EQ(key_map[set][BTN_Y], AK_L_MAPPING) << set;
}

TEST_F(OptionMenus, SetHotkeysPutsTheCommandsBackAndKeepsOtherEdits)
{
  const MenuScreen s = keyboard_menu_screen();
  // Offsets 4 and 6 from the first row are the X and Y buttons.
  const int x_row = KM_FIRST_ROW + 4, y_row = KM_FIRST_ROW + 6;
  keyboard_menu_show_set(MAP_L);
  keyboard_menu_set_item(y_row);
  tap(BTN_RIGHT);                         // L set's Y: C_LOAD -> C_SAVE
  // From the left set one step back is the standard set. The edit to the left set stays in the
  // working copy meanwhile, and the hotkey item must undo it although that set is no longer shown.
  tap(BTN_LTRIGGER);                      // back to the normal set
  tap(BTN_UP);
  tap(BTN_UP);                            // "X        :"
  tap(BTN_LEFT);                          // J0_Fire -> J0_Right
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, x_row), "J0_Right"); });
  for(int i = x_row; i < KM_SET_HOTKEYS; ++i)
    tap(BTN_DOWN);
  tap(BTN_X);
  Picture message;
  message_then_wait(message);
  // The default of this entry is J0_Fire, not a command, so the item leaves the edit alone.
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, x_row), "J0_Right"); });
  tap(BTN_SELECT);
  EXPECT_EQ(keyboard_menu(), 1);
  EXPECT_GT(message_pixels(message, s, menu_red()), 10);
  EXPECT_EQ(key_map[MAP_L][BTN_Y], AK_C_LOAD);
  EXPECT_EQ(key_map[MAP_NORMAL][BTN_X], AK_J0_RIGHT);

  // On the current sets alone: every command default back, nothing else.
  key_map[MAP_L][BTN_B] = AK_NONE;        // default C_RENDER
  key_map[MAP_R][BTN_RIGHT] = AK_RESET;   // default C_INCFIRE
  key_map[MAP_NORMAL][BTN_A] = AK_NONE;   // default RDiffA, not a command
  // What counts is the default of an entry, not its present value. The R set's RIGHT held AK_RESET
  // and becomes C_INCFIRE again, while A in the normal set stays at None because its default is no
  // command.
  set_hotkeys();
  EXPECT_EQ(key_map[MAP_L][BTN_B], AK_C_RENDER);
  EXPECT_EQ(key_map[MAP_R][BTN_RIGHT], AK_C_INCFIRE);
  EXPECT_EQ(key_map[MAP_NORMAL][BTN_A], AK_NONE);
}

TEST_F(OptionMenus, ResetKeyboardGivesTheBuiltInSets)
{
  const MenuScreen s = keyboard_menu_screen();
  // One change in the R set and one in the normal set, so that resetting just the shown set would
  // not pass the comparison at the end.
  key_map[MAP_R][BTN_X] = AK_NONE;
  key_map[MAP_NORMAL][BTN_UP] = AK_C_SCREEN;
  keyboard_menu_set_item(KM_RESET);
  tap(BTN_X);
  Picture message;
  message_then_wait(message);
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, KM_FIRST_ROW), "J0_Up"); });
  tap(BTN_A);
  EXPECT_EQ(keyboard_menu(), 1);
  // Left by A, so the record can match the built-in sets only if the reset item applied them
  // itself.
  EXPECT_EQ(std::memcmp(key_map, default_key_map, sizeof(key_map)), 0);
  EXPECT_GT(message_pixels(message, s, menu_red()), 10);
}

TEST_F(OptionMenus, KeyboardSaveAndLoadThroughTheFile)
{
  // Save applies first: the trigger entry copy included.
  keyboard_menu_set_item(KM_FIRST_ROW);   // "Up" (the d-pad's, JOY_UP) J0_Up -> J0_Down
  tap(BTN_RIGHT);
  for(int i = KM_FIRST_ROW; i < KM_SAVE; ++i)
    tap(BTN_DOWN);
  tap(BTN_X);
  menutest::wait_ms(1300);
  tap(BTN_A);
  EXPECT_EQ(keyboard_menu(), 1);
  // Built from the defaults with the one edited entry, then used twice: for the expected file text
  // and for the key map in memory.
  int32_t want[MAP_COUNT][BTN_COUNT];
  std::memcpy(want, default_key_map, sizeof(want));
  want[MAP_NORMAL][BTN_JOY_UP] = AK_J0_DOWN;
  std::string bytes;
  static const char* const prefix[MAP_COUNT] = { "", "L_", "R_" };
  // The file has one line for each button of each set, sets in MAP_ order and buttons in index
  // order. The normal set's names have no prefix, so its Y is written as "Y=" and the L set's as
  // "L_Y=".
  for(int set = 0; set < MAP_COUNT; ++set)
    for(int b = 0; b < BTN_COUNT; ++b)
      bytes += std::string(prefix[set]) + pad_button_names[b] + "=" + std::to_string(want[set][b]) + "\n";
  EXPECT_EQ(read_bytes(home("kbd/Boing.kbd")), bytes);
  EXPECT_EQ(std::memcmp(key_map, want, sizeof(want)), 0);

  // A file with an out-of-range value and an L entry, loaded while the R set is shown:
  // the bad value leaves the default, the shown set becomes the normal one.
  write_bytes(home("kbd/Other.kbd"), "X=99\nL_Y=7\nJOY_UP=-3\n");
  const MenuScreen s = keyboard_menu_screen();
  menutest::reset_script();
  // Starts on the R set so that the change to the standard set after loading can be seen.
  keyboard_menu_show_set(MAP_R);
  keyboard_menu_set_item(KM_LOAD);
  tap(BTN_X);                             // "..", "Boing.kbd", "Other.kbd"
  tap(BTN_DOWN);
  tap(BTN_DOWN);
  tap(BTN_X);
  Picture loaded;
  message_then_wait(loaded);
  // X=99 is out of range and ignored, so X still shows its default J0_Fire. JOY_UP=-3 is in range
  // and shows on the first row, which stands for that entry while the sticks are not swapped.
  menutest::run_at(10, [&] {
    EXPECT_EQ(shown(s, KM_MAPPING), "standard");
    EXPECT_EQ(shown(s, KM_FIRST_ROW), "R MAPPING");
    EXPECT_EQ(shown(s, KM_FIRST_ROW + 4), "J0_Fire");
  });
  tap(BTN_A);
  EXPECT_EQ(keyboard_menu(), 1);
  EXPECT_GT(message_pixels(loaded, s, menu_yellow()), 10);
  EXPECT_EQ(key_map[MAP_NORMAL][BTN_X], AK_J0_FIRE);
  // The prefixed name puts the 7 into the L set, where it is the code of RDiffA.
  EXPECT_EQ(key_map[MAP_L][BTN_Y], AK_RDIFFA);
  EXPECT_EQ(key_map[MAP_NORMAL][BTN_JOY_UP], AK_R_MAPPING);
}

TEST_F(OptionMenus, VirtualKeyboardStoresAConsoleKeyIntoTheCurrentRow)
{
  const MenuScreen s = keyboard_menu_screen();
  vkbd_reset_state();
  keyboard_menu_set_item(KM_SAVE);        // not a row: START makes "Up" current
  Picture closed, open;
  // Taken before START, as the reference for telling which pixels the keyboard changes.
  snapshot(100, closed);
  tap(BTN_START);
  menutest::run_at(10, [] { EXPECT_EQ(keyboard_menu_item(), KM_FIRST_ROW); });
  snapshot(10, open);
  // The digits layout (LTRIGGER on the keyboard), the top-left cell, its Y: LDiffB.
  tap(BTN_LTRIGGER);
  // Holding UP and LEFT together selects the top-left cell. Both stay down while Y picks from that
  // cell, and the 60 ms pause lets the keyboard read the direction before Y arrives.
  menutest::press(BTN_UP);
  menutest::press(BTN_LEFT);
  menutest::wait_ms(60);
  tap(BTN_Y);
  menutest::release(BTN_LEFT, 10);
  menutest::release(BTN_UP, 10);
  menutest::wait_ms(60);
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, KM_FIRST_ROW), "LDiffB"); });
  tap(BTN_A);                             // a letter on the keyboard, not "leave"
  tap(BTN_START);                         // closes the keyboard
  tap(BTN_SELECT);
  EXPECT_EQ(keyboard_menu(), 1);
  EXPECT_EQ(key_map[MAP_NORMAL][BTN_JOY_UP], AK_LDIFFB);
  // Drawn 10 pixels from the right edge and 50 above the bottom while open.
  const int kx = 800 - VKBD_SIZE - 10, ky = 480 - VKBD_SIZE - 50;
  // More than a quarter of the square must differ, which a label or two showing up there could not
  // explain.
  int changed = 0;
  for(int y = ky; y < ky + VKBD_SIZE; ++y)
    for(int x = kx; x < kx + VKBD_SIZE; ++x)
      changed += open[std::size_t(y) * 800 + x] != closed[std::size_t(y) * 800 + x];
  EXPECT_GT(changed, VKBD_SIZE * VKBD_SIZE / 4);
  int outside = 0;
  for(int y = 0; y < ky - 1; ++y)
    for(int x = 0; x < 800; ++x)
      outside += open[std::size_t(y) * 800 + x] != closed[std::size_t(y) * 800 + x];
  // Above the keyboard only the current item moved (to "Up").
  EXPECT_LT(outside, 30 * cell_width * cell_height);
}

TEST_F(OptionMenus, ABrokenSkinKeepsTheOldOneAndSaysSo)
{
  // "broken/" sorts before "default/": the light skin's images but for the last one.
  const std::string broken = home("graphics/broken");
  ASSERT_EQ(mkdir(broken.c_str(), 0755), 0);
  const char* const images[11] = { "keys.png", "keys_t.png", "keys_s.png", "keys_c.png", "keys_c_t.png",
                                   "keys_s_c.png", "nums.png", "nums_t.png", "nums_s.png", "nums_c.png",
                                   "nums_c_t.png" };
  // Eleven of the images are present, so loading this skin gets well under way before it fails. A
  // loader that replaced the old images one by one would be left with a mixture.
  for(const char* name : images)
    write_bytes(broken + "/" + name, read_bytes(home(std::string("graphics/light/") + name)));
  // Loading again after freeing brings the new directory into the list of skins. The default skin
  // must still be the one chosen, although "broken/" sorts ahead of it.
  vkbd_free_skin();
  vkbd_load_skin();
  ASSERT_STREQ(vkbd_skin_name(vkbd_skin_index()), "default/");

  const MenuScreen s = keyboard_menu_screen();
  const int kx = 800 - VKBD_SIZE - 10, ky = 480 - VKBD_SIZE - 50;
  // Cuts out the square where the keyboard is drawn, so that changes elsewhere in the menu, such
  // as the current item, do not count.
  auto keyboard_area = [kx, ky](const Picture& p) {
    std::vector<uint16_t> area;
    for(int y = ky; y < ky + VKBD_SIZE; ++y)
      area.insert(area.end(), p.begin() + std::ptrdiff_t(y) * 800 + kx, p.begin() + std::ptrdiff_t(y) * 800 + kx + VKBD_SIZE);
    return area;
  };
  vkbd_reset_state();
  keyboard_menu_set_item(KM_FIRST_ROW);
  Picture before, message, after, light;
  // Opens the keyboard for one picture and closes it again, as the skin is changed from the menu
  // and not from the keyboard.
  tap(BTN_START);
  snapshot(10, before);
  tap(BTN_START);
  tap(BTN_UP);
  tap(BTN_UP);                            // "Skin"
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, KM_SKIN), "default"); });
  tap(BTN_LEFT);                          // to "broken": fails
  message_then_wait(message);
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, KM_SKIN), "default"); });
  // Back on the first row, so the keyboard is opened from the same item as for the first picture.
  tap(BTN_DOWN);
  tap(BTN_DOWN);
  tap(BTN_START);
  snapshot(10, after);
  tap(BTN_START);
  tap(BTN_UP);
  tap(BTN_UP);
  tap(BTN_RIGHT);                         // to "light": loads
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, KM_SKIN), "light"); });
  tap(BTN_DOWN);
  tap(BTN_DOWN);
  tap(BTN_START);
  snapshot(10, light);
  tap(BTN_START);
  tap(BTN_UP);
  tap(BTN_UP);
  tap(BTN_X);                             // X, like LEFT, goes back: "default"
  menutest::run_at(10, [&] { EXPECT_EQ(shown(s, KM_SKIN), "default"); });
  // Ends on the light skin and leaves by A. The check after the run still finds "light/", so a
  // skin takes effect at once and is not part of what A discards.
  tap(BTN_RIGHT);
  tap(BTN_A);
  EXPECT_EQ(keyboard_menu(), 1);

  EXPECT_GT(message_pixels(message, s, menu_red()), 10);
  EXPECT_TRUE(keyboard_area(after) == keyboard_area(before)) << "the old skin is drawn whole";
  EXPECT_FALSE(keyboard_area(light) == keyboard_area(before)) << "another skin looks different";
  EXPECT_STREQ(vkbd_skin_name(vkbd_skin_index()), "light/");

  // The home directory is shared by the suite. The list is loaded again after the removal so that
  // it no longer names a directory that is gone.
  testpaths::removeTree(broken);
  vkbd_free_skin();
  vkbd_load_skin();
}

// Colours and lines: the current item (0,255,255), the others (128,128,255), the keyboard
// menu's "Mapping" label green, and the blank lines where the menus have them.
TEST_F(OptionMenus, LayoutColoursAndBlankLines)
{
  struct Case
  {
    const char* name;
    int (*run)();
    void (*set_item)(int);
    MenuScreen (*screen)();
    int current;
    // The items that are followed by an empty line.
    std::vector<int> gaps_after;
  } cases[] = {
    { "settings", settings_menu, settings_menu_set_item, settings_menu_screen, SM_SKIP_FRAME, { SM_RESET } },
    { "joystick", joystick_menu, joystick_menu_set_item, joystick_menu_screen, JM_LOAD,
      { JM_FIRE_MODE, JM_PADDLE_SPEED, JM_RESET } },
    { "keyboard", keyboard_menu, keyboard_menu_set_item, keyboard_menu_screen, KM_SAVE, { KM_LAST_ROW } },
  };
  const uint16_t cyan = rgb(0, 255, 255), blue = rgb(128, 128, 255), green = rgb(0, 255, 0);
  const int W = cell_width, H = cell_height;
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    menutest::reset_script();
    c.set_item(c.current);
    Picture p;
    snapshot(100, p);
    tap(BTN_A);
    EXPECT_EQ(c.run(), 1);
    const MenuScreen s = c.screen();
    // Follows the menu's own layout: the first line starts at 5, each item adds one line height,
    // and an item listed in gaps_after adds a second.
    int y = 5;
    for(int i = 0; i < s.count; ++i)
    {
      const uint16_t want = i == c.current ? cyan : (c.name == std::string("keyboard") && i == KM_MAPPING) ? green : blue;
      EXPECT_GT(count_colour(p, 2 * W, y, 8 * W, H, want), 10) << "item " << i;
      if(i != c.current)
      {
        // Looks across 30 cells, well past the 8 used for the label above, so a highlight beyond
        // the label is noticed as well.
        EXPECT_EQ(count_colour(p, 2 * W, y, 30 * W, H, cyan), 0) << "item " << i;
      }
      y += H;
      if(std::find(c.gaps_after.begin(), c.gaps_after.end(), i) != c.gaps_after.end())
      {
        // The first and last pixel rows of the blank line are left out, since they touch the lines
        // above and below.
        EXPECT_EQ(count_colour(p, 2 * W, y + 1, 30 * W, H - 2, blue) + count_colour(p, 2 * W, y + 1, 30 * W, H - 2, cyan), 0)
          << "blank line after " << i;
        y += H;
      }
    }
    // The "Game:" line, white, at the top right.
    EXPECT_GT(count_colour(p, 800 - 13 * W, 10, 11 * W, H, rgb(255, 255, 255)), 10);
  }
}

TEST_F(OptionMenus, ControllerChoicesPlugInAtOnceAndSaveKeepsThemForTheGame)
{
  // What the left port holds with the choice on Auto; going back to Auto must bring exactly this
  // type back.
  const int before = core_port().controller_type(0);
  controllers_menu_set_item(CTL_LEFT);
  tap(BTN_RIGHT);                         // Auto -> Joystick
  tap(BTN_RIGHT);                         // -> Paddles
  tap(BTN_DOWN);
  tap(BTN_DOWN);
  tap(BTN_RIGHT);                         // sensitivity 5 -> 6
  tap(BTN_DOWN);
  tap(BTN_DOWN);                          // "Save for this game"
  tap(BTN_X);
  Picture saved;
  message_then_wait(saved);
  // There is no SELECT here. The choices act as they are made, so leaving by A keeps them, and the
  // type and sensitivity are checked right after.
  tap(BTN_A);
  EXPECT_EQ(controllers_menu(), 1);
  EXPECT_GT(message_pixels(saved, controllers_menu_screen(), menu_yellow()), 10);
  EXPECT_EQ(core_port().controller_type(0), CK_PADDLES);
  EXPECT_EQ(controller_input_sensitivity(), 6);
  const std::string file = read_bytes(home("set/Boing.set"));
  EXPECT_NE(file.find("\nleft_controller=PADDLES\n"), std::string::npos) << file;
  // The right controller was left on Auto, and a choice of Auto writes no line.
  EXPECT_EQ(file.find("right_controller"), std::string::npos) << file;

  // Loading the game's files again plugs the saved choice back in after Auto.
  set_controller_choice(0, 0);
  EXPECT_EQ(core_port().controller_type(0), before);
  load_game_files_after_rom();
  EXPECT_EQ(core_port().controller_type(0), CK_PADDLES);
  EXPECT_EQ(controller_choice(0), 2);

  // A back to Auto (the record's joystick).
  menutest::reset_script();
  controllers_menu_set_item(CTL_LEFT);
  // Two steps back, from Paddles at 2 through Joystick at 1 to Auto at 0.
  tap(BTN_LEFT);
  tap(BTN_LEFT);
  tap(BTN_SELECT);
  EXPECT_EQ(controllers_menu(), 1);
  EXPECT_EQ(controller_choice(0), 0);
  EXPECT_EQ(core_port().controller_type(0), before);
  // Puts the sensitivity back to the value this test started from, for the tests that follow.
  controller_input_set_sensitivity(5);
}

TEST_F(OptionMenus, KeysScreenPutsThePressedKeyOnTheRowAndKeepsItInTheKeyMap)
{
  controller_keys_defaults();
  controllers_menu_set_item(CTL_KEYS);
  // Chosen before the Controllers screen opens, so the X on "Change keys" lands directly on the
  // first row of the left keypad.
  controller_keys_menu_set_item(0, 1);
  tap(BTN_X);                             // "Change keys": Left keypad, row 1
  tap(BTN_X);
  menutest::type_key(SDLK_k);             // 1 -> K
  tap(BTN_DOWN);
  tap(BTN_X);
  // A key may stand on one row only, so taking K from row 1 gives that row the key row 2 had,
  // which is 2. The yellow message reports the exchange.
  menutest::type_key(SDLK_k);             // row 2 takes K, row 1 gets 2
  Picture swapped;
  message_then_wait(swapped);
  // Still on row 2. Neither the refused F5 nor the Escape after it may change the row, so it must
  // keep K to the end.
  tap(BTN_X);
  menutest::type_key(SDLK_F5);            // the frontend's: refused
  Picture refused;
  message_then_wait(refused);
  tap(BTN_X);
  menutest::type_key(SDLK_ESCAPE);        // kept
  // Two lines up from row 2 is the line that chooses the keypad, where RIGHT goes from left to
  // right.
  tap(BTN_UP);
  tap(BTN_UP);
  tap(BTN_RIGHT);                         // Right keypad: its rows
  tap(BTN_DOWN);
  tap(BTN_X);
  menutest::type_key(SDLK_u);
  tap(BTN_A);                             // leaves the keys
  tap(BTN_A);                             // and the Controllers screen
  EXPECT_EQ(controllers_menu(), 1);
  EXPECT_EQ(controller_key(CK_KEY_K0), SDLK_2);
  EXPECT_EQ(controller_key(CK_KEY_K0 + 1), SDLK_k);
  EXPECT_EQ(controller_key(CK_KEY_K1), SDLK_u);
  // Every row not edited above must still have its default, which also shows that the right
  // keypad's edit did not touch the left one.
  for(int row = CK_KEY_K0 + 2; row < CK_KEY_COUNT; ++row)
  {
    if(row != CK_KEY_K1)
    {
      EXPECT_EQ(controller_key(row), controller_key_default(row)) << row;
    }
  }
  const MenuScreen s = controller_keys_menu_screen();
  EXPECT_GT(message_pixels(swapped, s, menu_yellow()), 0);
  EXPECT_GT(message_pixels(refused, s, menu_red()), 0);
  const std::string kbd = read_bytes(home("kbd/Boing.kbd"));
  // SDL's codes for these keys are their ASCII values: 50 is "2", 107 is "k" and 117 is "u". The
  // right keypad's line follows directly on the left one's second, so rows still at their defaults
  // are not written. The file exists although no save item was pressed.
  EXPECT_NE(kbd.find("KEY_K0_1=50\nKEY_K0_2=107\nKEY_K1_1=117\n"), std::string::npos) << kbd;
  // The key assignments outlive the menu, so they are put back for the tests that follow.
  controller_keys_defaults();
}

TEST_F(OptionMenus, TheMainMenuOpensEachMenu)
{
  struct Case
  {
    const char* name;
    int item;                 // main menu item, or -1 for LTRIGGER
    std::function<void()> inside;    // the presses inside the opened menu
    std::function<bool()> done;
  } cases[] = {
    { "settings item", MM_SETTINGS,
      [] { settings_menu_set_item(SM_FPS); tap(BTN_RIGHT); tap(BTN_SELECT); },
      [] { return frontend_settings.atari_view_fps == 1; } },
    { "LTRIGGER", -1,
      [] { settings_menu_set_item(SM_RENDER); tap(BTN_RIGHT); tap(BTN_SELECT); },
      [] { return frontend_settings.atari_render_mode == 1; } },
    { "joystick item", MM_JOYSTICK,
      [] { joystick_menu_set_item(JM_PLAYER); tap(BTN_RIGHT); tap(BTN_SELECT); },
      [] { return frontend_settings.active_player == 1; } },
    { "keyboard item", MM_KEYBOARD,
      [] { keyboard_menu_set_item(KM_FIRST_ROW); tap(BTN_LEFT); tap(BTN_SELECT); },
      [] { return key_map[MAP_NORMAL][BTN_JOY_UP] == AK_J0_UP - 1; } },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    menutest::reset_script();
    // Each case checks for a value that the defaults do not have, so the result of one case cannot
    // make the next one pass.
    frontend_defaults();
    frontend_settings.atari_snd_enable = 0;
    key_map_defaults();
    if(c.item >= 0)
    {
      main_menu_set_item(c.item);
      tap(BTN_X);
    }
    else
      tap(BTN_LTRIGGER);
    // Called while the script is being built, not while the menu runs. It sets the current item of
    // the inner menu at once, which that menu keeps until it opens, and adds its presses after the
    // one that opens it.
    c.inside();
    tap(BTN_A);                           // leaves the main menu
    EXPECT_EQ(main_menu(), 1);
    EXPECT_TRUE(c.done());
  }
  // The main menu remembers its item for the whole run, so it is put back on the item it starts
  // with.
  main_menu_set_item(MM_LOAD_ROM);
}

}  // namespace
