// The text editor and the help viewer on a temporary home, driven by scripted pad presses,
// typed keys and the virtual keyboard: typing and word wrap on a 66-column screen, the
// bytes written back, joining lines, selection with the clipboard, the keyboard's codes,
// the length limits, failed saves, the main menu's comment item, and help paging.
#include "MenuDriver.hpp"

#include "editor.hpp"
#include "gamefiles.hpp"
#include "menu_main.hpp"
#include "vkeyboard.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using menutest::Picture;
using menutest::count_colour;
using menutest::snapshot;
using menutest::tap;

std::string read_bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes)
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

uint16_t rgb(int r, int g, int b) { return map_color(uint8_t(r), uint8_t(g), uint8_t(b)); }

// The screen lines as one string: "~" after a soft-wrapped line, "|" between lines of the file.
std::string dump()
{
  std::string s;
  for(int i = 0; i < editor_line_count(); ++i)
  {
    if(i > 0)
      s += editor_line_continued(i - 1) ? "~" : "|";
    s += editor_line(i);
  }
  return s;
}

std::pair<int, int> cursor()
{
  int line, col;
  editor_cursor(&line, &col);
  return { line, col };
}

// Typed characters: letters, digits, blank, "\t" (tab key), "\n" (return), "\b" (backspace).
void type_text(const std::string& s)
{
  for(char c : s)
  {
    SDLKey sym = c == '\n' ? SDLK_RETURN : c == '\b' ? SDLK_BACKSPACE : c == '\t' ? SDLK_TAB : SDLKey(c);
    menutest::type_key(sym, 20);
  }
}

// A button pressed while a trigger (or any other button) is held.
void combo(int held, int button)
{
  menutest::press(held);
  menutest::wait_ms(40);
  tap(button);
  menutest::release(held, 20);
  menutest::wait_ms(60);
}

// Presses given as a short string: U D L R for the d-pad, Y A B X, S for SELECT alone is
// not offered (run_editor leaves), "<x" is LTRIGGER + x and ">x" RTRIGGER + x, "s" SELECT
// in a combination.
void presses(const std::string& keys)
{
  auto button = [](char k) {
    switch(k)
    {
      case 'U': return int(BTN_UP);
      case 'D': return int(BTN_DOWN);
      case 'L': return int(BTN_LEFT);
      case 'R': return int(BTN_RIGHT);
      case 'Y': return int(BTN_Y);
      case 'A': return int(BTN_A);
      case 'B': return int(BTN_B);
      case 'X': return int(BTN_X);
      case 's': return int(BTN_SELECT);
      default: ADD_FAILURE() << "no button " << k; return int(BTN_UP);
    }
  };
  for(std::size_t i = 0; i < keys.size(); ++i)
  {
    if((keys[i] == '<' || keys[i] == '>') && i + 1 < keys.size())
    {
      combo(keys[i] == '<' ? BTN_LTRIGGER : BTN_RTRIGGER, button(keys[i + 1]));
      ++i;
    }
    else
      tap(button(keys[i]));
  }
}

class Editor : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
      // A font cell of 12 x 23 pixels: 66 columns and 20 rows.
      ourHome = testpaths::makeTempDir("editor");
      write_bytes(ourHome + "/global.cfg", "font_size=19\n");
      ASSERT_TRUE(menutest::open_screen(ourHome));
      ASSERT_EQ(editor_columns(), 66) << "cell " << cell_width << " x " << cell_height;
      ASSERT_EQ(480 / cell_height, 20);
    }
    static void TearDownTestSuite()
    {
      frontend_set_clock(nullptr, nullptr);
      EXPECT_EQ(chdir("/"), 0);
      testpaths::removeTree(ourHome);
    }

    void SetUp() override
    {
      ASSERT_EQ(chdir(ourHome.c_str()), 0);
      menutest::reset_script();
      vkbd_reset_state();
      editor_forget();
      mySaved = frontend_settings;
      copy_field(frontend_settings.home_dir, ourHome.c_str());
      copy_field(frontend_settings.game_name, "Pac");
      frontend_settings.atari_snd_enable = 0;
      ASSERT_TRUE(ensure_home_dirs());
      frontend_settings.comment_present = 0;
      myPath = ourHome + "/txt/Pac.txt";
      std::remove(myPath.c_str());
    }
    void TearDown() override
    {
      menutest::restore_settings(mySaved);
      EXPECT_FALSE(menutest::state().overran) << "the editor wanted more presses than scheduled";
      EXPECT_TRUE(menutest::script_done());
    }

    // Runs the editor on the scheduled presses, then SELECT leaves it.
    void run_editor(const std::string& path)
    {
      tap(BTN_SELECT);
      edit_text_file(path.c_str());
    }
    void run_editor() { run_editor(myPath); }

    static std::string ourHome;
    std::string myPath;
    FrontendSettings mySaved;
};

std::string Editor::ourHome;

const std::string kA66(66, 'a');

TEST_F(Editor, TypingWrapsAt66ColumnsAndSavesEachLineOfTheFileWhole)
{
  struct Case
  {
    const char* what;
    std::string typed;
    std::string screen;
    std::pair<int, int> cursor;
    std::string file;
  };
  const std::string x100(100, 'x');
  const Case cases[] = {
    { "a word longer than the screen is cut at the width", x100,
      std::string(66, 'x') + "~" + std::string(34, 'x'), { 1, 34 }, x100 + "\n" },
    { "words wrap at the last blank, which comes back on saving",
      std::string(60, 'a') + " bbbb cccc", std::string(60, 'a') + " bbbb~cccc", { 1, 4 },
      std::string(60, 'a') + " bbbb cccc\n" },
    { "a blank left at the cut keeps both blanks",
      std::string(65, 'a') + "  b", std::string(65, 'a') + " ~b", { 1, 1 },
      std::string(65, 'a') + "  b\n" },
    { "a tab at the cut is the one given back", std::string(66, 'a') + "\tz",
      kA66 + "~z", { 1, 1 }, kA66 + "\tz\n" },
    { "return starts a line of the file, backspace removes",
      "one\ntwo\b\bx\n\nend", "one|tx||end", { 3, 3 }, "one\ntx\n\nend\n" },
    { "a text ending in an empty line", "last\n", "last|", { 1, 0 }, "last\n\n" },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    editor_forget();
    std::remove(myPath.c_str());
    menutest::reset_script();
    type_text(c.typed);
    menutest::run_at(10, [&c] {
      EXPECT_EQ(dump(), c.screen);
      EXPECT_EQ(cursor(), c.cursor);
      EXPECT_TRUE(editor_modified());
    });
    run_editor();
    EXPECT_EQ(read_bytes(myPath), c.file);
    EXPECT_FALSE(editor_modified());
    EXPECT_EQ(frontend_settings.comment_present, 1);

    // Read back as it was written: no line gained or lost, saved again unchanged.
    editor_forget();
    menutest::reset_script();
    type_text("q\b");
    menutest::run_at(10, [&c] { EXPECT_EQ(dump(), c.screen); });
    run_editor();
    EXPECT_EQ(read_bytes(myPath), c.file);
  }
}

// Shifted symbols of a desktop keyboard: the character SDL's translation reports is
// typed (not the handheld's shift table), and the file holds it in UTF-8.
TEST_F(Editor, KeyboardSymbolsAreTypedAsTheLayoutGivesThemAndSavedInUtf8)
{
  editor_forget();
  std::remove(myPath.c_str());
  menutest::reset_script();
  const std::string symbols = "!@#$()_+?:\"{}|~";
  auto type_translated = [](SDLKey sym, int unicode) {
    SDL_Event down = menutest::key_event(true, 0, sym);
    down.key.keysym.mod = KMOD_LSHIFT;
    down.key.keysym.unicode = Uint16(unicode);
    menutest::schedule(0, down);
    menutest::schedule(20000, menutest::key_event(false, 0, sym));
    menutest::wait_ms(20);
  };
  for(char c : symbols)
    type_translated(SDLK_1, static_cast<unsigned char>(c));   // the key does not matter
  type_translated(SDLK_3, 0xA7);                              // a section sign
  menutest::run_at(10, [&] { EXPECT_EQ(dump(), symbols + "\xA7"); });
  run_editor();
  EXPECT_EQ(read_bytes(myPath), symbols + "\xC2\xA7\n");
}

TEST_F(Editor, FilesLoadAsTheyAreAndWriteBackAsUtf8WithLineFeeds)
{
  struct Case
  {
    const char* what;
    std::string file;
    std::string screen;
    std::string saved;
  };
  const std::string l2048(2048, 'w');
  const Case cases[] = {
    { "line feeds", "a\nb\n", "a|b", "a\nb\n" },
    { "carriage return and line feed", "a\r\nb\r\n", "a|b", "a\nb\n" },
    { "no end on the last line", "a\nb", "a|b", "a\nb\n" },
    { "a lone carriage return ends a line", "a\rb\r\n", "a|b", "a\nb\n" },
    { "an empty last line stays one line", "a\r\n\r\n", "a|", "a\n\n" },
    { "control characters are blanks, a tab stays", std::string("a\x01" "b\tc\0d\n", 8), "a b\tc d",
      "a b\tc d\n" },
    { "a line of 2048 characters is one line", l2048 + "\nb\n",
      [&] {
        std::string s;
        for(int i = 0; i < 31; ++i)
          s += std::string(66, 'w') + "~";
        return s + "ww|b";
      }(),
      l2048 + "\nb\n" },
    // One byte per character on the screen, UTF-8 in the file; an old Latin-1 file is
    // written back as UTF-8; characters beyond Latin-1 keep the file's bytes as they are.
    { "UTF-8 of Latin-1 characters", "caf\xC3\xA9 \xC2\xA7\n", "caf\xE9 \xA7", "caf\xC3\xA9 \xC2\xA7\n" },
    { "a Latin-1 file", "caf\xE9\n", "caf\xE9", "caf\xC3\xA9\n" },
    { "a character beyond Latin-1", "\xE2\x82\xAC 5\n", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5\n" },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    editor_forget();
    write_bytes(myPath, c.file);
    menutest::reset_script();
    menutest::run_at(10, [&c] {
      EXPECT_EQ(dump(), c.screen);
      EXPECT_FALSE(editor_modified());
    });
    // A change undone at the end of the text, so the text is written.
    presses("<D<R");
    type_text("q\b");
    run_editor();
    EXPECT_EQ(read_bytes(myPath), c.saved);
  }

  // Unchanged text is not written at all.
  editor_forget();
  write_bytes(myPath, "a\nb");
  menutest::reset_script();
  presses("DRL");
  run_editor();
  EXPECT_EQ(read_bytes(myPath), "a\nb");
}

// A FIFO in the comment file's place is not waited on: the editor opens on an empty
// text, and leaving without a change writes nothing over it.
TEST_F(Editor, FifoInPlaceOfTheCommentOpensEmptyWithoutWaiting)
{
  alarm(60);  // an open that waits for a writer fails the test instead of hanging
  ASSERT_EQ(mkfifo(myPath.c_str(), 0600), 0);
  menutest::reset_script();
  menutest::run_at(10, [] { EXPECT_EQ(dump(), ""); });
  run_editor();
  alarm(0);
  struct stat st;
  ASSERT_EQ(lstat(myPath.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  std::remove(myPath.c_str());
}

TEST_F(Editor, DeletingLeftAndUnderTheCursorJoinsLines)
{
  struct Case
  {
    const char* what;
    std::string file;
    std::string keys;
    std::string screen;
    std::pair<int, int> cursor;
  };
  const std::string wrapped = kA66 + " bbb";   // "a..a" soft-wrapped at the blank, then "bbb"
  const Case cases[] = {
    { "Y inside a line", "abc\n", "RRY", "ac", { 0, 1 } },
    { "Y at column 0 joins the line to the one before", "ab\ncd\n", "DY", "abcd", { 0, 2 } },
    { "Y at the start of the text does nothing", "ab\n", "Y", "ab", { 0, 0 } },
    { "A under the cursor", "abc\n", "RA", "ac", { 0, 1 } },
    { "A at the end of a line joins the next", "ab\ncd\n", "<RA", "abcd", { 0, 2 } },
    { "A at the end of the text does nothing", "ab\n", "<D<RA", "ab", { 0, 2 } },
    { "Y at the start of a wrapped line takes the blank of the cut", wrapped + "\n", "DY",
      kA66 + "~bbb", { 1, 0 } },
    { "A at the end of a wrapped line takes the blank of the cut", wrapped + "\n", "<RA",
      kA66 + "~bbb", { 1, 0 } },
    { "X splits the line at the cursor", "abcd\n", "RRX", "ab|cd", { 1, 0 } },
    { "B inserts a blank", "ab\n", "RB", "a b", { 0, 2 } },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    editor_forget();
    write_bytes(myPath, c.file);
    menutest::reset_script();
    presses(c.keys);
    run_editor();
    EXPECT_EQ(dump(), c.screen);
    EXPECT_EQ(cursor(), c.cursor);
  }

  // The joined wrapped line has no blank left: it is written as one word.
  editor_forget();
  write_bytes(myPath, wrapped + "\n");
  menutest::reset_script();
  presses("DY");
  run_editor();
  EXPECT_EQ(read_bytes(myPath), kA66 + "bbb\n");
}

TEST_F(Editor, CursorMovesAndTriggerCombinations)
{
  struct Case
  {
    const char* what;
    std::string keys;
    std::pair<int, int> cursor;
  };
  // 25 lines: "l0 one two", "l1 one two", ... and "short" last.
  std::string file;
  for(int i = 0; i < 25; ++i)
    file += "l" + std::to_string(i) + " one two\n";
  file += "short\n";
  const Case cases[] = {
    { "RIGHT at a line's end goes to the next line", "<RR", { 1, 0 } },
    { "LEFT at column 0 goes to the previous line's end", "DL", { 0, 10 } },
    { "DOWN into a shorter line stops at its end", "<XU<RD", { 25, 5 } },
    { "and UP again finds the wanted column", "<XU<RDU", { 24, 11 } },
    { "LTRIGGER + B: end of the line", "RR<B", { 0, 10 } },
    { "LTRIGGER + A: start of the line", "RRR<A", { 0, 0 } },
    { "LTRIGGER + DOWN: last line, column 0", "RR<D", { 25, 0 } },
    { "LTRIGGER + Y: start of the text", "DDR<Y", { 0, 0 } },
    { "RTRIGGER + DOWN / UP: a page of 20 lines", ">D>DR>U", { 5, 1 } },
    { "RTRIGGER + RIGHT: next word", ">R>R", { 0, 7 } },
    { "RTRIGGER + RIGHT across the line end", ">R>R>R", { 1, 0 } },
    { "RTRIGGER + LEFT: previous word", "D>L", { 0, 7 } },
    { "RTRIGGER + LEFT from inside a word", "RRRRR>L", { 0, 3 } },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    editor_forget();
    write_bytes(myPath, file);
    menutest::reset_script();
    presses(c.keys);
    run_editor();
    EXPECT_EQ(cursor(), c.cursor);
    EXPECT_FALSE(editor_modified());
  }
}

TEST_F(Editor, HoldingAButtonRepeatsAfterADelay)
{
  write_bytes(myPath, std::string(60, 'a') + "\n");
  // Held 200 ms: one move. Held one second: again after 300 ms, then every 10 ms.
  menutest::press(BTN_RIGHT);
  menutest::release(BTN_RIGHT, 200);
  menutest::run_at(50, [] { EXPECT_EQ(cursor(), std::make_pair(0, 1)); });
  menutest::press(BTN_RIGHT);
  menutest::release(BTN_RIGHT, 1000);
  menutest::run_at(50, [] { EXPECT_GT(cursor().second, 20); });
  run_editor();
}

TEST_F(Editor, SelectionCopiesCutsAndPastesThroughTheClipboard)
{
  using Clip = std::vector<std::string>;
  write_bytes(myPath, "abcdef\n");
  // Selection on at column 1, three RIGHT, cut: "bcd" leaves the line for the clipboard.
  presses("R>sRRR");
  menutest::run_at(10, [] { EXPECT_TRUE(editor_selecting()); });
  presses(">X");
  menutest::run_at(10, [] {
    EXPECT_EQ(dump(), "aef");
    EXPECT_EQ(editor_clipboard(), Clip{ "bcd" });
    EXPECT_FALSE(editor_selecting());
    EXPECT_EQ(cursor(), std::make_pair(0, 1));
  });
  presses(">B");
  menutest::run_at(10, [] {
    EXPECT_EQ(dump(), "abcdef");
    EXPECT_EQ(cursor(), std::make_pair(0, 4));
  });
  // Y and A cut an active selection like RTRIGGER + X.
  presses(">sLLY");
  menutest::run_at(10, [] {
    EXPECT_EQ(dump(), "abef");
    EXPECT_EQ(editor_clipboard(), Clip{ "cd" });
  });
  run_editor();
  EXPECT_EQ(read_bytes(myPath), "abef\n");

  // Across lines of the file: copy keeps the text, pieces are lines of the file (a
  // wrapped line is one piece), and paste splits the line at the cursor.
  editor_forget();
  const std::string wrapped = kA66 + " bbb";
  write_bytes(myPath, "xy\n" + wrapped + "\nzw\n");
  menutest::reset_script();
  presses("R>sDDD>Y");
  menutest::run_at(10, [&] {
    EXPECT_EQ(editor_clipboard(), (Clip{ "y", wrapped, "z" }));
    EXPECT_EQ(dump(), "xy|" + kA66 + "~bbb|zw");
    EXPECT_FALSE(editor_modified());
  });
  presses("<D<R>B");
  menutest::run_at(10, [&] {
    EXPECT_EQ(dump(), "xy|" + kA66 + "~bbb|zwy|" + kA66 + "~bbb|z");
    EXPECT_EQ(cursor(), std::make_pair(6, 1));
  });
  // Nothing is pasted while selecting.
  presses(">s>B");
  menutest::run_at(10, [&] { EXPECT_EQ(editor_line_count(), 7); });
  run_editor();
  EXPECT_EQ(read_bytes(myPath), "xy\n" + wrapped + "\nzwy\n" + wrapped + "\nz\n");
}

TEST_F(Editor, SelectionWidensToTheCursorAndIsDrawnInBlack)
{
  write_bytes(myPath, "abc\ndef\nghi\n");
  // On at (1,1); DOWN and RIGHT move the end to (2,2). Going back UP inside the range
  // leaves it; UP and LEFT before its start move the start.
  presses("DR>sDR");
  Picture selected;
  snapshot(10, selected);
  presses("UUL");
  presses(">Y");
  menutest::run_at(10, [] {
    EXPECT_EQ(editor_clipboard(), (std::vector<std::string>{ "bc", "def", "gh" }));
  });
  run_editor();

  // Cells: 12 x 23 from (4, 10). Selected characters are black, the others cyan.
  const uint16_t cyan = rgb(0, 255, 255), black = rgb(0, 0, 0);
  auto cell = [&](const Picture& p, int line, int col, uint16_t colour) {
    return count_colour(p, 4 + col * 12, 10 + line * 23, 12, 23, colour);
  };
  EXPECT_GT(cell(selected, 1, 0, cyan), 10);   // "d"
  EXPECT_EQ(cell(selected, 1, 2, cyan), 0);    // "f" selected
  EXPECT_EQ(cell(selected, 2, 0, cyan), 0);    // "g" selected
  EXPECT_GT(cell(selected, 2, 2, cyan), 10);   // "i" at the end: not selected
  EXPECT_GT(cell(selected, 0, 1, cyan), 10);   // "b" before the start
  EXPECT_GT(cell(selected, 1, 2, black), cell(selected, 1, 0, black));
}

TEST_F(Editor, CursorBlinksWhileNothingIsPressed)
{
  write_bytes(myPath, "abc\n");
  presses("R");
  // The cursor: a line one pixel wide and 24 tall at the left edge of cell (0, 1).
  const uint16_t cyan = rgb(0, 255, 255);
  Picture on, off, again;
  snapshot(200, on);
  snapshot(500, off);
  snapshot(600, again);
  run_editor();
  auto cursor_pixels = [&](const Picture& p) { return count_colour(p, 4 + 12, 10, 1, 24, cyan); };
  EXPECT_EQ(cursor_pixels(on), 24);
  EXPECT_LT(cursor_pixels(off), 24);
  EXPECT_EQ(cursor_pixels(again), 24);
}

TEST_F(Editor, LettingGoOfATriggerFirstDoesNotActAgain)
{
  // RTRIGGER + SELECT switches selecting on; SELECT still held after the trigger is let
  // go must not leave the editor, nor LTRIGGER + DOWN's DOWN move the cursor.
  write_bytes(myPath, "ab\ncd\n");
  menutest::press(BTN_RTRIGGER);
  menutest::wait_ms(40);
  menutest::press(BTN_SELECT);
  menutest::release(BTN_RTRIGGER, 40);
  menutest::release(BTN_SELECT, 60);
  menutest::wait_ms(60);
  menutest::press(BTN_LTRIGGER);
  menutest::wait_ms(40);
  menutest::press(BTN_RIGHT);
  menutest::release(BTN_LTRIGGER, 40);
  menutest::release(BTN_RIGHT, 60);
  menutest::wait_ms(60);
  menutest::run_at(10, [] {
    EXPECT_TRUE(editor_selecting());
    EXPECT_EQ(cursor(), std::make_pair(0, 2));
  });
  run_editor();
}

TEST_F(Editor, TextIsWrappedAgainForAnotherFontCell)
{
  write_bytes(myPath, std::string(40, 'a') + " " + std::string(40, 'b') + "\n");
  presses("<D<R");
  run_editor();
  EXPECT_EQ(dump(), std::string(40, 'a') + "~" + std::string(40, 'b'));
  // Twice the cell width: 33 columns. The cursor keeps its place in the text.
  const int saved = cell_width;
  cell_width = 24;
  menutest::reset_script();
  run_editor();
  cell_width = saved;
  EXPECT_EQ(dump(), std::string(33, 'a') + "~" + std::string(7, 'a') + "~" + std::string(33, 'b') + "~" +
                      std::string(7, 'b'));
  EXPECT_EQ(cursor(), std::make_pair(3, 7));
  EXPECT_FALSE(editor_modified());
}

TEST_F(Editor, VirtualKeyboardCodesEditTheText)
{
  write_bytes(myPath, "ab\n");
  presses("R");
  tap(BTN_START);                                    // keyboard shown, centre cell
  presses("AB");                                     // "m", "n"
  menutest::run_at(10, [] { EXPECT_EQ(dump(), "amnb"); });
  tap(BTN_LTRIGGER);                                 // digits layout
  presses("B");                                      // "5"
  menutest::press(BTN_RIGHT);                        // right cell: Y new line, X top, B "6"
  menutest::wait_ms(40);
  presses("YB");
  menutest::release(BTN_RIGHT, 20);
  menutest::wait_ms(60);
  menutest::run_at(10, [] {
    EXPECT_EQ(dump(), "amn5|6b");
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
  });
  menutest::press(BTN_LEFT);                         // left cell: Y tab
  menutest::wait_ms(40);
  presses("Y");
  menutest::release(BTN_LEFT, 20);
  menutest::wait_ms(60);
  presses("Y");                                      // centre Y: delete left
  menutest::run_at(10, [] { EXPECT_EQ(dump(), "amn5|6b"); });
  presses("A");                                      // centre A: clear the line
  menutest::run_at(10, [] {
    EXPECT_EQ(dump(), "amn5|");
    EXPECT_EQ(cursor(), std::make_pair(1, 0));
  });
  menutest::press(BTN_RIGHT);
  menutest::wait_ms(40);
  presses("X");                                      // top of the text
  menutest::release(BTN_RIGHT, 20);
  menutest::wait_ms(60);
  menutest::run_at(10, [] { EXPECT_EQ(cursor(), std::make_pair(0, 0)); });
  // SELECT on the keyboard hides it; the pad edits again.
  tap(BTN_SELECT);
  menutest::run_at(10, [] { EXPECT_EQ(dump(), "amn5|"); });
  presses("A");
  run_editor();
  EXPECT_EQ(read_bytes(myPath), "mn5\n\n");
}

TEST_F(Editor, TextOverTheLimitsIsRefusedAndTheUserTold)
{
  const uint16_t red = rgb(255, 0, 0);
  auto told = [&](const Picture& p) { return count_colour(p, 240, 200, 12 * 15, 23, red) > 20; };

  // A line longer than 2048 characters: the first 2048 are kept, and the user is told.
  write_bytes(myPath, std::string(3000, 'w') + "\nb\n");
  Picture loading;
  snapshot(10, loading);
  menutest::wait_ms(1100);
  run_editor();
  EXPECT_TRUE(told(loading));
  EXPECT_EQ(editor_line_count(), 33);
  EXPECT_EQ(editor_line(32), "b");

  // Typing into a full line is refused; the text stays as it was.
  editor_forget();
  write_bytes(myPath, std::string(2048, 'w') + "\n");
  menutest::reset_script();
  Picture typing;
  presses("<D<R");
  type_text("x");
  snapshot(10, typing);
  menutest::wait_ms(1100);
  run_editor();
  EXPECT_TRUE(told(typing));
  EXPECT_FALSE(editor_modified());
  EXPECT_EQ(read_bytes(myPath), std::string(2048, 'w') + "\n");

  // 50000 lines: the file's 50001st is not kept; a new line is refused.
  editor_forget();
  std::string many;
  for(int i = 0; i < 50001; ++i)
    many += "n\n";
  write_bytes(myPath, many);
  menutest::reset_script();
  menutest::wait_ms(1100);
  Picture splitting;
  presses("X");
  snapshot(10, splitting);
  menutest::wait_ms(1100);
  run_editor();
  EXPECT_TRUE(told(splitting));
  EXPECT_EQ(editor_line_count(), 50000);
}

TEST_F(Editor, AFailedSaveSaysSoAndKeepsTheText)
{
  const std::string dir = ourHome + "/gone";
  const std::string path = dir + "/notes.txt";
  type_text("keep me");
  Picture failed;
  tap(BTN_SELECT);
  snapshot(30, failed);
  edit_text_file(path.c_str());
  EXPECT_GT(count_colour(failed, 240, 200, 12 * 17, 23, rgb(255, 0, 0)), 20);
  EXPECT_TRUE(editor_modified());
  EXPECT_FALSE(exists(path));

  // Opened again: the text is still there, and saved once the directory exists.
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  menutest::reset_script();
  menutest::run_at(10, [] { EXPECT_EQ(dump(), "keep me"); });
  run_editor(path);
  EXPECT_EQ(read_bytes(path), "keep me\n");
  // Another file than the game's comment leaves the comment flag alone.
  EXPECT_EQ(frontend_settings.comment_present, 0);
  testpaths::removeTree(dir);
}

TEST_F(Editor, EmptiedCommentRemovesTheFileAndTheMenuOffersANewOne)
{
  write_bytes(myPath, "hello\n");
  derive_game_name("Pac");
  ASSERT_EQ(frontend_settings.comment_present, 1);

  // The menu's comment item opens the editor on the game's comment; five A presses
  // delete "hello", SELECT saves and returns to the menu.
  main_menu_set_item(MM_COMMENT);
  Picture before, after;
  snapshot(10, before);
  tap(BTN_X);
  menutest::run_at(10, [] { EXPECT_EQ(dump(), "hello"); });
  presses("AAAAA");
  tap(BTN_SELECT);
  snapshot(300, after);
  tap(BTN_A);
  EXPECT_EQ(main_menu(), 1);
  EXPECT_FALSE(exists(myPath));
  EXPECT_EQ(frontend_settings.comment_present, 0);

  // The item's line reads "New comment" now, as the menu draws it without a comment.
  draw_main_menu(true);
  Picture fresh = menutest::grab_screen();
  auto same_row = [&](const Picture& a, const Picture& b) {
    int differ = 0;
    const int top = [] {
      int y = 5;
      const bool gap[MM_COMMENT] = { false, true, false, false, true, true, true };
      for(int i = 0; i < MM_COMMENT; ++i)
        y += gap[i] ? 2 * cell_height : cell_height;
      return y;
    }();
    for(int y = top; y < top + cell_height; ++y)
      for(int x = 0; x < 20 * cell_width; ++x)
        differ += a[std::size_t(y) * 800 + std::size_t(x)] != b[std::size_t(y) * 800 + std::size_t(x)];
    return differ == 0;
  };
  EXPECT_TRUE(same_row(after, fresh));
  EXPECT_FALSE(same_row(before, fresh));

  // Nothing typed on a missing comment: nothing written.
  menutest::reset_script();
  presses("RL");
  run_editor();
  EXPECT_FALSE(exists(myPath));
}

class Help : public Editor
{
  protected:
    void SetUp() override
    {
      Editor::SetUp();
      std::remove("help.txt");
    }
    void TearDown() override
    {
      Editor::TearDown();
      std::remove("help.txt");
    }
    void run_help()
    {
      tap(BTN_SELECT);
      EXPECT_EQ(help_viewer(), 1);
    }
};

TEST_F(Help, PagesThroughTheFileWithinItsLines)
{
  // 100 lines, pages of 20.
  std::string file;
  for(int i = 0; i < 100; ++i)
    file += "line " + std::to_string(i) + "\r\n";
  write_bytes("help.txt", file);
  struct Step
  {
    const char* keys;
    int top;
  };
  const Step steps[] = {
    { "UU", 0 },  { "DDD", 3 },  { "U", 2 },   { "R", 22 },    { "RR", 62 },
    { "R", 80 },  { "R", 80 },   { "L", 60 },  { "LLLL", 0 },  { "RRRRR", 80 },
  };
  for(const Step& s : steps)
  {
    presses(s.keys);
    menutest::run_at(10, [&s] { EXPECT_EQ(help_first_line(), s.top) << s.keys; });
  }
  run_help();
  EXPECT_EQ(help_line_count(), 100);

  // DOWN stops at the last line; the place is kept for the next visit.
  menutest::reset_script();
  for(int i = 0; i < 25; ++i)
    presses("D");
  run_help();
  EXPECT_EQ(help_first_line(), 99);
}

TEST_F(Help, LongFilesStopAt4096LinesAndAMissingFileSaysSo)
{
  std::string file;
  for(int i = 0; i < 5000; ++i)
    file += "h\n";
  write_bytes("help.txt", file);
  run_help();
  EXPECT_EQ(help_line_count(), 4096);

  // Read once per run: the file is not read again until the text is forgotten.
  std::remove("help.txt");
  menutest::reset_script();
  run_help();
  EXPECT_EQ(help_line_count(), 4096);

  editor_forget();
  menutest::reset_script();
  Picture shown;
  snapshot(10, shown);
  run_help();
  EXPECT_EQ(help_line_count(), 1);
  // "no help file found !" in cyan on the first line, nothing below it.
  const uint16_t cyan = rgb(0, 255, 255);
  EXPECT_GT(count_colour(shown, cell_width, 0, 20 * cell_width, cell_height, cyan), 50);
  EXPECT_EQ(count_colour(shown, cell_width, cell_height, 60 * cell_width, 10 * cell_height, cyan), 0);
}

}  // namespace
