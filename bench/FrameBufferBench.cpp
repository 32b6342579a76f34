// Drawing one 160 x 210 frame into the 800 x 480 16-bit screen, for each render mode
// (4x2, 5x2) and flicker mode (none, simple, average, phosphor). Target: well under
// 0.5 ms per frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <random>

#include "FrameBufferSoft.hpp"
#include "../tests/support/FrameHost.hpp"
#include "../tests/support/FrameSource.hpp"
#include "OSystemHeadless.hpp"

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

void drawFrame(benchmark::State& state)
{
  bool enlarged = state.range(0) != 0;
  int flicker = int(state.range(1));
  SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 480, 16, 0xF800, 0x07E0, 0x001F, 0);
  FrameHost host(screen);
  host.flicker = flicker;
  OSystemHeadless osystem;
  osystem.setScreenDimensions(800, 480);
  FrameSource source(160, 210);
  fillPicture(source);
  {
    FrameBufferSoft fb(osystem);
    fb.setHost(&host);
    fb.openVideo();
    fb.setPalette(source.palette());
    fb.setMediaSource(&source);
    for(auto _ : state)
    {
      if(enlarged)
        fb.renderEnlarged();
      else
        fb.renderNormal();
      benchmark::DoNotOptimize(screen->pixels);
      benchmark::ClobberMemory();
    }
  }
  static const char* const names[] = { "none", "simple", "average", "phosphor" };
  state.SetLabel(std::string(enlarged ? "5x2 " : "4x2 ") + names[flicker]);
  SDL_FreeSurface(screen);
}

BENCHMARK(drawFrame)->ArgsProduct({ { 0, 1 }, { 0, 1, 2, 3 } })->Unit(benchmark::kMicrosecond);

}  // namespace
