// Drawing one 160 x 210 frame into the 800 x 480 16-bit screen, for each render mode
// (4x2, 5x2) and flicker mode (none, simple, average, phosphor). Target: well under
// 0.5 ms per frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "FrameBufferSoft.hpp"
#include "MediaSource.hpp"
#include "OSystem.hpp"

namespace {

class BenchOSystem : public OSystem
{
  public:
    void mainLoop() override {}
    uInt32 getTicks() override { return 0; }
    void getScreenDimensions(int& w, int& h) override { w = 800; h = 480; }
  protected:
    FrameBuffer* makeFrameBuffer() override { return nullptr; }
    Sound* makeSound() override { return nullptr; }
};

class BenchSource : public MediaSource
{
  public:
    BenchSource() : myCur(160 * 210), myPrev(160 * 210)
    {
      std::mt19937 rng(1);
      for(size_t i = 0; i < myCur.size(); ++i)
      {
        // Mostly runs of one colour with some black, like a game picture.
        myCur[i] = uInt8((i / 7) * 2 % 128 * ((rng() & 7) != 0));
        myPrev[i] = uInt8((i / 5) * 2 % 128);
      }
      for(int i = 0; i < 256; ++i)
        myPalette[i] = uInt32(i * 0x010203) & 0xFFFFFF;
    }
    void emulateFrame() override {}
    const uInt8* currentFrame() const override { return myCur.data(); }
    const uInt8* previousFrame() const override { return myPrev.data(); }
    const uInt32* palette() const override { return myPalette; }
    uInt32 height() const override { return 210; }
    uInt32 width() const override { return 160; }
    uInt32 scanlines() const override { return 262; }
    void setSound(Sound&) override {}

  private:
    std::vector<uInt8> myCur, myPrev;
    uInt32 myPalette[256];
};

class BenchHost : public FrameBuffer::Host
{
  public:
    explicit BenchHost(SDL_Surface* s) : surface(s) {}
    void inputFrame() override {}
    SDL_Surface* screen() override { return surface; }
    uInt32 ticks() override { return 0; }
    void sleep(uInt32) override {}
    Int32 renderMode() override { return 0; }
    Int32 flickerMode() override { return flicker; }
    Int32 speedLimiter() override { return 0; }
    Int32 skipMaxFrame() override { return 0; }
    Int32 viewFps() override { return 0; }
    Int32& skipCountdown() override { return countdown; }
    void setMeasuredFps(Int32) override {}
    Int32& screenshotCountdown() override { return shot; }
    bool keyboardShown() override { return false; }
    void drawKeyboard() override {}
    void drawFrameRate(Int32) override {}
    void flip() override {}
    void takeScreenshot() override {}

    SDL_Surface* surface;
    Int32 flicker = 0, countdown = 0, shot = 0;
};

void drawFrame(benchmark::State& state)
{
  bool enlarged = state.range(0) != 0;
  int flicker = int(state.range(1));
  SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 480, 16, 0xF800, 0x07E0, 0x001F, 0);
  BenchHost host(screen);
  host.flicker = flicker;
  FrameBuffer::setHost(&host);
  BenchOSystem osystem;
  BenchSource source;
  {
    FrameBufferSoft fb(osystem);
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
  FrameBuffer::setHost(nullptr);
  SDL_FreeSurface(screen);
}

BENCHMARK(drawFrame)->ArgsProduct({ { 0, 1 }, { 0, 1, 2, 3 } })->Unit(benchmark::kMicrosecond);

}  // namespace
