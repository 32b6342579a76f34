// Emulated instructions per second of both interpreters on the console's bus shape:
// 13 address lines, 64-byte pages, RAM pages with direct read and write pointers, ROM
// pages with a direct read pointer only. The program is a tight loop of the kind a
// game kernel runs: zero-page and indexed loads and stores, arithmetic, a
// read-modify-write, a subroutine call and a branch.
#include "Device.hpp"
#include "M6502High.hpp"
#include "M6502Low.hpp"
#include "System.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

class BenchMemory : public Device
{
  public:
    explicit BenchMemory(const uInt8* program, size_t size)
    {
      std::memset(myRam, 0, sizeof(myRam));
      std::memset(myRom, 0xEA, sizeof(myRom));
      std::memcpy(myRom, program, size);
      myRom[0xFFC] = 0x00;   // reset vector $F000
      myRom[0xFFD] = 0xF0;
    }
    const char* name() const override { return "BenchMemory"; }
    void reset() override {}
    void install(System& system) override
    {
      mySystem = &system;
      for(uInt16 page = 0; page < 0x1000 / 64; ++page)
      {
        PageAccess ram;
        ram.directPeekBase = ram.directPokeBase = &myRam[page * 64];
        ram.device = this;
        system.setPageAccess(page, ram);
        PageAccess rom;
        rom.directPeekBase = &myRom[page * 64];
        rom.device = this;
        system.setPageAccess(uInt16(0x1000 / 64 + page), rom);
      }
    }
    bool save(Serializer&) override { return true; }
    bool load(Deserializer&) override { return true; }
    uInt8 peek(uInt16 address) override { return myRom[address & 0x0FFF]; }
    void poke(uInt16, uInt8) override {}

  private:
    uInt8 myRam[0x1000];
    uInt8 myRom[0x1000];
};

const uInt8 kProgram[] = {
  0xA2, 0x00,         // F000 LDX #0
  0xB5, 0x80,         // F002 LDA $80,X
  0x69, 0x01,         // F004 ADC #1
  0x95, 0x80,         // F006 STA $80,X
  0xBD, 0x00, 0xF1,   // F008 LDA $F100,X
  0x45, 0x81,         // F00B EOR $81
  0x85, 0x81,         // F00D STA $81
  0xE6, 0x82,         // F00F INC $82
  0x20, 0x20, 0xF0,   // F011 JSR $F020
  0xE8,               // F014 INX
  0xD0, 0xEB,         // F015 BNE $F002
  0x4C, 0x00, 0xF0,   // F017 JMP $F000
  0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA,
  0x60,               // F020 RTS
};

template<class Cpu>
void runCpu(benchmark::State& state)
{
  System system(13, 6);
  system.attach(new BenchMemory(kProgram, sizeof(kProgram)));
  Cpu* cpu = new Cpu(1);
  system.attach(cpu);
  system.reset();
  const uInt32 budget = 25000;   // one frame's instruction budget
  uInt64 instructions = 0;
  for(auto _ : state)
  {
    if(!cpu->execute(budget))
      state.SkipWithError("execute failed");
    instructions += budget;
    system.resetCycles();
  }
  state.counters["instructions"] = benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
}

void BM_M6502Low(benchmark::State& state) { runCpu<M6502Low>(state); }
void BM_M6502High(benchmark::State& state) { runCpu<M6502High>(state); }

BENCHMARK(BM_M6502Low);
BENCHMARK(BM_M6502High);

}  // namespace
