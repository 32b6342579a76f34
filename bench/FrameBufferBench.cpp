// Drawing one 160 x 210 frame into the 800 x 480 screen, 16-bit (5-6-5) and 32-bit, for
// each render mode (4x2, 5x2) and flicker mode (none, simple, average, phosphor).
// Target: well under 0.5 ms per frame.
// shownFrame: the frame's whole way to the display as the program takes it, drawn into
// the frontend's screen and shown with flip(), at the display's own depth (on Xvfb
// -screen 0 1024x768x24 the 32-bit path, x16 the handheld's 16-bit one). It needs DISPLAY
// and a home directory made by scripts/make-home as the working directory (font, skin);
// without them it is skipped. playedFrame: the same in play, where the frontend's frame
// host shows only what changed.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

#include "FrameBufferSoft.hpp"
#include "../tests/support/FrameHost.hpp"
#include "../tests/support/FrameSource.hpp"
#include "OSystemHeadless.hpp"
#include "frontend.hpp"

namespace {

// A game-like picture: mostly runs of one colour with some black.
void fillPicture(FrameSource& source)
{
  std::mt19937 rng(1);
  for(uInt32 r = 0; r < source.height(); ++r)
    for(uInt32 c = 0; c < source.width(); ++c)
    {
      const size_t i = size_t(r) * source.width() + c;
      source.cur(r, c) = uInt8((i / 7) * 2 % 128 * ((rng() & 7) != 0));
      source.prev(r, c) = uInt8((i / 5) * 2 % 128);
    }
  for(int i = 0; i < 256; ++i)
    source.colors[i] = uInt32(i * 0x010203) & 0xFFFFFF;
}

// The frame buffer drawing a game-like picture into one host's screen; the frame buffer
// goes before the headless host it belongs to.
struct BenchFrame
{
  OSystemHeadless osystem;
  FrameSource source{ 160, 210 };
  FrameBufferSoft fb{ osystem };

  explicit BenchFrame(FrameHost& host)
  {
    osystem.setScreenDimensions(800, 480);
    fillPicture(source);
    fb.setHost(&host);
    fb.openVideo();
    fb.setPalette(source.palette());
    fb.setMediaSource(&source);
  }
};

void drawFrame(benchmark::State& state)
{
  bool enlarged = state.range(0) != 0;
  int flicker = int(state.range(1));
  const int bits = int(state.range(2));
  SDL_Surface* screen = bits == 32
                            ? SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 480, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0)
                            : SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 480, 16, 0xF800, 0x07E0, 0x001F, 0);
  FrameHost host(screen);
  host.flicker = flicker;
  {
    BenchFrame frame(host);
    for(auto _ : state)
    {
      if(enlarged)
        frame.fb.renderEnlarged();
      else
        frame.fb.renderNormal();
      benchmark::DoNotOptimize(screen->pixels);
      benchmark::ClobberMemory();
    }
  }
  static const char* const names[] = { "none", "simple", "average", "phosphor" };
  state.SetLabel(std::string(enlarged ? "5x2 " : "4x2 ") + names[flicker] + " " + std::to_string(bits) + "-bit");
  SDL_FreeSurface(screen);
}

BENCHMARK(drawFrame)->ArgsProduct({ { 0, 1 }, { 0, 1, 2, 3 }, { 16, 32 } })->Unit(benchmark::kMicrosecond);

uint32_t still_clock() { return 0; }
void no_sleep(uint32_t) {}

void shownFrame(benchmark::State& state)
{
  if(!std::getenv("DISPLAY") || access("font.ttf", R_OK) != 0 || access("graphics", R_OK) != 0)
  {
    state.SkipWithError("needs DISPLAY and a home directory from scripts/make-home");
    return;
  }
  frontend_set_clock(still_clock, no_sleep);   // no splash wait
  frontend_defaults();
  if(!screen_init())
  {
    state.SkipWithError("no screen");
    return;
  }
  SDL_Surface* screen = screen_surface();
  FrameHost host(screen);
  {
    BenchFrame frame(host);
    for(auto _ : state)
    {
      frame.fb.renderNormal();
      flip();
    }
  }
  state.SetLabel("display " + std::to_string(SDL_GetVideoSurface()->format->BitsPerPixel) +
                 "-bit, screen " + std::to_string(screen->format->BitsPerPixel) + "-bit");
}

BENCHMARK(shownFrame)->Unit(benchmark::kMicrosecond);

// playedFrame: a frame of a game as the program shows it in play, through the frontend's
// frame host: only the lines that changed are drawn and sent (0, 20 of 210 lines as in a
// game where a few objects move, or all of them).
void playedFrame(benchmark::State& state)
{
  if(!std::getenv("DISPLAY") || access("font.ttf", R_OK) != 0 || access("graphics", R_OK) != 0)
  {
    state.SkipWithError("needs DISPLAY and a home directory from scripts/make-home");
    return;
  }
  frontend_set_clock(still_clock, no_sleep);
  frontend_defaults();
  if(!screen_init())
  {
    state.SkipWithError("no screen");
    return;
  }
  const uInt32 changed = uInt32(state.range(0));
  FrameBuffer::Host& host = frontend_frame_host();
  {
    FrameHost unused(nullptr);
    BenchFrame frame(unused);
    frame.fb.setHost(&host);
    frame.fb.setScreenTracker(&frontend_screen_tracker());
    uInt8 step = 0;
    for(auto _ : state)
    {
      ++step;
      for(uInt32 i = 0; i < changed; ++i)
        frame.source.cur(i * 210 / changed, step % 160) ^= 2;
      frame.fb.renderNormal();
      host.flip();
    }
  }
  state.SetLabel(std::to_string(changed) + " lines changed, display " +
                 std::to_string(SDL_GetVideoSurface()->format->BitsPerPixel) + "-bit");
}

BENCHMARK(playedFrame)->Arg(0)->Arg(20)->Arg(210)->Unit(benchmark::kMicrosecond);

}  // namespace
