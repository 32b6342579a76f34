// Thumb instructions per second of the coprocessor cartridges' ARM core, on a routine
// of the kind their game code runs: a loop over SRAM words with loads, stores, ALU
// operations, shifts, a conditional branch and a BL to a leaf subroutine, in a frame of
// PUSH/POP. The same code runs from flash (decoded once, then taken from the decoded
// records) and from SRAM (decoded as it runs). items_per_second is Thumb instructions.
#include "ArmThumb.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr uInt32 kRamBase = 0x40000000;
constexpr uInt32 kFlashSize = 32768, kRamSize = 8192;
constexpr uInt32 kCode = 0x0100;        // in flash, and at this offset in SRAM
constexpr uInt32 kSource = 0x0400, kDest = 0x0C00, kRounds = 256;

// BL from the first half at `at` to `target`: the two halves.
void bl(std::vector<uInt16>& code, uInt32 at, uInt32 target)
{
  const int32_t halves = (int32_t(target) - int32_t(at + 4)) / 2;
  code.push_back(uInt16(0xF000 | ((halves >> 11) & 0x7FF)));
  code.push_back(uInt16(0xF800 | (halves & 0x7FF)));
}

// r0 = source, r1 = destination, r3 = rounds; r2 returns a checksum.
std::vector<uInt16> routine()
{
  std::vector<uInt16> c = {
    0xB530,            // 00 PUSH {r4, r5, LR}
    0x2200,            // 02 MOVS r2, #0
    0x6804,            // 04 loop: LDR r4, [r0]
    0x1912,            // 06 ADDS r2, r2, r4
    0x08E5,            // 08 LSRS r5, r4, #3
    0x4055,            // 0A EORS r5, r2
    0x600D,            // 0C STR r5, [r1]
    0x3004,            // 0E ADDS r0, #4
    0x3104,            // 10 ADDS r1, #4
  };
  bl(c, kCode + 0x12, kCode + 0x1C);  // 12 BL leaf
  c.push_back(0x3B01);                // 16 SUBS r3, #1
  c.push_back(0xD1F4);                // 18 BNE loop (0x1C - 24 = 0x04)
  c.push_back(0xBD30);                // 1A POP {r4, r5, PC}
  c.push_back(0x7844);                // 1C leaf: LDRB r4, [r0, #1]
  c.push_back(0x2C80);                // 1E CMP r4, #0x80
  c.push_back(0xD200);                // 20 BHS done
  c.push_back(0x3201);                // 22 ADDS r2, #1
  c.push_back(0x4770);                // 24 done: BX LR
  return c;
}

void thumb(benchmark::State& state)
{
  const bool inRam = state.range(0) != 0;
  std::vector<uInt8> flash(kFlashSize, 0), ram(kRamSize, 0);
  const std::vector<uInt16> code = routine();
  uInt8* at = inRam ? ram.data() + kCode : flash.data() + kCode;
  for(size_t i = 0; i < code.size(); ++i)
  {
    at[2 * i] = uInt8(code[i]);
    at[2 * i + 1] = uInt8(code[i] >> 8);
  }
  for(uInt32 i = 0; i < kRounds * 4; ++i)
    ram[kSource + i] = uInt8(i * 37 + 11);
  ArmThumb arm(flash.data(), kFlashSize, ram.data(), kRamBase, kRamSize);
  const uInt32 entry = (inRam ? kRamBase + kCode : kCode) | 1;
  uInt64 instructions = 0;
  for(auto _ : state)
  {
    arm.setReg(1, kRamBase + kDest);
    arm.setReg(3, kRounds);
    const ArmThumb::Stop stop = arm.call(entry, 0x7FF1, kRamBase + kRamSize - 16, kRamBase + kSource, 1u << 30);
    if(stop != ArmThumb::Stop::Returned)
    {
      state.SkipWithError(arm.message().c_str());
      return;
    }
    instructions += arm.instructions();
    benchmark::DoNotOptimize(arm.reg(2));
  }
  state.SetItemsProcessed(int64_t(instructions));
  state.counters["clocks_per_call"] = double(arm.clocks());
}

}  // namespace

BENCHMARK(thumb)->ArgName("sram")->Arg(0)->Arg(1);
