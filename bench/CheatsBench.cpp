// What the cheats cost a frame: apply_cheats with ten enabled entries on its own, and a
// whole frame of the machine (tools/roms/cheat_counter.asm) with the cheat step as the
// program runs it, with no cheats and with ten. The goal: no measurable difference.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/frontend/CoreSetup.hpp"
#include "Console.hpp"
#include "MediaSource.hpp"
#include "cheats.hpp"

namespace {

void set_cheats(int count)
{
  cheats_clear_all();
  for(int i = 0; i < count; ++i)
    cheat_set(i, CHEAT_ENABLED, 0x90 + unsigned(i), unsigned(i), "bench");   // RAM the game leaves alone
}

// Runs body(state) on the loaded core with `range(0)` enabled cheats.
template<class Body>
void with_cheats(benchmark::State& state, Body body)
{
  coretest::Core core;
  if(!core.start(false) || !vcs_load_rom((std::string(VCS_ROM_DIR) + "/cheat_counter.bin").c_str()))
    state.SkipWithError("no machine with cheat_counter.bin");
  else
  {
    set_cheats(int(state.range(0)));
    body(state);
    cheats_clear_all();
  }
  core.stop();
}

void BM_ApplyCheats(benchmark::State& state)
{
  with_cheats(state, [](benchmark::State& st) {
    for(auto _ : st)
    {
      apply_cheats();
      benchmark::ClobberMemory();
    }
  });
}
BENCHMARK(BM_ApplyCheats)->Arg(0)->Arg(10);

void BM_FrameWithCheats(benchmark::State& state)
{
  with_cheats(state, [](benchmark::State& st) {
    MediaSource& media = gOSystem->console().mediaSource();
    for(auto _ : st)
    {
      apply_cheats();
      media.emulateFrame();
    }
    st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
  });
}
BENCHMARK(BM_FrameWithCheats)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
