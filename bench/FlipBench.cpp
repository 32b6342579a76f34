// The desktop flip: the 800 x 480 picture scaled 1, 2 or 3 times into a 32-bit video
// surface (what a 24-bit display gives), as flip() does: a 32-bit drawing surface is
// copied in blocks, a 5-6-5 one (measured for comparison) goes through the colour table.
// "scale_only" is the scaler's work alone; "window" adds SDL_Flip into a real window
// (needs DISPLAY, e.g. Xvfb :n -screen 0 1920x1080x24; skipped without one).
// Target: at most 1 ms per frame at scale 2.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "scaler.hpp"

namespace {

// A picture like a game's: runs of colours with some black.
std::vector<uint16_t> picture()
{
  std::vector<uint16_t> p(800 * 480);
  for(std::size_t i = 0; i < p.size(); ++i)
    p[i] = uint16_t(((i / 4) % 160) * 409 * ((i / 800) % 7 != 0));
  return p;
}

std::vector<uint32_t> table(const SDL_PixelFormat* format)
{
  std::vector<uint32_t> lut(65536);
  for(uint32_t p = 0; p < 65536; ++p)
  {
    const Uint8 r = Uint8(((p >> 11) & 0x1F) << 3), g = Uint8(((p >> 5) & 0x3F) << 2), b = Uint8((p & 0x1F) << 3);
    lut[p] = format ? SDL_MapRGB(const_cast<SDL_PixelFormat*>(format), r, g, b)
                    : (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
  }
  return lut;
}

std::vector<uint32_t> widened(const std::vector<uint16_t>& src, const std::vector<uint32_t>& lut)
{
  std::vector<uint32_t> wide(src.size());
  for(std::size_t i = 0; i < src.size(); ++i)
    wide[i] = lut[src[i]];
  return wide;
}

void scale_only(benchmark::State& state)
{
  const int s = int(state.range(0));
  const bool from16 = state.range(1) == 16;
  const std::vector<uint16_t> src = picture();
  const std::vector<uint32_t> lut = table(nullptr);
  const std::vector<uint32_t> wide = widened(src, lut);
  std::vector<uint8_t> video(std::size_t(800 * s) * 480 * s * 4);
  for(auto _ : state)
  {
    if(from16)
      scale_picture(src.data(), 800, 800, 480, video.data(), 800 * s * 4, 4, s, lut.data());
    else
      scale_picture(wide.data(), 800, 800, 480, video.data(), 800 * s * 4, s);
    benchmark::DoNotOptimize(video.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(from16 ? "5-6-5" : "32-bit") + " into 32-bit, scale " + std::to_string(s));
}

void window(benchmark::State& state)
{
  const int s = int(state.range(0));
  if(!std::getenv("DISPLAY") || SDL_Init(SDL_INIT_VIDEO) < 0)
  {
    state.SkipWithError("no display");
    return;
  }
  SDL_Surface* video = SDL_SetVideoMode(800 * s, 480 * s, 32, SDL_SWSURFACE);
  if(!video || video->format->BytesPerPixel != 4)
  {
    SDL_Quit();
    state.SkipWithError("no 32-bit window");
    return;
  }
  const std::vector<uint32_t> wide = widened(picture(), table(video->format));
  for(auto _ : state)
  {
    if(SDL_MUSTLOCK(video))
      SDL_LockSurface(video);
    scale_picture(wide.data(), 800, 800, 480, static_cast<uint8_t*>(video->pixels), video->pitch, s);
    if(SDL_MUSTLOCK(video))
      SDL_UnlockSurface(video);
    SDL_Flip(video);
  }
  state.SetLabel("32-bit window, scale " + std::to_string(s));
  SDL_Quit();
}

BENCHMARK(scale_only)->ArgsProduct({ { 1, 2, 3 }, { 32, 16 } })->Unit(benchmark::kMicrosecond);
BENCHMARK(window)->Arg(1)->Arg(2)->Arg(3)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
