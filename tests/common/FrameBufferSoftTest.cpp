// The software frame buffer: where the scaled picture lands (4x2, 5x2, 2x1), the four
// flicker modes, clipping of pictures that do not fit, frames drawn only where they
// changed, and the frame driver's skipping, pacing, frame-rate meter and screenshot
// countdown against a made-up clock.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "FrameBufferSoft.hpp"
#include "FrameHost.hpp"
#include "FrameSource.hpp"
#include "OSystemHeadless.hpp"

namespace {

const uInt16 kSentinel = 0xBEEF;

class FrameBufferSoftTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
      screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 480, 16, 0xF800, 0x07E0, 0x001F, 0);
      ASSERT_NE(screen, nullptr);
      host.reset(new FrameHost(screen));
      osystem.setScreenDimensions(800, 480);
      fb.reset(new FrameBufferSoft(osystem));
      fb->setHost(host.get());
      ASSERT_TRUE(fb->openVideo());
      fill(kSentinel);
    }
    void TearDown() override
    {
      fb.reset();
      SDL_FreeSurface(screen);
    }

    // Palette whose 5-6-5 images are all different: index i -> (i, 255 - i, i / 2) rounded.
    void usePalette(FrameSource& src)
    {
      for(int i = 0; i < 256; ++i)
        src.colors[i] = (uInt32(i) << 16) | (uInt32(255 - i) << 8) | uInt32((i * 5) & 0xFF);
      fb->setPalette(src.colors);
      fb->setMediaSource(&src);
    }
    void fill(uInt16 v)
    {
      for(int y = 0; y < screen->h; ++y)
        for(int x = 0; x < screen->w; ++x)
          pixel(x, y) = v;
    }
    uInt16& pixel(int x, int y)
    {
      return reinterpret_cast<uInt16*>(static_cast<uInt8*>(screen->pixels) + y * screen->pitch)[x];
    }
    uInt16 table(uInt8 index) { return uInt16(fb->colorTable()[index]); }

    // Compares the whole screen with the picture scaled kx x 2 at (x0, y0), source
    // rows from firstRow on; everything else must still hold the sentinel.
    void expectPicture(FrameSource& src, int kx, int x0, int y0, uInt32 firstRow, uInt32 rows,
                       uInt32 firstCol, uInt32 cols)
    {
      int bad = 0;
      for(int y = 0; y < screen->h && bad < 5; ++y)
      {
        for(int x = 0; x < screen->w && bad < 5; ++x)
        {
          uInt16 want = kSentinel;
          if(x >= x0 && x < x0 + int(cols) * kx && y >= y0 && y < y0 + 2 * int(rows))
            want = table(src.cur(firstRow + (y - y0) / 2, firstCol + (x - x0) / kx));
          if(pixel(x, y) != want)
          {
            ADD_FAILURE() << "pixel (" << x << "," << y << ") = " << std::hex << pixel(x, y)
                          << " want " << want;
            ++bad;
          }
        }
      }
    }

    OSystemHeadless osystem;
    SDL_Surface* screen = nullptr;
    std::unique_ptr<FrameHost> host;
    std::unique_ptr<FrameBufferSoft> fb;
};

TEST(FrameBufferPlacement, CentresAndClipsEquallyOnBothSides)
{
  struct Case { uInt32 w, h, scale; uInt32 firstRow, rows, y, firstCol, cols, x; };
  const Case cases[] = {
    { 160, 210, 4, 0, 210, 30, 0, 160, 80 },     // NTSC, normal: rows 30..449, columns 80..719
    { 160, 210, 5, 0, 210, 30, 0, 160, 0 },      // enlarged fills all 800 columns
    { 160, 250, 4, 5, 240, 0, 0, 160, 80 },      // PAL: 5 lines dropped at the top and bottom
    { 160, 251, 4, 5, 240, 0, 0, 160, 80 },      // odd excess: one more dropped at the bottom
    { 159, 200, 5, 0, 200, 40, 0, 159, 2 },      // odd width
    { 250, 100, 4, 0, 100, 140, 25, 200, 0 },    // too wide for 4x: 25 columns off each side
    { 170, 100, 5, 0, 100, 140, 5, 160, 0 },
    { 0, 0, 4, 0, 0, 240, 0, 0, 400 },
  };
  for(const Case& c : cases)
  {
    FrameBufferSoft::Placement p = FrameBufferSoft::place(c.w, c.h, c.scale, 800, 480);
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.scale << "x2");
    EXPECT_EQ(p.firstRow, c.firstRow);
    EXPECT_EQ(p.rows, c.rows);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.firstColumn, c.firstCol);
    EXPECT_EQ(p.columns, c.cols);
    EXPECT_EQ(p.x, c.x);
  }
}

TEST_F(FrameBufferSoftTest, NormalModeDrawsFourByTwoBlocksAndLeavesTheBordersAlone)
{
  FrameSource src(160, 210);
  src.fillPattern();
  usePalette(src);
  fb->renderNormal();
  // Spot checks of the placement: first line at row 30, last at 449, columns 80..719.
  EXPECT_EQ(pixel(80, 30), table(src.cur(0, 0)));
  EXPECT_EQ(pixel(83, 31), table(src.cur(0, 0)));
  EXPECT_EQ(pixel(84, 30), table(src.cur(0, 1)));
  EXPECT_EQ(pixel(719, 449), table(src.cur(209, 159)));
  EXPECT_EQ(pixel(79, 100), kSentinel);
  EXPECT_EQ(pixel(720, 100), kSentinel);
  EXPECT_EQ(pixel(400, 29), kSentinel);
  EXPECT_EQ(pixel(400, 450), kSentinel);
  expectPicture(src, 4, 80, 30, 0, 210, 0, 160);
}

TEST_F(FrameBufferSoftTest, EnlargedModeFillsEveryColumn)
{
  FrameSource src(160, 210);
  src.fillPattern();
  usePalette(src);
  fb->renderEnlarged();
  EXPECT_EQ(pixel(0, 30), table(src.cur(0, 0)));
  EXPECT_EQ(pixel(5, 30), table(src.cur(0, 1)));
  EXPECT_EQ(pixel(799, 449), table(src.cur(209, 159)));
  expectPicture(src, 5, 0, 30, 0, 210, 0, 160);
}

TEST_F(FrameBufferSoftTest, OddWidthInEnlargedModeStaysInsideItsRows)
{
  // 159 x 200 source: the last pixel of each row has no partner; ASan catches a read
  // past the frame, the sentinel check a write past the picture.
  FrameSource src(159, 200);
  src.fillPattern();
  usePalette(src);
  fb->renderEnlarged();
  expectPicture(src, 5, 2, 40, 0, 200, 0, 159);
}

TEST_F(FrameBufferSoftTest, PalPictureIsClippedToTheScreen)
{
  FrameSource src(160, 250);
  src.fillPattern();
  usePalette(src);
  for(int mode = 0; mode < 2; ++mode)
  {
    fill(kSentinel);
    if(mode == 0)
      fb->renderNormal();
    else
      fb->renderEnlarged();
    // Lines 5..244 shown from the very first to the very last screen row.
    EXPECT_EQ(pixel(mode ? 0 : 80, 0), table(src.cur(5, 0)));
    EXPECT_EQ(pixel(mode ? 799 : 719, 479), table(src.cur(244, 159)));
    expectPicture(src, mode ? 5 : 4, mode ? 0 : 80, 0, 5, 240, 0, 160);
  }
}

TEST_F(FrameBufferSoftTest, FlickerModesMixCurrentAndPreviousFrame)
{
  FrameSource src(160, 210);
  // Palette: 0 black, 1 pure red, 2 pure blue, 3 grey.
  src.colors[0] = 0x000000;
  src.colors[1] = 0xFF0000;
  src.colors[2] = 0x0000FF;
  src.colors[3] = 0x808080;
  fb->setPalette(src.colors);
  fb->setMediaSource(&src);
  ASSERT_EQ(table(1), 0xF800);
  ASSERT_EQ(table(2), 0x001F);

  // Columns: (current, previous) pairs.
  const uInt8 pairs[4][2] = { { 0, 1 }, { 1, 0 }, { 2, 1 }, { 3, 3 } };
  for(int i = 0; i < 4; ++i)
  {
    src.cur(0, i) = pairs[i][0];
    src.prev(0, i) = pairs[i][1];
  }
  uInt16 phosphorRedBlue = uInt16(fb->mapRGB(196, 0, 196));  // 0 + 255 * 77 / 100 = 196
  struct Case { int mode; uInt16 want[4]; };
  const Case cases[] = {
    { 0, { 0x0000, 0xF800, 0x001F, table(3) } },                       // none
    { 1, { 0xF800, 0xF800, 0x001F, table(3) } },                       // black shows previous
    { 2, { 0x7800, 0x7800, uInt16(0x7800 + 0x000F), table(3) } },       // channel averages
    { 3, { uInt16(fb->mapRGB(196, 0, 0)), uInt16(fb->mapRGB(196, 0, 0)), phosphorRedBlue, table(3) } },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "flicker mode " << c.mode);
    host->flicker = c.mode;
    fb->renderNormal();
    for(int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(pixel(80 + 4 * i, 30), c.want[i]) << "column " << i;
      EXPECT_EQ(pixel(83 + 4 * i, 31), c.want[i]) << "column " << i;
    }
  }

  // Without a previous frame every mode draws the current frame alone.
  src.hasPrevious = false;
  host->flicker = 1;
  fb->renderNormal();
  EXPECT_EQ(pixel(80, 30), 0x0000);
}

TEST_F(FrameBufferSoftTest, PhosphorTableIsSymmetricBlendTowardsTheBrighterColour)
{
  FrameSource src(1, 1);
  for(int i = 0; i < 256; ++i)
    src.colors[i] = (uInt32(i) << 16) | (uInt32((i * 3) & 0xFF) << 8) | uInt32(255 - i);
  fb->setPalette(src.colors);
  const int pairs[][2] = { { 0, 255 }, { 10, 200 }, { 77, 77 }, { 255, 1 } };
  for(auto& p : pairs)
  {
    int a = p[0], b = p[1];
    auto chan = [](int x, int y) { int lo = std::min(x, y), hi = std::max(x, y); return lo + (hi - lo) * 77 / 100; };
    uInt32 want = fb->mapRGB(uInt8(chan(a, b)), uInt8(chan((a * 3) & 0xFF, (b * 3) & 0xFF)),
                             uInt8(chan(255 - a, 255 - b)));
    EXPECT_EQ(fb->phosphorColor(uInt8(a), uInt8(b)), want) << a << "," << b;
    EXPECT_EQ(fb->phosphorColor(uInt8(b), uInt8(a)), want) << b << "," << a;
  }
}

TEST_F(FrameBufferSoftTest, ThumbnailDrawIsTwoByOneAndNeverWiderThanItsRows)
{
  FrameSource src(160, 210);
  src.fillPattern();
  usePalette(src);
  std::vector<uInt16> buf(320 * 300, kSentinel);
  fb->drawScaled2x1(320, buf.data());
  EXPECT_EQ(buf[0], table(src.cur(0, 0)));
  EXPECT_EQ(buf[1], table(src.cur(0, 0)));
  EXPECT_EQ(buf[2], table(src.cur(0, 1)));
  EXPECT_EQ(buf[209 * 320 + 319], table(src.cur(209, 159)));
  EXPECT_EQ(buf[210 * 320], kSentinel);

  // A destination of 100-pixel rows takes only 50 columns.
  std::vector<uInt16> narrow(100 * 210 + 1, kSentinel);
  fb->drawScaled2x1(100, narrow.data());
  EXPECT_EQ(narrow[99], table(src.cur(0, 49)));
  EXPECT_EQ(narrow[100], table(src.cur(1, 0)));
  EXPECT_EQ(narrow[100 * 210], kSentinel);
}

TEST(FrameBuffer565Table, WidensEachChannelAsTheDisplayShowsIt)
{
  // Each channel's top bits repeated into the low ones (what SDL_GetRGB reads), so white
  // stays white; a plain shift would give 0xF8FCF8.
  struct Case { uInt32 p; uInt32 rgb, bgr; };
  const Case cases[] = {
    { 0x0000, 0x000000, 0x000000 }, { 0xFFFF, 0xFFFFFF, 0xFFFFFF }, { 0xF800, 0xFF0000, 0x0000FF },
    { 0x07E0, 0x00FF00, 0x00FF00 }, { 0x001F, 0x0000FF, 0xFF0000 }, { 0x8410, 0x848284, 0x848284 },
    { 0x0821, 0x080408, 0x080408 }, { 0x7BEF, 0x7B7D7B, 0x7B7D7B },
  };
  SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  SDL_Surface* bgr = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0x0000FF, 0x00FF00, 0xFF0000, 0);
  ASSERT_TRUE(rgb && bgr);
  std::vector<uInt32> toRgb(65536), toBgr(65536);
  FrameBufferSoft::fill565Table(rgb->format, toRgb.data());
  FrameBufferSoft::fill565Table(bgr->format, toBgr.data());
  for(const Case& c : cases)
  {
    EXPECT_EQ(toRgb[c.p], c.rgb) << std::hex << c.p;
    EXPECT_EQ(toBgr[c.p], c.bgr) << std::hex << c.p;
  }
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(bgr);
}

TEST_F(FrameBufferSoftTest, ThirtyTwoBitScreenShowsTheSixteenBitPictureConverted)
{
  FrameSource src(160, 250);   // PAL: clipped at the top and bottom as well
  src.fillPattern();
  for(uInt32 r = 0; r < 250; ++r)
    for(uInt32 c = 0; c < 160; ++c)
      src.prev(r, c) = uInt8((r * 5 + c * 11) & 0xFF);
  for(uInt32 c = 0; c < 160; c += 3)
    src.cur(100, c) = 0;   // black pixels for the simple mode to fill in
  usePalette(src);

  const uInt32 masks[][3] = { { 0xFF0000, 0x00FF00, 0x0000FF }, { 0x0000FF, 0x00FF00, 0xFF0000 } };
  for(const auto& m : masks)
  {
    SDL_Surface* wide = SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 480, 32, m[0], m[1], m[2], 0);
    ASSERT_NE(wide, nullptr);
    std::vector<uInt32> widen(65536);
    FrameBufferSoft::fill565Table(wide->format, widen.data());
    for(int render = 0; render < 2; ++render)
    {
      for(int flicker = 0; flicker < 4; ++flicker)
      {
        SCOPED_TRACE(testing::Message() << "red mask " << std::hex << m[0] << std::dec << ", render mode "
                                        << render << ", flicker mode " << flicker);
        host->flicker = flicker;
        host->surface = screen;
        fill(kSentinel);
        render ? fb->renderEnlarged() : fb->renderNormal();
        host->surface = wide;   // the frame buffer follows the host's screen
        for(int y = 0; y < 480; ++y)
          for(int x = 0; x < 800; ++x)
            reinterpret_cast<uInt32*>(static_cast<uInt8*>(wide->pixels) + y * wide->pitch)[x] = widen[kSentinel];
        render ? fb->renderEnlarged() : fb->renderNormal();
        int wrong = 0;
        for(int y = 0; y < 480; ++y)
          for(int x = 0; x < 800; ++x)
          {
            uInt32 got = reinterpret_cast<uInt32*>(static_cast<uInt8*>(wide->pixels) + y * wide->pitch)[x];
            if(got != widen[pixel(x, y)] && ++wrong <= 3)
              ADD_FAILURE() << "pixel (" << x << "," << y << ") = " << std::hex << got << " want "
                            << widen[pixel(x, y)] << " (5-6-5 " << pixel(x, y) << ")";
          }
        EXPECT_EQ(wrong, 0);
      }
    }
    host->surface = screen;
    fb->renderNormal();   // let go of the surface before it is freed
    SDL_FreeSurface(wide);
  }
}

// ---- frames drawn where they changed ----

// A host's account of its drawing as the test sets it, and what the frame buffer reported.
class RecordingTracker : public FrameBufferSoft::ScreenTracker
{
  public:
    bool takeDrawnOver(FrameBuffer::Rect& box) override
    {
      if(!pending)
        return false;
      box = drawnOver;
      pending = false;
      return true;
    }
    void pictureDrawn(const FrameBuffer::Rect* r, uInt32 count) override { rects.assign(r, r + count); }

    bool pending = false;
    FrameBuffer::Rect drawnOver = { 0, 0, 0, 0 };
    std::vector<FrameBuffer::Rect> rects;
};

// A frame buffer drawing into its own surface of 2 or 4 bytes per pixel.
struct DrawnScreen
{
  DrawnScreen(OSystem& osystem, int bytes, FrameSource& src)
    : surface(bytes == 2 ? SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 480, 16, 0xF800, 0x07E0, 0x001F, 0)
                         : SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 480, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0)),
      host(surface), fb(osystem)
  {
    fb.setHost(&host);
    fb.openVideo();
    fb.setMediaSource(&src);
  }
  ~DrawnScreen() { SDL_FreeSurface(surface); }
  uInt32 at(int x, int y) const
  {
    const uInt8* row = static_cast<const uInt8*>(surface->pixels) + y * surface->pitch;
    return surface->format->BytesPerPixel == 2 ? reinterpret_cast<const uInt16*>(row)[x]
                                               : reinterpret_cast<const uInt32*>(row)[x];
  }
  void put(int x, int y, uInt32 v)
  {
    uInt8* row = static_cast<uInt8*>(surface->pixels) + y * surface->pitch;
    if(surface->format->BytesPerPixel == 2)
      reinterpret_cast<uInt16*>(row)[x] = uInt16(v);
    else
      reinterpret_cast<uInt32*>(row)[x] = v;
  }
  void render() { host.render ? fb.renderEnlarged() : fb.renderNormal(); }

  SDL_Surface* surface;
  FrameHost host;
  FrameBufferSoft fb;
};

TEST_F(FrameBufferSoftTest, TrackedFramesDrawOnlyChangedOrDrawnOverLinesYetMatchAWholeDraw)
{
  // Each step changes the frame, the palette or the screen, or draws over the picture as
  // the host would (and says so); then both frame buffers draw. The tracked one must hold
  // the same picture as the one drawing every line, write nothing outside the
  // rectangles it reports, and report the lines given (picture lines 0..209 on screen
  // rows 30..449; "previous" lines apply to the flicker modes, which blend that frame in).
  struct Step
  {
    const char* what;
    std::function<void(FrameSource&, DrawnScreen&, RecordingTracker&)> change;
    // The lines drawn ({ -1 }: none); in the flicker modes and at 5 x 2, unless empty,
    // the second and third list.
    std::vector<int> lines, linesWithPrevious, linesEnlarged;
    bool all;   // every line instead
  };
  auto scribble = [](DrawnScreen& s, RecordingTracker& t, int x, int y, int w, int h) {
    for(int py = y; py < y + h; ++py)
      for(int px = x; px < x + w; ++px)
        s.put(px, py, 0x1234);
    t.pending = true;
    t.drawnOver = { Int16(x), Int16(y), uInt16(w), uInt16(h) };
  };
  auto range = [](int from, int to) {
    std::vector<int> v;
    for(int i = from; i <= to; ++i)
      v.push_back(i);
    return v;
  };
  const Step steps[] = {
    { "first frame", [](FrameSource&, DrawnScreen&, RecordingTracker&) {}, {}, {}, {}, true },
    { "the same frame again", [](FrameSource&, DrawnScreen&, RecordingTracker&) {}, {}, {}, {}, false },
    { "one pixel of line 100", [](FrameSource& f, DrawnScreen&, RecordingTracker&) { f.cur(100, 17) ^= 0x55; },
      { 100 }, {}, {}, false },
    { "pixels of lines 0, 1, 2 and 209",
      [](FrameSource& f, DrawnScreen&, RecordingTracker&) {
        f.cur(0, 0) ^= 1, f.cur(1, 159) ^= 1, f.cur(2, 80) ^= 1, f.cur(209, 159) ^= 1;
      },
      { 0, 1, 2, 209 }, {}, {}, false },
    { "a pixel of the previous frame's line 50", [](FrameSource& f, DrawnScreen&, RecordingTracker&) { f.prev(50, 3) ^= 1; },
      { -1 }, { 50 }, {}, false },
    { "a message over rows 101..120 of the picture",
      [&](FrameSource&, DrawnScreen& s, RecordingTracker& t) { scribble(s, t, 300, 101, 40, 20); },
      range(35, 45), {}, {}, false },
    { "a counter left of the normal picture, inside the enlarged one",
      [&](FrameSource&, DrawnScreen& s, RecordingTracker& t) { scribble(s, t, 0, 200, 40, 4); },
      { -1 }, { -1 }, { 85, 86 }, false },
    { "a new palette",
      [](FrameSource& f, DrawnScreen& s, RecordingTracker&) {
        f.colors[7] ^= 0x00FF00;
        s.fb.setPalette(f.colors);
      },
      {}, {}, {}, true },
    { "the host's screen replaced",
      [](FrameSource&, DrawnScreen& s, RecordingTracker&) {
        SDL_Surface* fresh = SDL_ConvertSurface(s.surface, s.surface->format, SDL_SWSURFACE);
        SDL_FillRect(fresh, nullptr, 0);
        SDL_FreeSurface(s.surface);
        s.surface = s.host.surface = fresh;
      },
      {}, {}, {}, true },
    { "another flicker mode", [](FrameSource&, DrawnScreen& s, RecordingTracker&) { s.host.flicker = (s.host.flicker + 1) % 4; },
      {}, {}, {}, true },
  };

  for(int bytes : { 2, 4 })
    for(int render = 0; render < 2; ++render)
      for(int flicker = 0; flicker < 4; ++flicker)
      {
        FrameSource src(160, 210);
        src.fillPattern();
        for(uInt32 r = 0; r < 210; ++r)
          for(uInt32 c = 0; c < 160; c += 2)
            src.prev(r, c) = uInt8(r + c);
        for(uInt32 c = 0; c < 160; c += 5)
          src.cur(50, c) = 0;   // black pixels, which the simple mode fills from the previous frame
        for(int i = 0; i < 256; ++i)
          src.colors[i] = (uInt32(i) << 16) | (uInt32(255 - i) << 8) | uInt32((i * 5) & 0xFF);
        DrawnScreen tracked(osystem, bytes, src), whole(osystem, bytes, src);
        RecordingTracker tracker;
        tracked.fb.setScreenTracker(&tracker);
        for(DrawnScreen* s : { &tracked, &whole })
        {
          s->host.render = render;
          s->host.flicker = flicker;
          s->fb.setPalette(src.colors);
        }
        const int x0 = render ? 0 : 80, width = render ? 800 : 640;
        for(const Step& step : steps)
        {
          SCOPED_TRACE(testing::Message() << bytes << " bytes, render " << render << ", flicker " << flicker
                                          << ": " << step.what);
          step.change(src, tracked, tracker);
          whole.host.flicker = tracked.host.flicker;
          whole.fb.setPalette(src.colors);
          std::vector<uInt32> before(800 * 480);
          for(int y = 0; y < 480; ++y)
            for(int x = 0; x < 800; ++x)
              before[y * 800 + x] = tracked.at(x, y);
          tracked.render();
          whole.render();

          std::vector<bool> reported(480, false);
          for(const FrameBuffer::Rect& r : tracker.rects)
          {
            EXPECT_EQ(r.x, x0);
            EXPECT_EQ(r.w, width);
            EXPECT_EQ(r.y % 2, 0);
            for(int y = r.y; y < r.y + r.h; ++y)
              reported[y] = true;
          }
          int wrong = 0;
          for(int y = 0; y < 480; ++y)
            for(int x = 0; x < 800; ++x)
            {
              const bool picture = x >= x0 && x < x0 + width && y >= 30 && y < 450;
              if(picture && tracked.at(x, y) != whole.at(x, y) && ++wrong <= 3)
                ADD_FAILURE() << "pixel (" << x << "," << y << ") = " << std::hex << tracked.at(x, y) << ", want "
                              << whole.at(x, y);
              if(!reported[y] && tracked.at(x, y) != before[y * 800 + x] && ++wrong <= 3)
                ADD_FAILURE() << "pixel (" << x << "," << y << ") written outside the reported rectangles";
            }
          EXPECT_EQ(wrong, 0);

          std::vector<int> want = step.lines;
          if(tracked.host.flicker != 0 && !step.linesWithPrevious.empty())
            want = step.linesWithPrevious;
          if(render && !step.linesEnlarged.empty())
            want = step.linesEnlarged;
          if(step.all)
            want = range(0, 209);
          if(want == std::vector<int>{ -1 })
            want.clear();
          std::vector<int> got;
          for(int line = 0; line < 210; ++line)
            if(reported[30 + 2 * line])
              got.push_back(line);
          EXPECT_EQ(got, want);
        }
        tracked.render();   // nothing changed since: nothing drawn
        EXPECT_TRUE(tracker.rects.empty());
      }
}

TEST_F(FrameBufferSoftTest, InitializeSetsSizesAndInterfaceColours)
{
  fb->initialize("", 320, 210, true);
  EXPECT_EQ(fb->baseDimensions().w, 320);
  EXPECT_EQ(fb->baseDimensions().h, 210);
  EXPECT_EQ(fb->zoom(), 1u);          // the software frame buffer never zooms
  EXPECT_EQ(fb->videoFlags(), 1u);
  EXPECT_EQ(fb->pitch(), 800u);
  EXPECT_EQ(fb->colorTable()[257], fb->mapRGB(0, 0, 0));
  EXPECT_EQ(fb->colorTable()[259], fb->mapRGB(200, 200, 255));
  EXPECT_EQ(fb->colorTable()[262], fb->mapRGB(200, 0, 0));
  ASSERT_NE(fb->rectList(), nullptr);
  EXPECT_EQ(fb->rectList()->capacity(), 512u);
  // cls cleared the screen.
  EXPECT_EQ(pixel(0, 0), 0);
  EXPECT_EQ(pixel(799, 479), 0);
}

TEST(FrameBufferRectList, DoublesWhenFullAndKeepsTheRectangles)
{
  FrameBufferSoft::RectList list(2);
  for(int i = 0; i < 5; ++i)
    list.add(FrameBuffer::Rect{ Int16(i), Int16(2 * i), uInt16(3), uInt16(4) });
  EXPECT_EQ(list.count(), 5u);
  EXPECT_EQ(list.capacity(), 8u);
  EXPECT_EQ(list.rects()[4].x, 4);
  EXPECT_EQ(list.rects()[4].y, 8);
  list.clear();
  EXPECT_EQ(list.count(), 0u);
}

// ---- the frame driver ----

TEST_F(FrameBufferSoftTest, SkippingDrawsOneFrameInKPlusOneButEmulatesEvery)
{
  FrameSource src(160, 210);
  usePalette(src);
  host->skipMax = 2;
  std::vector<int> drawn;
  for(int frame = 1; frame <= 9; ++frame)
  {
    int before = host->flips;
    fb->update();
    if(host->flips != before)
      drawn.push_back(frame);
  }
  EXPECT_EQ(drawn, (std::vector<int>{ 1, 4, 7 }));
  EXPECT_EQ(src.frames, 9);
  EXPECT_EQ(host->inputs, 9);

  // A countdown left from an earlier setting still runs out after the setting went to 0.
  host->skipMax = 5;
  host->countdown = 0;
  fb->update();            // drawn, countdown = 5
  host->skipMax = 0;
  int flips = host->flips;
  for(int i = 0; i < 6; ++i)
    fb->update();
  EXPECT_GT(host->flips, flips);
}

// The wait for the frame's time comes before the input is read: what was read is
// emulated and shown without a wait in between, so a press shows in the next frame.
TEST_F(FrameBufferSoftTest, PacingWaitsBeforeTheInputNotBetweenTheRenderAndTheFlip)
{
  FrameSource src(160, 210);
  usePalette(src);
  host->limit = 60;
  host->tickStep = 100;
  for(int frame = 0; frame < 6; ++frame)
    fb->update();
  ASSERT_EQ(host->flips, 6);
  ASSERT_GE(host->sleeps, 5);
  EXPECT_EQ(host->calls.find("is"), std::string::npos) << host->calls;
  std::string cycle;
  for(char c : host->calls)
    if(c != 's' || cycle.empty() || cycle.back() != 's')
      cycle += c;
  EXPECT_EQ(cycle, "ifsifsifsifsifsif") << host->calls;
}

TEST_F(FrameBufferSoftTest, FrameRateMeterCountsDrawnFramesTimesSkip)
{
  FrameSource src(160, 210);
  usePalette(src);
  host->fps = 1;
  host->skipMax = 2;
  host->now = 5000000;
  // Drawn frames just over 100 ms apart: ten in each measuring second (which ends at
  // the first frame after its deadline), shown as thirty with a skip of 2.
  for(int i = 0; i < 3 * 16; ++i)
  {
    fb->update();
    if(host->flips && host->countdown == host->skipMax)
      host->now += 100001;
  }
  EXPECT_EQ(host->measured, 30);
  EXPECT_EQ(host->fpsDraws, 16);
}

TEST_F(FrameBufferSoftTest, ScreenshotIsTakenAfterTheTenthDrawnFrame)
{
  FrameSource src(160, 210);
  usePalette(src);
  host->shot = 10;
  for(int i = 0; i < 12; ++i)
    fb->update();
  EXPECT_EQ(host->screenshots, 1);
  EXPECT_EQ(host->screenshotAtFlip, 10);
  EXPECT_EQ(host->shot, 0);
}

TEST_F(FrameBufferSoftTest, WithoutAConsoleTheLoopStillReadsInputAndShowsTheScreen)
{
  // No media source: nothing emulated or drawn, but input (the menu) and the flip go on.
  host->limit = 60;
  fb->update();
  fb->update();
  EXPECT_EQ(host->inputs, 2);
  EXPECT_EQ(host->flips, 2);
  EXPECT_EQ(pixel(400, 240), kSentinel);
}

struct PaceCase
{
  Int32 rate;
  uInt32 start;        // clock at the first frame (near the wrap for one case)
  uInt32 oversleep;    // late wake-up of every sleep
};

class FrameBufferPacing : public FrameBufferSoftTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(FrameBufferPacing, AverageRateIsExactAndTheWaitIsSlept)
{
  const PaceCase& c = GetParam();
  host->limit = c.rate;
  host->now = c.start;
  host->oversleep = c.oversleep;
  host->fps = 1;
  const int frames = c.rate * 3;
  for(int i = 0; i <= frames; ++i)
  {
    fb->paceFrame();
    host->flip();
    host->now += 1000;   // a millisecond of work per frame
  }
  // Three seconds of frames take three seconds (to the microsecond), wherever the
  // clock starts and however late each sleep wakes up.
  uInt32 elapsed = host->flipTimes.back() - host->flipTimes.front();
  EXPECT_NEAR(double(elapsed), 3000000.0, double(c.oversleep) + 1.0);
  // Each wait is one sleep, not a spin on the clock.
  EXPECT_LE(host->tickReads, 2 * (frames + 1));
  EXPECT_GE(host->sleeps, frames - 1);
  // Periods stay within a microsecond of 1000000 / rate.
  for(size_t i = 2; i < host->flipTimes.size(); ++i)
  {
    uInt32 period = host->flipTimes[i] - host->flipTimes[i - 1];
    EXPECT_NEAR(double(period), 1000000.0 / c.rate, 1.0 + c.oversleep) << "frame " << i;
  }
  // The meter reads the paced rate itself (a count of the frames up to the first one
  // past a one-second deadline would read one more).
  EXPECT_EQ(host->measured, c.rate);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameBufferPacing, ::testing::Values(
  PaceCase{ 60, 1000, 0 }, PaceCase{ 50, 1000, 0 }, PaceCase{ 60, 0xFFFFFFFFu - 1500000u, 0 },
  PaceCase{ 60, 1000, 80 }, PaceCase{ 7, 123456, 0 }));

TEST_F(FrameBufferSoftTest, PacingRestartsFromNowAfterAStall)
{
  host->limit = 50;
  host->now = 1000000;
  for(int i = 0; i < 5; ++i)
    fb->paceFrame();
  uInt32 beforeStall = host->now;
  host->now += 3000000;                 // three seconds lost
  uInt32 stalled = host->now;
  fb->paceFrame();                      // late: no wait
  EXPECT_EQ(host->now, stalled);
  fb->paceFrame();                      // a whole period after the stalled frame
  EXPECT_EQ(host->now, stalled + 20000);
  fb->paceFrame();
  EXPECT_EQ(host->now, stalled + 40000);
  EXPECT_GT(host->now, beforeStall);
}

TEST_F(FrameBufferSoftTest, NoLimitMeansNoWait)
{
  host->limit = 0;
  host->now = 42;
  for(int i = 0; i < 10; ++i)
    fb->paceFrame();
  EXPECT_EQ(host->sleeps, 0);
  EXPECT_EQ(host->now, 42u);
}

}  // namespace
