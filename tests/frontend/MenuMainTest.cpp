// The main menu driven by scripted pad presses on the real core running a real game:
// items and their colours, slot selection, saving, loading and deleting slots through
// the state files and thumbnails, volume, reset, screenshot, ROM loading and exit.
#include "MenuCore.hpp"
#include "MenuDriver.hpp"

#include "MD5.hpp"
#include "MediaSource.hpp"
#include "System.hpp"
#include "Console.hpp"
#include "bridge.hpp"
#include "browser.hpp"
#include "gamefiles.hpp"
#include "menu_main.hpp"
#include "png_io.hpp"
#include "zipload.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using menutest::Picture;
using menutest::count_colour;
using menutest::snapshot;
using menutest::tap;

using menutest::read_bytes;
using menutest::write_bytes;

bool exists(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Width, height and colour type of a PNG file; false when libpng cannot read it.
bool png_header(const std::string& path, png_uint_32& w, png_uint_32& h, int& type)
{
  FILE* fp = std::fopen(path.c_str(), "rb");
  if(!fp)
    return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if(!setjmp(png_jmpbuf(png)))
  {
    png_init_io(png, fp);
    png_read_info(png, info);
    w = png_get_image_width(png, info);
    h = png_get_image_height(png, info);
    type = png_get_color_type(png, info);
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(fp);
  return ok;
}

// Top of item i's line: lines of H from y = 5, an extra H after the items with a gap.
int item_y(int item)
{
  static const bool gap[MM_ITEM_COUNT] = { false, true, false, false, true, true, true, false,
                                           false, false, false, true, false, true, false };
  int y = 5;
  for(int i = 0; i < item; ++i)
    y += gap[i] ? 2 * cell_height : cell_height;
  return y;
}

// Value column: after "Save Screenshot :" (16 characters, the colon, one cell).
int value_x() { return 20 * cell_width; }
int slot_line_y(int k) { return 5 + (3 + k) * cell_height; }

uint16_t rgb(int r, int g, int b) { return map_color(uint8_t(r), uint8_t(g), uint8_t(b)); }

class MenuMain : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
      ourCore.start("menu", testpaths::testdata("homebrew/boing26/boing26.bin"));
      ourHome = ourCore.home;
      ourRom = ourCore.rom;
    }
    static void TearDownTestSuite()
    {
      ourCore.stop();
    }

    void SetUp() override
    {
      ASSERT_EQ(chdir(ourHome.c_str()), 0);
      menutest::reset_script();
      testpaths::removeTree(ourHome + "/save");
      ASSERT_TRUE(ensure_home_dirs());
      frontend_settings.atari_snd_enable = 0;
      derive_game_name("Boing");
      frontend_volume = 50;
    }
    void TearDown() override
    {
      EXPECT_FALSE(menutest::state().overran) << "the menu wanted more presses than scheduled";
      EXPECT_TRUE(menutest::script_done());
    }

    // Runs the menu on the scheduled presses; the script must end by leaving it.
    void run_menu()
    {
      EXPECT_EQ(main_menu(), 1);
    }

    static std::string frame_hash()
    {
      MediaSource& m = gOSystem->console().mediaSource();
      m.emulateFrame();
      return md5Hex(m.currentFrame(), std::size_t(m.width()) * m.height());
    }
    static void run_frames(int n)
    {
      for(int i = 0; i < n; ++i)
        gOSystem->console().mediaSource().emulateFrame();
    }
    std::string state_path(int n) { return ourHome + "/save/sav_Boing_" + std::to_string(n) + ".sta"; }
    std::string picture_path(int n) { return ourHome + "/save/sav_Boing_" + std::to_string(n) + ".png"; }

    static menutest::Core ourCore;
    static std::string ourHome, ourRom;
};

menutest::Core MenuMain::ourCore;
std::string MenuMain::ourHome, MenuMain::ourRom;

// Must stay the first test: the current item is kept for the whole run.
TEST_F(MenuMain, FirstMenuHasLoadRomCurrentInItsColours)
{
  EXPECT_EQ(main_menu_item(), MM_LOAD_ROM);
  EXPECT_EQ(current_slot(), 0);
  Picture shown;
  snapshot(100, shown);
  tap(BTN_A);
  run_menu();
  const int W = cell_width, H = cell_height;
  EXPECT_GT(count_colour(shown, 2 * W, item_y(MM_LOAD_ROM), 8 * W, H, rgb(0, 255, 255)), 20);
  EXPECT_GT(count_colour(shown, 2 * W, item_y(MM_HELP), 4 * W, H, rgb(0, 255, 0)), 10);
  EXPECT_GT(count_colour(shown, 2 * W, item_y(MM_EXIT), 4 * W, H, rgb(255, 0, 0)), 10);
  EXPECT_GT(count_colour(shown, 2 * W, item_y(MM_CHEATS), 6 * W, H, rgb(128, 128, 255)), 10);
  EXPECT_EQ(count_colour(shown, 2 * W, item_y(MM_CHEATS), 6 * W, H, rgb(0, 255, 255)), 0);
  // Leaving clears the screen.
  EXPECT_EQ(menutest::pixel(400, 240), 0);
  EXPECT_EQ(menutest::pixel(2 * W + 3, item_y(MM_LOAD_ROM) + H / 2), 0);
}

TEST_F(MenuMain, UpAndDownWrapAndHoldingRepeatsEvery150ms)
{
  main_menu_set_item(0);
  tap(BTN_UP);
  menutest::run_at(50, [] { EXPECT_EQ(main_menu_item(), MM_EXIT); });
  tap(BTN_DOWN);
  menutest::run_at(50, [] { EXPECT_EQ(main_menu_item(), 0); });
  // Held for 400 ms: once at the press, again after each 150 ms.
  menutest::press(BTN_DOWN);
  menutest::release(BTN_DOWN, 400);
  menutest::wait_ms(100);
  tap(BTN_A);
  run_menu();
  EXPECT_EQ(main_menu_item(), 3);
}

TEST_F(MenuMain, SlotSelectionWrapsAndHighlightsTheLine)
{
  main_menu_set_item(MM_LOAD_SLOT);
  set_current_slot(4);
  Picture at4, at0;
  snapshot(100, at4);
  tap(BTN_RIGHT);
  snapshot(100, at0);
  tap(BTN_LEFT);
  // Only a single button acts: RIGHT together with Y does nothing.
  menutest::press(BTN_Y);
  menutest::press(BTN_RIGHT);
  menutest::release(BTN_RIGHT, 60);
  menutest::release(BTN_Y, 10);
  menutest::wait_ms(100);
  tap(BTN_A);
  run_menu();
  EXPECT_EQ(current_slot(), 4);
  const int W = cell_width, H = cell_height;
  const uint16_t pink = rgb(255, 0, 128);
  EXPECT_GT(count_colour(at4, value_x(), slot_line_y(4), 10 * W, H, pink), 10);
  EXPECT_EQ(count_colour(at4, value_x(), slot_line_y(0), 10 * W, H, pink), 0);
  EXPECT_GT(count_colour(at0, value_x(), slot_line_y(0), 10 * W, H, pink), 10);
  EXPECT_EQ(count_colour(at0, value_x(), slot_line_y(4), 10 * W, H, pink), 0);
}

TEST_F(MenuMain, SaveWritesTheStateFileAndAThumbnailShownAtOnce)
{
  run_frames(40);
  main_menu_set_item(MM_SAVE_SLOT);
  set_current_slot(2);
  Picture message, after;
  tap(BTN_X);
  snapshot(300, message);     // during the one-second message
  menutest::wait_ms(1200);
  snapshot(100, after);
  tap(BTN_A);
  run_menu();

  ASSERT_TRUE(exists(state_path(2)));
  png_uint_32 w = 0, h = 0;
  int type = -1;
  ASSERT_TRUE(png_header(picture_path(2), w, h, type));
  EXPECT_EQ(w, 280u);
  EXPECT_EQ(h, 200u);
  EXPECT_EQ(type, PNG_COLOR_TYPE_RGB);
  const SaveSlot& slot = frontend_settings.slots[2];
  EXPECT_EQ(slot.used, 1);
  EXPECT_EQ(slot.has_thumbnail, 1);
  struct stat st;
  ASSERT_EQ(stat(state_path(2).c_str(), &st), 0);
  EXPECT_EQ(slot.saved_time, int32_t(st.st_mtime));

  EXPECT_GT(count_colour(message, 240, 200, 12 * cell_width, cell_height, rgb(255, 255, 0)), 10);
  EXPECT_EQ(count_colour(message, 240, 200, 12 * cell_width, cell_height, rgb(255, 0, 0)), 0);
  // The thumbnail is the emulated picture (more than one colour) and the menu shows it.
  const uint16_t* thumb = static_cast<const uint16_t*>(slot.thumbnail->pixels);
  const int pitch = slot.thumbnail->pitch / 2;
  int differing = 0;
  for(int y = 0; y < 200; ++y)
    for(int x = 0; x < 280; ++x)
    {
      differing += thumb[y * pitch + x] != thumb[0];
      ASSERT_EQ(after[std::size_t(230 + y) * 800 + 500 + x], thumb[y * pitch + x]) << x << "," << y;
    }
  EXPECT_GT(differing, 100);
  // The slot line now shows a date instead of "- empty".
  EXPECT_EQ(count_colour(after, value_x(), slot_line_y(2), 32 * cell_width, cell_height, rgb(255, 0, 128)) > 0, true);
}

TEST_F(MenuMain, LoadingASlotRestoresTheMachineAndLeavesTheMenu)
{
  run_frames(30);
  ASSERT_EQ(slot_save(1), 0);
  const std::string atSave = frame_hash();
  run_frames(45);
  const std::string later = frame_hash();
  ASSERT_NE(later, atSave) << "the game's picture should move on";

  main_menu_set_item(MM_LOAD_SLOT);
  set_current_slot(1);
  Picture message;
  tap(BTN_X);
  snapshot(300, message);
  run_menu();   // "File loaded !" leaves the menu by itself
  EXPECT_GT(count_colour(message, 240, 200, 12 * cell_width, cell_height, rgb(255, 255, 0)), 10);
  EXPECT_EQ(frame_hash(), atSave);
}

TEST_F(MenuMain, FailedLoadKeepsTheRunningGame)
{
  run_frames(10);
  const std::string before = ourHome + "/before.sta";
  ASSERT_EQ(vcs_save_state(before.c_str()), 0);
  write_bytes(state_path(3), "not a state file at all");
  derive_game_name("Boing");
  ASSERT_EQ(frontend_settings.slots[3].used, 1);

  main_menu_set_item(MM_LOAD_SLOT);
  set_current_slot(3);
  Picture message;
  tap(BTN_X);
  snapshot(300, message);
  menutest::wait_ms(1200);
  tap(BTN_A);   // still in the menu
  run_menu();
  EXPECT_GT(count_colour(message, 240, 200, 12 * cell_width, cell_height, rgb(255, 0, 0)), 10);
  EXPECT_EQ(count_colour(message, 240, 200, 12 * cell_width, cell_height, rgb(255, 255, 0)), 0);
  // The machine goes on from where it was: the same frames as from the saved state.
  const std::string next = frame_hash() + frame_hash();
  ASSERT_EQ(vcs_load_state(before.c_str()), 0);
  EXPECT_EQ(frame_hash() + frame_hash(), next);
}

TEST_F(MenuMain, DeleteRemovesBothFilesAndEmptySlotsSaySo)
{
  ASSERT_EQ(slot_save(0), 0);
  ASSERT_TRUE(exists(picture_path(0)));
  main_menu_set_item(MM_DELETE_SLOT);
  set_current_slot(0);
  Picture asking, deleted, emptyDelete, emptyLoad;
  // Asked first: another button keeps the slot, X deletes it.
  tap(BTN_X);
  snapshot(100, asking);
  tap(BTN_A);
  menutest::run_at(100, [this] { EXPECT_TRUE(exists(state_path(0))); });
  tap(BTN_X);
  tap(BTN_X);
  snapshot(300, deleted);
  menutest::wait_ms(1200);
  tap(BTN_B);                 // B acts like X: the slot is empty now
  snapshot(300, emptyDelete);
  menutest::wait_ms(1200);
  tap(BTN_UP);
  tap(BTN_UP);                // "Load Slot"
  tap(BTN_X);
  snapshot(300, emptyLoad);
  menutest::wait_ms(1200);
  tap(BTN_A);
  run_menu();
  EXPECT_FALSE(exists(state_path(0)));
  EXPECT_FALSE(exists(picture_path(0)));
  EXPECT_EQ(frontend_settings.slots[0].used, 0);
  EXPECT_EQ(frontend_settings.slots[0].has_thumbnail, 0);
  const uint16_t yellow = rgb(255, 255, 0);
  EXPECT_GT(count_colour(asking, 240, 200, 15 * cell_width, cell_height, rgb(255, 0, 0)), 10);
  for(const Picture* p : { &deleted, &emptyDelete, &emptyLoad })
    EXPECT_GT(count_colour(*p, 240, 200, 12 * cell_width, cell_height, yellow), 10);
  EXPECT_EQ(main_menu_item(), MM_LOAD_SLOT);
}

TEST_F(MenuMain, VolumeStepsByTwoAndStaysWithinRange)
{
  main_menu_set_item(MM_VOLUME);
  frontend_volume = 97;
  // Taps shorter than one redraw: one step each.
  struct Step { int button; int before; int after; } steps[] = {
    { BTN_RIGHT, 97, 99 }, { BTN_RIGHT, 99, 100 }, { BTN_RIGHT, 100, 100 },
    { BTN_LEFT, 3, 1 }, { BTN_LEFT, 1, 0 }, { BTN_LEFT, 0, 0 }, { BTN_X, 40, 40 },
  };
  for(const Step& st : steps)
  {
    const int before = st.before, after = st.after;
    menutest::run_at(10, [before] { frontend_volume = before; });
    tap(st.button, 0, 100);
    menutest::run_at(10, [after] { EXPECT_EQ(frontend_volume, after); });
  }
  // A press of any ordinary length moves one step; holding repeats only after the
  // repeat delay (150 ms), then at each further delay.
  struct Hold { uint32_t ms; int after; } holds[] = { { 10, 52 }, { 50, 52 }, { 140, 52 }, { 400, 56 } };
  for(const Hold& h : holds)
  {
    const int after = h.after;
    menutest::run_at(10, [] { frontend_volume = 50; });
    menutest::press(BTN_RIGHT);
    menutest::release(BTN_RIGHT, h.ms);
    menutest::wait_ms(100);
    menutest::run_at(10, [after, h] { EXPECT_EQ(frontend_volume, after) << h.ms << " ms"; });
  }
  tap(BTN_A);
  run_menu();
}

TEST_F(MenuMain, ScreenshotItemSetsTheCountdownAndLeaves)
{
  screenshot_countdown = 0;
  main_menu_set_item(MM_SCREENSHOT);
  tap(BTN_RIGHT);
  run_menu();
  EXPECT_EQ(screenshot_countdown, 10);
  screenshot_countdown = 0;
}

TEST_F(MenuMain, ResetAtariAndRightTriggerAskThenResetTheConsoleAndKeepTheName)
{
  System& system = gOSystem->console().system();
  for(int way = 0; way < 2; ++way)
  {
    menutest::reset_script();
    run_frames(5);
    ASSERT_GT(system.cycles(), 1000u);
    Picture message;
    if(way == 0)
    {
      // The item asks first: B keeps the game running, X resets.
      main_menu_set_item(MM_RESET);
      tap(BTN_X);
      tap(BTN_B);
      menutest::run_at(100, [&system] { EXPECT_GT(system.cycles(), 1000u); });
      tap(BTN_X);
      tap(BTN_X);
    }
    else
    {
      // RTRIGGER, the menu's quick reset, asks the same.
      main_menu_set_item(MM_VOLUME);
      tap(BTN_RTRIGGER);
      tap(BTN_B);
      menutest::run_at(100, [&system] { EXPECT_GT(system.cycles(), 1000u); });
      tap(BTN_RTRIGGER);
      tap(BTN_X);
    }
    snapshot(300, message);
    run_menu();
    EXPECT_LT(system.cycles(), 100u) << way;
    EXPECT_STREQ(frontend_settings.game_name, "Boing");
    EXPECT_GT(count_colour(message, 240, 200, 10 * cell_width, cell_height, rgb(255, 0, 0)), 10) << way;
  }
  // The hotkey's reset: the same without the message, and the name stays.
  run_frames(5);
  reset_atari();
  EXPECT_LT(system.cycles(), 100u);
  EXPECT_STREQ(frontend_settings.game_name, "Boing");
}

TEST_F(MenuMain, HotkeySlotOperationsUseTheCurrentSlot)
{
  set_current_slot(4);
  EXPECT_EQ(slot_load_current(), -1);   // not used yet
  EXPECT_EQ(slot_save_current(), 0);
  EXPECT_TRUE(exists(state_path(4)));
  EXPECT_EQ(slot_load_current(), 0);
  EXPECT_EQ(slot_delete(4), 0);
  EXPECT_EQ(slot_load_current(), -1);
  EXPECT_NE(slot_save(7), 0);
  EXPECT_NE(slot_load(-1), 0);
}

TEST_F(MenuMain, LongGameNameIsCutAfter23Characters)
{
  copy_field(frontend_settings.game_name, std::string(40, 'M').c_str());
  Picture shown;
  snapshot(100, shown);
  tap(BTN_A);
  run_menu();
  const int W = cell_width, H = cell_height;
  const uint16_t white = rgb(255, 255, 255);
  // "Game: " + 23 characters = 29 cells, ending two cells before the right edge.
  EXPECT_GT(count_colour(shown, 800 - 31 * W, 10, 3 * W, H, white), 5);
  EXPECT_GT(count_colour(shown, 800 - 4 * W, 10, 2 * W, H, white), 5);
  EXPECT_EQ(count_colour(shown, 0, 10, 800 - 31 * W - 1, H, white), 0);
  EXPECT_EQ(count_colour(shown, 800 - 2 * W + 1, 10, 2 * W, H, white), 0);
  derive_game_name("Boing");
}

TEST_F(MenuMain, LoadRomThroughTheBrowser)
{
  const std::string roms = ourHome + "/roms/";
  write_bytes(roms + "Boing Copy.bin", read_bytes(ourRom));
  copy_field(frontend_settings.rom_directory, roms.c_str());
  main_menu_set_item(MM_LOAD_ROM);
  Picture message;
  tap(BTN_X);          // opens the browser: "..", "Boing Copy.bin"
  tap(BTN_DOWN);
  tap(BTN_X);
  snapshot(300, message);
  run_menu();
  EXPECT_STREQ(frontend_settings.game_name, "Boing Copy");
  EXPECT_GT(count_colour(message, 240, 200, 12 * cell_width, cell_height, rgb(255, 255, 0)), 10);
  EXPECT_EQ(frontend_settings.rom_directory, roms);

  // A ROM that does not load: the red message, and the running game stays.
  write_bytes(roms + "Broken.zip", "PK\3\4 this is no archive");
  menutest::reset_script();
  Picture failed;
  tap(BTN_X);
  tap(BTN_DOWN);       // "..", "Boing Copy.bin", "Broken.zip"
  tap(BTN_DOWN);
  tap(BTN_X);
  snapshot(300, failed);
  menutest::wait_ms(1200);
  tap(BTN_A);
  run_menu();
  EXPECT_GT(count_colour(failed, 240, 200, 12 * cell_width, cell_height, rgb(255, 0, 0)), 10);
  EXPECT_STREQ(frontend_settings.game_name, "Boing Copy");
  EXPECT_TRUE(gOSystem->console().isAssembled());
  // The reason is told too, in the message line the menus show as the game does.
  EXPECT_GT(count_colour(failed, 8, 480 - 20, 40 * 8, 14, rgb(255, 255, 0)), 20);

  // The core's reason for a file it refuses.
  struct Refused { const char* file; const char* bytes; const char* told; };
  const Refused refusals[] = {
    { "Broken.zip", "PK\3\4 this is no archive", "Can't load Broken.zip (no game in the archive)" },
    { "Empty.bin", "", "Can't load Empty.bin (empty file)" },
  };
  for(const Refused& r : refusals)
  {
    write_bytes(roms + r.file, r.bytes);
    EXPECT_EQ(load_rom((roms + r.file).c_str(), std::string(r.file).find(".zip") != std::string::npos), 1);
    EXPECT_STREQ(osd_current(), r.told);
  }
  EXPECT_STREQ(frontend_settings.game_name, "Boing Copy");
  derive_game_name("Boing");
}

TEST_F(MenuMain, ExitAsksForConfirmation)
{
  main_menu_set_item(MM_EXIT);
  Picture asking;
  tap(BTN_X);
  snapshot(100, asking);
  tap(BTN_B);          // not X: back to the menu
  tap(BTN_A);
  run_menu();
  EXPECT_GT(count_colour(asking, 240, 200, 15 * cell_width, cell_height, rgb(255, 0, 0)), 10);
}

TEST_F(MenuMain, ExitConfirmedWritesGlobalConfigAndEndsWithStatusZero)
{
  unlink((ourHome + "/global.cfg").c_str());
  copy_field(frontend_settings.rom_directory, "/somewhere/roms/");
  main_menu_set_item(MM_EXIT);
  ::testing::FLAGS_gtest_death_test_style = "fast";
  // The menu returns with the end asked for at status 0 (it does not end the process
  // itself); the program entry then has the core shut down and returns what
  // frontend_exit gives (7 here, to tell the two apart).
  EXPECT_EXIT(
    {
      tap(BTN_X);
      tap(BTN_X);
      const bool asked = main_menu() == 1 && frontend_exit_requested() && frontend_exit_status() == 0;
      std::exit(asked ? frontend_exit(7) : 3);
    },
    ::testing::ExitedWithCode(7), "");
  const std::string written = read_bytes(ourHome + "/global.cfg");
  EXPECT_EQ(written.substr(0, written.find("volume=")),
            "rom_directory=/somewhere/roms/\nfont_filename=font.ttf\nfont_size=16\n");
  EXPECT_NE(written.find("volume=50\n"), std::string::npos) << written;
  menutest::reset_script();
}

// The window's close button while a screen opened from the menu waits for the pad: that
// screen and the menu return at their next read, without the presses a person would
// make, and the end is asked for with status 0.
TEST_F(MenuMain, WindowCloseReturnsThroughEveryOpenScreen)
{
  ::testing::FLAGS_gtest_death_test_style = "fast";
  struct Case { int item; const char* screen; };
  for(const Case c : { Case{ MM_LOAD_ROM, "browser" }, Case{ MM_SETTINGS, "settings" },
                       Case{ MM_HELP, "help" }, Case{ MM_COMMENT, "editor" } })
  {
    SCOPED_TRACE(c.screen);
    EXPECT_EXIT(
      {
        main_menu_set_item(c.item);
        tap(BTN_X);
        SDL_Event quit;
        std::memset(&quit, 0, sizeof(quit));
        quit.type = SDL_QUIT;
        menutest::schedule(300000, quit);
        const bool returned = main_menu() == 1;
        const bool asked = frontend_exit_requested() && frontend_exit_status() == 0;
        std::exit(returned && asked && !menutest::state().overran ? 7 : 3);
      },
      ::testing::ExitedWithCode(7), "");
  }
  menutest::reset_script();
}

}  // namespace

