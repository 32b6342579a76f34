// Frames per second of the whole machine (CPU, RIOT, TIA, cartridge) running a busy
// kernel: 192 lines with every object enabled, an HMOVE and a dozen TIA writes per line
// (tools/roms/tia_busy.asm), so the TIA draws many short spans of many object sets.
// A second case runs the same machine on a plain background kernel for comparison.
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

std::vector<uInt8> readRom(const std::string& name)
{
  std::ifstream in(std::string(VCS_ROM_DIR) + "/" + name + ".bin", std::ios::binary);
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

void runFrames(benchmark::State& state, const char* kernel)
{
  const std::vector<uInt8> rom = readRom(kernel);
  if(rom.size() != 4096)
  {
    state.SkipWithError("kernel ROM missing: build the rom targets first");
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

void BM_BusyKernelFrame(benchmark::State& state) { runFrames(state, "tia_busy"); }
void BM_PlainKernelFrame(benchmark::State& state) { runFrames(state, "tia_phase"); }

}  // namespace

BENCHMARK(BM_BusyKernelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainKernelFrame)->Unit(benchmark::kMicrosecond);
