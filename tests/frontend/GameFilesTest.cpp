// Per-game files: exact bytes of every writer, the reading rules of every format, the
// game name, the slot scan and the safe replacement of files.
#include "gamefiles.hpp"
#include "controller_input.hpp"
#include "core_port.hpp"
#include "frontend.hpp"
#include "input.hpp"
#include "menu_controllers.hpp"
#include "png_io.hpp"
#include "MenuDriver.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Binary mode keeps "\r\n" and other bytes as given, which the line-ending tests rely on. The
// ASSERT leaves just this helper: the calling test runs on after a failure.
void write_bytes(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  ASSERT_TRUE(bool(out)) << path;
}

// A file that cannot be opened reads as an empty string, so comparing with "" does not tell a
// missing file from an empty one; use exists() for that.
std::string read_bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True for directories and FIFOs as well as regular files, because stat() succeeds on them too.
bool exists(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Names come back sorted because readdir() promises no order. A directory that is missing gives an
// empty list, the same result as an empty directory.
std::vector<std::string> dir_entries(const std::string& dir)
{
  std::vector<std::string> names;
  if(DIR* d = opendir(dir.c_str()))
  {
    while(dirent* e = readdir(d))
      if(std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
        names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// 16-bit pixels in 5-6-5 layout without alpha, so 0x07E0 is pure green and 0x001F pure blue in the
// pixel checks below. The caller owns the surface.
SDL_Surface* make_surface(int w, int h)
{
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

// Gives each test a fresh temporary directory, used both as home directory and as working
// directory, with the frontend's global record at its defaults and the game called "Pac". The
// record is global, so SetUp copies it and TearDown puts it back. The slot thumbnails are surfaces
// behind pointers, which a copy of the record does not duplicate; they are therefore tracked apart
// in myThumbs.
class GameFiles : public ::testing::Test
{
  protected:
    void SetUp() override
    {
      // Taken before anything is changed. The copy holds the thumbnail pointers, not the pictures
      // they point to.
      mySaved = frontend_settings;
      myHome = testpaths::makeTempDir("gamefiles");
      char cwd[4096];
      ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
      myCwd = cwd;
      ASSERT_EQ(chdir(myHome.c_str()), 0);
      frontend_defaults();
      key_map_defaults();
      // Home directory and game name are set after the defaults, so nothing the defaults reset can
      // undo them.
      copy_field(frontend_settings.home_dir, myHome.c_str());
      copy_field(frontend_settings.game_name, "Pac");
      for(int i = 0; i < 5; ++i)
      {
        // Set the real thumbnails aside and leave the slots empty. A test can then hang its own
        // surfaces there without losing or drawing over the real ones.
        myThumbs[i] = frontend_settings.slots[i].thumbnail;
        frontend_settings.slots[i].thumbnail = nullptr;
      }
    }
    void TearDown() override
    {
      for(int i = 0; i < 5; ++i)
      {
        // Thumbnails the screen set-up made belong to the record from now on.
        SDL_Surface* t = frontend_settings.slots[i].thumbnail;
        // Adopt a surface when the slot had none set aside and the surface did not come from
        // surface(). If the slot is empty, t is null and the entry simply stays null. This has to
        // run before the record is restored below, which overwrites the slot pointers.
        if(!myThumbs[i] && std::find(mySurfaces.begin(), mySurfaces.end(), t) == mySurfaces.end())
          myThumbs[i] = t;
      }
      // Slots may still point to these surfaces for a moment; the restore below replaces those
      // pointers before the next test can use them.
      for(SDL_Surface* s : mySurfaces)
        SDL_FreeSurface(s);
      // Leave the temporary directory before it is deleted, otherwise the process would be left in
      // a working directory that no longer exists.
      EXPECT_EQ(chdir(myCwd.c_str()), 0);
      testpaths::removeTree(myHome);
      // This brings back the old thumbnail pointers too. The loop after it overwrites them from
      // myThumbs, which may by now hold surfaces made during the test.
      frontend_settings = mySaved;
      for(int i = 0; i < 5; ++i)
        frontend_settings.slots[i].thumbnail = myThumbs[i];
      key_map_defaults();
      frontend_set_clock(nullptr, nullptr);
    }
    // The surface belongs to the fixture, which frees it in TearDown; a test must not free it
    // itself.
    SDL_Surface* surface(int w, int h)
    {
      mySurfaces.push_back(make_surface(w, h));
      return mySurfaces.back();
    }
    std::string home(const std::string& rel) { return myHome + "/" + rel; }

    FrontendSettings mySaved;
    // A null entry means there is nothing to give back to that slot, and lets TearDown adopt a
    // surface found there.
    SDL_Surface* myThumbs[5] = {};
    std::string myHome, myCwd;
    std::vector<SDL_Surface*> mySurfaces;
};

// ---- writers: exact bytes ----

TEST_F(GameFiles, SettingsAndJoystickWritersWriteTheirKeysInOrder)
{
  frontend_settings.psp_skip_max_frame = 3;
  frontend_settings.atari_view_fps = 1;
  frontend_settings.atari_snd_enable = 0;
  frontend_settings.atari_render_mode = 1;
  frontend_settings.atari_flicker_mode = 2;
  frontend_settings.atari_speed_limiter = 50;
  frontend_settings.psp_reverse_analog = 1;
  frontend_settings.atari_auto_fire_period = 7;
  frontend_settings.atari_paddle_speed = 3;
  frontend_settings.atari_paddle_enable = 0;
  ASSERT_EQ(save_settings_file(), 0);
  ASSERT_EQ(save_joystick_file(), 0);
  // The ten options are split over two files: six go to the .set file, and the analog, auto-fire
  // and paddle ones to the .joy file. As the whole content is compared, this also shows that no
  // controller line is written while no controller has been chosen.
  EXPECT_EQ(read_bytes(home("set/Pac.set")),
            "psp_skip_max_frame=3\natari_view_fps=1\natari_snd_enable=0\natari_render_mode=1\n"
            "atari_flicker_mode=2\natari_speed_limiter=50\n");
  EXPECT_EQ(read_bytes(home("joy/Pac.joy")),
            "psp_reverse_analog=1\natari_auto_fire_period=7\natari_paddle_speed=3\natari_paddle_enable=0\n");
}

TEST_F(GameFiles, KeyboardWriterWritesAll51EntriesWithSignedValues)
{
  // Shows up as "L_X=38" in the expected text: second row of the table, seventh column.
  key_map[MAP_L][BTN_X] = AK_C_SCREEN;
  ASSERT_EQ(save_keyboard_file(), 0);
  const char* names[] = { "UP", "RIGHT", "DOWN", "LEFT", "Y", "B", "X", "A", "SELECT", "START",
                          "LTRIGGER", "RTRIGGER", "JOY_FIRE", "JOY_UP", "JOY_RIGHT", "JOY_DOWN", "JOY_LEFT" };
  // The built-in sets as documented for the handheld, with the one edit above.
  const int values[3][17] = {
    { 16, 19, 17, 18, 10, 9, 15, 7, -1, -1, -2, -3, 15, 11, 14, 12, 13 },
    { 16, 19, 17, 18, 32, 31, 38, 29, -1, -1, -2, -3, 15, 11, 14, 12, 13 },
    { 16, 36, 17, 37, 10, 9, 35, 8, -1, -1, -2, -3, 15, 11, 14, 12, 13 },
  };
  // The normal set has bare button names; the other two sets mark theirs with a prefix, so one
  // flat file can hold three maps of 17 buttons, 51 lines in all.
  const char* prefix[3] = { "", "L_", "R_" };
  std::string expected;
  for(int s = 0; s < 3; ++s)
    for(int i = 0; i < 17; ++i)
      expected += std::string(prefix[s]) + names[i] + "=" + std::to_string(values[s][i]) + "\n";
  EXPECT_EQ(read_bytes(home("kbd/Pac.kbd")), expected);
}

TEST_F(GameFiles, CheatAndGlobalWritersUseTheirFormats)
{
  // The fields are state, address, value and comment. The entries left out here have state 0 and
  // must produce no line.
  frontend_settings.cheats[0] = CheatEntry{ 1, 0x00F0, 0xFF, "infinite lives, level 2" };
  frontend_settings.cheats[3] = CheatEntry{ 2, 0x1A05, 0x0A, "" };
  frontend_settings.cheats[5] = CheatEntry{ 1, 0x0080, 0x00, "two\nlines" };
  ASSERT_EQ(save_cheat_file(), 0);
  // Address and value are lower-case hex without leading zeros: 0x00F0 becomes "f0" and 0x0A
  // becomes "a". The comment is the last field, so its commas need no escaping, but a line break
  // in it has to become a blank or the entry would spill over two lines. Positions are not stored:
  // entries 0, 3 and 5 become three lines in a row.
  EXPECT_EQ(read_bytes(home("cht/Pac.cht")), "1,f0,ff,infinite lives, level 2\n2,1a05,a,\n1,80,0,two lines\n");

  copy_field(frontend_settings.rom_directory, "/media/roms/");
  copy_field(frontend_settings.font_filename, "font.ttf");
  frontend_settings.font_size = 18;
  ASSERT_EQ(write_global_config(), 0);
  const std::string written = read_bytes(home("global.cfg"));
  // Compare just the part before "volume=", as the keys from there on are the subject of other
  // tests.
  EXPECT_EQ(written.substr(0, written.find("volume=")),
            "rom_directory=/media/roms/\nfont_filename=font.ttf\nfont_size=18\n");
}

// The last ten games loaded, the latest first, a game loaded again moved to the front;
// kept in global.cfg and read back in order.
TEST_F(GameFiles, RecentGamesAreTheLastTenLatestFirstAndKept)
{
  // Start from an empty list, so that games remembered earlier in the same process do not mix in;
  // the last line clears it again for the tests that follow.
  forget_recent_games();
  // Twelve games, g0 to g11, overflow the list of ten, so g0 and g1 drop out and g11 down to g2
  // remain.
  for(int i = 0; i < 12; ++i)
    remember_recent_game(("/games/g" + std::to_string(i) + ".bin").c_str());
  // g5 is already in the list: it moves to the front instead of appearing twice, so the length
  // stays ten and g4 now follows g6.
  remember_recent_game("/games/g5.bin");
  // An empty path is not a game and leaves the list as it is.
  remember_recent_game("");
  remember_recent_game(std::string(300, 'x').c_str());   // longer than a path field: left out
  std::vector<std::string> want = { "/games/g5.bin", "/games/g11.bin", "/games/g10.bin", "/games/g9.bin",
                                    "/games/g8.bin", "/games/g7.bin", "/games/g6.bin", "/games/g4.bin",
                                    "/games/g3.bin", "/games/g2.bin" };
  EXPECT_EQ(recent_games(), want);
  ASSERT_EQ(write_global_config(), 0);
  // Empty the list in memory first, so the order checked below can come from nowhere but the file.
  forget_recent_games();
  ASSERT_EQ(read_global_config(), 0);
  EXPECT_EQ(recent_games(), want);
  forget_recent_games();
}

// The options the player chose in the menus come back at the next start from
// "global.cfg"; a game with its own file plays with it and leaves the global ones alone.
TEST_F(GameFiles, GlobalChoicesAreKeptAndAGamesOwnFileWinsForThatGame)
{
  ASSERT_TRUE(ensure_home_dirs());
  // A reference to the global record, not a copy: the checks below see what the defaults and the
  // readers put there.
  FrontendSettings& s = frontend_settings;
  // The volume is a global outside the record, so the fixture does not restore it; the test does
  // so itself at its end.
  frontend_volume = 34;
  s.atari_view_fps = 1;
  s.atari_render_mode = 1;
  s.atari_flicker_mode = 3;
  s.atari_auto_fire_period = 4;
  s.atari_paddle_speed = 3;
  s.atari_paddle_enable = 0;
  ASSERT_EQ(write_global_config(), 0);
  const std::string written = read_bytes(home("global.cfg"));
  for(const char* line : { "volume=34\n", "atari_view_fps=1\n", "atari_render_mode=1\n", "atari_flicker_mode=3\n",
                           "atari_auto_fire_period=4\n", "atari_paddle_speed=3\n", "atari_paddle_enable=0\n" })
    EXPECT_NE(written.find(line), std::string::npos) << line << " in " << written;

  // A restart: defaults, then the file.
  frontend_defaults();
  // Set again after the defaults, so that the configuration is looked for in the temporary
  // directory.
  copy_field(frontend_settings.home_dir, myHome.c_str());
  ASSERT_EQ(read_global_config(), 0);
  EXPECT_EQ(frontend_volume, 34);
  EXPECT_EQ(s.atari_view_fps, 1);
  EXPECT_EQ(s.atari_render_mode, 1);
  EXPECT_EQ(s.atari_flicker_mode, 3);
  EXPECT_EQ(s.atari_auto_fire_period, 4);
  EXPECT_EQ(s.atari_paddle_speed, 3);
  EXPECT_EQ(s.atari_paddle_enable, 0);

  // A game with its own settings file plays with it; changing its options changes
  // nothing global. The next game without files gets the global choices again.
  write_bytes(home("set/Pac.set"), "atari_render_mode=0\natari_flicker_mode=1\n");
  copy_field(s.game_name, "Pac");
  // Looks the files up by game_name, so the name has to be set before the call.
  load_game_files();
  EXPECT_EQ(s.atari_render_mode, 0);
  EXPECT_EQ(s.atari_flicker_mode, 1);
  // Pac.set has no line for this option, so the global choice shows through.
  EXPECT_EQ(s.atari_view_fps, 1);
  s.atari_flicker_mode = 2;
  // Called while Pac's own file is in force, this must not take over the 2 just set. The next game
  // proves it by getting 3 again.
  remember_global_choices();
  copy_field(s.game_name, "Other");
  load_game_files();
  EXPECT_EQ(s.atari_render_mode, 1);
  EXPECT_EQ(s.atari_flicker_mode, 3);
  // Values out of range in the file are clamped to what the menus can set.
  write_bytes(home("global.cfg"), "atari_flicker_mode=9\nvolume=300\n");
  // 9 comes down to 3, the highest flicker mode, and 300 to a volume of 100.
  ASSERT_EQ(read_global_config(), 0);
  EXPECT_EQ(s.atari_flicker_mode, 3);
  EXPECT_EQ(frontend_volume, 100);
  // Put the volume back by hand for the tests that follow.
  frontend_volume = 50;
}

TEST_F(GameFiles, WritersCreateMissingHomeDirectories)
{
  EXPECT_FALSE(exists(home("set")));
  // One save of one file creates the whole set of directories, including the six that this writer
  // does not use.
  ASSERT_EQ(save_settings_file(), 0);
  for(const char* d : { "set", "joy", "kbd", "cht", "txt", "save", "scr" })
  {
    struct stat st;
    ASSERT_EQ(stat(home(d).c_str(), &st), 0) << d;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << d;
  }
}

// ---- safe replacement ----

TEST_F(GameFiles, ReplacementLeavesNoTemporaryFileAndReplacesContent)
{
  ASSERT_EQ(write_file_replacing(home("f.txt").c_str(), "old"), 0);
  ASSERT_EQ(write_file_replacing(home("f.txt").c_str(), "new content"), 0);
  EXPECT_EQ(read_bytes(home("f.txt")), "new content");
  // Nothing but the target may be left, so whatever file the new content passed through is gone.
  EXPECT_EQ(dir_entries(myHome), std::vector<std::string>{ "f.txt" });
  // The new file's mode is 0666 less the umask, as for any file the user makes.
  const mode_t saved = umask(077);
  // 0666 less 077 gives 0600. The file exists already with whatever mode the earlier writes gave
  // it, and the new content must not inherit that. EXPECT rather than ASSERT is used up to the
  // restoring umask() call, as an early return would leave the changed umask to the whole process.
  EXPECT_EQ(write_file_replacing(home("f.txt").c_str(), "private"), 0);
  umask(022);
  // 0666 less 022 gives 0644.
  EXPECT_EQ(write_file_replacing(home("g.txt").c_str(), "shared"), 0);
  umask(saved);
  struct stat st;
  ASSERT_EQ(stat(home("f.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(home("g.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Every reader of the home directory's files refuses a FIFO at once (an ordinary open
// would wait for a writer for ever) and behaves as for a missing file.
TEST_F(GameFiles, FifosAreRefusedWithoutWaiting)
{
  // The default action of SIGALRM ends the process, which gets it out of an open() that would
  // otherwise wait without end.
  alarm(60);  // a reader that blocks fails the test instead of hanging the suite
  ASSERT_TRUE(ensure_home_dirs());
  const std::string fifo = home("set/Pac.set");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  frontend_settings.atari_speed_limiter = 42;
  // The return values differ by format, as they do for a missing file: settings and cheats report
  // 0, since having none is normal, while the keyboard and joystick readers report 1.
  EXPECT_EQ(load_settings_file(fifo.c_str()), 0);
  // The value set above survives, so the refused file did not reset the option.
  EXPECT_EQ(frontend_settings.atari_speed_limiter, 42);
  EXPECT_EQ(load_keyboard_file(fifo.c_str()), 1);
  EXPECT_EQ(load_joystick_file(fifo.c_str()), 1);
  EXPECT_EQ(load_cheat_file(fifo.c_str()), 0);
  EXPECT_FALSE(read_key_values(fifo.c_str(), [](const char*, const char*, void*) {}, nullptr));
  // The list has one line to show even when nothing could be read.
  EXPECT_EQ(read_cheat_list(fifo.c_str()), std::vector<std::string>{ "no cheat file found !" });
  ASSERT_EQ(mkfifo(home("global.cfg").c_str(), 0600), 0);
  EXPECT_EQ(read_global_config(), 1);
  SDL_Surface* s = make_surface(8, 8);
  // For the picture functions 0 means failure, the reverse of the file readers and writers.
  EXPECT_EQ(png_read_into_surface(s, fifo.c_str()), 0);
  SDL_FreeSurface(s);
  // The alarm belongs to the process, not to the test: left pending, it would end the run during
  // some later test.
  alarm(0);
}

TEST_F(GameFiles, FailedWriteKeepsTheOldFileAndReports)
{
  ASSERT_EQ(save_settings_file(), 0);
  // The good file from a successful save; after the failed one it must be the same byte for byte.
  const std::string before = read_bytes(home("set/Pac.set"));

  // A full disk: the file size limit makes every write past 8 bytes fail with EFBIG.
  frontend_settings.atari_speed_limiter = 5;
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignoring it turns the event
  // into a failed write that the code can report.
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  // Just the soft limit is lowered. The hard limit stays, which is what lets the old value be set
  // again afterwards.
  tiny.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  // Results are stored and checked later, because the limit covers the whole process: a failure
  // message written to a log file now could itself hit the 8 bytes.
  int rcSet = save_settings_file();
  int rcKbd = save_keyboard_file();
  int rcCfg = write_global_config();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(rcSet, 1);
  EXPECT_EQ(rcKbd, 1);
  EXPECT_EQ(rcCfg, 1);
  EXPECT_EQ(read_bytes(home("set/Pac.set")), before);
  // The old file is alone in its directory, so the failed attempt cleaned up its partial output.
  EXPECT_EQ(dir_entries(home("set")), std::vector<std::string>{ "Pac.set" });
  EXPECT_TRUE(dir_entries(home("kbd")).empty());
  // Where there was no file before, a failed write must not leave a partial one that the next
  // start would read.
  EXPECT_FALSE(exists(home("global.cfg")));

  // A destination whose directory is a regular file cannot be written at all.
  write_bytes(home("plain"), "x");
  // "plain" is a regular file, so no file can be created below it.
  EXPECT_EQ(write_file_replacing(home("plain/f.txt").c_str(), "data"), 1);
  EXPECT_EQ(read_bytes(home("plain")), "x");
}

TEST_F(GameFiles, PathsThatDoNotFitAreRefusedNotCut)
{
  char out[GAME_PATH_MAX];
  EXPECT_TRUE(build_path(out, sizeof(out), "%s/%s", "a", "b"));
  EXPECT_STREQ(out, "a/b");
  std::string long_name(250, 'n');
  // "./set/", 250 letters and ".set" make 260 characters, which with the terminating zero exceed
  // the buffer.
  EXPECT_FALSE(build_path(out, sizeof(out), "%s/set/%s.set", ".", long_name.c_str()));
  // The buffer is emptied on failure, so neither a shortened path nor the "a/b" from the earlier
  // call can be used by mistake.
  EXPECT_STREQ(out, "");

  // A game name that fills its field makes every per-game path too long: nothing is
  // written under a shortened name.
  copy_field(frontend_settings.game_name, std::string(255, 'g').c_str());
  // Failure is reported through the same return value as a failed write. A cut path would be
  // worse, as two long names could end up sharing one file.
  EXPECT_EQ(save_settings_file(), 1);
  EXPECT_EQ(save_cheat_file(), 1);
  EXPECT_TRUE(dir_entries(home("set")).empty());
  EXPECT_TRUE(dir_entries(home("cht")).empty());
}

TEST_F(GameFiles, ControllerChoicesAreKeptInTheGamesSettingsFile)
{
  // Without a game running a port takes nothing.
  set_controller_choice(0, 2);
  // Choice 0 is Auto.
  EXPECT_EQ(controller_choice(0), 0);
  // A core whose ports take every kind.
  CorePort port = {};
  // The lambda captures nothing, so it can serve as a plain function. Returning true accepts the
  // controller for either port.
  port.set_controller = [](int, const char*) { return true; };
  // Returns the port in use before, which has to be put back at the end because it is shared by
  // the whole process.
  const CorePort saved = set_core_port(port);
  set_controller_choice(0, controller_choice_for_name("PADDLES"));
  // Names are matched in any case but written in capitals: "genesis" is choice 6 and goes to the
  // file as "GENESIS".
  set_controller_choice(1, controller_choice_for_name("genesis"));
  ASSERT_EQ(save_settings_file(), 0);
  const std::string written = read_bytes(home("set/Pac.set"));
  // Taken from the first controller line to the end of the file, so this also shows that the two
  // lines come last, left before right.
  EXPECT_EQ(written.substr(written.find("left_controller")),
            "left_controller=PADDLES\nright_controller=GENESIS\n");

  // Read back: named choices, Auto for a port without a line, a bad name ignored.
  struct Case { const char* file; int left, right; } cases[] = {
    { "left_controller=PADDLES\nright_controller=GENESIS\n", 2, 6 },
    { "left_controller=keyboard\n", 3, 0 },
    { "atari_view_fps=1\n", 0, 0 },
    { "left_controller=AUTO\nright_controller=TRAKBALL\n", 0, 7 },
    { "left_controller=steering\nright_controller=\n", 0, 0 },
  };
  for(const Case& c : cases)
  {
    // Put both ports on a choice that no case expects. A 0 afterwards then proves that loading
    // reset the port, rather than that it was on Auto all along.
    set_controller_choice(0, 5);
    set_controller_choice(1, 5);
    write_bytes(home("c.set"), c.file);
    EXPECT_EQ(load_settings_file(home("c.set").c_str()), 0);
    EXPECT_EQ(controller_choice(0), c.left) << c.file;
    EXPECT_EQ(controller_choice(1), c.right) << c.file;
  }
  // A missing file leaves the choices as they are.
  EXPECT_EQ(load_settings_file(home("none.set").c_str()), 0);
  EXPECT_EQ(controller_choice(0), 0);
  // Another game starts on Auto.
  set_controller_choice(0, 2);
  // Just the name changes here and no file is read: the choice is tied to the game it was made
  // for.
  copy_field(frontend_settings.game_name, "Other");
  EXPECT_EQ(controller_choice(0), 0);
  copy_field(frontend_settings.game_name, "Pac");
  // Later tests must not find the accepting core installed.
  set_core_port(saved);
}

TEST_F(GameFiles, MovedDesktopKeysAreKeptInTheKeyMapFile)
{
  // Start from known rows, as the desktop keys are not part of the record that the fixture resets.
  controller_keys_defaults();
  ASSERT_EQ(save_keyboard_file(), 0);
  const std::string plain = read_bytes(home("kbd/Pac.kbd"));
  EXPECT_EQ(plain.find("KEY_"), std::string::npos);   // only moved keys are written

  controller_set_key(CK_KEY_P2, SDLK_i);
  // Row 11 counted from the first keypad row is its "#" key, the twelfth and last.
  controller_set_key(CK_KEY_K1 + 11, SDLK_KP_DIVIDE);
  ASSERT_EQ(save_keyboard_file(), 0);
  // The lines follow the order of the rows, not the order of the edits: the keypad key was set
  // second but is written first. The values are SDL key numbers, for example 105 for the letter i.
  EXPECT_EQ(read_bytes(home("kbd/Pac.kbd")), plain + "KEY_K1_#=267\nKEY_P2_UP=105\n");

  // Read back over defaults; a frontend key or a key named twice ends on one row only.
  controller_keys_defaults();
  EXPECT_EQ(load_keyboard_file(home("kbd/Pac.kbd").c_str()), 0);
  EXPECT_EQ(controller_key(CK_KEY_P2), SDLK_i);
  EXPECT_EQ(controller_key(CK_KEY_K1 + 11), SDLK_KP_DIVIDE);
  // 27 is Escape and 100 is the letter d. "KEY_x0_1" shows that names match in any case, and the
  // unknown "KEY_NOPE" is ignored. Extra 1 stands before fire in the file, yet it is applied after
  // it: the order of the rows decides, not that of the lines.
  write_bytes(home("k.kbd"), "KEY_P2_UP=27\nKEY_x0_1=100\nKEY_P2_FIRE=100\nKEY_NOPE=5\n");
  EXPECT_EQ(load_keyboard_file(home("k.kbd").c_str()), 0);
  // Escape refused: the default. D taken row by row as on the screen: fire takes it
  // from right (which gets Left Shift), then extra 1 takes it from fire (which gets Z).
  EXPECT_EQ(controller_key(CK_KEY_P2), SDLK_w);
  EXPECT_EQ(controller_key(CK_KEY_EXTRA), SDLK_d);
  EXPECT_EQ(controller_key(CK_KEY_P2 + 4), SDLK_z);
  EXPECT_EQ(controller_key(CK_KEY_P2 + 3), SDLK_LSHIFT);
  // A file without controller keys puts them back to their defaults.
  write_bytes(home("k.kbd"), "X=15\n");
  EXPECT_EQ(load_keyboard_file(home("k.kbd").c_str()), 0);
  for(int row = 0; row < CK_KEY_COUNT; ++row)
    EXPECT_EQ(controller_key(row), controller_key_default(row)) << row;
}

TEST_F(GameFiles, MouseSensitivityIsKeptInGlobalConfig)
{
  controller_input_set_sensitivity(8);
  ASSERT_EQ(write_global_config(), 0);
  // The leading line break in the search text makes sure that the key starts a line and is not the
  // tail of a longer name.
  EXPECT_NE(read_bytes(home("global.cfg")).find("\nmouse_sensitivity=8\n"), std::string::npos);
  for(const char* line : { "mouse_sensitivity=3\n", "mouse_sensitivity=40\n", "mouse_sensitivity=-2\n" })
  {
    write_bytes(home("global.cfg"), line);
    read_global_config();
    // Character 18 is the first one after the equals sign and tells the three lines apart: 3 is
    // kept, 40 comes down to 10, and -2 goes up to 1.
    EXPECT_EQ(controller_input_sensitivity(), line[18] == '3' ? 3 : line[18] == '4' ? 10 : 1) << line;
  }
  // The sensitivity is not covered by the fixture either, so the test leaves a middle value
  // behind.
  controller_input_set_sensitivity(5);
}

// ---- readers ----

TEST_F(GameFiles, SettingsReaderFollowsTheLineRulesAndClamps)
{
  // Mixes both line endings, a comment, a blank line, a key in capitals, blanks before a number, a
  // line without "=" and an unknown key. The bad lines must be passed over without ending the
  // reading.
  write_bytes(home("a.set"),
              "# comment\r\n"
              "\r\n"
              "ATARI_SPEED_LIMITER=0\r\n"
              "atari_view_fps=   1\r\n"
              "no equals sign\n"
              "unknown_key=4\n"
              "atari_flicker_mode=9\n"
              "psp_skip_max_frame=-4\n"
              "atari_render_mode=1x\n"
              "atari_snd_enable=\n");
  // Set to 1 first, so that the 0 expected below must come from the empty value in the file.
  frontend_settings.atari_snd_enable = 1;
  EXPECT_EQ(load_settings_file(home("a.set").c_str()), 0);
  EXPECT_EQ(frontend_settings.atari_speed_limiter, 0);
  EXPECT_EQ(frontend_settings.atari_view_fps, 1);
  EXPECT_EQ(frontend_settings.atari_flicker_mode, 3);
  EXPECT_EQ(frontend_settings.psp_skip_max_frame, 0);
  // Digits are read up to the first other character, so "1x" counts as 1.
  EXPECT_EQ(frontend_settings.atari_render_mode, 1);
  EXPECT_EQ(frontend_settings.atari_snd_enable, 0);   // no digits read as 0

  // A missing settings file reads as empty; the values stay.
  EXPECT_EQ(load_settings_file(home("missing.set").c_str()), 0);
  EXPECT_EQ(frontend_settings.atari_view_fps, 1);
}

TEST_F(GameFiles, ReadValuesAreClampedToTheMenusRanges)
{
  // A pointer to member lets each row name the field that its line should change. The flicker row
  // with 99999999999999 does not fit in 32 bits and must still end at the upper limit instead of
  // wrapping round.
  struct Case { const char* line; int32_t FrontendSettings::*field; int expected; } cases[] = {
    { "atari_speed_limiter=1000", &FrontendSettings::atari_speed_limiter, 60 },
    { "atari_speed_limiter=-1", &FrontendSettings::atari_speed_limiter, 0 },
    { "psp_skip_max_frame=99", &FrontendSettings::psp_skip_max_frame, 25 },
    { "atari_view_fps=7", &FrontendSettings::atari_view_fps, 1 },
    { "atari_render_mode=-3", &FrontendSettings::atari_render_mode, 0 },
    { "atari_flicker_mode=99999999999999", &FrontendSettings::atari_flicker_mode, 3 },
    { "atari_auto_fire_period=-1", &FrontendSettings::atari_auto_fire_period, 0 },
    { "atari_auto_fire_period=20", &FrontendSettings::atari_auto_fire_period, 19 },
    { "atari_paddle_speed=0", &FrontendSettings::atari_paddle_speed, 1 },
    { "atari_paddle_speed=4", &FrontendSettings::atari_paddle_speed, 3 },
    { "psp_reverse_analog=2", &FrontendSettings::psp_reverse_analog, 1 },
    { "atari_paddle_enable=-8", &FrontendSettings::atari_paddle_enable, 0 },
  };
  for(const Case& c : cases)
  {
    // The same line goes through both readers, so the table need not say which of the two files
    // its key belongs to.
    write_bytes(home("v.set"), std::string(c.line) + "\n");
    write_bytes(home("v.joy"), std::string(c.line) + "\n");
    EXPECT_EQ(load_settings_file(home("v.set").c_str()), 0);
    EXPECT_EQ(load_joystick_file(home("v.joy").c_str()), 0);
    EXPECT_EQ(frontend_settings.*(c.field), c.expected) << c.line;
  }
}

TEST_F(GameFiles, JoystickReaderNeedsTheFileAndKeepsUnstoredOptions)
{
  frontend_settings.active_player = 1;
  frontend_settings.auto_fire_mode = 1;
  frontend_settings.atari_paddle_speed = 2;
  // Unlike the settings reader, this one reports a missing file.
  EXPECT_EQ(load_joystick_file(home("none.joy").c_str()), 1);
  // The last two keys are not options of this file: their lines are ignored, and the values set
  // above stay at 1.
  write_bytes(home("a.joy"), "atari_paddle_speed=3\r\nactive_player=0\nauto_fire_mode=0\n");
  EXPECT_EQ(load_joystick_file(home("a.joy").c_str()), 0);
  EXPECT_EQ(frontend_settings.atari_paddle_speed, 3);
  EXPECT_EQ(frontend_settings.active_player, 1);
  EXPECT_EQ(frontend_settings.auto_fire_mode, 1);
}

TEST_F(GameFiles, KeyboardReaderStartsFromTheBuiltInSets)
{
  key_map[MAP_NORMAL][BTN_Y] = AK_C_FPS;   // an edit the file does not mention
  key_map_l_active = 1;
  key_map_r_active = 1;
  write_bytes(home("x.kbd"), "FIRE=29\n");
  EXPECT_EQ(load_keyboard_file(home("x.kbd").c_str()), 0);
  // "FIRE" is not a button name (the button is "JOY_FIRE"), so the file assigns nothing. Loading
  // it still restores the built-in sets first, which undoes the edit to Y.
  EXPECT_EQ(std::memcmp(key_map, default_key_map, sizeof(key_map)), 0);
  // Keys match in any case: "x" is the X button.
  write_bytes(home("x.kbd"), "x=29\n");
  EXPECT_EQ(load_keyboard_file(home("x.kbd").c_str()), 0);
  EXPECT_EQ(key_map[MAP_NORMAL][BTN_X], AK_C_FPS);
  EXPECT_EQ(key_map[MAP_NORMAL][BTN_Y], default_key_map[MAP_NORMAL][BTN_Y]);
  // Loading also switches off both alternative sets, which were made active above.
  EXPECT_EQ(key_map_l_active, 0);
  EXPECT_EQ(key_map_r_active, 0);

  // Covers the three sets, both line endings, the special negative values and lines to be ignored,
  // such as "L_=3", a prefix with no button after it.
  write_bytes(home("y.kbd"),
              "# mine\r\n"
              "a=5\r\n"
              "l_y=34\r\n"
              "R_JOY_LEFT=-1\n"
              "JOY_FIRE=99\n"        // beyond the last key: ignored
              "START=-4\n"           // below the specials: ignored
              "L_=3\n"
              "LTRIGGER=-3\n");
  EXPECT_EQ(load_keyboard_file(home("y.kbd").c_str()), 0);
  EXPECT_EQ(key_map[MAP_NORMAL][BTN_A], AK_LDIFFA);
  EXPECT_EQ(key_map[MAP_L][BTN_Y], AK_C_RESET);
  EXPECT_EQ(key_map[MAP_R][BTN_JOY_LEFT], AK_UNASSIGNED);
  EXPECT_EQ(key_map[MAP_NORMAL][BTN_JOY_FIRE], default_key_map[MAP_NORMAL][BTN_JOY_FIRE]);
  // The refused -4 leaves the built-in value, and START has no key by default.
  EXPECT_EQ(key_map[MAP_NORMAL][BTN_START], AK_UNASSIGNED);
  // The built-in value is -2, so reading -3 is a visible change: negative numbers down to -3 are
  // accepted.
  EXPECT_EQ(key_map[MAP_NORMAL][BTN_LTRIGGER], AK_R_MAPPING);

  key_map[MAP_R][BTN_B] = AK_ON;
  EXPECT_EQ(load_keyboard_file(home("none.kbd").c_str()), 1);
  EXPECT_EQ(key_map[MAP_R][BTN_B], AK_ON);   // a missing file changes nothing
}

TEST_F(GameFiles, KeyboardFileRoundTrips)
{
  // One edit in each of the three sets, so that a mix-up of the prefixes between writer and reader
  // would show.
  key_map[MAP_NORMAL][BTN_X] = AK_C_SAVE;
  key_map[MAP_R][BTN_UP] = AK_L_MAPPING;
  key_map[MAP_L][BTN_JOY_DOWN] = AK_NONE;
  int32_t edited[MAP_COUNT][BTN_COUNT];
  std::memcpy(edited, key_map, sizeof(edited));
  ASSERT_EQ(save_keyboard_file(), 0);
  // Wipe the edits from memory, so that the comparison below can succeed only through the file.
  key_map_defaults();
  ASSERT_EQ(load_keyboard_file(home("kbd/Pac.kbd").c_str()), 0);
  EXPECT_EQ(std::memcmp(key_map, edited, sizeof(edited)), 0);
}

TEST_F(GameFiles, CheatReaderKeepsOnlyLinesWithinTheMachinesRanges)
{
  // Each line alone in a file: read into entry 0, or skipped (no entry at all).
  struct Case { const char* line; int state; unsigned address, value; const char* comment; } cases[] = {
    { "1,f0,ff,infinite lives, level 2", 1, 0xF0, 0xFF, "infinite lives, level 2" },
    { "2,1fff,0,top of the bus\r", 2, 0x1FFF, 0, "top of the bus" },
    { "1, 80 ,A ,blanks and capitals", 1, 0x80, 0x0A, "blanks and capitals" },
    { "1,90,1,a comment much longer than twenty-five characters", 1, 0x90, 1, "a comment much longer tha" },
    { "1,91,2,", 1, 0x91, 2, "" },
    { "0,80,1,empty entry", 0, 0, 0, nullptr },
    { "3,84,1,unknown state", 0, 0, 0, nullptr },
    { "-1,80,1,negative state", 0, 0, 0, nullptr },
    { "99999999999999999999,80,1,huge state", 0, 0, 0, nullptr },
    { "x,81,1,bad state", 0, 0, 0, nullptr },
    { "1,2000,1,above the 13-bit bus", 0, 0, 0, nullptr },
    { "2,12345,1,far above it", 0, 0, 0, nullptr },
    { "1,ffffffffffffffffffffffff,1,overflowing address", 0, 0, 0, nullptr },
    { "1,-80,1,negative address", 0, 0, 0, nullptr },
    { "1,zz,1,bad address", 0, 0, 0, nullptr },
    { "1,8g,1,junk after the address", 0, 0, 0, nullptr },
    { "1,80,100,value above a byte", 0, 0, 0, nullptr },
    { "1,80,-1,negative value", 0, 0, 0, nullptr },
    { "1,82,,no value", 0, 0, 0, nullptr },
    { "1,83,2", 0, 0, 0, nullptr },
    { "# 1,81,1,comment line", 0, 0, 0, nullptr },
    { "", 0, 0, 0, nullptr },
  };
  for(const Case& c : cases)
  {
    // Fill the list with old cheats first. This shows that loading clears the entries the file
    // does not provide.
    for(CheatEntry& e : frontend_settings.cheats)
      e = CheatEntry{ 1, 0x1234, 0x56, "old" };
    write_bytes(home("one.cht"), std::string(c.line) + "\n");
    ASSERT_EQ(load_cheat_file(home("one.cht").c_str()), 0) << c.line;
    const CheatEntry& e = frontend_settings.cheats[0];
    EXPECT_EQ(e.state, c.state) << c.line;
    // A null comment in the table marks a line that must be skipped; for those the state of 0 is
    // the whole result.
    if(c.comment)
    {
      EXPECT_EQ(e.address, c.address) << c.line;
      EXPECT_EQ(e.value, c.value) << c.line;
      EXPECT_STREQ(e.comment, c.comment) << c.line;
    }
    // One line can fill one entry at most, so the other nine have to be empty.
    for(int i = 1; i < 10; ++i)
      EXPECT_EQ(frontend_settings.cheats[i].state, 0) << c.line;
  }

  // Skipped lines take no entry; reading stops at the tenth entry.
  std::string many = "1,zz,1,bad\n";
  // Twelve good lines, each followed by one with state 0, after a first line that is bad. The
  // addresses are written as decimal text but read as hex, so "10" becomes 0x10.
  for(int i = 0; i < 12; ++i)
    many += "1," + std::to_string(i + 10) + ",1,n\n0,80,1,off\n";
  write_bytes(home("b.cht"), many);
  ASSERT_EQ(load_cheat_file(home("b.cht").c_str()), 0);
  EXPECT_EQ(frontend_settings.cheats[0].address, 0x10);
  // The tenth good line has the text "19". Had the bad line or the empty entries in between used
  // up places, a lower address would be here.
  EXPECT_EQ(frontend_settings.cheats[9].address, 0x19);

  // A missing file leaves no cheats.
  ASSERT_EQ(load_cheat_file(home("none.cht").c_str()), 0);
  for(const CheatEntry& e : frontend_settings.cheats)
    EXPECT_EQ(e.state, 0);
}

TEST_F(GameFiles, GlobalConfigRefusesOverlongStringsAndClampsTheFontSize)
{
  copy_field(frontend_settings.rom_directory, "/default/roms/");
  copy_field(frontend_settings.font_filename, "font.ttf");
  frontend_settings.font_size = 16;
  EXPECT_EQ(read_global_config(), 1);   // no file: defaults stay
  EXPECT_STREQ(frontend_settings.rom_directory, "/default/roms/");

  // The 300-character directory does not fit its field. It is refused whole rather than cut, and
  // the lines after it are still read.
  write_bytes(home("global.cfg"), "rom_directory=" + std::string(300, 'r') + "\r\n"
                                  "FONT_FILENAME=other.ttf\r\nfont_size=0\r\n");
  EXPECT_EQ(read_global_config(), 0);
  EXPECT_STREQ(frontend_settings.rom_directory, "/default/roms/");
  EXPECT_STREQ(frontend_settings.font_filename, "other.ttf");
  // A font size of 0 from the file is raised to a usable minimum.
  EXPECT_GE(frontend_settings.font_size, 6);

  // A line is split at its first "=", so a path may contain blanks and further equals signs.
  write_bytes(home("global.cfg"), "rom_directory=/my roms/=x/\nfont_size=20\n");
  EXPECT_EQ(read_global_config(), 0);
  EXPECT_STREQ(frontend_settings.rom_directory, "/my roms/=x/");
  EXPECT_EQ(frontend_settings.font_size, 20);
}

TEST_F(GameFiles, LongLinesKeepTheirFirst511Characters)
{
  // The rest of an over-long line is dropped, not read as a line of its own.
  write_bytes(home("l.set"), "atari_view_fps=1" + std::string(600, ' ') + "atari_speed_limiter=7\n");
  frontend_settings.atari_speed_limiter = 60;
  // The second option starts after 16 + 600 = 616 characters, well past the 511 that are kept. Had
  // its text been read as a new line, the limiter would be 7 and not 60.
  load_settings_file(home("l.set").c_str());
  EXPECT_EQ(frontend_settings.atari_view_fps, 1);
  EXPECT_EQ(frontend_settings.atari_speed_limiter, 60);
}

// ---- game name and slots ----

TEST(GameName, DerivedFromTheFileName)
{
  // A name of the form sav_NAME_N with N from 0 to 4 gives NAME, with the prefix in any case:
  // "SAV_Space_Inv_0" loses its first four and last two characters. With 7 there is no such slot,
  // so the whole name stays. If nothing remains, as for "sav__2" or a path ending in a slash, the
  // name is "default".
  struct Case { const char* file; const char* name; } cases[] = {
    { "Frogger", "Frogger" }, { "sav_Frogger_3", "Frogger" }, { "sav_Frogger_7", "sav_Frogger_7" },
    { "SAV_Space_Inv_0", "Space_Inv" }, { "sav_x_5", "x" }, { "sav_x_", "sav_x_" }, { "sav_3", "sav_3" },
    { "sav__2", "default" }, { "", "default" }, { "/roms/atari/Pitfall", "Pitfall" }, { "dir/", "default" },
  };
  for(const Case& c : cases)
    EXPECT_EQ(game_name_for(c.file), c.name) << c.file;
  // Here a long name is cut to what the name field can hold; it is the path builder that later
  // refuses it.
  EXPECT_EQ(game_name_for(std::string(400, 'z').c_str()), std::string(255, 'z'));
}

TEST_F(GameFiles, DeriveGameNameScansSlotsAndComment)
{
  ASSERT_TRUE(ensure_home_dirs());
  // Gives the slots surfaces for the scan to draw into; the fixture had emptied them.
  for(int i = 0; i < 5; ++i)
    frontend_settings.slots[i].thumbnail = surface(280, 200);
  SDL_Surface* pic = surface(280, 200);
  SDL_FillRect(pic, nullptr, 0x07E0);
  write_bytes(home("save/sav_Zap_1.sta"), "state");
  ASSERT_EQ(png_write_surface(pic, home("save/sav_Zap_1.png").c_str()), 1);
  write_bytes(home("save/sav_Zap_3.sta"), "state");
  // Slot 3 has a state but an unreadable picture: it must count as used, without a thumbnail.
  write_bytes(home("save/sav_Zap_3.png"), "not a png");
  // Belongs to another game, so slot 0 must stay unused for Zap.
  write_bytes(home("save/sav_Other_0.sta"), "state");
  struct utimbuf when = { 1000000000, 1000000000 };
  // A fixed modification time makes the slot's saved time predictable.
  ASSERT_EQ(utime(home("save/sav_Zap_1.sta").c_str(), &when), 0);
  write_bytes(home("txt/Zap.txt"), "a comment");

  derive_game_name("Zap");
  EXPECT_STREQ(frontend_settings.game_name, "Zap");
  // Points into the global record, so it also shows the result of the second scan below.
  const SaveSlot* s = frontend_settings.slots;
  EXPECT_EQ(s[0].used, 0);
  EXPECT_EQ(s[1].used, 1);
  EXPECT_EQ(s[1].has_thumbnail, 1);
  EXPECT_EQ(s[1].saved_time, 1000000000);
  // The first pixel is the green of the saved picture, so the scan really loaded it into the
  // slot's surface.
  EXPECT_EQ(static_cast<uint16_t*>(s[1].thumbnail->pixels)[0], 0x07E0);
  EXPECT_EQ(s[3].used, 1);
  EXPECT_EQ(s[3].has_thumbnail, 0);
  EXPECT_EQ(frontend_settings.comment_present, 1);

  // No files exist under the name "default", so this scan has to clear the slots and the comment
  // flag that Zap left behind.
  derive_game_name("");
  EXPECT_STREQ(frontend_settings.game_name, "default");
  for(int i = 0; i < 5; ++i)
    EXPECT_EQ(s[i].used, 0) << i;
  EXPECT_EQ(frontend_settings.comment_present, 0);
}

TEST_F(GameFiles, SlotDeletionRemovesStateAndPictureForEverySlot)
{
  ASSERT_TRUE(ensure_home_dirs());
  // The first and the last slot, to catch an off-by-one in the slot range.
  for(int n : { 0, 4 })
  {
    write_bytes(home("save/sav_Pac_" + std::to_string(n) + ".sta"), "s");
    write_bytes(home("save/sav_Pac_" + std::to_string(n) + ".png"), "p");
    frontend_settings.slots[n].used = 1;
    frontend_settings.slots[n].has_thumbnail = 1;
    frontend_settings.slots[n].saved_time = 5;
    EXPECT_EQ(slot_delete_files(n), 0) << n;
    EXPECT_EQ(frontend_settings.slots[n].used, 0);
    EXPECT_EQ(frontend_settings.slots[n].has_thumbnail, 0);
    EXPECT_EQ(frontend_settings.slots[n].saved_time, 0);
  }
  EXPECT_TRUE(dir_entries(home("save")).empty());

  // No state file: failure, and nothing else changes.
  write_bytes(home("save/sav_Pac_2.png"), "p");
  // Marked as used although there is no state file, so that a change by the failing call would be
  // noticed.
  frontend_settings.slots[2].used = 1;
  EXPECT_EQ(slot_delete_files(2), 1);
  EXPECT_EQ(frontend_settings.slots[2].used, 1);
  EXPECT_TRUE(exists(home("save/sav_Pac_2.png")));
}

// ---- shared cheat list ----

TEST_F(GameFiles, CheatListSkipsBlankLinesAndParsesImportableOnes)
{
  EXPECT_EQ(read_cheat_list(home("cheat.txt").c_str()), std::vector<std::string>{ "no cheat file found !" });
  // Five lines, of which the empty one and the one of blanks are dropped. Three remain, without
  // their carriage returns.
  write_bytes(home("cheat.txt"), "Pitfall\r\n\r\n   \r\nf0-ff  Infinite lives for everyone here\r\nplain text\n");
  std::vector<std::string> lines = read_cheat_list(home("cheat.txt").c_str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "f0-ff  Infinite lives for everyone here");

  // An importable line is hex address, "-", hex value, then the end or blanks and a comment, which
  // is cut to 25 characters. Leading zeros are fine, but no blank or sign may stand before either
  // number, and nothing may be attached to the value, as in "80-5x".
  struct Case { const char* line; bool ok; unsigned address, value; const char* comment; } cases[] = {
    { "f0-ff  Infinite lives for everyone here", true, 0xF0, 0xFF, "Infinite lives for everyo" },
    { "80-3", true, 0x80, 3, "" },
    { "1FFF-A\t \tx", true, 0x1FFF, 0x0A, "x" },
    { "0080-05 lives", true, 0x80, 5, "lives" },
    { "1ABCD-1F x", false, 0, 0, "" },        // above the 13-bit bus
    { "2000-1 x", false, 0, 0, "" },
    { "ffffffffffffffffffff-1", false, 0, 0, "" },
    { "80-1FF x", false, 0, 0, "" },          // more than a byte
    { "80-fffffffffffffffffff", false, 0, 0, "" },
    { "80-5x lives", false, 0, 0, "" },
    { "80--5", false, 0, 0, "" },
    { "80- 5", false, 0, 0, "" },
    { "-5 x", false, 0, 0, "" },
    { "Pitfall", false, 0, 0, "" },
    { "f0 ff", false, 0, 0, "" },
    { "f0-", false, 0, 0, "" },
    { " f0-1", false, 0, 0, "" },
  };
  for(const Case& c : cases)
  {
    unsigned a = 0, v = 0;
    std::string comment;
    EXPECT_EQ(parse_cheat_list_line(c.line, a, v, comment), c.ok) << c.line;
    // The outputs are compared for accepted lines alone; for a refused line their content is not
    // part of the test.
    if(c.ok)
    {
      EXPECT_EQ(a, c.address) << c.line;
      EXPECT_EQ(v, c.value) << c.line;
      EXPECT_EQ(comment, c.comment) << c.line;
    }
  }
}

// ---- browser look-ups ----

TEST_F(GameFiles, CommentFirstLineMatchesTheRomNameInAnyCase)
{
  ASSERT_TRUE(ensure_home_dirs());
  // The extension is in capitals and the first line is 70 characters long, ended by "\r\n".
  write_bytes(home("txt/Pitfall.TXT"), std::string(70, 'p') + "\r\nsecond line\r\n");
  write_bytes(home("txt/pitfall.txt"), "duplicate name in other case\n");
  write_bytes(home("txt/.hidden.txt"), "hidden\n");
  write_bytes(home("txt/Notes.doc"), "not a comment\n");
  // A directory with a fitting name must not be listed as a comment file.
  ASSERT_EQ(mkdir(home("txt/Dir.txt").c_str(), 0755), 0);
  build_comment_list();
  // One name is left of the five: the duplicate, the hidden file, the other extension and the
  // directory are dropped.
  ASSERT_EQ(comment_names().size(), 1u);
  EXPECT_EQ(comment_names()[0].file, "Pitfall.TXT");

  std::string line;
  EXPECT_TRUE(comment_first_line("/roms/PITFALL.bin", line));
  // The 70 characters are cut to 59, and neither the carriage return nor the second line comes
  // along.
  EXPECT_EQ(line, std::string(59, 'p'));
  EXPECT_FALSE(comment_first_line("/roms/Notes.bin", line));
  EXPECT_FALSE(comment_first_line("/roms/Dir.bin", line));
  EXPECT_FALSE(comment_first_line("/roms/", line));
  // The text found for Pitfall is gone, so a failed look-up does not leave an earlier game's
  // comment to be shown.
  EXPECT_TRUE(line.empty());
}

TEST_F(GameFiles, SavedPictureListNamesTheGameOfEachPicture)
{
  ASSERT_TRUE(ensure_home_dirs());
  // Gets into the list by its name; that it cannot be read shows only when the picture is loaded.
  write_bytes(home("save/sav_Zap_0.png"), "broken");
  SDL_Surface* pic = surface(100, 50);
  SDL_FillRect(pic, nullptr, 0x001F);
  // Prefix and extension in capitals must be recognised too.
  ASSERT_EQ(png_write_surface(pic, home("save/SAV_Zap_3.PNG").c_str()), 1);
  write_bytes(home("save/sav_Zap_3.sta"), "state files are not pictures");
  write_bytes(home("save/savZap_1.png"), "no sav_ prefix");
  build_saved_picture_list();
  ASSERT_EQ(saved_picture_names().size(), 2u);
  for(const NamedFile& f : saved_picture_names())
    EXPECT_EQ(f.name, "Zap") << f.file;

  // Opening the screen works with the slots' real thumbnails, so they are handed back first.
  // Clearing myThumbs then makes TearDown pick up whatever the slots hold at the end, including
  // surfaces that the screen set-up made.
  for(int i = 0; i < 5; ++i)
    frontend_settings.slots[i].thumbnail = myThumbs[i];
  myThumbs[0] = myThumbs[1] = myThumbs[2] = myThumbs[3] = myThumbs[4] = nullptr;
  ASSERT_TRUE(menutest::open_screen(home("screen")));
  // The screen was opened on a directory of its own, so point the home directory back to the one
  // with the pictures.
  copy_field(frontend_settings.home_dir, myHome.c_str());
  SDL_Surface* thumb = browser_thumbnail();
  ASSERT_TRUE(thumb);
  // Start from black, so that the blue pixel below must come from the picture just loaded.
  SDL_FillRect(thumb, nullptr, 0);
  // The broken picture is passed over for the readable one.
  EXPECT_TRUE(saved_picture_for("/r/zap.a26"));
  EXPECT_EQ(static_cast<uint16_t*>(thumb->pixels)[0], 0x001F);
  // No picture names this game, so the look-up fails.
  EXPECT_FALSE(saved_picture_for("/r/Other.bin"));
}

}  // namespace
