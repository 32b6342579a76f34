// Whole-program CPU tests on flat 64 KiB RAM served through direct pointers, run by both
// interpreters: Klaus Dormann's functional test (testdata/cpu/dormann, see its README),
// and every decimal-mode ADC and SBC operand pair against a digit-by-digit reference.
#include "CpuTestBus.hpp"
#include "M6502High.hpp"
#include "M6502Low.hpp"
#include "System.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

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

// Decimal arithmetic as the chip does it, one digit (nibble) at a time from the low
// digit: a digit sum above 9 is corrected by adding 6 and carries into the next digit;
// a digit difference below 0 is corrected by subtracting 6 and borrows. Digits above 9
// (invalid BCD) go through the same steps, so $0F + $04 + 1 gives $1A. The carry out of
// SBC is the final digit borrow, which equals the borrow of the binary difference.
struct DecimalResult
{
  uInt8 a;
  bool c;
};

DecimalResult referenceAdd(uInt8 a, uInt8 m, bool carryIn)
{
  int carry = carryIn ? 1 : 0;
  int result = 0;
  for(int shift = 0; shift < 8; shift += 4)
  {
    int digit = ((a >> shift) & 0x0F) + ((m >> shift) & 0x0F) + carry;
    carry = digit > 9 ? 1 : 0;
    if(carry)
      digit += 6;
    result |= (digit & 0x0F) << shift;
  }
  return DecimalResult{ uInt8(result), carry != 0 };
}

DecimalResult referenceSubtract(uInt8 a, uInt8 m, bool carryIn)
{
  int borrow = carryIn ? 0 : 1;
  int result = 0;
  for(int shift = 0; shift < 8; shift += 4)
  {
    int digit = ((a >> shift) & 0x0F) - ((m >> shift) & 0x0F) - borrow;
    borrow = digit < 0 ? 1 : 0;
    if(borrow)
      digit -= 6;
    result |= (digit & 0x0F) << shift;
  }
  return DecimalResult{ uInt8(result), borrow == 0 };
}

// Every one of the 256 x 256 x 2 operand pairs of decimal ADC and SBC (immediate), run
// as an instruction. A and C must match the reference; N, Z and V follow this CPU's
// rules for decimal mode: N and Z from the result, V set when the result's sign differs
// from the signs of both operands. The first mismatch of each kind is reported with its
// operands, and the number of mismatches.
TEST_P(CpuPrograms, DecimalAdcAndSbcOverEveryOperandPair)
{
  Machine m = makeMachine(GetParam());
  uInt8* ram = m.ram->data();
  ram[0xFFFC] = 0x00; ram[0xFFFD] = 0x10;
  m.cpu->reset();

  struct Op
  {
    const char* name;
    uInt8 opcode;
    DecimalResult (*reference)(uInt8, uInt8, bool);
    long resultErrors = 0, flagErrors = 0;
    std::string firstResultError, firstFlagError;
  };
  Op ops[] = { { "ADC", 0x69, referenceAdd, 0, 0, "", "" }, { "SBC", 0xE9, referenceSubtract, 0, 0, "", "" } };
  for(Op& op : ops)
    for(int a = 0; a < 256; ++a)
      for(int operand = 0; operand < 256; ++operand)
        for(int carry = 0; carry < 2; ++carry)
        {
          ram[0x1000] = op.opcode;
          ram[0x1001] = uInt8(operand);
          m.cpu->setPC(0x1000);
          m.cpu->setA(uInt8(a));
          m.cpu->PS(uInt8(0x28 | carry));  // D set, bit 5 as read back
          ASSERT_TRUE(m.cpu->execute(1));
          const uInt8 r = m.cpu->a();
          const uInt8 p = m.cpu->PS();
          const DecimalResult want = op.reference(uInt8(a), uInt8(operand), carry != 0);
          char what[128];
          std::snprintf(what, sizeof(what), "%s $%02X, $%02X, carry %d: A $%02X, P $%02X", op.name, a,
                        operand, carry, r, p);
          if(r != want.a || ((p & 0x01) != 0) != want.c)
          {
            if(op.resultErrors++ == 0)
            {
              char wanted[40];
              std::snprintf(wanted, sizeof(wanted), ", want A $%02X carry %d", want.a, want.c ? 1 : 0);
              op.firstResultError = std::string(what) + wanted;
            }
          }
          const bool n = r & 0x80, z = r == 0;
          const bool v = ((a ^ r) & 0x80) && ((operand ^ r) & 0x80);
          if(((p & 0x80) != 0) != n || ((p & 0x02) != 0) != z || ((p & 0x40) != 0) != v || (p & 0x08) == 0)
          {
            if(op.flagErrors++ == 0)
              op.firstFlagError = what;
          }
        }
  for(const Op& op : ops)
  {
    EXPECT_EQ(op.resultErrors, 0) << cpuName() << ": A/C wrong, first " << op.firstResultError;
    EXPECT_EQ(op.flagErrors, 0) << cpuName() << ": N/V/Z/D wrong, first " << op.firstFlagError;
  }
}

// The reference itself, on cases worked by hand.
TEST(DecimalReference, HandWorkedCases)
{
  struct Case { bool add; uInt8 a, m; bool c; uInt8 r; bool cOut; } cases[] = {
    { true, 0x99, 0x01, false, 0x00, true },   // 99 + 1 = 100
    { true, 0x58, 0x46, true, 0x05, true },    // 58 + 46 + 1 = 105
    { true, 0x0F, 0x04, true, 0x1A, false },   // invalid digit: 15 + 4 + 1 = 20 -> $A, carry
    { true, 0xFF, 0xFF, true, 0x55, true },    // $F + $F + 1 = 31 -> 37 = $25: digit 5, carry
    { false, 0x00, 0x01, true, 0x99, false },  // 0 - 1 = -1 -> 99, borrow
    { false, 0x46, 0x12, true, 0x34, true },
    { false, 0x40, 0x13, true, 0x27, true },
    { false, 0x0A, 0x00, true, 0x0A, true },   // invalid digit passes through unchanged
  };
  for(const Case& k : cases)
  {
    const DecimalResult r = k.add ? referenceAdd(k.a, k.m, k.c) : referenceSubtract(k.a, k.m, k.c);
    EXPECT_EQ(r.a, k.r) << (k.add ? "add " : "sub ") << int(k.a) << " " << int(k.m);
    EXPECT_EQ(r.c, k.cOut) << (k.add ? "add " : "sub ") << int(k.a) << " " << int(k.m);
  }
}

INSTANTIATE_TEST_SUITE_P(BothInterpreters, CpuPrograms, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "High" : "Low");
                         });

}  // namespace
