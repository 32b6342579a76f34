// Frontend start-up, the text helpers and the drawing primitives, run on SDL's dummy
// video driver in a temporary home directory laid out like the real one.
#include <SDL.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FrameBuffer.hpp"
#include "FrameBufferSoft.hpp"
#include "FrameSource.hpp"
#include "OSystemHeadless.hpp"
#include "TestPaths.hpp"
#include "frontend.hpp"
#include "input.hpp"
#include "png_io.hpp"
#include "vkeyboard.hpp"

namespace {

uint32_t fake_now = 0;
int long_sleeps = 0;
std::function<void()> on_long_sleep;
uint32_t fake_ticks() { return fake_now; }
void fake_sleep(uint32_t us)
{
  fake_now += us;
  if(us >= 100000)
  {
    ++long_sleeps;
    if(on_long_sleep)
      on_long_sleep();
  }
}

void copy_file(const std::string& from, const std::string& to)
{
  std::ifstream in(from, std::ios::binary);
  ASSERT_TRUE(bool(in)) << from;
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

std::string read_file(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- a tiny PNG writer for fixtures of the colour types the assets do not use ----

void put32(std::string& s, uint32_t v)
{
  for(int i = 3; i >= 0; --i)
    s += char((v >> (8 * i)) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data)
{
  put32(png, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  put32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// 8-bit image of colour type 0 (grey, one byte per pixel) or 3 (palette indices).
void write_png(const std::string& path, int w, int h, int colourType,
               const std::function<uint8_t(int, int)>& pixel, const std::string& palette = "")
{
  std::string raw;
  for(int y = 0; y < h; ++y)
  {
    raw += char(0);
    for(int x = 0; x < w; ++x)
      raw += char(pixel(x, y));
  }
  uLongf size = compressBound(uLong(raw.size()));
  std::string z(size, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(&z[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
                     uLong(raw.size())), Z_OK);
  z.resize(size);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put32(ihdr, uint32_t(w));
  put32(ihdr, uint32_t(h));
  ihdr += char(8);
  ihdr += char(colourType);
  ihdr += std::string(3, '\0');
  chunk(png, "IHDR", ihdr);
  if(colourType == 3)
    chunk(png, "PLTE", palette);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  std::ofstream(path, std::ios::binary) << png;
}

class Frontend : public ::testing::Test
{
  protected:
    void SetUp() override
    {
      char cwd[4096];
      ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
      myCwd = cwd;
      myHome = testpaths::makeTempDir("frontend");
      ASSERT_EQ(chdir(myHome.c_str()), 0);
      // A bare home: start-up makes the per-game directories itself.
      ASSERT_EQ(mkdir("roms", 0755), 0);
      for(const char* f : { "background.png", "help.png", "splash.png", "thumb.png" })
        copy_file(testpaths::source(std::string("assets/") + f), f);
      ASSERT_EQ(symlink(testpaths::source("assets/graphics").c_str(), "graphics"), 0);
      copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "font.ttf");
      frontend_set_clock(fake_ticks, fake_sleep);
      fake_now = 5000000;
      long_sleeps = 0;
    }
    void TearDown() override
    {
      frontend_set_clock(nullptr, nullptr);
      on_long_sleep = nullptr;
      ASSERT_EQ(chdir(myCwd.c_str()), 0);
      testpaths::removeTree(myHome);
    }
    void start()
    {
      ASSERT_EQ(frontend_init(), 1);
      ASSERT_NE(screen_surface(), nullptr);
    }
    uint16_t& px(int x, int y) { return *screen_pixel(x, y); }

    std::string myCwd, myHome;
};

TEST_F(Frontend, StartUpWithNoFilesGivesTheDefaults)
{
  start();
  const FrontendSettings& s = frontend_settings;
  EXPECT_STREQ(s.game_name, "default");
  EXPECT_STREQ(s.home_dir, ".");
  EXPECT_EQ(s.atari_speed_limiter, 60);
  EXPECT_EQ(s.atari_snd_enable, 1);
  EXPECT_EQ(s.atari_paddle_enable, 1);
  EXPECT_EQ(s.atari_paddle_speed, 2);
  EXPECT_EQ(s.atari_auto_fire_period, 10);
  EXPECT_EQ(s.auto_fire_mode, 0);
  EXPECT_EQ(s.active_player, 0);
  EXPECT_EQ(s.atari_view_fps, 0);
  EXPECT_EQ(s.atari_render_mode, 0);
  EXPECT_EQ(s.atari_flicker_mode, 0);
  EXPECT_EQ(s.psp_skip_max_frame, 0);
  EXPECT_EQ(s.psp_reverse_analog, 0);
  EXPECT_EQ(frontend_volume, 50);
  EXPECT_STREQ(s.font_filename, "font.ttf");
  EXPECT_EQ(s.font_size, 16);
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
  EXPECT_EQ(std::string(s.rom_directory), std::string(cwd) + "/roms/");
  EXPECT_EQ(std::memcmp(key_map, default_key_map, sizeof(key_map)), 0);
  // The per-game directories are made at start-up when missing.
  for(const char* d : { "set", "joy", "kbd", "cht", "txt", "save", "scr" })
  {
    struct stat st;
    EXPECT_TRUE(stat(d, &st) == 0 && S_ISDIR(st.st_mode)) << d;
  }

  // Screen, back buffer and thumbnails in the screen's 16-bit format.
  SDL_Surface* screen = screen_surface();
  EXPECT_EQ(screen->w, 800);
  EXPECT_EQ(screen->h, 480);
  EXPECT_EQ(screen->format->BitsPerPixel, 16);
  ASSERT_NE(backbuffer_surface(), nullptr);
  EXPECT_EQ(backbuffer_surface()->w, 320);
  EXPECT_EQ(backbuffer_surface()->h, 300);
  EXPECT_EQ(backbuffer_pitch(), 320);
  for(const SaveSlot& slot : s.slots)
  {
    ASSERT_NE(slot.thumbnail, nullptr);
    EXPECT_EQ(slot.thumbnail->w, 280);
    EXPECT_EQ(slot.thumbnail->h, 200);
    EXPECT_EQ(slot.thumbnail->format->BitsPerPixel, 16);
  }
  ASSERT_NE(browser_thumbnail(), nullptr);

  // The font cell: DejaVu Sans Mono 16 keeps the tallest menu (main menu: 15 items and
  // 6 blank lines from y = 5) inside 480 rows, and a help line of 76 characters fits.
  EXPECT_GT(cell_width, 0);
  EXPECT_LE(5 + 21 * cell_height, 480);
  EXPECT_GE((800 - 2 * cell_width) / cell_width, 76);

  // No X or START: the splash stays for ten 100 ms waits.
  EXPECT_EQ(long_sleeps, 10);

  // The frame driver draws through the frontend.
  FrameBuffer::Host& host = frontend_frame_host();
  EXPECT_EQ(host.screen(), screen);
  EXPECT_EQ(&host.skipCountdown(), &frontend_settings.skip_countdown);
  EXPECT_EQ(host.speedLimiter(), 60);
}

TEST_F(Frontend, SplashEndsAsSoonAsXOrStartIsHeld)
{
  // The button goes down during the splash's first wait: the next poll ends it.
  for(int scancode : { 117, 64 })
  {
    SCOPED_TRACE(scancode);
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = Uint8(scancode);
    on_long_sleep = [&e] { if(long_sleeps == 1) SDL_PushEvent(&e); };
    long_sleeps = 0;
    ASSERT_EQ(screen_init(), 1);
    EXPECT_EQ(long_sleeps, 1);
    on_long_sleep = nullptr;
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    PadState pad;
    pad_poll(&pad);
  }
  // Another button does not end it.
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = 110;   // A
  on_long_sleep = [&e] { if(long_sleeps == 1) SDL_PushEvent(&e); };
  long_sleeps = 0;
  ASSERT_EQ(screen_init(), 1);
  EXPECT_EQ(long_sleeps, 10);
  on_long_sleep = nullptr;
}

TEST_F(Frontend, TextHelpers)
{
  struct Pad { const char* in; int n; const char* out; };
  const Pad pads[] = { { "12345", 4, "1234" }, { "7", 4, "7   " }, { "", 2, "  " }, { "abcd", 4, "abcd" } };
  for(const Pad& p : pads)
  {
    char buf[16];
    std::strcpy(buf, p.in);
    pad_spaces(buf, p.n);
    EXPECT_STREQ(buf, p.out) << p.in;
  }

  char field[8];
  EXPECT_TRUE(copy_field(field, "1234567", 8));
  EXPECT_STREQ(field, "1234567");
  EXPECT_FALSE(copy_field(field, "12345678", 8));   // cut, never past the field
  EXPECT_STREQ(field, "1234567");

  start();
  const int W = cell_width;
  EXPECT_EQ(draw_label(10, 5, "Volume          :", 0xFFFF), 10 + 18 * W);
  EXPECT_EQ(draw_label(10, 5, "Load Rom", 0xFFFF), 10 + 8 * W);
  EXPECT_EQ(draw_label(0, 5, "Skin     : x", 0xFFFF), 9 * W + W + 3 * W);
}

TEST_F(Frontend, BoxesAreInclusiveAndClippedToTheScreen)
{
  start();
  screen_fill(0);
  fill_box(10, 20, 3, 2, 0x1234);            // 4 x 3 pixels
  EXPECT_EQ(px(10, 20), 0x1234);
  EXPECT_EQ(px(13, 22), 0x1234);
  EXPECT_EQ(px(14, 20), 0);
  EXPECT_EQ(px(10, 23), 0);
  EXPECT_EQ(px(9, 20), 0);

  // At and beyond every edge (ASan watches the writes).
  struct Box { int x, y, w, h; };
  const Box boxes[] = { { 790, 470, 40, 40 }, { -20, -20, 25, 25 }, { 799, 479, 0, 0 },
                        { -100, 200, 2000, 1 }, { 800, 0, 5, 5 }, { 0, 480, 5, 5 }, { 5, 5, -3, 4 } };
  for(const Box& b : boxes)
  {
    fill_box(b.x, b.y, b.w, b.h, 0x0F0F);
    invert_box(b.x, b.y, b.w, b.h, 0xFFFF);
    restore_background_box(b.x, b.y, b.w, b.h);
  }
  screen_fill(0);
  fill_box(790, 470, 40, 40, 0x0F0F);
  EXPECT_EQ(px(799, 479), 0x0F0F);
  EXPECT_EQ(px(790, 470), 0x0F0F);
  EXPECT_EQ(px(789, 470), 0);
  fill_box(-20, -20, 25, 25, 0x0F0F);
  EXPECT_EQ(px(0, 0), 0x0F0F);
  EXPECT_EQ(px(5, 5), 0x0F0F);
  EXPECT_EQ(px(6, 5), 0);

  // Inversion spares the four corners of the box.
  screen_fill(0);
  invert_box(100, 100, 4, 3, 0x00FF);
  for(int y = 100; y <= 103; ++y)
    for(int x = 100; x <= 104; ++x)
    {
      bool corner = (x == 100 || x == 104) && (y == 100 || y == 103);
      EXPECT_EQ(px(x, y), corner ? 0 : 0x00FF) << x << "," << y;
    }
  EXPECT_EQ(px(105, 101), 0);
  // Clipped at the right edge: the box's corner at (797, 477) is still spared.
  invert_box(797, 477, 10, 10, 0x00FF);
  EXPECT_EQ(px(797, 477), 0);
  EXPECT_EQ(px(798, 477), 0x00FF);
  EXPECT_EQ(px(799, 479), 0x00FF);
}

TEST_F(Frontend, RestoredBoxesComeFromTheBackgroundOfAnyColourType)
{
  start();
  // Without a background the box turns black.
  screen_fill(0xFFFF);
  restore_background_box(0, 0, 9, 9);
  EXPECT_EQ(px(9, 9), 0);
  EXPECT_EQ(px(10, 10), 0xFFFF);

  // The shipped RGB background.
  draw_background();
  std::vector<uint16_t> saved(800 * 480);
  for(int y = 0; y < 480; ++y)
    for(int x = 0; x < 800; ++x)
      saved[y * 800 + x] = px(x, y);
  fill_box(300, 400, 499, 79, 0x1234);
  restore_background_box(300, 400, 600, 600);   // reaches past the screen: clipped
  for(int y = 400; y < 480; ++y)
    for(int x = 300; x < 800; ++x)
      ASSERT_EQ(px(x, y), saved[y * 800 + x]) << x << "," << y;

  // Grey and palette images (the shipped ones are RGB): the colours must come through.
  write_png("help.png", 800, 480, 0, [](int x, int) { return uint8_t(x < 400 ? 0x40 : 0xC0); });
  std::string palette = std::string("\xFF\x00\x00", 3) + std::string("\x00\x00\xFF", 3);
  write_png("background.png", 800, 480, 3, [](int, int y) { return uint8_t(y < 240 ? 0 : 1); }, palette);
  frontend_forget_images();

  show_help_image();
  fill_box(390, 10, 20, 5, 0x1234);
  restore_background_box(390, 10, 20, 5);
  EXPECT_EQ(px(390, 10), map_color(0x40, 0x40, 0x40));
  EXPECT_EQ(px(410, 15), map_color(0xC0, 0xC0, 0xC0));

  draw_background();
  fill_box(0, 230, 50, 20, 0x1234);
  restore_background_box(0, 230, 50, 20);
  EXPECT_EQ(px(0, 230), map_color(255, 0, 0));
  EXPECT_EQ(px(50, 250), map_color(0, 0, 255));
}

TEST_F(Frontend, BitmapTextGlyphsUtf8AndClipping)
{
  start();
  const uint16_t fg = map_color(255, 255, 255), bg = map_color(0, 0, 0), other = 0x1234;
  auto block = [&](int x0) {
    std::string bits;
    for(int y = 0; y < 14; ++y)
      for(int x = x0; x < x0 + 8; ++x)
        bits += px(x, y) == fg ? '#' : px(x, y) == bg ? '.' : '?';
    return bits;
  };
  screen_fill(other);
  draw_bitmap_text(0, 0, " 60", fg, bg);
  EXPECT_EQ(block(0), std::string(14 * 8, '.'));          // the blank is all background
  std::string six = block(8), zero = block(16);
  EXPECT_NE(six.find('#'), std::string::npos);
  EXPECT_NE(six, zero);
  EXPECT_EQ(six.find('?'), std::string::npos);
  EXPECT_EQ(px(24, 0), other);                             // 8 pixels per glyph, no more
  EXPECT_EQ(px(0, 14), other);                             // 14 rows

  // Latin-1 letters written in UTF-8 are one glyph each.
  const char* pairs[][2] = { { "\xC3\xA9", "\xE9" }, { "\xC2\xA7", "\xA7" }, { "\xC3\x89", "\xC9" } };
  for(auto& p : pairs)
  {
    screen_fill(other);
    draw_bitmap_text(0, 0, p[0], fg, bg);
    std::string utf8 = block(0);
    EXPECT_EQ(px(8, 0), other) << "one glyph only";
    draw_bitmap_text(0, 0, p[1], fg, bg);
    EXPECT_EQ(block(0), utf8);
    EXPECT_NE(utf8.find('#'), std::string::npos);
  }

  // Off the screen's edges nothing is written outside it.
  draw_bitmap_text(795, 470, "88", fg, bg);
  draw_bitmap_text(-4, -7, "88", fg, bg);

  // The frame-rate counter: "%3d" of the measured rate at (0, 0), white on black.
  screen_fill(other);
  frontend_settings.measured_fps = 60;
  frontend_frame_host().drawFrameRate(60);
  EXPECT_EQ(block(0), std::string(14 * 8, '.'));
  EXPECT_EQ(block(8), six);
  EXPECT_EQ(block(16), zero);
}

TEST_F(Frontend, TrueTypeTextAndTheCursor)
{
  start();
  const uint16_t white = map_color(255, 255, 255), blue = map_color(0, 0, 255);
  screen_fill(blue);
  draw_text(100, 100, "W", white);
  int lit = 0;
  for(int y = 100; y < 100 + cell_height; ++y)
    for(int x = 100; x < 100 + cell_width; ++x)
      lit += px(x, y) == white;
  EXPECT_GT(lit, 10);
  EXPECT_EQ(px(99, 100), blue);                  // the glyph's background stays transparent
  EXPECT_EQ(px(100 + cell_width, 100 + cell_height), blue);

  // Cursor: the glyph's box inverted with bg, then the glyph in bg.
  screen_fill(0);
  const uint16_t red = map_color(255, 0, 0);
  draw_char_cursor(200, 200, white, red, 'i', 1);
  EXPECT_EQ(px(201, 200), red);                  // inverted background (0 ^ red)
  EXPECT_EQ(px(200, 200), 0);                    // a corner is spared
  draw_char_cursor(300, 300, white, red, 'i', 0);
  int whites = 0;
  for(int y = 300; y < 300 + cell_height; ++y)
    for(int x = 300; x < 300 + cell_width; ++x)
      whites += px(x, y) == white;
  EXPECT_GT(whites, 3);
  // A packed UTF-8 pair (section sign) is drawn as one character.
  screen_fill(0);
  draw_char_cursor(10, 10, white, red, 0xC2A7, 0);
  int lit2 = 0;
  for(int y = 10; y < 10 + cell_height; ++y)
    for(int x = 10; x < 10 + 2 * cell_width; ++x)
      lit2 += px(x, y) == white;
  EXPECT_GT(lit2, 3);
}

// A 24-bit display gets a 32-bit screen drawn in its own format: every pixel must be
// what the 16-bit screen's pixel converted for the display would be, and screenshots
// the same files.
TEST_F(Frontend, ThirtyTwoBitScreenShowsWhatTheSixteenBitOneWould)
{
  auto scene = [] {
    const uint16_t white = map_color(255, 255, 255), red = map_color(255, 0, 0);
    draw_background();
    fill_box(20, 20, 100, 30, map_color(200, 100, 50));
    fill_box(790, 10, 40, 5, map_color(1, 2, 3));                    // clipped
    draw_text(30, 60, "Load Rom", map_color(128, 128, 255));
    draw_label(30, 90, "Volume : 50", map_color(0, 255, 255));
    draw_char_cursor(200, 60, white, red, 'Q', 1);
    draw_char_cursor(230, 60, white, red, 0xC2A7, 0);
    invert_box(300, 40, 60, 20, map_color(0, 255, 255));             // over the background
    invert_box(795, 475, 10, 10, 0xFFFF);
    draw_bitmap_text(0, 0, " 60", white, map_color(0, 0, 0));
    draw_bitmap_text(790, 470, "\xC3\xA9x", map_color(255, 255, 0), map_color(0, 0, 128));
    // A thumbnail of nearly every 5-6-5 value, whole and cut by the screen's edges.
    SDL_Surface* thumb = frontend_settings.slots[0].thumbnail;
    for(int y = 0; y < thumb->h; ++y)
      for(int x = 0; x < thumb->w; ++x)
        reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(thumb->pixels) + y * thumb->pitch)[x] =
            uint16_t(x * 331 + y * 7919);
    blit(500, 230, thumb);
    blit(-30, 400, thumb);
    blit(700, -150, thumb);
    blit(10, 150, empty_thumb_image());
    restore_background_box(520, 250, 40, 40);
    vkbd_place(-10, -65);
    vkbd_draw(1);
    frontend_settings.measured_fps = 59;
    frontend_frame_host().drawFrameRate(59);
  };

  frontend_set_depth(16);
  start();
  frontend_forget_images();   // none of an earlier test's home
  ASSERT_EQ(screen_surface()->format->BytesPerPixel, 2);
  scene();
  std::vector<uint16_t> narrow(800 * 480);
  for(int y = 0; y < 480; ++y)
    for(int x = 0; x < 800; ++x)
      narrow[y * 800 + x] = px(x, y);
  ASSERT_EQ(take_screenshot(), 1);

  // The same program on a 24-bit display (images and skin loaded again for it).
  frontend_set_depth(32);
  frontend_forget_images();
  vkbd_free_skin();
  ASSERT_EQ(screen_init(), 1);
  frontend_set_depth(0);
  SDL_Surface* screen = screen_surface();
  ASSERT_EQ(screen->format->BytesPerPixel, 4);
  EXPECT_EQ(screen, video_surface());   // drawn straight into the window
  EXPECT_EQ(screen_pixel(0, 0), nullptr);
  std::vector<uint32_t> widen(65536);
  FrameBufferSoft::fill565Table(screen->format, widen.data());
  scene();
  int wrong = 0;
  for(int y = 0; y < 480; ++y)
    for(int x = 0; x < 800; ++x)
    {
      const uint32_t got = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(screen->pixels) +
                                                             y * screen->pitch)[x];
      const uint16_t want = narrow[y * 800 + x];
      if(got != widen[want] && ++wrong <= 3)
        ADD_FAILURE() << "pixel (" << x << "," << y << ") = " << std::hex << got << ", want " << widen[want];
      if(screen_colour_at(x, y) != want && ++wrong <= 3)
        ADD_FAILURE() << "pixel (" << x << "," << y << ") reads back as " << std::hex << screen_colour_at(x, y);
    }
  EXPECT_EQ(wrong, 0);
  ASSERT_EQ(take_screenshot(), 1);
  const std::string first = read_file("scr/screenshot_0.png"), second = read_file("scr/screenshot_1.png");
  EXPECT_GT(first.size(), 1000u);
  EXPECT_TRUE(first == second) << "the screenshots differ";
}

TEST_F(Frontend, FramesShowEveryChangeAndNothingStaleInTheWindow)
{
  // A game's frames drawn and shown the way the frame driver does (picture, overlays,
  // the host's flip) in a 2x window, where the video surface holds what the window
  // shows. After every frame the window must show the screen, and the screen the picture
  // wherever nothing was drawn over it after the picture in this frame: a message, the
  // frame-rate counter or the keyboard must show at once and be gone the frame after.
  FrameSource src(160, 210);
  src.fillPattern();
  for(int i = 0; i < 256; ++i)
    src.colors[i] = (uInt32(i) << 16) | (uInt32(255 - i) << 8) | uInt32((i * 5) & 0xFF);
  const uint16_t white = map_color(255, 255, 255), red = map_color(255, 0, 0);
  struct Step
  {
    const char* what;
    std::function<void()> before, after;   // around drawing the picture
    bool overdrawn;                        // drawn over the picture after it
  };
  auto nothing = [] {};
  const Step steps[] = {
    { "first frame", nothing, nothing, false },
    { "a message over the picture", nothing,
      [&] {
        fill_box(300, 200, 200, 40, red);
        draw_text(310, 210, "State saved", white);
      },
      true },
    { "the message gone, the frame the same", nothing, nothing, false },
    { "a pixel changed", [&] { src.cur(120, 40) ^= 0x3C; }, nothing, false },
    { "a pixel changed on every fifth line (more rectangles than are sent one by one)",
      [&] {
        for(uInt32 line = 0; line < 210; line += 5)
          src.cur(line, (line * 7) % 160) ^= 0x5A;
      },
      nothing, false },
    { "enlarged, with the frame-rate counter over the picture",
      [] {
        frontend_settings.atari_render_mode = 1;
        frontend_settings.atari_view_fps = 1;
      },
      [] { frontend_frame_host().drawFrameRate(60); }, true },
    { "the counter off", [] { frontend_settings.atari_view_fps = 0; }, nothing, false },
    { "the keyboard shown", nothing, [] { frontend_frame_host().drawKeyboard(); }, true },
    { "the keyboard hidden (the screen cleared)", [] { screen_fill(0); }, nothing, false },
    { "back from a menu", [] {
        draw_background();
        flip();
      },
      nothing, false },
    { "normal again", [] { frontend_settings.atari_render_mode = 0; }, nothing, false },
  };

  for(int scale : { 2, 3 })
    for(int depth : { 16, 32 })
    {
      setenv("VCSPLAY_SCALE", std::to_string(scale).c_str(), 1);
      frontend_set_depth(depth);
      frontend_forget_images();
      vkbd_free_skin();
      if(depth == 16)
        start();
      else
        ASSERT_EQ(screen_init(), 1);
      SDL_Surface* screen = screen_surface();
      SDL_Surface* video = video_surface();
      ASSERT_EQ(screen->format->BitsPerPixel, depth);
      ASSERT_EQ(screen_scale(), scale);
      ASSERT_NE(screen, video);
      ASSERT_EQ(video->w, 800 * scale);
      ASSERT_EQ(video->format->BytesPerPixel, screen->format->BytesPerPixel);

      OSystemHeadless osystem;
      osystem.setScreenDimensions(800, 480);
      FrameBufferSoft fb(osystem);
      fb.setHost(&frontend_frame_host());
      fb.setScreenTracker(&frontend_screen_tracker());
      ASSERT_TRUE(fb.openVideo());
      fb.setMediaSource(&src);
      fb.setPalette(src.colors);
      FrameBuffer::Host& host = frontend_frame_host();
      frontend_settings.atari_render_mode = frontend_settings.atari_view_fps = 0;
      frontend_settings.atari_flicker_mode = 0;
      screen_fill(0);
      flip();

      auto pixel = [](SDL_Surface* s, int x, int y) -> uint32_t {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        return s->format->BytesPerPixel == 2 ? reinterpret_cast<const uint16_t*>(row)[x]
                                             : reinterpret_cast<const uint32_t*>(row)[x];
      };
      for(const Step& step : steps)
      {
        SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << depth << " bits: " << step.what);
        step.before();
        host.renderMode() == 0 ? fb.renderNormal() : fb.renderEnlarged();
        step.after();
        host.flip();

        const bool enlarged = host.renderMode() != 0;
        const int x0 = enlarged ? 0 : 80, k = enlarged ? 5 : 4;
        int stale = 0, wrong = 0;
        for(int y = 0; y < 480; ++y)
          for(int x = 0; x < 800; ++x)
          {
            const uint32_t want = pixel(screen, x, y);
            const int vx = scale * x, vy = scale * y, last = scale - 1;
            if((pixel(video, vx, vy) != want || pixel(video, vx + last, vy + last) != want ||
                pixel(video, vx + last, vy) != want || pixel(video, vx, vy + last) != want) && ++stale <= 3)
              ADD_FAILURE() << "the window shows (" << x << "," << y << ") as " << std::hex
                            << pixel(video, vx, vy) << ", the screen holds " << want;
            if(step.overdrawn || x < x0 || x >= x0 + 160 * k || y < 30 || y >= 450)
              continue;
            const uint16_t picture = uint16_t(fb.colorTable()[src.cur(uInt32(y - 30) / 2, uInt32(x - x0) / k)]);
            if(screen_colour_at(x, y) != picture && ++wrong <= 3)
              ADD_FAILURE() << "pixel (" << x << "," << y << ") = " << std::hex << screen_colour_at(x, y)
                            << ", the picture has " << picture;
          }
        EXPECT_EQ(stale + wrong, 0);
      }
    }
  unsetenv("VCSPLAY_SCALE");
  frontend_set_depth(0);
}

TEST_F(Frontend, ExitWritesTheConfigurationAndEndsWithTheStatus)
{
  start();
  copy_field(frontend_settings.font_filename, "font.ttf");
  EXPECT_EXIT(std::exit(frontend_exit(3)), ::testing::ExitedWithCode(3), "");
  std::ifstream in("global.cfg");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("font_filename=font.ttf\n"), std::string::npos) << text;
  EXPECT_NE(text.find("font_size=16\n"), std::string::npos) << text;
}

// A global.cfg that cannot be replaced (a directory in its place stands for a
// read-only or full home, which root's tests cannot make): said, and not a success.
TEST_F(Frontend, ExitSaysWhenTheConfigurationCannotBeWritten)
{
  start();
  ASSERT_EQ(mkdir("global.cfg", 0755), 0);
  EXPECT_EXIT(std::exit(frontend_exit(0)), ::testing::ExitedWithCode(1),
              "ERROR: Couldn't write global.cfg: the settings were not saved");
  EXPECT_EXIT(std::exit(frontend_exit(3)), ::testing::ExitedWithCode(3), "ERROR: Couldn't write global.cfg");
}

TEST_F(Frontend, StartUpFailuresAreReportedInOneLine)
{
  // Font missing.
  ASSERT_EQ(unlink("font.ttf"), 0);
  EXPECT_EXIT(std::exit(frontend_init() == 0 ? 1 : 0), ::testing::ExitedWithCode(1),
              "ERROR: Couldn't open font 'font.ttf'");
  // No usable video driver.
  EXPECT_EXIT({ SDL_Quit(); setenv("SDL_VIDEODRIVER", "no-such-driver", 1); std::exit(screen_init() == 0 ? 1 : 0); },
              ::testing::ExitedWithCode(1), "ERROR: Couldn't initialise SDL");
}

// A FIFO in place of a picture, a keyboard skin's image or the font is refused at once,
// as every other file from outside is (reading it would wait for a writer for ever); a
// hang ends the child through the alarm, and the test fails.
TEST_F(Frontend, FifosInPlaceOfPicturesSkinsAndTheFontAreNotWaitedOn)
{
  for(const char* f : { "background.png", "thumb.png", "splash.png" })
  {
    ASSERT_EQ(unlink(f), 0);
    ASSERT_EQ(mkfifo(f, 0600), 0);
  }
  // The pictures are optional: start-up goes on without them.
  EXPECT_EXIT({
    alarm(30);
    if(frontend_init() != 1)
      std::exit(2);
    draw_background();
    show_splash_image();
    std::exit(empty_thumb_image() == nullptr ? 0 : 3);
  }, ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(image_load("background.png"), nullptr);

  // A skin's image is not: start-up ends, at once.
  ASSERT_EQ(unlink("graphics"), 0);
  ASSERT_EQ(mkdir("graphics", 0755), 0);
  ASSERT_EQ(mkdir("graphics/default", 0755), 0);
  for(const char* f : { "keys.png", "keys_t.png", "keys_s.png", "keys_c.png", "keys_c_t.png", "keys_s_c.png",
                        "nums.png", "nums_t.png", "nums_s.png", "nums_c.png", "nums_c_t.png" })
    copy_file(testpaths::source(std::string("assets/graphics/default/") + f), std::string("graphics/default/") + f);
  ASSERT_EQ(mkfifo("graphics/default/nums_s_c.png", 0600), 0);
  EXPECT_EXIT({ alarm(30); std::exit(frontend_init() == 0 ? 1 : 0); }, ::testing::ExitedWithCode(1), "");

  ASSERT_EQ(unlink("font.ttf"), 0);
  ASSERT_EQ(mkfifo("font.ttf", 0600), 0);
  EXPECT_EXIT({ alarm(30); std::exit(frontend_init() == 0 ? 1 : 0); }, ::testing::ExitedWithCode(1),
              "ERROR: Couldn't open font 'font.ttf': not a regular file");
}

TEST_F(Frontend, WorkingDirectoryTooLongForTheRomDirectoryField)
{
  // Deeper than the 256-byte field: the relative "./roms/" is used instead of a cut path.
  std::string deep;
  for(int i = 0; i < 30; ++i)
  {
    deep += "/dddddddddd";
    ASSERT_EQ(mkdir((myHome + deep).c_str(), 0755), 0);
  }
  std::string inner = myHome + deep;
  for(const char* f : { "font.ttf" })
    copy_file(myHome + "/" + f, inner + "/" + f);
  ASSERT_EQ(symlink(testpaths::source("assets/graphics").c_str(), (inner + "/graphics").c_str()), 0);
  ASSERT_EQ(chdir(inner.c_str()), 0);
  ASSERT_EQ(screen_init(), 1);
  EXPECT_STREQ(frontend_settings.rom_directory, "./roms/");
}

}  // namespace
