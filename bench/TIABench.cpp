// Frames per second of the whole machine (CPU, RIOT, TIA, cartridge) running a busy
// kernel: 192 lines with every object enabled, an HMOVE and a dozen TIA writes per line
// (tools/roms/tia_busy.asm), so the TIA draws many short spans of many object sets.
// For comparison: the same machine on a plain background kernel and on a real program.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Cartridge.hpp"
#include "Console.hpp"
#include "Event.hpp"
#include "M6502High.hpp"
#include "M6532.hpp"
#include "Properties.hpp"
#include "Settings.hpp"
#include "System.hpp"
#include "TIA.hpp"

namespace {

std::vector<uInt8> readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The console's parts, attached in the console's order.
struct Machine
{
  explicit Machine(const std::vector<uInt8>& rom)
    : settings(nullptr)
  {
    Properties properties;
    properties.set("Cartridge.Type", "4K");
    console.reset(new Console(nullptr, event, properties));
    system.reset(new System(13, 6));
    system->attach(new M6502High(1));
    system->attach(static_cast<Device*>(new M6532(*console)));
    tia = new TIA(*console, settings);
    system->attach(tia);
    system->attach(static_cast<Device*>(Cartridge::build(rom.data(), uInt32(rom.size()), console->properties())));
    system->reset();
  }

  Settings settings;
  Event event;
  std::unique_ptr<Console> console;
  std::unique_ptr<System> system;
  TIA* tia = nullptr;
};

void runFrames(benchmark::State& state, const std::string& path)
{
  const std::vector<uInt8> rom = readFile(path);
  if(rom.size() != 4096)
  {
    state.SkipWithError(("missing 4K image " + path + " (build the rom targets first)").c_str());
    return;
  }
  Machine machine(rom);
  machine.tia->emulateFrame();
  for(auto _ : state)
  {
    machine.tia->emulateFrame();
    benchmark::DoNotOptimize(machine.tia->currentFrame()[160 * 100]);
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["lines"] = machine.tia->lastFrameLines();
}

std::string kernel(const char* name) { return std::string(VCS_ROM_DIR) + "/" + name + ".bin"; }

void BM_BusyKernelFrame(benchmark::State& state) { runFrames(state, kernel("tia_busy")); }
void BM_PlainKernelFrame(benchmark::State& state) { runFrames(state, kernel("tia_phase")); }
// A real program: the bouncing-ball demo from the test material.
void BM_Boing26Frame(benchmark::State& state)
{
  runFrames(state, std::string(VCS_TESTDATA_DIR) + "/homebrew/boing26/boing26.bin");
}

}  // namespace

BENCHMARK(BM_BusyKernelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainKernelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Boing26Frame)->Unit(benchmark::kMicrosecond);
