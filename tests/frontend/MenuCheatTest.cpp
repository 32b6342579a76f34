// The cheat menu driven by scripted pad presses on the real core running the
// cheat_counter cartridge (lives at $80, lost every 32 frames; $81 the lives as each
// frame began; $83 a constant $C7 found at 12 places): the layout and its colours, the
// search from the pad, adding, enabling, toggling, values, deleting, the import list, and
// loading and saving the game's cheat file.
#include "MenuCore.hpp"

#include "Console.hpp"
#include "MediaSource.hpp"
#include "browser.hpp"
#include "cheats.hpp"
#include "gamefiles.hpp"
#include "menu_cheat.hpp"
#include "menu_keyboard.hpp"
#include "menu_main.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using menutest::Picture;
using menutest::count_colour;
using menutest::read_bytes;
using menutest::run_at;
using menutest::snapshot;
using menutest::tap;
using menutest::wait_ms;
using menutest::write_bytes;

const uint16_t LIVES = 0x80, SHOWN = 0x81;

uint8_t peek(uint16_t address)
{
  uint8_t v = 0;
  EXPECT_TRUE(vcs_peek(address, &v));
  return v;
}

uint16_t rgb(int r, int g, int b) { return map_color(uint8_t(r), uint8_t(g), uint8_t(b)); }
uint16_t blue() { return rgb(128, 128, 255); }
uint16_t cyan() { return rgb(0, 255, 255); }
uint16_t yellow() { return rgb(255, 255, 0); }
uint16_t red() { return rgb(255, 0, 0); }
uint16_t pink() { return rgb(255, 0, 128); }

// Top of item i's line: lines of H from y = 5, blank lines after Save RAM, Edit and
// Reset cheat, four after Delete.
int item_y(int item)
{
  int y = 5;
  for(int i = 0; i < item; ++i)
    y += (1 + (i == CM_SAVE_RAM || i == CM_EDIT || i == CM_RESET ? 1 : i == CM_DELETE ? 4 : 0)) * cell_height;
  return y;
}
// The match list after "Add Cheat  :"; the entries after "Back to Menu", lines 6 to 15.
int match_x() { return 15 * cell_width; }
int entry_x() { return 14 * cell_width; }
int entry_y(int k) { return 5 + (6 + k) * cell_height; }

// Pixels of colour in the message line at (300, 360).
int message_pixels(const Picture& p, uint16_t colour)
{
  return count_colour(p, 300, 360, 20 * cell_width, cell_height, colour);
}

// Typed characters (letters, digits, blank, "-", "\n" for return).
void type_text(const std::string& text)
{
  for(char c : text)
    menutest::type_key(c == '\n' ? SDLK_RETURN : SDLKey(c), 20);
}

// Presses button n times.
void taps(int button, int n)
{
  for(int i = 0; i < n; ++i)
    tap(button);
}

// A press that shows a one-second message, with a picture of it.
void tap_for_message(int button, Picture& shown)
{
  tap(button);
  snapshot(300, shown);
  wait_ms(1200);
}

class MenuCheat : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
      ourCore.start("menucheat", testpaths::rom("cheat_counter"));
      ourHome = ourCore.home;
    }
    static void TearDownTestSuite() { ourCore.stop(); }

    void SetUp() override
    {
      ASSERT_EQ(chdir(ourHome.c_str()), 0);
      menutest::reset_script();
      ASSERT_TRUE(ensure_home_dirs());
      frontend_settings.atari_snd_enable = 0;
      derive_game_name("Counter");
      cheats_clear_all();
      cheat_menu_set_entry(0);
    }
    void TearDown() override
    {
      EXPECT_FALSE(menutest::state().overran) << "the menu wanted more presses than scheduled";
      EXPECT_TRUE(menutest::script_done());
    }

    // Runs the menu on the scheduled presses; the script must end by leaving it.
    static void run_menu() { EXPECT_EQ(cheat_menu(), 1); }
    static void frames(int n)
    {
      for(int i = 0; i < n; ++i)
      {
        apply_cheats();
        gOSystem->console().mediaSource().emulateFrame();
      }
    }
    static void restart_game()
    {
      ASSERT_TRUE(vcs_load_rom(testpaths::rom("cheat_counter").c_str()));
    }

    static std::string ourHome;
    static menutest::Core ourCore;
};

std::string MenuCheat::ourHome;
menutest::Core MenuCheat::ourCore;

// Must stay the first test: the snapshot and the current item are kept for the run.
TEST_F(MenuCheat, FirstVisitTakesTheSnapshotWithLoadCheatCurrent)
{
  EXPECT_FALSE(cheat_snapshot_taken());
  EXPECT_EQ(cheat_menu_item(), CM_LOAD);
  const CheatSearchValues& v = cheat_search_values();
  EXPECT_EQ(v.old_value, 3);
  EXPECT_EQ(v.new_value, 3);
  EXPECT_EQ(v.poke_value, 3);
  frontend_settings.cheats[2] = CheatEntry{ CHEAT_ENABLED, 0x0090, 0x12, "two" };

  Picture shown;
  snapshot(100, shown);
  tap(BTN_A);
  run_menu();
  EXPECT_TRUE(cheat_snapshot_taken());

  const int W = cell_width, H = cell_height;
  EXPECT_GT(count_colour(shown, 2 * W, item_y(CM_LOAD), 10 * W, H, cyan()), 20);
  EXPECT_GT(count_colour(shown, 2 * W, item_y(CM_DELETE), 6 * W, H, yellow()), 10);
  EXPECT_GT(count_colour(shown, 2 * W, item_y(CM_BACK), 12 * W, H, blue()), 20);
  EXPECT_EQ(count_colour(shown, 2 * W, item_y(CM_SAVE), 10 * W, H, cyan()), 0);
  // Values after the labels, the selected entry in pink, the others in blue.
  EXPECT_GT(count_colour(shown, match_x(), item_y(CM_SCAN_OLD), 2 * W, H, blue()), 5);
  EXPECT_GT(count_colour(shown, entry_x(), entry_y(0), 20 * W, H, pink()), 20);
  EXPECT_EQ(count_colour(shown, entry_x(), entry_y(1), 36 * W, H, pink()), 0);
  EXPECT_GT(count_colour(shown, entry_x(), entry_y(2), 20 * W, H, blue()), 20);
  EXPECT_EQ(count_colour(shown, entry_x(), entry_y(10), 36 * W, H, blue()), 0);
  // Leaving clears the screen.
  EXPECT_EQ(menutest::pixel(400, 240), 0);
  EXPECT_EQ(menutest::pixel(2 * W + 3, item_y(CM_LOAD) + H / 2), 0);
}

TEST_F(MenuCheat, OpenedFromTheMainMenuAndLeftWithTheTriggerOrSelect)
{
  // The main menu's "Cheats": the cheat menu over the help image, left with SELECT back
  // into the main menu.
  main_menu_set_item(MM_CHEATS);
  cheat_menu_set_item(CM_LOAD);
  Picture inside;
  tap(BTN_X);
  snapshot(50, inside);
  tap(BTN_SELECT);
  tap(BTN_A);
  EXPECT_EQ(main_menu(), 1);
  EXPECT_GT(count_colour(inside, 2 * cell_width, item_y(CM_LOAD), 10 * cell_width, cell_height, cyan()), 20);

  // LTRIGGER opens the keyboard menu; leaving that (A) leaves the cheat menu as well.
  menutest::reset_script();
  keyboard_menu_set_item(KM_BACK);
  Picture keyboard;
  tap(BTN_LTRIGGER);
  snapshot(50, keyboard);
  tap(BTN_A);
  run_menu();
  EXPECT_EQ(keyboard_menu_item(), KM_BACK);
  // Not the cheat menu: its current item would be drawn in cyan on the Load cheat line.
  EXPECT_EQ(count_colour(keyboard, 2 * cell_width, item_y(CM_LOAD), 10 * cell_width, cell_height, cyan()), 0);
  EXPECT_GT(count_colour(keyboard, 0, 0, 800, 480, cyan()), 20);
}

TEST_F(MenuCheat, SearchFromThePadFindsTheLivesAndTheCheatHoldsThem)
{
  restart_game();
  for(int i = 0; i < 9; ++i)
    ASSERT_TRUE(cheat_set(i, CHEAT_DISABLED, 0x90u + unsigned(i), 0x11, "kept"));
  frames(2);
  ASSERT_EQ(peek(LIVES), 5);

  // Save RAM with five lives.
  cheat_menu_set_item(CM_LOAD);
  taps(BTN_UP, 7);
  Picture saved;
  tap_for_message(BTN_X, saved);
  tap(BTN_A);
  run_menu();
  EXPECT_GT(message_pixels(saved, yellow()), 10);

  // A life lost; old 05, new 04, poke 05, then Add Cheat into the one empty entry.
  frames(32);
  ASSERT_EQ(peek(LIVES), 4);
  menutest::reset_script();
  taps(BTN_UP, 4);
  taps(BTN_RIGHT, 2);
  tap(BTN_DOWN);
  tap(BTN_RIGHT);
  tap(BTN_DOWN);
  taps(BTN_RIGHT, 2);
  tap(BTN_DOWN);
  Picture matches;
  snapshot(50, matches);
  tap(BTN_X);
  tap(BTN_A);
  run_menu();

  const CheatSearchValues& v = cheat_search_values();
  EXPECT_EQ(v.old_value, 5);
  EXPECT_EQ(v.new_value, 4);
  EXPECT_EQ(v.poke_value, 5);
  // The lives and the counter shown at the start of the frame, each once (no mirror).
  EXPECT_EQ(cheat_matches().total, 2);
  EXPECT_EQ(cheat_matches().address[0], LIVES);
  // Both addresses on the line beside the current "Add Cheat", none on the next.
  const int W = cell_width, H = cell_height;
  EXPECT_GT(count_colour(matches, match_x(), item_y(CM_ADD_CHEAT), 24 * W, H, cyan()), 40);
  EXPECT_EQ(count_colour(matches, match_x(), item_y(CM_ADD_CHEAT) + H, 30 * W, H, cyan()), 0);

  const CheatEntry& added = frontend_settings.cheats[9];
  EXPECT_EQ(added.state, CHEAT_ENABLED);
  EXPECT_EQ(added.address, LIVES);
  EXPECT_EQ(added.value, 5);
  EXPECT_STREQ(added.comment, "Cheat 0080");
  for(int i = 0; i < 9; ++i)
    EXPECT_EQ(frontend_settings.cheats[i].address, 0x90 + i) << i;

  // The program's per-frame step applies it: its first frame opens the main menu (left
  // with A), and from then on the game sees five lives at the start of every frame.
  menutest::reset_script();
  tap(BTN_A);
  for(int i = 0; i < 150; ++i)
  {
    input_frame();
    gOSystem->console().mediaSource().emulateFrame();
    if(i > 0)   // the first step only opened the menu
    {
      ASSERT_EQ(peek(SHOWN), 5) << i;
    }
  }
}

TEST_F(MenuCheat, AddFillsTheEmptyEntryThenOnlyTheSelectedOne)
{
  restart_game();
  frames(2);
  cheat_snapshot();
  for(int i : { 0, 1, 3, 4, 5, 6, 7, 8, 9 })
    ASSERT_TRUE(cheat_set(i, CHEAT_DISABLED, 0x90u + unsigned(i), 0x11, "kept"));
  cheat_search_values() = CheatSearchValues{ 0xC7, 0xC7, 0x42 };

  cheat_menu_set_item(CM_ADD_CHEAT);
  tap(BTN_X);                   // one match ($83; the ROM's $C7 bytes are not RAM): entry 2
  run_at(50, [] {
    EXPECT_EQ(cheat_matches().total, 1);
    const uint16_t expected[1] = { 0x0083 };
    const int slots[1] = { 2 };
    for(int k = 0; k < 1; ++k)
    {
      const CheatEntry& c = frontend_settings.cheats[slots[k]];
      EXPECT_EQ(c.state, CHEAT_ENABLED);
      EXPECT_EQ(c.address, expected[k]);
      EXPECT_EQ(c.value, 0x42);
      char comment[16];
      std::snprintf(comment, sizeof(comment), "Cheat %04X", expected[k]);
      EXPECT_STREQ(c.comment, comment);
    }
  });
  taps(BTN_DOWN, 2);            // Enable: select entry 4
  taps(BTN_RIGHT, 4);
  taps(BTN_UP, 2);
  tap(BTN_X);                   // all ten used: only entry 4
  taps(BTN_UP, 2);              // Scan New C6: nothing matches
  tap(BTN_LEFT);
  taps(BTN_DOWN, 2);
  Picture none;
  tap_for_message(BTN_X, none);
  tap(BTN_A);
  run_menu();

  EXPECT_EQ(cheat_menu_entry(), 4);
  EXPECT_EQ(frontend_settings.cheats[4].address, 0x0083);
  EXPECT_STREQ(frontend_settings.cheats[4].comment, "Cheat 0083");
  for(int i : { 0, 1, 3, 5, 6, 7, 8, 9 })
    EXPECT_EQ(frontend_settings.cheats[i].address, 0x90 + i) << i;
  EXPECT_EQ(cheat_matches().total, 0);
  EXPECT_GT(message_pixels(none, yellow()), 10);
}

TEST_F(MenuCheat, EntriesShowTheirStateAndTheEntryItemsActOnTheSelectedOne)
{
  frontend_settings.cheats[0] = CheatEntry{ CHEAT_DISABLED, 0x0090, 0x10, "first" };
  frontend_settings.cheats[1] = CheatEntry{ CHEAT_ENABLED, 0x0091, 0x20, "second" };
  frontend_settings.cheats[2] = CheatEntry{ CHEAT_DISABLED, 0x0092, 0xFF, "third" };
  cheat_menu_set_entry(1);
  const int W = cell_width, H = cell_height;

  cheat_menu_set_item(CM_ALL);
  Picture before, after;
  snapshot(50, before);
  tap(BTN_X);                   // 2, 1, 2 -> 1, 1, 1
  snapshot(50, after);
  tap(BTN_UP);                  // Enable: 1 -> 2 on the selected entry
  tap(BTN_B);
  taps(BTN_DOWN, 2);            // Value: B + 1, X - 1 twice, modulo 256 on entry 2
  tap(BTN_RIGHT);
  tap(BTN_B);
  Picture empty1, empty2, empty3;
  tap(BTN_RIGHT);               // entry 3 is empty: Value, Enable and Delete say so
  tap_for_message(BTN_B, empty1);
  taps(BTN_UP, 2);
  tap_for_message(BTN_X, empty2);
  taps(BTN_DOWN, 5);
  tap_for_message(BTN_X, empty3);
  taps(BTN_LEFT, 3);            // Delete entry 0
  tap(BTN_X);
  tap(BTN_A);
  run_menu();

  // "[ ]" for a disabled entry, "[X]" for an enabled one: the cell between the brackets.
  EXPECT_EQ(count_colour(before, entry_x() + W, entry_y(0), W, H, blue()), 0);
  EXPECT_GT(count_colour(before, entry_x() + W, entry_y(1), W, H, pink()), 3);
  EXPECT_EQ(count_colour(before, entry_x() + W, entry_y(2), W, H, blue()), 0);
  EXPECT_GT(count_colour(after, entry_x() + W, entry_y(0), W, H, blue()), 3);
  EXPECT_GT(count_colour(after, entry_x() + W, entry_y(2), W, H, blue()), 3);

  const CheatEntry* c = frontend_settings.cheats;
  EXPECT_EQ(c[0].state, CHEAT_EMPTY);
  EXPECT_EQ(c[1].state, CHEAT_DISABLED);
  EXPECT_EQ(c[1].value, 0x20);
  EXPECT_EQ(c[2].state, CHEAT_ENABLED);
  EXPECT_EQ(c[2].value, 0x00);
  EXPECT_EQ(c[3].state, CHEAT_EMPTY);
  for(const Picture* p : { &empty1, &empty2, &empty3 })
    EXPECT_GT(message_pixels(*p, yellow()), 10);
  EXPECT_EQ(cheat_menu_entry(), 0);

  // X lowers the value: 0x00 -> 0xFF -> 0xFE.
  menutest::reset_script();
  cheat_menu_set_entry(2);
  cheat_menu_set_item(CM_VALUE);
  taps(BTN_X, 2);
  tap(BTN_A);
  run_menu();
  EXPECT_EQ(c[2].value, 0xFE);
}

TEST_F(MenuCheat, AllOnEmptyEntriesAndResetCheat)
{
  Picture none;
  cheat_menu_set_item(CM_ALL);
  tap_for_message(BTN_X, none);
  tap(BTN_A);
  run_menu();
  EXPECT_GT(message_pixels(none, yellow()), 10);

  // RTRIGGER and the item both clear all ten after their message.
  for(int how : { 0, 1 })
  {
    menutest::reset_script();
    for(int i = 0; i < CHEAT_COUNT; ++i)
      ASSERT_TRUE(cheat_set(i, CHEAT_ENABLED, 0x90u + unsigned(i), 1, "x"));
    cheat_menu_set_item(CM_RESET);
    Picture shown;
    tap_for_message(how ? BTN_RTRIGGER : BTN_X, shown);
    tap(BTN_A);
    run_menu();
    EXPECT_GT(message_pixels(shown, yellow()), 10) << how;
    for(const CheatEntry& e : frontend_settings.cheats)
      EXPECT_EQ(e.state, CHEAT_EMPTY) << how;
  }
}

TEST_F(MenuCheat, SaveAndLoadTheGamesCheatFileByteForByte)
{
  frontend_settings.cheats[0] = CheatEntry{ CHEAT_ENABLED, 0x0080, 0x05, "Cheat 0080" };
  frontend_settings.cheats[4] = CheatEntry{ CHEAT_DISABLED, 0x1A05, 0xFF, "lives, level 2" };
  const std::string file = ourHome + "/cht/Counter.cht";
  const std::string bytes = "1,80,5,Cheat 0080\n2,1a05,ff,lives, level 2\n";

  cheat_menu_set_item(CM_SAVE);
  Picture saved;
  tap_for_message(BTN_X, saved);
  tap(BTN_A);
  run_menu();
  EXPECT_GT(message_pixels(saved, yellow()), 10);
  EXPECT_EQ(read_bytes(file), bytes);

  // Reset, then Load cheat through the browser: "..", then the file.
  menutest::reset_script();
  browser_set_selection(0);
  tap(BTN_DOWN);                // Reset cheat
  tap(BTN_X);
  wait_ms(1200);
  taps(BTN_UP, 2);              // Load cheat
  tap(BTN_X);
  tap(BTN_DOWN);                // the browser: Counter.cht
  Picture loaded;
  tap_for_message(BTN_X, loaded);
  taps(BTN_DOWN, 1);            // Save again: the same bytes
  tap(BTN_X);
  wait_ms(1200);
  tap(BTN_A);
  run_menu();
  EXPECT_GT(message_pixels(loaded, yellow()), 10);
  EXPECT_EQ(frontend_settings.cheats[0].address, 0x0080);
  EXPECT_EQ(frontend_settings.cheats[1].address, 0x1A05);
  EXPECT_STREQ(frontend_settings.cheats[1].comment, "lives, level 2");
  EXPECT_EQ(read_bytes(file), bytes);

  // A file the browser cannot load as cheats (a ZIP) is reported in red.
  menutest::reset_script();
  write_bytes(ourHome + "/cht/pack.zip", "PK");
  browser_set_selection(0);
  cheat_menu_set_item(CM_LOAD);
  tap(BTN_X);
  taps(BTN_DOWN, 2);            // "..", Counter.cht, pack.zip
  Picture failed;
  tap_for_message(BTN_X, failed);
  tap(BTN_A);
  run_menu();
  EXPECT_GT(message_pixels(failed, red()), 10);
  std::remove((ourHome + "/cht/pack.zip").c_str());
}

TEST_F(MenuCheat, FailedSaveSaysSoAndKeepsTheOldFile)
{
  const std::string file = ourHome + "/cht/Counter.cht";
  write_bytes(file, "1,90,1,old\n");
  for(int i = 0; i < CHEAT_COUNT; ++i)
    ASSERT_TRUE(cheat_set(i, CHEAT_ENABLED, 0x90u + unsigned(i), 1, "a longer comment here"));

  // A full disk: every write past 8 bytes fails.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  tiny.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  cheat_menu_set_item(CM_SAVE);
  Picture shown;
  tap_for_message(BTN_X, shown);
  tap(BTN_A);
  run_menu();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_GT(message_pixels(shown, red()), 10);
  EXPECT_EQ(read_bytes(file), "1,90,1,old\n");
  std::remove(file.c_str());
}

TEST_F(MenuCheat, ImportListWithoutAFileHasOneLineThatCannotBeImported)
{
  std::remove((ourHome + "/cheat.txt").c_str());
  cheat_menu_set_item(CM_IMPORT);
  Picture list;
  tap(BTN_X);
  snapshot(50, list);
  tap(BTN_X);                   // ignored
  tap(BTN_B);
  tap(BTN_SELECT);              // cancels
  tap(BTN_A);
  run_menu();
  EXPECT_EQ(cheat_list_size(), 1);
  for(const CheatEntry& e : frontend_settings.cheats)
    EXPECT_EQ(e.state, CHEAT_EMPTY);
  // "no cheat file found !" selected at the top, over the help image.
  EXPECT_GT(count_colour(list, 15, 5, 21 * cell_width, cell_height, pink()), 20);
}

TEST_F(MenuCheat, EditReadsTheListAgainAndTheCommentFlagFromTheFile)
{
  // The list is read once for the run (here: no file yet); only Edit reads it again.
  std::remove((ourHome + "/cheat.txt").c_str());
  cheat_list_size();
  write_bytes(ourHome + "/cheat.txt", "Title\r\n80-05 five lives\r\n");
  EXPECT_EQ(cheat_list_size(), 1);
  // The game has no comment file, whatever the flag said before.
  frontend_settings.comment_present = 1;

  // Edit: type a line in front of the first one, leave with SELECT (the file is saved).
  cheat_menu_set_item(CM_EDIT);
  tap(BTN_X);
  type_text("90-2a typed");
  tap(BTN_X);                   // new line: the typed text is a line of its own
  tap(BTN_SELECT);
  tap(BTN_UP);                  // Import: the typed line, into entry 0
  tap(BTN_X);
  tap(BTN_X);
  tap(BTN_X);                   // Import again: two lines down, into entry 1
  taps(BTN_DOWN, 2);
  tap(BTN_B);
  tap(BTN_A);
  run_menu();

  EXPECT_EQ(read_bytes(ourHome + "/cheat.txt"), "90-2a typed\nTitle\n80-05 five lives\n");
  EXPECT_EQ(cheat_list_size(), 3);
  EXPECT_EQ(frontend_settings.comment_present, 0);
  const CheatEntry* c = frontend_settings.cheats;
  EXPECT_EQ(c[0].state, CHEAT_ENABLED);
  EXPECT_EQ(c[0].address, 0x90);
  EXPECT_EQ(c[0].value, 0x2A);
  EXPECT_STREQ(c[0].comment, "typed");
  EXPECT_EQ(c[1].state, CHEAT_ENABLED);
  EXPECT_EQ(c[1].address, 0x80);
  EXPECT_EQ(c[1].value, 0x05);
  EXPECT_STREQ(c[1].comment, "five lives");

  // With a comment file the flag comes back on after editing the list.
  write_bytes(ourHome + "/txt/Counter.txt", "notes\r\n");
  frontend_settings.comment_present = 0;
  menutest::reset_script();
  cheat_menu_set_item(CM_EDIT);
  tap(BTN_X);
  tap(BTN_SELECT);
  tap(BTN_A);
  run_menu();
  EXPECT_EQ(frontend_settings.comment_present, 1);
  std::remove((ourHome + "/txt/Counter.txt").c_str());
}

TEST_F(MenuCheat, ImportListPagesAndKeepsTheSelectionOnThePage)
{
  std::string lines;
  for(int i = 0; i < 100; ++i)
  {
    char line[32];
    std::snprintf(line, sizeof(line), "%x-1 line %d\n", 0x100 + i, i);
    lines += line;
  }
  write_bytes(ourHome + "/cheat.txt", lines);
  const int page = 440 / cell_height;
  ASSERT_LT(page, 50);
  const int last = 99;

  cheat_menu_set_item(CM_EDIT);
  tap(BTN_X);                   // Edit and leave: the list is read again
  tap(BTN_SELECT);
  tap(BTN_UP);
  tap(BTN_X);                   // to the top, then one page down: line `page`
  tap(BTN_LEFT);
  tap(BTN_LEFT);
  tap(BTN_UP);
  tap(BTN_RIGHT);
  tap(BTN_X);
  tap(BTN_X);                   // pages down past the end: the last line, at the bottom
  taps(BTN_RIGHT, 4);
  Picture bottom;
  snapshot(50, bottom);
  tap(BTN_X);
  tap(BTN_X);                   // up one line, one page up; then up to 0 and stop there
  tap(BTN_UP);
  tap(BTN_LEFT);
  Picture middle;
  snapshot(50, middle);
  tap(BTN_X);
  tap(BTN_X);
  taps(BTN_LEFT, 100 / page + 1);
  tap(BTN_UP);
  tap(BTN_X);
  tap(BTN_A);
  run_menu();

  const unsigned expected[4] = { 0x100u + unsigned(page), 0x100u + last, 0x100u + unsigned(last - 1 - page), 0x100 };
  for(int k = 0; k < 4; ++k)
  {
    EXPECT_EQ(frontend_settings.cheats[k].state, CHEAT_ENABLED) << k;
    EXPECT_EQ(frontend_settings.cheats[k].address, expected[k]) << k;
    EXPECT_EQ(frontend_settings.cheats[k].value, 1) << k;
  }
  const int W = cell_width, H = cell_height;
  EXPECT_GT(count_colour(bottom, 15, 5 + (page - 1) * H, 12 * W, H, pink()), 10);
  EXPECT_EQ(count_colour(bottom, 15, 5, 12 * W, (page - 1) * H, pink()), 0);
  // One page above the line second from the end: the top line of the page.
  EXPECT_GT(count_colour(middle, 15, 5, 12 * W, H, pink()), 10);
}

}  // namespace
