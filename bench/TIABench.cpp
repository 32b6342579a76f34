// Frames per second of the whole machine (CPU, RIOT, TIA, cartridge) running a busy
// kernel: 192 lines with every object enabled, an HMOVE and a dozen TIA writes per line
// (tools/roms/tia_busy.asm), so the TIA draws many short spans of many object sets.
// For comparison: the same machine on a plain background kernel and on a real program,
// and the span drawing alone for a few object sets.
#include <benchmark/benchmark.h>

#include <algorithm>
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
    tia = new TIA(*console, settings.getString("palette"));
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

// The span drawers alone: a program that only counts lines with WSYNC (so every line
// is drawn as two spans, one per half) under a fixed set of objects. Argument: the
// object set (TIA object bits); 0, the background alone, is the cost of the machine
// and the line loop around the drawing. The playfield has a pattern, the missiles and
// the ball are a few pixels wide, and each missile lies over its player, as in games.
std::vector<uInt8> lineCounter()
{
  std::vector<uInt8> rom(4096, 0xEA);
  const uInt8 program[] = {
    0xA9, 0x02, 0x85, 0x00,               // LDA #2, STA VSYNC
    0x85, 0x02, 0x85, 0x02, 0x85, 0x02,   // three lines of it
    0xA9, 0x00, 0x85, 0x00,               // LDA #0, STA VSYNC
    0xA0, 0x00,                           // LDY #0: 256 lines
    0x85, 0x02, 0x88, 0xD0, 0xFB,         // STA WSYNC, DEY, BNE
    0x4C, 0x00, 0xF0                      // JMP $F000
  };
  std::copy(program, program + sizeof(program), rom.begin());
  rom[0xFFC] = 0x00; rom[0xFFD] = 0xF0;
  rom[0xFFE] = 0x00; rom[0xFFF] = 0xF0;
  return rom;
}

void BM_SpanDrawing(benchmark::State& state)
{
  const uInt32 objects = uInt32(state.range(0));
  Machine machine(lineCounter());
  System& system = *machine.system;
  auto write = [&](uInt8 reg, uInt8 value) { system.poke(reg, value); };
  write(0x09, 0x02); write(0x08, 0x44); write(0x06, 0x86); write(0x07, 0xC8);
  // Positions: each reset this many CPU cycles (3 pixels each) after the one before.
  const uInt8 resets[5] = { 0x10, 0x12, 0x11, 0x13, 0x14 };   // P0 M0 P1 M1 BL
  const uInt32 gaps[5] = { 30, 2, 12, 1, 8 };
  for(uInt32 k = 0; k < 5; ++k)
  {
    system.incrementCycles(gaps[k]);
    write(resets[k], 0);
  }
  write(0x04, 0x20);   // NUSIZ0: one copy, missile 4 wide
  write(0x05, 0x11);   // NUSIZ1: two close copies, missile 2 wide
  write(0x0A, 0x21);   // CTRLPF: reflected, ball 4 wide
  if(objects & TIA::PFBit) { write(0x0D, 0x50); write(0x0E, 0xA5); write(0x0F, 0x3C); }
  if(objects & TIA::P0Bit) write(0x1B, 0xA5);
  if(objects & TIA::P1Bit) write(0x1C, 0x7E);
  if(objects & TIA::M0Bit) write(0x1D, 0x02);
  if(objects & TIA::M1Bit) write(0x1E, 0x02);
  if(objects & TIA::BLBit) write(0x1F, 0x02);
  machine.tia->emulateFrame();
  if((machine.tia->objectBits() & 0x3F) != objects)
  {
    state.SkipWithError("the objects were not set up");
    return;
  }
  for(auto _ : state)
  {
    machine.tia->emulateFrame();
    benchmark::DoNotOptimize(machine.tia->currentFrame()[160 * 100]);
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_SpanDrawing)->Unit(benchmark::kMicrosecond)
  ->Arg(0)->Arg(TIA::PFBit)->Arg(TIA::M0Bit)->Arg(TIA::P0Bit | TIA::P1Bit)
  ->Arg(TIA::PFBit | TIA::M0Bit)->Arg(TIA::PFBit | TIA::M0Bit | TIA::M1Bit)->Arg(0x3F);
BENCHMARK(BM_BusyKernelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainKernelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Boing26Frame)->Unit(benchmark::kMicrosecond);
