// The file browser in a temporary directory tree, driven by scripted pad presses and
// typed keys: listing, filters, sort order, walking the tree, letter jumps (typed and on
// the virtual keyboard), deletion, the preview, the entry limit and the callers' results.
#include "MenuDriver.hpp"

#include "browser.hpp"
#include "core_port.hpp"
#include "gamefiles.hpp"
#include "png_io.hpp"
#include "vkeyboard.hpp"
#include "zipload.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using menutest::Picture;
using menutest::count_colour;
using menutest::snapshot;
using menutest::tap;
using Names = std::vector<std::string>;

void write_bytes(const std::string& path, const std::string& bytes = "x")
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  ASSERT_TRUE(bool(out)) << path;
}

bool exists(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

int gLoads = 0;
std::string gLoadedPath;
bool gLoadResult = true;
bool fake_load_rom(const char* path)
{
  ++gLoads;
  gLoadedPath = path;
  return gLoadResult;
}
void fake_reset() {}

class Browser : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
      ourHome = testpaths::makeTempDir("browser");
      ASSERT_TRUE(menutest::open_screen(ourHome));
      ourHome = absolute(ourHome);
    }
    static void TearDownTestSuite()
    {
      frontend_set_clock(nullptr, nullptr);
      EXPECT_EQ(chdir("/"), 0);
      testpaths::removeTree(ourHome);
    }
    static std::string absolute(const std::string& p)
    {
      char buf[4096];
      return realpath(p.c_str(), buf) ? std::string(buf) : p;
    }

    void SetUp() override
    {
      ASSERT_EQ(chdir(ourHome.c_str()), 0);
      menutest::reset_script();
      vkbd_reset_state();
      browser_set_selection(0);
      myRoot = ourHome + "/tree";
      testpaths::removeTree(myRoot);
      ASSERT_EQ(mkdir(myRoot.c_str(), 0755), 0);
      mySaved = frontend_settings;
      copy_field(frontend_settings.home_dir, ourHome.c_str());
      CorePort port = {};
      port.load_rom = fake_load_rom;
      port.reset = fake_reset;
      mySavedPort = set_core_port(port);
      gLoads = 0;
      gLoadedPath.clear();
      gLoadResult = true;
    }
    void TearDown() override
    {
      set_core_port(mySavedPort);
      menutest::restore_settings(mySaved);
      EXPECT_FALSE(menutest::state().overran) << "the browser wanted more presses than scheduled";
      EXPECT_TRUE(menutest::script_done());
    }

    std::string dir(const std::string& rel)
    {
      std::string d = myRoot + "/" + rel;
      EXPECT_EQ(mkdir(d.c_str(), 0755), 0) << d;
      return d + "/";
    }
    // Runs browse on the scheduled presses: 1 with the chosen path, 0 cancelled.
    int run_browse(const std::string& start, int type = FILE_TYPE_ROM)
    {
      myChosen.clear();
      myChosenDir.clear();
      int r = browse(start.c_str(), type, myChosen, myChosenDir);
      pad_wait_release();   // the press that ended it is let go, as file_browser does
      return r;
    }

    static std::string ourHome;
    std::string myRoot, myChosen, myChosenDir;
    FrontendSettings mySaved;
    CorePort mySavedPort;
};

std::string Browser::ourHome;

TEST_F(Browser, ListingPutsParentFirstThenDirectoriesThenFilesIgnoringCase)
{
  write_bytes(myRoot + "/b.bin");
  write_bytes(myRoot + "/A.bin");
  write_bytes(myRoot + "/.hidden.bin");
  dir("z");
  dir("Y");
  dir(".git");
  write_bytes(myRoot + "/_under.bin");
  write_bytes(myRoot + "/a2.bin");
  EXPECT_EQ(browser_listing((myRoot + "/").c_str(), FILE_TYPE_ROM),
            (Names{ "..", "Y/", "z/", "A.bin", "a2.bin", "b.bin", "_under.bin" }));
  // The root has no parent entry.
  Names root = browser_listing("/", FILE_TYPE_ROM);
  ASSERT_FALSE(root.empty());
  EXPECT_NE(root[0], "..");
  // A directory that cannot be read lists only "..".
  EXPECT_EQ(browser_listing((myRoot + "/missing/").c_str(), FILE_TYPE_ROM), Names{ ".." });
}

TEST_F(Browser, EachTypeListsItsFilesAndZipOnlyWhereItCanBeLoaded)
{
  for(const char* f : { "a.bin", "b.ROM", "c.a26", "d.Zip", "e.kbd", "f.JOY", "g.cht", "h.set", "i.txt", "noext", "j.bin.txt" })
    write_bytes(myRoot + "/" + f);
  dir("sub");
  const std::string d = myRoot + "/";
  struct Case { int type; Names names; } cases[] = {
    { FILE_TYPE_ROM, { "..", "sub/", "a.bin", "b.ROM", "c.a26", "d.Zip" } },
    { FILE_TYPE_KBD, { "..", "sub/", "e.kbd" } },
    { FILE_TYPE_JOY, { "..", "sub/", "f.JOY" } },
    { FILE_TYPE_CHT, { "..", "sub/", "d.Zip", "g.cht" } },
    { FILE_TYPE_SET, { "..", "sub/", "d.Zip", "h.set" } },
  };
  for(const Case& c : cases)
    EXPECT_EQ(browser_listing(d.c_str(), c.type), c.names) << c.type;

  struct TypeCase { const char* name; int type; } types[] = {
    { "x.bin", FILE_TYPE_ROM }, { "X.A26", FILE_TYPE_ROM }, { "x.rom", FILE_TYPE_ROM }, { "x.zip", FILE_TYPE_ZIP },
    { "x.kbd", FILE_TYPE_KBD }, { "x.joy", FILE_TYPE_JOY }, { "x.cht", FILE_TYPE_CHT }, { "x.SET", FILE_TYPE_SET },
    { "x", FILE_TYPE_NONE }, { "x.txt", FILE_TYPE_NONE }, { "x.bin.gz", FILE_TYPE_NONE }, { "x.", FILE_TYPE_NONE },
  };
  for(const TypeCase& t : types)
    EXPECT_EQ(file_type(t.name), t.type) << t.name;
}

TEST_F(Browser, WalksToTheParentSelectingTheDirectoryLeftAndIntoChildren)
{
  std::string roms = dir("roms");
  std::string atari = dir("roms/atari");
  write_bytes(atari + "game.bin");
  write_bytes(roms + "top.bin");
  // Y in roms/atari/ shows roms/ with atari/ selected: DOWN then reaches top.bin.
  tap(BTN_Y);
  tap(BTN_DOWN);
  tap(BTN_X);
  ASSERT_EQ(run_browse(atari), 1);
  EXPECT_EQ(myChosen, roms + "top.bin");
  EXPECT_EQ(myChosenDir, roms);

  // Into atari/ (the first entry there is ".."), and back up through "..".
  menutest::reset_script();
  browser_set_selection(1);
  tap(BTN_B);               // B enters like X
  tap(BTN_DOWN);
  tap(BTN_X);
  ASSERT_EQ(run_browse(roms), 1);
  EXPECT_EQ(myChosen, atari + "game.bin");

  menutest::reset_script();
  browser_set_selection(0);
  tap(BTN_X);               // ".." of atari/
  tap(BTN_DOWN);
  tap(BTN_DOWN);
  tap(BTN_X);
  ASSERT_EQ(run_browse(atari), 1);
  EXPECT_EQ(myChosen, roms + "top.bin");
}

// A home directory whose name starts with a dot (~/.vcsplay) stays reachable after going
// up from its roms/, other dot names stay hidden; LTRIGGER goes back to the home's roms/.
TEST_F(Browser, DotHomeDirectoryStaysReachableAndLTriggerJumpsToTheRomFolder)
{
  const std::string home = dir(".vcsplay");
  dir(".cache");
  const std::string roms = dir(".vcsplay/roms");
  write_bytes(roms + "game.bin");
  const std::string elsewhere = dir("elsewhere");
  copy_field(frontend_settings.home_dir, home.c_str());
  copy_field(frontend_settings.rom_directory, roms.c_str());
  EXPECT_EQ(browser_listing((myRoot + "/").c_str(), FILE_TYPE_ROM),
            (Names{ "..", ".vcsplay/", "elsewhere/" }));
  // Up twice from roms/ and back in by the list.
  tap(BTN_Y);
  tap(BTN_Y);
  tap(BTN_X);     // ".vcsplay/", selected as the directory left
  tap(BTN_DOWN);  // "..", "roms/"
  tap(BTN_X);
  tap(BTN_DOWN);
  tap(BTN_X);
  ASSERT_EQ(run_browse(roms), 1);
  EXPECT_EQ(myChosen, roms + "game.bin");
  // From anywhere, LTRIGGER shows the ROM folder.
  menutest::reset_script();
  tap(BTN_LTRIGGER);
  tap(BTN_DOWN);
  tap(BTN_X);
  ASSERT_EQ(run_browse(elsewhere), 1);
  EXPECT_EQ(myChosen, roms + "game.bin");
}

// In the ROM folder L shows the last games loaded by their names; choosing one gives its
// full path; Y (or L again) goes back to the folder.
TEST_F(Browser, LTriggerInTheRomFolderOffersTheRecentGames)
{
  const std::string home = dir("home");
  const std::string roms = dir("home/roms");
  const std::string far = dir("far");
  write_bytes(roms + "here.bin");
  write_bytes(far + "there.bin");
  write_bytes(far + "other.bin");
  copy_field(frontend_settings.home_dir, home.c_str());
  forget_recent_games();
  remember_recent_game((far + "other.bin").c_str());
  remember_recent_game((far + "there.bin").c_str());
  tap(BTN_LTRIGGER);        // the recent games: there.bin, other.bin
  tap(BTN_DOWN);
  tap(BTN_X);
  ASSERT_EQ(run_browse(roms), 1);
  EXPECT_EQ(myChosen, far + "other.bin");
  EXPECT_EQ(myChosenDir, far);
  // Y leaves the list for the folder again: "..", "here.bin".
  menutest::reset_script();
  browser_set_selection(0);
  tap(BTN_LTRIGGER);
  tap(BTN_Y);
  tap(BTN_DOWN);
  tap(BTN_X);
  ASSERT_EQ(run_browse(roms), 1);
  EXPECT_EQ(myChosen, roms + "here.bin");
  forget_recent_games();
}

TEST_F(Browser, RelativeStartDirectoryIsMadeAbsoluteSoParentWorks)
{
  std::string roms = dir("roms");
  write_bytes(roms + "g.bin");
  write_bytes(myRoot + "/up.bin");
  ASSERT_EQ(chdir(myRoot.c_str()), 0);
  tap(BTN_Y);               // from "roms/" to the tree's root
  tap(BTN_DOWN);
  tap(BTN_X);
  ASSERT_EQ(run_browse("roms/"), 1);
  EXPECT_EQ(myChosen, myRoot + "/up.bin");
}

TEST_F(Browser, CancelAndSelectionLimits)
{
  for(int i = 0; i < 15; ++i)
    write_bytes(myRoot + "/f" + std::string(1, char('a' + i)) + ".bin");
  // "..", fa .. fo: 16 entries.
  browser_set_selection(3);
  tap(BTN_LEFT);            // 3 - 10 stops at 0
  menutest::run_at(20, [] { EXPECT_EQ(browser_selection(), 0); });
  tap(BTN_RIGHT);
  menutest::run_at(20, [] { EXPECT_EQ(browser_selection(), 10); });
  tap(BTN_RIGHT);           // 20 stops at the last entry
  menutest::run_at(20, [] { EXPECT_EQ(browser_selection(), 15); });
  tap(BTN_UP);
  tap(BTN_A);
  EXPECT_EQ(run_browse(myRoot), 0);
  EXPECT_EQ(browser_selection(), 14);

  // A selection beyond a shorter list starts at its first entry.
  std::string small = dir("small");
  write_bytes(small + "only.bin");
  menutest::reset_script();
  tap(BTN_SELECT);
  EXPECT_EQ(run_browse(small), 0);
  EXPECT_EQ(browser_selection(), 0);
}

TEST_F(Browser, TypedLettersJumpAndRepeatWithinTheLetter)
{
  for(const char* f : { "Pac.bin", "Pit.bin", "Zap.bin", "pong.bin" })
    write_bytes(myRoot + "/" + f);
  // "..", "Pac.bin", "Pit.bin", "pong.bin", "Zap.bin"
  menutest::type_key(SDLK_p);
  menutest::run_at(10, [] { EXPECT_EQ(browser_selection(), 1); });
  menutest::type_key(SDLK_p);
  menutest::run_at(10, [] { EXPECT_EQ(browser_selection(), 2); });
  menutest::type_key(SDLK_p);
  menutest::run_at(10, [] { EXPECT_EQ(browser_selection(), 3); });
  menutest::type_key(SDLK_p);   // no further "p": back to the first
  menutest::run_at(10, [] { EXPECT_EQ(browser_selection(), 1); });
  menutest::type_key(SDLK_q);   // no entry: unchanged
  menutest::run_at(10, [] { EXPECT_EQ(browser_selection(), 1); });
  menutest::type_key(SDLK_z);
  menutest::run_at(10, [] { EXPECT_EQ(browser_selection(), 4); });
  tap(BTN_UP);                  // navigation ends the chain
  menutest::type_key(SDLK_p);
  menutest::run_at(10, [] { EXPECT_EQ(browser_selection(), 1); });
  menutest::type_key(SDLK_p);
  tap(BTN_X);
  ASSERT_EQ(run_browse(myRoot), 1);
  EXPECT_EQ(myChosen, myRoot + "/Pit.bin");
}

TEST_F(Browser, VirtualKeyboardTypesLettersAndItsBlankChooses)
{
  for(const char* f : { "Oak.bin", "Pac.bin", "Pit.bin" })
    write_bytes(myRoot + "/" + f);
  tap(BTN_START);               // show the keyboard
  // Layout 0, cell (2, 1): Y "|", A "o", X "p", B "q".
  menutest::press(BTN_RIGHT);
  menutest::wait_ms(50);
  tap(BTN_X);
  menutest::release(BTN_RIGHT, 50);
  menutest::run_at(100, [] { EXPECT_EQ(browser_selection(), 2); });
  tap(BTN_A);                   // centre cell (1, 1): A is "m": no entry, and A does not cancel
  menutest::run_at(100, [] { EXPECT_EQ(browser_selection(), 2); });
  tap(BTN_SELECT);              // hides the keyboard
  menutest::wait_ms(100);
  tap(BTN_DOWN);
  tap(BTN_X);
  ASSERT_EQ(run_browse(myRoot), 1);
  EXPECT_EQ(myChosen, myRoot + "/Pit.bin");

  // The blank (X in the centre cell) chooses like X.
  menutest::reset_script();
  browser_set_selection(1);
  tap(BTN_START);
  tap(BTN_X);
  ASSERT_EQ(run_browse(myRoot), 1);
  EXPECT_EQ(myChosen, myRoot + "/Oak.bin");
}

TEST_F(Browser, DeletionNeedsConfirmationAndAFailureKeepsTheEntry)
{
  for(const char* f : { "a.bin", "b.bin", "c.bin" })
    write_bytes(myRoot + "/" + f);
  Picture asking;
  browser_set_selection(1);
  tap(BTN_RTRIGGER);
  snapshot(50, asking);
  tap(BTN_B);                   // declined
  tap(BTN_RTRIGGER);
  tap(BTN_X);                   // confirmed: a.bin goes, b.bin moves up to line 1
  tap(BTN_X);
  ASSERT_EQ(run_browse(myRoot), 1);
  EXPECT_FALSE(exists(myRoot + "/a.bin"));
  EXPECT_EQ(myChosen, myRoot + "/b.bin");
  EXPECT_GT(count_colour(asking, 400, 140, 20 * cell_width, 2 * cell_height, map_color(255, 0, 0)), 20);

  // The file vanishes before the confirmation: the delete fails and the entry stays.
  menutest::reset_script();
  browser_set_selection(2);
  Picture failed;
  tap(BTN_RTRIGGER);
  menutest::run_at(10, [this] { unlink((myRoot + "/c.bin").c_str()); });
  tap(BTN_X);
  snapshot(300, failed);
  menutest::wait_ms(1200);
  tap(BTN_X);                   // still listed: chosen
  ASSERT_EQ(run_browse(myRoot), 1);
  EXPECT_EQ(myChosen, myRoot + "/c.bin");
  EXPECT_GT(count_colour(failed, 400, 180, 20 * cell_width, cell_height, map_color(255, 0, 0)), 10);

  // Directories are not deleted.
  menutest::reset_script();
  dir("keep");
  browser_set_selection(1);
  tap(BTN_RTRIGGER);
  tap(BTN_A);
  EXPECT_EQ(run_browse(myRoot), 0);
  EXPECT_TRUE(exists(myRoot + "/keep"));
}

TEST_F(Browser, ListStopsAt2048Entries)
{
  for(int i = 0; i < 2100; ++i)
    write_bytes(myRoot + "/r" + std::to_string(10000 + i) + ".bin", "");
  Names names = browser_listing((myRoot + "/").c_str(), FILE_TYPE_ROM);
  EXPECT_EQ(names.size(), std::size_t(BROWSER_MAX_ENTRIES));
  EXPECT_EQ(names[0], "..");
  EXPECT_TRUE(std::is_sorted(names.begin() + 1, names.end()));
  // The last line can be reached and chosen.
  browser_set_selection(BROWSER_MAX_ENTRIES - 1);
  tap(BTN_UP);
  tap(BTN_DOWN);
  tap(BTN_X);
  ASSERT_EQ(run_browse(myRoot), 1);
  EXPECT_EQ(myChosen, myRoot + "/" + names.back());
}

TEST_F(Browser, LongNamesAreNeverCut)
{
  std::string deep = myRoot;
  for(int i = 0; i < 3; ++i)
  {
    deep += "/" + std::string(200, char('d' + i));
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  const std::string name = std::string(251, 'n') + ".bin";   // 255 bytes
  write_bytes(deep + "/" + name);
  tap(BTN_DOWN);
  tap(BTN_X);
  ASSERT_EQ(run_browse(deep + "/"), 1);
  EXPECT_EQ(myChosen, deep + "/" + name);
  EXPECT_EQ(myChosenDir, deep + "/");
}

TEST_F(Browser, PreviewShowsTheSavedPictureAndTheCommentLine)
{
  ASSERT_TRUE(ensure_home_dirs());
  write_bytes(myRoot + "/Pac.bin");
  write_bytes(myRoot + "/Zed.bin");
  SDL_Surface* pic = SDL_CreateRGBSurface(SDL_SWSURFACE, 280, 200, 16, 0xF800, 0x07E0, 0x001F, 0);
  const uint16_t colour = map_color(0, 0, 255);
  SDL_FillRect(pic, nullptr, colour);
  ASSERT_EQ(png_write_surface(pic, (ourHome + "/save/sav_pac_2.png").c_str()), 1);
  SDL_FreeSurface(pic);
  write_bytes(ourHome + "/txt/PAC.txt", "Eat the dots\r\nsecond\r\n");

  Picture onPac, onZed;
  browser_set_selection(1);
  snapshot(100, onPac);
  tap(BTN_DOWN);
  snapshot(100, onZed);
  tap(BTN_A);
  EXPECT_EQ(run_browse(myRoot), 0);
  EXPECT_EQ(count_colour(onPac, 500, 230, 280, 200, colour), 280 * 200);
  EXPECT_GT(count_colour(onPac, 10, 460, 14 * cell_width, cell_height, map_color(255, 255, 0)), 20);
  EXPECT_LT(count_colour(onZed, 500, 230, 280, 200, colour), 1000);
  EXPECT_EQ(count_colour(onZed, 10, 460, 14 * cell_width, cell_height, map_color(255, 255, 0)), 0);
  testpaths::removeTree(ourHome + "/save");
  testpaths::removeTree(ourHome + "/txt");
}

TEST_F(Browser, FileBrowserLoadsByTypeAndReportsTheResult)
{
  std::string roms = dir("roms");
  write_bytes(roms + "Game.bin");
  copy_field(frontend_settings.rom_directory, roms.c_str());
  browser_set_selection(1);
  tap(BTN_X);
  EXPECT_EQ(file_browser(FILE_TYPE_ROM), 1);
  EXPECT_EQ(gLoadedPath, roms + "Game.bin");
  EXPECT_STREQ(frontend_settings.game_name, "Game");

  // The core refuses it: -1, and the name stays.
  menutest::reset_script();
  gLoadResult = false;
  derive_game_name("Before");
  tap(BTN_X);
  EXPECT_EQ(file_browser(FILE_TYPE_ROM), -1);
  EXPECT_STREQ(frontend_settings.game_name, "Before");

  // Cancelled: 0, nothing loaded.
  menutest::reset_script();
  gLoads = 0;
  tap(BTN_A);
  EXPECT_EQ(file_browser(FILE_TYPE_ROM), 0);
  EXPECT_EQ(gLoads, 0);

  // A chosen file that is gone by the time it is loaded: -1.
  menutest::reset_script();
  menutest::run_at(1, [&] { unlink((roms + "Game.bin").c_str()); });
  tap(BTN_X);
  EXPECT_EQ(file_browser(FILE_TYPE_ROM), -1);
}

TEST_F(Browser, FileBrowserForOtherTypesLoadsTheirFilesAndRemembersTheDirectory)
{
  std::string kbd = dir("keys");
  write_bytes(kbd + "mine.kbd", "A=5\n");
  ASSERT_EQ(chdir(myRoot.c_str()), 0);
  browser_set_selection(0);
  // The start directory is "./kbd/" until a file was chosen; walk from it to keys/.
  ASSERT_EQ(mkdir((myRoot + "/kbd").c_str(), 0755), 0);
  EXPECT_EQ(browser_start_dir(FILE_TYPE_KBD), myRoot + "/kbd/");
  tap(BTN_X);                   // ".."
  tap(BTN_DOWN);                // kbd/, keys/
  tap(BTN_DOWN);
  tap(BTN_X);
  tap(BTN_DOWN);
  tap(BTN_X);
  EXPECT_EQ(file_browser(FILE_TYPE_KBD), 1);
  EXPECT_EQ(key_map[MAP_NORMAL][BTN_A], AK_LDIFFA);
  EXPECT_EQ(browser_start_dir(FILE_TYPE_KBD), kbd);
  key_map_defaults();

  // A ZIP file chosen while browsing for cheats loads nothing: not reported as loaded.
  std::string cht = dir("cheats");
  write_bytes(cht + "pack.zip", "PK");
  menutest::reset_script();
  ASSERT_EQ(chdir(cht.c_str()), 0);
  ASSERT_EQ(mkdir((cht + "cht").c_str(), 0755), 0);
  browser_set_selection(0);
  tap(BTN_X);                   // up from ./cht/ to cheats/: "..", "cht/", "pack.zip"
  tap(BTN_DOWN);
  tap(BTN_X);
  EXPECT_EQ(file_browser(FILE_TYPE_CHT), -1);
  EXPECT_EQ(gLoads, 0);
}

TEST_F(Browser, ListDirectoriesGivesSortedSubDirectories)
{
  dir("beta");
  dir("Alpha");
  dir(".hidden");
  write_bytes(myRoot + "/file");
  dir("gamma");
  EXPECT_EQ(list_directories(myRoot.c_str(), 128), (Names{ "Alpha/", "beta/", "gamma/" }));
  EXPECT_EQ(list_directories((myRoot + "/").c_str(), 2).size(), 2u);
  EXPECT_TRUE(list_directories((myRoot + "/none").c_str(), 10).empty());
}

}  // namespace
