#include "SoundStream.hpp"

#include <benchmark/benchmark.h>

#include <vector>

// One second of the sound path at 48 kHz as the device takes it (512-frame requests):
// the chip at its clock, band-limited steps, the mix to 16 bits, the rate control. Both
// channels busy (a square wave and 9-bit noise at high pitches, the most steps a
// second); range(0) writes a second: 60 (a register a frame) or 15720 (a sample player
// writing AUDV every scanline). Target: at most 20 ms of CPU per second of sound (2 % of
// a core).
static void BM_OneSecondAt48k(benchmark::State& state)
{
  const int writesPerSecond = int(state.range(0));
  const int channels = int(state.range(1));
  SoundStream s;
  s.configure(48000, uInt32(channels), 512);
  const int perFrame = writesPerSecond / 60;
  const Int32 frameCycles = 262 * 76;
  s.registerWrite(0x15, 4, 0);
  s.registerWrite(0x17, 1, 0);
  s.registerWrite(0x16, 8, 0);
  s.registerWrite(0x18, 0, 0);
  s.registerWrite(0x1A, 15, 0);
  std::vector<Int16> fragment(512 * channels);
  for(auto _: state)
  {
    // 60 frames (800 samples each) and 94 requests: a second; the frames keep a
    // fragment ahead of the requests, as the emulation does.
    int frames = 0;
    for(int request = 0; request < 94; ++request)
    {
      while(frames * 800 < (request + 2) * 512)
      {
        for(int i = 0; i < perFrame; ++i)
          s.registerWrite(0x19, uInt8(i & 15), Int32(i) * frameCycles / perFrame);
        s.shiftCycleBase(-frameCycles);
        ++frames;
      }
      s.pull(fragment.data(), 512);
      benchmark::DoNotOptimize(fragment.data());
    }
  }
  state.SetLabel("one second of sound per iteration");
}
BENCHMARK(BM_OneSecondAt48k)->Args({ 60, 1 })->Args({ 15720, 1 })->Args({ 60, 2 })
    ->Unit(benchmark::kMicrosecond);
