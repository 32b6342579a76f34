// Whole-program CPU tests: Klaus Dormann's functional test and Bruce Clark's decimal
// test (testdata/cpu/dormann, see its README), on flat 64 KiB RAM served through direct
// pointers, run by both interpreters.
#include "CpuTestBus.hpp"
#include "M6502High.hpp"
#include "M6502Low.hpp"
#include "System.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

struct Machine
{
  std::unique_ptr<System> system;
  cputest::FlatRam* ram = nullptr;
  M6502* cpu = nullptr;
};

Machine makeMachine(bool high)
{
  Machine m;
  m.system = std::make_unique<System>(16, 6);
  m.ram = new cputest::FlatRam;
  m.system->attach(m.ram);
  m.cpu = high ? static_cast<M6502*>(new M6502High(1)) : static_cast<M6502*>(new M6502Low(1));
  m.system->attach(m.cpu);
  return m;
}

// Runs until the program sits in a self-loop (an instruction that leaves PC where it
// was). Returns that address, or -1 when `limit` instructions pass without one.
long runToSelfLoop(M6502& cpu, uInt64 limit, uInt64& executed)
{
  executed = 0;
  while(executed < limit)
  {
    EXPECT_TRUE(cpu.execute(4096));
    const uInt16 before = cpu.pc();
    EXPECT_TRUE(cpu.execute(1));
    executed += 4097;
    if(cpu.pc() == before)
      return before;
  }
  return -1;
}

class CpuPrograms : public ::testing::TestWithParam<bool>
{
  protected:
    const char* cpuName() const { return GetParam() ? "M6502High" : "M6502Low"; }
};

TEST_P(CpuPrograms, DormannFunctionalTestReachesItsSuccessLoop)
{
  const std::vector<uint8_t> image =
      testpaths::readFile(testpaths::testdata("cpu/dormann/6502_functional_test.bin"));
  ASSERT_EQ(image.size(), 65536u);
  Machine m = makeMachine(GetParam());
  m.ram->loadImage(image, 0x0000);
  m.cpu->reset();
  m.cpu->setPC(0x0400);

  uInt64 executed = 0;
  const long trap = runToSelfLoop(*m.cpu, 200000000ull, executed);
  const uInt8 testNumber = m.ram->data()[0x0200];
  char where[80];
  std::snprintf(where, sizeof(where), "%s trapped at $%04lX in test $%02X", cpuName(), trap, testNumber);
  EXPECT_EQ(trap, 0x3469) << where;
  std::printf("%s: %s after about %llu instructions\n", cpuName(),
              trap == 0x3469 ? "passed" : where, (unsigned long long)executed);
}

// Bruce Clark's decimal test. It ends when PC reaches $024B; the byte there (an end
// marker for another CPU) is replaced by BRK, whose vector points at a JMP to itself,
// so the runner stops; the pushed return address proves the stop came from $024B.
// $000B (ERROR) holds 0 on success; on failure the zero page holds the operands
// N1/N2, the decimal result DA and flags DNVZC and the binary flags HNVZC of the case.
struct DecimalOutcome
{
  uInt8 error;
  uInt8 n1, n2;
  bool carryIn;      // the test runs with carry set (Y = 1) first, then clear
  uInt8 da, dnvzc, hnvzc;
};

struct Patch
{
  uInt16 address;
  uInt8 value;
};

DecimalOutcome runDecimalTest(bool high, const char* file, const std::vector<Patch>& patches = {})
{
  const std::vector<uint8_t> image = testpaths::readFile(testpaths::testdata(file));
  EXPECT_GT(image.size(), 0x4Bu);
  Machine m = makeMachine(high);
  uInt8* ram = m.ram->data();
  m.ram->loadImage(image, 0x0200);
  for(const Patch& p : patches)
    ram[p.address] = p.value;
  ram[0x024B] = 0x00;                                          // BRK
  ram[0xFFFE] = 0x00; ram[0xFFFF] = 0xF0;                      // -> $F000
  ram[0xF000] = 0x4C; ram[0xF001] = 0x00; ram[0xF002] = 0xF0;  // JMP $F000
  m.cpu->reset();
  m.cpu->setPC(0x0200);
  uInt64 executed = 0;
  EXPECT_EQ(runToSelfLoop(*m.cpu, 100000000ull, executed), 0xF000);
  const uInt16 sp = m.cpu->sp();
  const uInt16 pushed = uInt16(ram[0x0100 + ((sp + 2) & 0xFF)] | (ram[0x0100 + ((sp + 3) & 0xFF)] << 8));
  EXPECT_EQ(pushed, 0x024D) << "the BRK that stopped the test was not the one at $024B";
  return DecimalOutcome{ram[0x0B], ram[0x00], ram[0x01], m.cpu->y() == 1, ram[0x04], ram[0x05], ram[0x03]};
}

TEST_P(CpuPrograms, ClarkDecimalTestPassesOnResultAndCarry)
{
  // Every operand pair, invalid BCD included: A and C follow the chip.
  const DecimalOutcome r = runDecimalTest(GetParam(), "cpu/dormann/6502_decimal_test_default_at0200.bin");
  EXPECT_EQ(r.error, 0) << cpuName() << " failed at N1=$" << std::hex << int(r.n1) << " N2=$" << int(r.n2)
                        << " carry " << r.carryIn;
}

// The all-flags build also checks N, V and Z against the chip, which takes them from
// intermediate sums (N and V from the high digit before its correction, Z from the
// binary sum). This CPU takes N and Z from the decimal result and V from the result's
// sign against both operands, so the build fails on purpose. The first failure is
// $99 + $00 with carry set: the result $00 (C set) matches, but the chip gives N set
// and Z clear (binary sum $9A) where this CPU gives N clear and Z set.
TEST_P(CpuPrograms, ClarkDecimalTestAllFlagsBuildFailsOnPurposeAtFirstNZDifference)
{
  const DecimalOutcome r = runDecimalTest(GetParam(), "cpu/dormann/6502_decimal_test_allflags_at0200.bin");
  EXPECT_EQ(r.error, 1);
  EXPECT_EQ(r.n1, 0x99);
  EXPECT_EQ(r.n2, 0x00);
  EXPECT_TRUE(r.carryIn);
  EXPECT_EQ(r.da, 0x00);
  EXPECT_EQ(r.dnvzc & 0x83, 0x03) << "decimal flags: N clear, Z set, C set";
  EXPECT_EQ(r.hnvzc & 0x82, 0x80) << "binary flags the chip reports: N set, Z clear";
}

// Which of the three checks this CPU fails, each run alone (the other two disabled by
// masking their AND to 0): the observed outcomes, pinned so that a change of the
// decimal flag rules shows up here.
TEST(CpuDecimalFlags, AllFlagsBuildWithOneFlagCheckedAtATime)
{
  // In the all-flags build the N, V and Z checks are "AND #$80", "AND #$40",
  // "AND #$02" at $02D1, $02D9 and $02E1.
  const std::vector<uint8_t> image =
      testpaths::readFile(testpaths::testdata("cpu/dormann/6502_decimal_test_allflags_at0200.bin"));
  ASSERT_GT(image.size(), 0xE2u);
  ASSERT_EQ(image[0xD0], 0x29); ASSERT_EQ(image[0xD1], 0x80);
  ASSERT_EQ(image[0xD8], 0x29); ASSERT_EQ(image[0xD9], 0x40);
  ASSERT_EQ(image[0xE0], 0x29); ASSERT_EQ(image[0xE1], 0x02);
  const Patch noN{0x02D1, 0}, noV{0x02D9, 0}, noZ{0x02E1, 0};

  // Observed: each of the three fails. N and Z first differ at ADC $99 + $00 + 1
  // (result $00: this CPU N clear, Z set; the chip N set, Z clear). V first differs at
  // SBC $00 - $01 with carry set (result $99: this CPU sets V because the result's sign
  // differs from both operands; the chip clears it, as the binary difference $FF has
  // no signed overflow).
  struct Variant
  {
    const char* flag;
    std::vector<Patch> patches;
    uInt8 n1, n2, da;
    int flagBit;      // the checked flag's bit in DNVZC
    bool thisCpuSets;
  };
  const Variant variants[] = {
    {"N", {noV, noZ}, 0x99, 0x00, 0x00, 0x80, false},
    {"V", {noN, noZ}, 0x00, 0x01, 0x99, 0x40, true},
    {"Z", {noN, noV}, 0x99, 0x00, 0x00, 0x02, true},
  };
  for(const Variant& v : variants)
  {
    SCOPED_TRACE(std::string("only ") + v.flag + " checked");
    const DecimalOutcome r = runDecimalTest(true, "cpu/dormann/6502_decimal_test_allflags_at0200.bin", v.patches);
    EXPECT_EQ(r.error, 1);
    EXPECT_EQ(r.n1, v.n1);
    EXPECT_EQ(r.n2, v.n2);
    EXPECT_TRUE(r.carryIn);
    EXPECT_EQ(r.da, v.da);
    EXPECT_EQ((r.dnvzc & v.flagBit) != 0, v.thisCpuSets);
    EXPECT_EQ((r.hnvzc & v.flagBit) != 0, !v.thisCpuSets) << "the binary flags (what the chip reports) differ";
  }
}

INSTANTIATE_TEST_SUITE_P(BothInterpreters, CpuPrograms, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "High" : "Low");
                         });

}  // namespace
