// The virtual keyboard: every code of the four layouts, the one-character-per-press
// rule, the layout switches, drawing from a skin, and what happens when a skin is broken.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TestPaths.hpp"
#include "input.hpp"
#include "png_io.hpp"
#include "vkeyboard.hpp"

namespace {

PadState pad(uint32_t buttons)
{
  PadState p = {};
  p.buttons = buttons;
  return p;
}

// Decodes one press from rest (so the previous-buttons rule never interferes).
int press(uint32_t buttons)
{
  vkbd_decode(pad(0));
  int code = vkbd_decode(pad(buttons));
  vkbd_decode(pad(0));
  return code;
}

void select_layout(int layout)
{
  vkbd_reset_state();
  if(layout & 1)
    press(PAD_RTRIGGER);
  if(layout & 2)
    press(PAD_LTRIGGER);
  ASSERT_EQ(vkbd_layout_in_use(), layout);
}

TEST(VKeyboard, EveryCodeOfTheFourLayouts)
{
  // Written out from the keyboard's documented layout: per layout, row by row, cells
  // left to right, each cell Y, A, X, B. 0 = nothing.
  const int DEL = 9, NL = 10, TAB = 14, CLR = 17, TOP = 18, LDA = 23, LDB = 24, RDA = 25,
            RDB = 26, X27 = 27, SEL = 28, RST = 29;
  const int want[4][9][4] = {
    { { ',', 'a', 'b', 'c' }, { '.', 'd', 'e', 'f' }, { '!', 'g', 'h', 'i' },
      { '-', 'j', 'k', 'l' }, { DEL, 'm', ' ', 'n' }, { '|', 'o', 'p', 'q' },
      { '(', 'r', 's', 't' }, { ':', 'u', 'v', 'w' }, { ')', 'x', 'y', 'z' } },
    { { '^', 'A', 'B', 'C' }, { '\\', 'D', 'E', 'F' }, { '*', 'G', 'H', 'I' },
      { '_', 'J', 'K', 'L' }, { DEL, 'M', ' ', 'N' }, { '"', 'O', 'P', 'Q' },
      { '=', 'R', 'S', 'T' }, { ';', 'U', 'V', 'W' }, { '/', 'X', 'Y', 'Z' } },
    { { LDB, 0, LDA, '1' }, { 0, 0, X27, '2' }, { RDB, 0, RDA, '3' },
      { TAB, 0, 0, '4' }, { DEL, CLR, ' ', '5' }, { NL, 0, TOP, '6' },
      { RST, 0, 0, '7' }, { SEL, 0, 0, '8' }, { 0, 0, '0', '9' } },
    { { ',', '(', '.', ')' }, { '"', '<', '\'', '>' }, { '-', '[', '_', ']' },
      { '!', '{', '?', '}' }, { DEL, 0, ' ', 0 }, { '+', '\\', '=', '/' },
      { ':', '@', ';', '#' }, { '~', '$', '`', '%' }, { '*', '^', '|', '&' } },
  };
  const uint32_t rows[3] = { PAD_UP, 0, PAD_DOWN };
  const uint32_t cols[3] = { PAD_LEFT, 0, PAD_RIGHT };
  const uint32_t buttons[4] = { PAD_Y, PAD_A, PAD_X, PAD_B };
  for(int layout = 0; layout < 4; ++layout)
  {
    select_layout(layout);
    for(int y = 0; y < 3; ++y)
      for(int x = 0; x < 3; ++x)
        for(int b = 0; b < 4; ++b)
        {
          int code = press(rows[y] | cols[x] | buttons[b]);
          EXPECT_EQ(code, want[layout][3 * y + x][b])
              << "layout " << layout << " row " << y << " column " << x << " button " << b;
          int cx, cy;
          vkbd_cell(&cx, &cy);
          EXPECT_EQ(cx, 1);   // back at rest after the press
        }
    EXPECT_EQ(vkbd_layout_in_use(), layout);
  }
}

TEST(VKeyboard, CellPositionFromTheDirections)
{
  vkbd_reset_state();
  struct Case { uint32_t dirs; int x, y; };
  const Case cases[] = {
    { 0, 1, 1 }, { PAD_LEFT, 0, 1 }, { PAD_RIGHT, 2, 1 }, { PAD_UP, 1, 0 }, { PAD_DOWN, 1, 2 },
    { PAD_LEFT | PAD_RIGHT, 1, 1 }, { PAD_UP | PAD_DOWN | PAD_LEFT, 0, 1 },
    { PAD_UP | PAD_RIGHT, 2, 0 }, { PAD_DOWN | PAD_LEFT, 0, 2 },
  };
  for(const Case& c : cases)
  {
    vkbd_draw(0);  // clears the redraw flag (nothing to draw on)
    vkbd_decode(pad(c.dirs));
    int x, y;
    vkbd_cell(&x, &y);
    EXPECT_EQ(x, c.x) << c.dirs;
    EXPECT_EQ(y, c.y) << c.dirs;
  }
  // Moving sets the redraw flag, staying does not.
  vkbd_decode(pad(PAD_UP));
  vkbd_draw(0);
  vkbd_decode(pad(PAD_UP));
  EXPECT_FALSE(vkbd_needs_redraw());
  vkbd_decode(pad(PAD_DOWN));
  EXPECT_TRUE(vkbd_needs_redraw());
}

TEST(VKeyboard, OneCharacterPerPress)
{
  vkbd_reset_state();
  vkbd_decode(pad(0));
  EXPECT_EQ(vkbd_decode(pad(PAD_A)), 'm');
  EXPECT_EQ(vkbd_decode(pad(PAD_A)), 0);              // still held
  EXPECT_EQ(vkbd_decode(pad(PAD_A | PAD_X)), 0);      // X added while A is held
  EXPECT_EQ(vkbd_decode(pad(PAD_X)), 0);              // A let go, X still held
  EXPECT_EQ(vkbd_decode(pad(0)), 0);
  EXPECT_EQ(vkbd_decode(pad(PAD_X)), ' ');
  // Directions alone do not count as held buttons.
  vkbd_decode(pad(0));
  vkbd_decode(pad(PAD_UP));
  EXPECT_EQ(vkbd_decode(pad(PAD_UP | PAD_B)), 'f');
  // Priority when several face buttons go down together: Y, A, X, B.
  EXPECT_EQ(press(PAD_A | PAD_X | PAD_B), 'm');
  EXPECT_EQ(press(PAD_Y | PAD_B), 9);
  // Priming takes the press that opened the keyboard as already seen.
  vkbd_prime(pad(PAD_START));
  EXPECT_EQ(vkbd_decode(pad(PAD_START)), 0);
}

TEST(VKeyboard, TriggersSwitchLayoutsAndSelectStartAreCommands)
{
  vkbd_reset_state();
  EXPECT_EQ(press(PAD_LTRIGGER), 0);
  EXPECT_EQ(vkbd_layout_in_use(), 2);
  EXPECT_EQ(press(PAD_RTRIGGER), 0);
  EXPECT_EQ(vkbd_layout_in_use(), 3);
  press(PAD_LTRIGGER);
  press(PAD_RTRIGGER);
  EXPECT_EQ(vkbd_layout_in_use(), 0);
  EXPECT_EQ(press(PAD_SELECT), VK_SELECT);
  EXPECT_EQ(press(PAD_START), VK_START);
  EXPECT_EQ(press(0), VK_NONE);
  // A face button wins over the triggers.
  EXPECT_EQ(press(PAD_LTRIGGER | PAD_B), 'n');
  EXPECT_EQ(vkbd_layout_in_use(), 0);
}

TEST(VKeyboard, TypedCharactersInTheKeyboardsCodes)
{
  const int cases[][2] = { { 8, 9 }, { 13, 10 }, { 9, 14 }, { 'a', 'a' }, { 10, 10 }, { 0xC2A7, 0xC2A7 } };
  for(auto& c : cases)
    EXPECT_EQ(vkbd_key_code(c[0]), c[1]) << c[0];
}

// ---- skins ----

SDL_Surface* solid(int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
  return s;
}

const char* const kImages[12] = {
  "keys.png", "keys_t.png", "keys_s.png", "keys_c.png", "keys_c_t.png", "keys_s_c.png",
  "nums.png", "nums_t.png", "nums_s.png", "nums_c.png", "nums_c_t.png", "nums_s_c.png",
};

// A skin of solid images: plain red, overlay green, selection sheet with the square of
// cell (x, y) in blue = 10 x + 3 y + 1 (in 5-bit steps).
void make_skin(const std::string& dir, const char* missing = nullptr)
{
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0) << dir;
  for(int layout = 0; layout < 4; ++layout)
  {
    SDL_Surface* plain = solid(150, 150, 248, 0, 0);
    SDL_Surface* overlay = solid(150, 150, 0, 248, 0);
    SDL_Surface* sheet = solid(192, 192, 0, 0, 0);
    for(int y = 0; y < 3; ++y)
      for(int x = 0; x < 3; ++x)
      {
        SDL_Rect r = { Sint16(64 * x), Sint16(64 * y), 64, 64 };
        SDL_FillRect(sheet, &r, SDL_MapRGB(sheet->format, 0, 0, Uint8(8 * (10 * x + 3 * y + 1))));
      }
    SDL_Surface* images[3] = { plain, overlay, sheet };
    for(int i = 0; i < 3; ++i)
    {
      const char* name = kImages[layout * 3 + i];
      if(!missing || std::string(missing) != name)
      {
        ASSERT_EQ(png_write_surface(images[i], (dir + "/" + name).c_str()), 1);
      }
      SDL_FreeSurface(images[i]);
    }
  }
}

class VKeyboardSkin : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
      ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
      ASSERT_NE(SDL_SetVideoMode(800, 480, 16, SDL_SWSURFACE), nullptr);
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override
    {
      char cwd[4096];
      ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
      myCwd = cwd;
      myHome = testpaths::makeTempDir("vkbd");
      ASSERT_EQ(chdir(myHome.c_str()), 0);
      ASSERT_EQ(mkdir("graphics", 0755), 0);
      vkbd_free_skin();
      vkbd_reset_state();
      screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 480, 16, 0xF800, 0x07E0, 0x001F, 0);
      vkbd_init(screen);
    }
    void TearDown() override
    {
      vkbd_free_skin();
      vkbd_init(nullptr);
      SDL_FreeSurface(screen);
      ASSERT_EQ(chdir(myCwd.c_str()), 0);
      testpaths::removeTree(myHome);
    }
    Uint16 pixel(int x, int y)
    {
      return reinterpret_cast<Uint16*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch)[x];
    }
    Uint16 sheet_colour(int x, int y) { return Uint16(SDL_MapRGB(screen->format, 0, 0, Uint8(8 * (10 * x + 3 * y + 1)))); }
    bool is_green(int x, int y) { Uint8 r, g, b; SDL_GetRGB(pixel(x, y), screen->format, &r, &g, &b); return g > 200 && r == 0; }
    bool is_red(int x, int y) { Uint8 r, g, b; SDL_GetRGB(pixel(x, y), screen->format, &r, &g, &b); return r > 200 && g == 0; }

    // Runs the statement in a child process with stdout going to a file; returns it.
    std::string child_stdout() { std::ifstream in(myHome + "/out.txt"); return std::string(std::istreambuf_iterator<char>(in), {}); }

    std::string myCwd, myHome;
    SDL_Surface* screen = nullptr;
};

TEST_F(VKeyboardSkin, LoadsTheDefaultSkinAndDrawsOverlayAndSelection)
{
  make_skin("graphics/aaa");
  make_skin("graphics/Default");
  vkbd_load_skin();
  ASSERT_EQ(vkbd_skin_count(), 2);
  EXPECT_STREQ(vkbd_skin_name(vkbd_skin_index()), "Default/");

  int kx, ky;
  vkbd_position(&kx, &ky);
  EXPECT_EQ(kx, 650);
  EXPECT_EQ(ky, 330);
  vkbd_place(-10, -65);
  vkbd_position(&kx, &ky);
  EXPECT_EQ(kx, 640);
  EXPECT_EQ(ky, 265);

  struct Case { int full; uint32_t dirs; bool overlay; int sx, sy; };
  const Case cases[] = {
    { 1, 0, true, -1, -1 },                        // full, centre: overlay only
    { 1, PAD_UP | PAD_LEFT, true, 0, 0 },          // full, corner: overlay + selection
    { 0, 0, false, 1, 1 },                         // not full, centre: plain + selection
    { 0, PAD_DOWN | PAD_RIGHT, true, 2, 2 },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "full " << c.full << " dirs " << c.dirs);
    SDL_FillRect(screen, nullptr, 0);
    vkbd_decode(pad(c.dirs));
    vkbd_draw(c.full);
    EXPECT_FALSE(vkbd_needs_redraw());
    int px = kx + 149, py = ky + 75;   // right edge, middle row: covered only by cell (2,1)
    EXPECT_TRUE(c.overlay ? is_green(px, py) : is_red(px, py));
    if(c.sx >= 0)
    {
      int x = kx + 43 * c.sx + 32, y = ky + 43 * c.sy + 32;
      EXPECT_EQ(pixel(x, y), sheet_colour(c.sx, c.sy)) << "selection square";
      EXPECT_EQ(pixel(kx + 43 * c.sx + 63, ky + 43 * c.sy + 63), sheet_colour(c.sx, c.sy));
    }
    else
      EXPECT_TRUE(is_green(kx + 75, ky + 75));
    EXPECT_EQ(pixel(kx - 1, ky), 0);       // nothing outside the keyboard
    EXPECT_EQ(pixel(kx + 150, ky), 0);
  }
}

TEST_F(VKeyboardSkin, WithoutADefaultTheFirstSkinIsUsed)
{
  make_skin("graphics/zeta");
  make_skin("graphics/beta");
  vkbd_load_skin();
  EXPECT_STREQ(vkbd_skin_name(vkbd_skin_index()), "beta/");
}

TEST_F(VKeyboardSkin, MissingSkinsEndTheProgramAtStartUp)
{
  // No skin directory at all: the reason, and false, so that the start-up fails.
  EXPECT_EXIT({ std::freopen("out.txt", "w", stdout); std::exit(vkbd_load_skin() ? 0 : 1); },
              ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(child_stdout(), "no keyboard skin in ./graphics/ directory !\n");

  // A skin without one of its images.
  make_skin("graphics/default", "nums_s_c.png");
  EXPECT_EXIT({ std::freopen("out.txt", "w", stdout); std::exit(vkbd_load_skin() ? 0 : 1); },
              ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(child_stdout(), "can't load image ./graphics/default//nums_s_c.png\n");
}

TEST_F(VKeyboardSkin, ChangingToABrokenSkinKeepsTheOldOne)
{
  make_skin("graphics/default");
  make_skin("graphics/light", "keys_t.png");
  make_skin("graphics/zzz");
  vkbd_load_skin();
  ASSERT_STREQ(vkbd_skin_name(vkbd_skin_index()), "default/");

  testing::internal::CaptureStdout();
  EXPECT_EQ(vkbd_step_skin(+1), 1);                 // "light/" cannot be loaded
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("can't load image ./graphics/light//keys_t.png"), std::string::npos) << out;
  EXPECT_STREQ(vkbd_skin_name(vkbd_skin_index()), "default/");
  // The old images are still there.
  vkbd_decode(pad(0));
  vkbd_draw(1);
  int kx, ky;
  vkbd_position(&kx, &ky);
  EXPECT_TRUE(is_green(kx + 75, ky + 75));

  EXPECT_EQ(vkbd_step_skin(-1), 0);                 // before the first: the last, "zzz/"
  EXPECT_STREQ(vkbd_skin_name(vkbd_skin_index()), "zzz/");
  EXPECT_EQ(vkbd_step_skin(+1), 0);                 // after the last: the first
  EXPECT_STREQ(vkbd_skin_name(vkbd_skin_index()), "default/");
}

TEST_F(VKeyboardSkin, ShippedSkinsLoad)
{
  // The generated skins in assets/graphics hold all twelve images each.
  std::string assets = testpaths::source("assets/graphics");
  ASSERT_EQ(chdir(myHome.c_str()), 0);
  ASSERT_EQ(rmdir("graphics"), 0);
  ASSERT_EQ(symlink(assets.c_str(), "graphics"), 0);
  vkbd_load_skin();
  EXPECT_GE(vkbd_skin_count(), 1);
  EXPECT_STREQ(vkbd_skin_name(vkbd_skin_index()), "default/");
  for(int i = 1; i < vkbd_skin_count(); ++i)
    EXPECT_EQ(vkbd_step_skin(+1), 0) << vkbd_skin_name(vkbd_skin_index());
  ASSERT_EQ(unlink("graphics"), 0);
  ASSERT_EQ(mkdir("graphics", 0755), 0);
}

}  // namespace
