#include "TIASound.hpp"

#include <benchmark/benchmark.h>

#include <vector>

// One second of stereo sound as the audio callback produces it: 512-frame fragments
// at 44100 Hz from 31400 ticks, both channels busy (square wave and 9-bit noise).
// Target: at most 2 ms of CPU per second of sound.
static void BM_OneSecondStereo(benchmark::State& state)
{
  const uInt32 outRate = uInt32(state.range(0));
  TIASound s(outRate, 31400, 2);
  s.setRegister(0x15, 4);
  s.setRegister(0x17, 9);
  s.setRegister(0x19, 12);
  s.setRegister(0x16, 8);
  s.setRegister(0x18, 3);
  s.setRegister(0x1A, 15);
  std::vector<uInt8> fragment(2 * 512);
  for(auto _: state)
  {
    for(uInt32 done = 0; done < outRate; done += 512)
    {
      s.generateSamples(fragment.data(), 512);
      benchmark::DoNotOptimize(fragment.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetLabel("one second of stereo per iteration");
}
BENCHMARK(BM_OneSecondStereo)->Arg(44100)->Arg(31400)->Arg(22050)->Unit(benchmark::kMicrosecond);
