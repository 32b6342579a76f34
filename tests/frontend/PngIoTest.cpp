// PNG pictures: the 16-bit <-> RGB conversion both ways, refusal of pictures that do not
// fit, damaged files, other colour types, and the screenshot numbering.
#include "png_io.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "MenuDriver.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

SDL_Surface* make_surface(int w, int h)
{
  // The masks give 5 bits of red, 6 of green and 5 of blue, and the zero alpha mask makes every
  // pixel opaque. The caller owns the surface and has to free it.
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

uint16_t& px(SDL_Surface* s, int x, int y)
{
  // The pitch is in bytes and may be more than w * 2, so the row step is taken on a byte pointer
  // before the cast to 16-bit pixels. Nothing checks x and y; they must lie inside the surface.
  return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

// Inputs are already reduced: red and blue 0..31, green 0..63. A larger value would spill into the
// neighbouring field. For example, (31, 0, 31) gives 0xF81F.
uint16_t rgb565(int r5, int g6, int b5) { return uint16_t((r5 << 11) | (g6 << 5) | b5); }

std::string read_bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, so comparing against known content still
  // fails as it should.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes)
{
  // Truncation matters because the damaged-file test writes cases of different lengths to one
  // path, and an old tail must not survive. The stream closes on return, so the bytes are in the
  // file before the reader opens it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A test PNG of any colour type written with libpng directly: `samples` holds each row's
// bytes as libpng expects them for the type and depth.
bool write_png(const std::string& path, int w, int h, int colorType, int depth,
               const std::vector<std::vector<uint8_t>>& rows, const std::vector<png_color>& palette = {})
{
  FILE* fp = std::fopen(path.c_str(), "wb");
  if(!fp)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handlers given, libpng reports a failure by jumping back here, where setjmp then
  // returns nonzero. It must therefore run before the calls below that can fail.
  if(setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    std::fclose(fp);
    return false;
  }
  png_init_io(png, fp);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette has to be set before png_write_info, which writes the chunks that come ahead of
  // the pixel data.
  if(!palette.empty())
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
  png_write_info(png, info);
  for(const auto& r : rows)
    png_write_row(png, r.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(fp);
  return true;
}

// Reads a PNG back with libpng for checking what the writer put in the file.
struct RawPng
{
  png_uint_32 w = 0, h = 0;
  // Grey and "not interlaced" are both 0 in libpng, so -1 marks fields that were never filled in.
  int colorType = -1, depth = 0, interlace = -1;
  // Three bytes per pixel, top row first, with no padding between rows.
  std::vector<uint8_t> rgb;
};

// No conversions are requested, so rows arrive exactly as stored. The buffer layout therefore
// requires an 8-bit RGB, non-interlaced file, which is what the tests expect the writer to
// produce.
bool read_raw(const std::string& path, RawPng& out)
{
  FILE* fp = std::fopen(path.c_str(), "rb");
  if(!fp)
    return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if(setjmp(png_jmpbuf(png)))
  {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(fp);
    return false;
  }
  png_init_io(png, fp);
  png_read_info(png, info);
  out.w = png_get_image_width(png, info);
  out.h = png_get_image_height(png, info);
  out.colorType = png_get_color_type(png, info);
  out.depth = png_get_bit_depth(png, info);
  out.interlace = png_get_interlace_type(png, info);
  out.rgb.assign(std::size_t(out.w) * out.h * 3, 0);
  for(png_uint_32 y = 0; y < out.h; ++y)
    png_read_row(png, out.rgb.data() + y * out.w * 3, nullptr);
  // Reading on to the end chunk makes a file without a proper ending count as a failure, even if
  // all its rows were read.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(fp);
  return true;
}

class PngIo : public ::testing::Test
{
  protected:
    void SetUp() override
    {
      myDir = testpaths::makeTempDir("png");
      // The settings are global and the screenshot test changes the home directory and shot
      // number, so they are saved here and put back in TearDown.
      mySaved = frontend_settings;
    }
    void TearDown() override
    {
      for(SDL_Surface* s : mySurfaces)
        SDL_FreeSurface(s);
      menutest::restore_settings(mySaved);
      testpaths::removeTree(myDir);
    }
    // The fixture keeps each surface and frees it in TearDown, so tests must not free them. The
    // fill is a raw 16-bit pixel value, as built by rgb565.
    SDL_Surface* surface(int w, int h, uint16_t fill = 0)
    {
      mySurfaces.push_back(make_surface(w, h));
      SDL_FillRect(mySurfaces.back(), nullptr, fill);
      return mySurfaces.back();
    }
    std::string path(const std::string& name) { return myDir + "/" + name; }

    std::string myDir;
    FrontendSettings mySaved;
    std::vector<SDL_Surface*> mySurfaces;
};

TEST_F(PngIo, WritesEightBitRgbAndReadsTheSamePixelsBack)
{
  SDL_Surface* s = surface(280, 200);
  // The pattern runs through every value of each channel, and depends on both x and y so that
  // shifted or swapped rows show up.
  for(int y = 0; y < 200; ++y)
    for(int x = 0; x < 280; ++x)
      px(s, x, y) = rgb565(x % 32, (x + y) % 64, y % 32);
  // White and the three pure colours at full strength show any mix-up in channel order.
  px(s, 0, 0) = rgb565(31, 63, 31);
  px(s, 1, 0) = rgb565(31, 0, 0);
  px(s, 2, 0) = rgb565(0, 63, 0);
  px(s, 3, 0) = rgb565(0, 0, 31);
  ASSERT_EQ(png_write_surface(s, path("t.png").c_str()), 1);

  RawPng raw;
  ASSERT_TRUE(read_raw(path("t.png"), raw));
  EXPECT_EQ(raw.w, 280u);
  EXPECT_EQ(raw.h, 200u);
  EXPECT_EQ(raw.colorType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(raw.depth, 8);
  EXPECT_EQ(raw.interlace, PNG_INTERLACE_NONE);
  // Channels are widened by shifting alone, so full red is 31 << 3 = 248 and full green 63 << 2 =
  // 252, not 255.
  const uint8_t expectFirst[] = { 248, 252, 248, 248, 0, 0, 0, 252, 0, 0, 0, 248 };
  EXPECT_EQ(std::memcmp(raw.rgb.data(), expectFirst, sizeof(expectFirst)), 0);
  // x = 10, y = 7: red 10, green 17, blue 7.
  const uint8_t* p = raw.rgb.data() + (7 * 280 + 10) * 3;
  EXPECT_EQ(p[0], 10 << 3);
  EXPECT_EQ(p[1], 17 << 2);
  EXPECT_EQ(p[2], 7 << 3);

  // The fill differs from the picture, so a read that reports success without writing pixels is
  // caught.
  SDL_Surface* back = surface(280, 200, 0x1234);
  ASSERT_EQ(png_read_into_surface(back, path("t.png").c_str()), 1);
  for(int y = 0; y < 200; ++y)
    for(int x = 0; x < 280; ++x)
      ASSERT_EQ(px(back, x, y), px(s, x, y)) << x << "," << y;
}

TEST_F(PngIo, PictureLargerThanTheSurfaceIsRefusedAndTheSurfaceUnchanged)
{
  SDL_Surface* big = surface(320, 240, rgb565(1, 2, 3));
  ASSERT_EQ(png_write_surface(big, path("big.png").c_str()), 1);
  // This picture is one pixel too wide and the next one too tall for the 280 x 200 target, so each
  // dimension's limit is tested by itself.
  SDL_Surface* wide = surface(281, 10, 0);
  ASSERT_EQ(png_write_surface(wide, path("wide.png").c_str()), 1);
  SDL_Surface* tall = surface(10, 201, 0);
  ASSERT_EQ(png_write_surface(tall, path("tall.png").c_str()), 1);
  SDL_Surface* thumb = surface(280, 200, 0x5555);
  for(const char* f : { "big.png", "wide.png", "tall.png" })
  {
    EXPECT_EQ(png_read_into_surface(thumb, path(f).c_str()), 0) << f;
    for(int y = 0; y < 200; y += 7)
      for(int x = 0; x < 280; x += 7)
        ASSERT_EQ(px(thumb, x, y), 0x5555) << f;
  }
}

TEST_F(PngIo, SmallerPictureFillsOnlyTheTopLeft)
{
  SDL_Surface* small = surface(200, 100, rgb565(31, 0, 31));
  ASSERT_EQ(png_write_surface(small, path("s.png").c_str()), 1);
  SDL_Surface* thumb = surface(280, 200, rgb565(0, 63, 0));
  ASSERT_EQ(png_read_into_surface(thumb, path("s.png").c_str()), 1);
  EXPECT_EQ(px(thumb, 0, 0), rgb565(31, 0, 31));
  // The last covered pixel, followed by its neighbours just outside on the right and below, pins
  // the exact edge of the 200 x 100 picture.
  EXPECT_EQ(px(thumb, 199, 99), rgb565(31, 0, 31));
  EXPECT_EQ(px(thumb, 200, 99), rgb565(0, 63, 0));
  EXPECT_EQ(px(thumb, 199, 100), rgb565(0, 63, 0));
  EXPECT_EQ(px(thumb, 279, 199), rgb565(0, 63, 0));
}

TEST_F(PngIo, DamagedFilesReturnZeroAndLeaveTheSurface)
{
  SDL_Surface* src = surface(64, 48);
  for(int y = 0; y < 48; ++y)
    for(int x = 0; x < 64; ++x)
      px(src, x, y) = uint16_t(x * 977 + y * 31);
  ASSERT_EQ(png_write_surface(src, path("good.png").c_str()), 1);
  const std::string good = read_bytes(path("good.png"));
  // The corruption below changes bytes 60..89, so the file must be longer than that.
  ASSERT_GT(good.size(), 100u);

  std::string corrupt = good;
  for(std::size_t i = 60; i < 90; ++i)
    corrupt[i] = char(corrupt[i] ^ 0x5A);
  std::string bad_size = good;   // IHDR width 0x7FFFFFFF (CRC no longer matches either)
  // The width is big-endian at offset 16, after the 8-byte signature and the header chunk's 4-byte
  // length and 4-byte type.
  bad_size[16] = 0x7F; bad_size[17] = char(0xFF); bad_size[18] = char(0xFF); bad_size[19] = char(0xFF);

  // Cutting at 20 keeps the width but loses the height. Dropping 12 bytes removes just the end
  // chunk (length, type and CRC), so all pixel data is present and the picture must still be
  // refused with the surface untouched.
  struct Case { const char* what; std::string bytes; } cases[] = {
    { "empty", "" },
    { "signature only", good.substr(0, 8) },
    { "truncated in the header", good.substr(0, 20) },
    { "truncated in the data", good.substr(0, good.size() / 2) },
    { "without its end", good.substr(0, good.size() - 12) },
    { "corrupt data", corrupt },
    { "absurd size", bad_size },
    { "garbage", std::string(500, 'G') },
  };
  SDL_Surface* thumb = surface(280, 200, 0x7777);
  for(const Case& c : cases)
  {
    write_bytes(path("bad.png"), c.bytes);
    EXPECT_EQ(png_read_into_surface(thumb, path("bad.png").c_str()), 0) << c.what;
    // The flag stops both loops at the first changed pixel, giving one report per case instead of
    // thousands.
    bool unchanged = true;
    for(int y = 0; y < 200 && unchanged; ++y)
      for(int x = 0; x < 280 && unchanged; ++x)
        unchanged = px(thumb, x, y) == 0x7777;
    EXPECT_TRUE(unchanged) << c.what;
  }
  EXPECT_EQ(png_read_into_surface(thumb, path("missing.png").c_str()), 0);
  EXPECT_EQ(png_read_into_surface(nullptr, path("good.png").c_str()), 0);
}

TEST_F(PngIo, OtherColourTypesAreConverted)
{
  // One 2 x 1 picture per type: pixel 0 is (200, 100, 40) or grey 200, pixel 1 dark.
  struct Case
  {
    const char* what;
    int type, depth;
    // Bytes as stored: 16-bit samples have the high byte first, so 200, 1 must reduce to 200. The
    // 2-bit row 0xC0 holds 3 then 0, and 3 scales up to full white.
    std::vector<uint8_t> row;
    // Expected pixels drop the low bits: 200 >> 3 = 25, 100 >> 2 = 25, 40 >> 3 = 5. Alpha is
    // ignored, so a fully transparent pixel keeps its colour.
    uint16_t first, second;
  } cases[] = {
    { "grey", PNG_COLOR_TYPE_GRAY, 8, { 200, 16 }, rgb565(25, 50, 25), rgb565(2, 4, 2) },
    { "grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, { 200, 0, 16, 255 }, rgb565(25, 50, 25), rgb565(2, 4, 2) },
    { "RGB", PNG_COLOR_TYPE_RGB, 8, { 200, 100, 40, 8, 4, 8 }, rgb565(25, 25, 5), rgb565(1, 1, 1) },
    { "RGB with alpha", PNG_COLOR_TYPE_RGB_ALPHA, 8, { 200, 100, 40, 0, 8, 4, 8, 9 }, rgb565(25, 25, 5), rgb565(1, 1, 1) },
    { "16-bit RGB", PNG_COLOR_TYPE_RGB, 16, { 200, 1, 100, 2, 40, 3, 8, 0, 4, 0, 8, 0 }, rgb565(25, 25, 5), rgb565(1, 1, 1) },
    { "2-bit grey", PNG_COLOR_TYPE_GRAY, 2, { 0xC0 }, rgb565(31, 63, 31), 0 },
    { "palette", PNG_COLOR_TYPE_PALETTE, 8, { 1, 0 }, rgb565(25, 25, 5), rgb565(1, 1, 1) },
  };
  // The bright colour sits at index 1 and the palette row is { 1, 0 }, so indexes must really be
  // looked up.
  const std::vector<png_color> palette = { { 8, 4, 8 }, { 200, 100, 40 } };
  for(const Case& c : cases)
  {
    ASSERT_TRUE(write_png(path("c.png"), 2, 1, c.type, c.depth, { c.row },
                          c.type == PNG_COLOR_TYPE_PALETTE ? palette : std::vector<png_color>{}))
      << c.what;
    SDL_Surface* s = surface(4, 4, 0xFFFF);
    ASSERT_EQ(png_read_into_surface(s, path("c.png").c_str()), 1) << c.what;
    EXPECT_EQ(px(s, 0, 0), c.first) << c.what;
    EXPECT_EQ(px(s, 1, 0), c.second) << c.what;
    EXPECT_EQ(px(s, 2, 0), 0xFFFF) << c.what;
  }
}

TEST_F(PngIo, FailedWriteKeepsTheOldFile)
{
  SDL_Surface* s = surface(8, 8, 0x1111);
  ASSERT_EQ(png_write_surface(s, path("keep.png").c_str()), 1);
  const std::string before = read_bytes(path("keep.png"));
  // A regular file stands where the next path needs a directory, so that write cannot succeed.
  write_bytes(path("file"), "x");
  EXPECT_EQ(png_write_surface(s, path("file/x.png").c_str()), 0);
  // A null surface must fail without the existing target being emptied.
  EXPECT_EQ(png_write_surface(nullptr, path("keep.png").c_str()), 0);
  EXPECT_EQ(read_bytes(path("keep.png")), before);
}

// Screenshots of earlier runs are never replaced: the next shot takes the first number
// whose file does not exist, past 9 when 0..9 are all taken, and the number left in the
// record (shown by the menu) is the next free one.
TEST_F(PngIo, ScreenshotsNeverReplaceEarlierOnes)
{
  char cwd[4096];
  // The working directory is remembered and set again after the screen is opened, so the rest of
  // the test runs from where it started.
  ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
  ASSERT_TRUE(menutest::open_screen(path("screen")));
  EXPECT_EQ(chdir(cwd), 0);
  frontend_set_clock(nullptr, nullptr);
  // Pointing the home directory at the temporary one makes screenshots land in the files that
  // shot() names. It must be set before ensure_home_dirs.
  copy_field(frontend_settings.home_dir, myDir.c_str());
  ensure_home_dirs();
  auto shot = [&](int n) { return path("scr/screenshot_" + std::to_string(n) + ".png"); };

  // `first` is the number the shot should use, `after` the one left in the settings once it is
  // taken.
  struct Case { std::vector<int> existing; int first; int after; };
  const Case cases[] = {
    { {}, 0, 1 },
    { { 0, 1, 2, 3 }, 4, 5 },
    { { 0, 1, 2, 3, 5 }, 4, 6 },                  // the shot after 4 skips the taken 5
    { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 10, 11 },
  };
  for(const Case& c : cases)
  {
    testpaths::removeTree(path("scr"));
    ensure_home_dirs();
    // Each file's content includes its own number, so a replaced or swapped file is noticed.
    for(int n : c.existing)
      write_bytes(shot(n), "earlier " + std::to_string(n));
    frontend_settings.screenshot_number = next_screenshot_number(0);
    EXPECT_EQ(frontend_settings.screenshot_number, c.first);

    SDL_FillRect(screen_surface(), nullptr, rgb565(0, 0, 31));
    EXPECT_EQ(take_screenshot(), 1);
    EXPECT_EQ(frontend_settings.screenshot_number, c.after) << "after shot " << c.first;
    for(int n : c.existing)
      EXPECT_EQ(read_bytes(shot(n)), "earlier " + std::to_string(n)) << "file " << n << " replaced";
    RawPng raw;
    ASSERT_TRUE(read_raw(shot(c.first), raw));
    EXPECT_EQ(raw.w, 800u);
    EXPECT_EQ(raw.h, 480u);
    // This is the blue byte of the top-left pixel: the screen was filled with blue 31, and 31 << 3
    // = 248.
    EXPECT_EQ(raw.rgb[2], 248);
  }

  // A file that appears after the number was chosen is not replaced either.
  testpaths::removeTree(path("scr"));
  ensure_home_dirs();
  frontend_settings.screenshot_number = next_screenshot_number(0);
  ASSERT_EQ(frontend_settings.screenshot_number, 0);
  // Number 0 is already chosen when its file appears, so take_screenshot has to check again: it
  // moves to 1 and leaves 2 as the next number.
  write_bytes(shot(0), "late");
  EXPECT_EQ(take_screenshot(), 1);
  EXPECT_EQ(read_bytes(shot(0)), "late");
  struct stat st;
  EXPECT_EQ(stat(shot(1).c_str(), &st), 0);
  EXPECT_EQ(frontend_settings.screenshot_number, 2);
}

}  // namespace
