// The coprocessor cartridges' ARM core: Thumb instructions one by one against values
// worked out by hand from the ARM7TDMI rules, small hand-assembled routines (loops, BL
// calls, stack use, the ARM-state entry stub), faults, and the clock model.
#include "ArmThumb.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Thumb encodings, written out so the tests read like the assembly they run.
constexpr uInt16 lsli(int rd, int rs, int n) { return uInt16(0x0000 | n << 6 | rs << 3 | rd); }
constexpr uInt16 lsri(int rd, int rs, int n) { return uInt16(0x0800 | n << 6 | rs << 3 | rd); }
constexpr uInt16 asri(int rd, int rs, int n) { return uInt16(0x1000 | n << 6 | rs << 3 | rd); }
constexpr uInt16 add3(int rd, int rs, int rn) { return uInt16(0x1800 | rn << 6 | rs << 3 | rd); }
constexpr uInt16 sub3(int rd, int rs, int rn) { return uInt16(0x1A00 | rn << 6 | rs << 3 | rd); }
constexpr uInt16 addi3(int rd, int rs, int i) { return uInt16(0x1C00 | i << 6 | rs << 3 | rd); }
constexpr uInt16 subi3(int rd, int rs, int i) { return uInt16(0x1E00 | i << 6 | rs << 3 | rd); }
constexpr uInt16 movi(int rd, int imm) { return uInt16(0x2000 | rd << 8 | imm); }
constexpr uInt16 cmpi(int rd, int imm) { return uInt16(0x2800 | rd << 8 | imm); }
constexpr uInt16 addi(int rd, int imm) { return uInt16(0x3000 | rd << 8 | imm); }
constexpr uInt16 subi(int rd, int imm) { return uInt16(0x3800 | rd << 8 | imm); }
enum Alu { AND, EOR, LSL, LSR, ASR, ADC, SBC, ROR, TST, NEG, CMP, CMN, ORR, MUL, BIC, MVN };
constexpr uInt16 alu(Alu op, int rd, int rs) { return uInt16(0x4000 | op << 6 | rs << 3 | rd); }
constexpr uInt16 addhi(int rd, int rs) { return uInt16(0x4400 | (rd & 8) << 4 | rs << 3 | (rd & 7)); }
constexpr uInt16 cmphi(int rd, int rs) { return uInt16(0x4500 | (rd & 8) << 4 | rs << 3 | (rd & 7)); }
constexpr uInt16 movhi(int rd, int rs) { return uInt16(0x4600 | (rd & 8) << 4 | rs << 3 | (rd & 7)); }
constexpr uInt16 bx(int rs) { return uInt16(0x4700 | rs << 3); }
constexpr uInt16 ldrpc(int rd, int words) { return uInt16(0x4800 | rd << 8 | words); }
enum Xfer { STR, STRB, LDR, LDRB };
constexpr uInt16 xferr(Xfer op, int rd, int rb, int ro) { return uInt16(0x5000 | op << 10 | ro << 6 | rb << 3 | rd); }
enum XferH { STRH, LDRH, LDRSB, LDRSH };
constexpr uInt16 xferh(XferH op, int rd, int rb, int ro) { return uInt16(0x5200 | op << 10 | ro << 6 | rb << 3 | rd); }
constexpr uInt16 stri(int rd, int rb, int words) { return uInt16(0x6000 | words << 6 | rb << 3 | rd); }
constexpr uInt16 ldri(int rd, int rb, int words) { return uInt16(0x6800 | words << 6 | rb << 3 | rd); }
constexpr uInt16 strbi(int rd, int rb, int n) { return uInt16(0x7000 | n << 6 | rb << 3 | rd); }
constexpr uInt16 ldrbi(int rd, int rb, int n) { return uInt16(0x7800 | n << 6 | rb << 3 | rd); }
constexpr uInt16 strhi(int rd, int rb, int halves) { return uInt16(0x8000 | halves << 6 | rb << 3 | rd); }
constexpr uInt16 ldrhi(int rd, int rb, int halves) { return uInt16(0x8800 | halves << 6 | rb << 3 | rd); }
constexpr uInt16 strsp(int rd, int words) { return uInt16(0x9000 | rd << 8 | words); }
constexpr uInt16 ldrsp(int rd, int words) { return uInt16(0x9800 | rd << 8 | words); }
constexpr uInt16 addpc(int rd, int words) { return uInt16(0xA000 | rd << 8 | words); }
constexpr uInt16 addsp(int rd, int words) { return uInt16(0xA800 | rd << 8 | words); }
constexpr uInt16 spadd(int words) { return uInt16(0xB000 | words); }
constexpr uInt16 spsub(int words) { return uInt16(0xB080 | words); }
constexpr uInt16 push(int list, bool lr) { return uInt16(0xB400 | (lr ? 0x100 : 0) | list); }
constexpr uInt16 pop(int list, bool pc) { return uInt16(0xBC00 | (pc ? 0x100 : 0) | list); }
constexpr uInt16 stmia(int rb, int list) { return uInt16(0xC000 | rb << 8 | list); }
constexpr uInt16 ldmia(int rb, int list) { return uInt16(0xC800 | rb << 8 | list); }
// Branch offsets in halfwords from the branch's own address + 4.
constexpr uInt16 bcond(int cond, int halves) { return uInt16(0xD000 | cond << 8 | (halves & 0xFF)); }
constexpr uInt16 b(int halves) { return uInt16(0xE000 | (halves & 0x7FF)); }
constexpr uInt16 blHigh(int halves) { return uInt16(0xF000 | ((halves >> 11) & 0x7FF)); }
constexpr uInt16 blLow(int halves) { return uInt16(0xF800 | (halves & 0x7FF)); }
constexpr uInt16 kBxLr = bx(14);

constexpr uInt32 kRamBase = 0x40000000;
constexpr uInt32 kCode = 0x100;          // Thumb routines are placed here in flash
constexpr uInt32 kReturn = 0x7F1;        // LR given to every call (never executed)
constexpr uInt32 kStack = kRamBase + 0x400;

struct Rig
{
  std::vector<uInt8> flash = std::vector<uInt8>(0x800, 0);
  std::vector<uInt8> ram = std::vector<uInt8>(0x800, 0);
  ArmThumb arm{ flash.data(), uInt32(flash.size()), ram.data(), kRamBase, uInt32(ram.size()) };

  void code(std::initializer_list<uInt16> halves, uInt32 at = kCode)
  {
    for(uInt16 h : halves)
    {
      flash[at] = uInt8(h);
      flash[at + 1] = uInt8(h >> 8);
      at += 2;
    }
  }
  void word(uInt32 at, uInt32 v, std::vector<uInt8>& mem)
  {
    for(int i = 0; i < 4; ++i)
      mem[at + i] = uInt8(v >> (8 * i));
  }
  uInt32 ramWord(uInt32 offset) const
  {
    return uInt32(ram[offset]) | uInt32(ram[offset + 1]) << 8 | uInt32(ram[offset + 2]) << 16 |
           uInt32(ram[offset + 3]) << 24;
  }
  ArmThumb::Stop run(uInt32 entry = kCode | 1) { return arm.call(entry, kReturn, kStack, arm.reg(0), 10000); }
};

// One instruction followed by BX LR, from given registers and flags.
struct OneCase
{
  const char* what;
  uInt16 op;
  uInt32 r1, r2;        // initial r1, r2 (r0 = r2 as well, for two-operand forms on r0)
  bool carryIn;
  uInt32 result;        // r0 afterwards
  const char* flags;    // N Z C V after: e.g. "nZCv" (upper = set)
};

const OneCase ourOneCases[] = {
  { "ADDS overflow to negative",  add3(0, 1, 2), 0x7FFFFFFF, 1, false, 0x80000000, "NzcV" },
  { "ADDS carry out to zero",     add3(0, 1, 2), 0xFFFFFFFF, 1, false, 0, "nZCv" },
  { "SUBS without borrow",        sub3(0, 1, 2), 5, 3, false, 2, "nzCv" },
  { "SUBS with borrow",           sub3(0, 1, 2), 3, 5, true, 0xFFFFFFFE, "Nzcv" },
  { "SUBS equal",                 sub3(0, 1, 2), 7, 7, false, 0, "nZCv" },
  { "SUBS signed overflow",       sub3(0, 1, 2), 0x80000000, 1, false, 0x7FFFFFFF, "nzCV" },
  { "ADDS #imm3",                 addi3(0, 1, 7), 1, 0, false, 8, "nzcv" },
  { "SUBS #imm3 to zero",         subi3(0, 1, 3), 3, 0, false, 0, "nZCv" },
  { "MOVS #0 keeps C and V",      movi(0, 0), 0, 0, true, 0, "nZCv" },
  { "ADDS #imm8 (r0 = r2)",       addi(0, 0xFF), 0, 0xFFFFFF01, false, 0, "nZCv" },
  { "SUBS #imm8 (r0 = r2)",       subi(0, 1), 0, 0, false, 0xFFFFFFFF, "Nzcv" },
  { "LSLS #0 moves, C kept",      lsli(0, 1, 0), 0x80000001, 0, true, 0x80000001, "NzCv" },
  { "LSLS #1 carries bit 31",     lsli(0, 1, 1), 0x80000001, 0, false, 2, "nzCv" },
  { "LSRS #0 is LSR #32",         lsri(0, 1, 0), 0x80000000, 0, false, 0, "nZCv" },
  { "LSRS #4",                    lsri(0, 1, 4), 0x18, 0, false, 1, "nzCv" },
  { "ASRS #0 is ASR #32",         asri(0, 1, 0), 0x80000000, 0, false, 0xFFFFFFFF, "NzCv" },
  { "ASRS #1 of negative",        asri(0, 1, 1), 0x80000002, 0, true, 0xC0000001, "Nzcv" },
  { "ANDS keeps C",               alu(AND, 0, 1), 0xF0, 0x3C, true, 0x30, "nzCv" },
  { "EORS",                       alu(EOR, 0, 1), 0xFF, 0xFF, false, 0, "nZcv" },
  { "LSL by register 0",          alu(LSL, 0, 1), 0, 0x80000001, true, 0x80000001, "NzCv" },
  { "LSL by register 32",         alu(LSL, 0, 1), 32, 0x00000003, false, 0, "nZCv" },
  { "LSL by register 33",         alu(LSL, 0, 1), 33, 0xFFFFFFFF, true, 0, "nZcv" },
  { "LSL by register 0x101 (low byte 1)", alu(LSL, 0, 1), 0x101, 0x40000000, false, 0x80000000, "Nzcv" },
  { "LSR by register 32",         alu(LSR, 0, 1), 32, 0x80000000, false, 0, "nZCv" },
  { "LSR by register 33",         alu(LSR, 0, 1), 33, 0x80000000, true, 0, "nZcv" },
  { "ASR by register 40",         alu(ASR, 0, 1), 40, 0x80000000, false, 0xFFFFFFFF, "NzCv" },
  { "ASR by register 40 positive", alu(ASR, 0, 1), 40, 0x7FFFFFFF, true, 0, "nZcv" },
  { "ROR by register 4",          alu(ROR, 0, 1), 4, 0x0000001F, false, 0xF0000001, "NzCv" },
  { "ROR by register 32",         alu(ROR, 0, 1), 32, 0x80000000, false, 0x80000000, "NzCv" },
  { "ROR by register 0",          alu(ROR, 0, 1), 0, 0x12345678, true, 0x12345678, "nzCv" },
  { "ADCS with carry",            alu(ADC, 0, 1), 5, 10, true, 16, "nzcv" },
  { "ADCS carry out",             alu(ADC, 0, 1), 0xFFFFFFFF, 0, true, 0, "nZCv" },
  { "SBCS without carry in",      alu(SBC, 0, 1), 3, 10, false, 6, "nzCv" },
  { "SBCS with carry in",         alu(SBC, 0, 1), 3, 10, true, 7, "nzCv" },
  { "SBCS to borrow",             alu(SBC, 0, 1), 10, 10, false, 0xFFFFFFFF, "Nzcv" },
  { "TST leaves r0",              alu(TST, 0, 1), 0x0F, 0xF0, false, 0xF0, "nZcv" },
  { "NEGS of 1",                  alu(NEG, 0, 1), 1, 99, false, 0xFFFFFFFF, "Nzcv" },
  { "NEGS of 0",                  alu(NEG, 0, 1), 0, 99, false, 0, "nZCv" },
  { "NEGS of 0x80000000",         alu(NEG, 0, 1), 0x80000000, 0, false, 0x80000000, "NzcV" },
  { "CMP equal",                  alu(CMP, 0, 1), 5, 5, false, 5, "nZCv" },
  { "CMP lower",                  alu(CMP, 0, 1), 6, 5, true, 5, "Nzcv" },
  { "CMN to zero",                alu(CMN, 0, 1), 1, 0xFFFFFFFF, false, 0xFFFFFFFF, "nZCv" },
  { "ORRS",                       alu(ORR, 0, 1), 0x80000000, 1, false, 0x80000001, "Nzcv" },
  { "MULS small",                 alu(MUL, 0, 1), 7, 6, true, 42, "nzCv" },
  { "MULS to zero",               alu(MUL, 0, 1), 0, 12345, false, 0, "nZcv" },
  { "MULS negative",              alu(MUL, 0, 1), 0xFFFFFFFF, 3, false, 0xFFFFFFFD, "Nzcv" },
  { "BICS",                       alu(BIC, 0, 1), 0x0F, 0xFF, false, 0xF0, "nzcv" },
  { "MVNS",                       alu(MVN, 0, 1), 0, 5, false, 0xFFFFFFFF, "Nzcv" },
  { "ADD high register, no flags", addhi(0, 9), 0, 0xFFFFFFFF, false, 0xFFFFFFFF + 0x99u, "nzcv" },
  { "MOV from a high register",   movhi(0, 9), 0, 0, true, 0x99, "nzCv" },
};

TEST(ArmThumb, SingleInstructionsSetResultAndFlags)
{
  for(const OneCase& c : ourOneCases)
  {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.code({ c.op, kBxLr });
    rig.arm.setReg(0, c.r2);
    rig.arm.setReg(1, c.r1);
    rig.arm.setReg(2, c.r2);
    rig.arm.setReg(9, 0x99);
    rig.arm.setFlags(false, false, c.carryIn, false);
    ASSERT_EQ(rig.run(), ArmThumb::Stop::Returned) << rig.arm.message();
    EXPECT_EQ(rig.arm.reg(0), c.result);
    const uInt32 p = rig.arm.cpsr();
    const char want[5] = { c.flags[0], c.flags[1], c.flags[2], c.flags[3], 0 };
    const char got[5] = { (p >> 31) & 1 ? 'N' : 'n', (p >> 30) & 1 ? 'Z' : 'z',
                          (p >> 29) & 1 ? 'C' : 'c', (p >> 28) & 1 ? 'V' : 'v', 0 };
    EXPECT_STREQ(got, want);
  }
}

TEST(ArmThumb, LoadsAndStoresOfEachWidth)
{
  Rig rig;
  rig.word(0x200, 0x11223344, rig.flash);   // literal for LDR r6, [PC, #...]
  rig.code({
    // r1 = RAM base (from the literal pool), r2 = 4
    ldrpc(1, 0x3E),                 // at 0x100: (0x104 & ~3) + 0x3E*4 = 0x1FC
    movi(2, 4),
    movi(3, 0x81),
    xferr(STR, 3, 1, 2),            // [r1 + 4] = 0x81
    strbi(3, 1, 9),                 // byte [r1 + 9] = 0x81
    strhi(3, 1, 6),                 // half [r1 + 12] = 0x0081
    xferh(LDRSB, 4, 1, 2),          // r4 = sign-extended byte at r1 + 4 = 0xFFFFFF81
    ldrbi(5, 1, 9),                 // r5 = 0x81
    ldrpc(6, 0x3B),                 // at 0x110: (0x114 & ~3) + 0x3B*4 = 0x200
    stri(6, 1, 4),                  // [r1 + 16] = 0x11223344
    ldrhi(7, 1, 9),                 // r7 = half at r1 + 18 = 0x1122
    xferh(LDRSH, 0, 1, 2),          // r0 = sign-extended half at r1 + 4 = 0x0081
    kBxLr,
  });
  rig.word(0x1FC, kRamBase, rig.flash);
  ASSERT_EQ(rig.run(), ArmThumb::Stop::Returned) << rig.arm.message();
  EXPECT_EQ(rig.ramWord(4), 0x81u);
  EXPECT_EQ(rig.ram[9], 0x81);
  EXPECT_EQ(rig.ram[12], 0x81);
  EXPECT_EQ(rig.ram[13], 0x00);
  EXPECT_EQ(rig.arm.reg(4), 0xFFFFFF81u);
  EXPECT_EQ(rig.arm.reg(5), 0x81u);
  EXPECT_EQ(rig.arm.reg(6), 0x11223344u);
  EXPECT_EQ(rig.ramWord(16), 0x11223344u);
  EXPECT_EQ(rig.arm.reg(7), 0x1122u);
  EXPECT_EQ(rig.arm.reg(0), 0x81u);

  // LDRSH of a negative half, LDR with a register offset, STRB truncates, and an
  // unaligned word load rotates the aligned word.
  Rig more;
  more.word(0x20, 0x8001FFFE, more.ram);
  more.code({
    xferh(LDRSH, 4, 1, 2),          // half at +0x22 = 0x8001 -> 0xFFFF8001
    xferr(LDR, 5, 1, 3),            // word at +0x21 (unaligned) = 0x8001FFFE ror 8
    xferr(STRB, 6, 1, 7),           // byte [+0x30] = low byte of r6
    kBxLr,
  });
  more.arm.setReg(1, kRamBase + 0x20);
  more.arm.setReg(2, 2);
  more.arm.setReg(3, 1);
  more.arm.setReg(6, 0x12345678);
  more.arm.setReg(7, 0x10);
  ASSERT_EQ(more.run(), ArmThumb::Stop::Returned) << more.arm.message();
  EXPECT_EQ(more.arm.reg(4), 0xFFFF8001u);
  EXPECT_EQ(more.arm.reg(5), 0xFE8001FFu);
  EXPECT_EQ(more.ram[0x30], 0x78);
  EXPECT_EQ(more.ram[0x31], 0x00);
}

TEST(ArmThumb, ConditionalBranchesTakeTheirConditions)
{
  // cond, N Z C V, taken
  struct Case { int cond; bool n, z, c, v, taken; };
  const Case cases[] = {
    { 0x0, 0, 1, 0, 0, 1 }, { 0x0, 0, 0, 0, 0, 0 }, { 0x1, 0, 0, 0, 0, 1 }, { 0x1, 0, 1, 0, 0, 0 },
    { 0x2, 0, 0, 1, 0, 1 }, { 0x3, 0, 0, 1, 0, 0 }, { 0x4, 1, 0, 0, 0, 1 }, { 0x5, 1, 0, 0, 0, 0 },
    { 0x6, 0, 0, 0, 1, 1 }, { 0x7, 0, 0, 0, 1, 0 }, { 0x8, 0, 0, 1, 0, 1 }, { 0x8, 0, 1, 1, 0, 0 },
    { 0x9, 0, 1, 1, 0, 1 }, { 0x9, 0, 0, 1, 0, 0 }, { 0xA, 1, 0, 0, 1, 1 }, { 0xA, 1, 0, 0, 0, 0 },
    { 0xB, 1, 0, 0, 0, 1 }, { 0xB, 0, 0, 0, 0, 0 }, { 0xC, 0, 0, 0, 0, 1 }, { 0xC, 0, 1, 0, 0, 0 },
    { 0xD, 0, 1, 0, 0, 1 }, { 0xD, 1, 0, 0, 1, 0 },
  };
  for(const Case& c : cases)
  {
    Rig rig;
    // B<cond> over "MOVS r0, #1" to "BX LR"; r0 stays 0 when taken. MOVS changes N and
    // Z, so the flags are set once before the branch.
    rig.code({ bcond(c.cond, 0), movi(0, 1), kBxLr });
    rig.arm.setReg(0, 0);
    rig.arm.setFlags(c.n, c.z, c.c, c.v);
    ASSERT_EQ(rig.run(), ArmThumb::Stop::Returned);
    EXPECT_EQ(rig.arm.reg(0), c.taken ? 0u : 1u) << "cond " << c.cond;
  }
}

TEST(ArmThumb, RoutinesWithLoopsCallsAndTheStack)
{
  Rig rig;
  // Sum 1..10 in a backward loop, then a BL to a subroutine that pushes, doubles r0,
  // and returns through POP {PC}; then STMIA/LDMIA with write-back.
  const uInt32 sub = 0x14E;
  const int halves = int(sub - 0x110) / 2;  // BL offset from the first half's address + 4
  rig.code({
    movhi(8, 14),                     // 0x100: keep LR
    movi(0, 0),                       // 0x102
    movi(1, 10),                      // 0x104
    add3(0, 0, 1),                    // 0x106 loop: r0 += r1
    subi(1, 1),                       // 0x108
    bcond(0x1, -4),                   // 0x10A: BNE 0x106 (0x10E - 8)
    blHigh(halves),                   // 0x10C
    blLow(halves),                    // 0x10E
    ldrpc(2, 3),                      // 0x110: r2 = word at 0x114 + 12 = 0x120
    stmia(2, 0x03),                   // 0x112: [r2] = r0, r1; r2 += 8
    subi(2, 8),                       // 0x114
    ldmia(2, 0x18),                   // 0x116: r3, r4 = [r2]; r2 += 8
    movhi(9, 14),                     // 0x118: the LR the BL left
    movhi(14, 8),                     // 0x11A
    kBxLr,                            // 0x11C
  });
  rig.word(0x120, kRamBase + 0x100, rig.flash);
  rig.code({ push(0x02, true), movi(1, 0x77), lsli(0, 0, 1), pop(0x02, true) }, sub);
  ASSERT_EQ(rig.run(), ArmThumb::Stop::Returned) << rig.arm.message();
  EXPECT_EQ(rig.arm.reg(0), 110u) << "sum 55, doubled";
  EXPECT_EQ(rig.arm.reg(1), 0u) << "r1 restored by POP";
  EXPECT_EQ(rig.arm.reg(13), kStack) << "stack balanced";
  EXPECT_EQ(rig.arm.reg(9), 0x111u) << "LR of the BL: the next instruction, Thumb bit set";
  EXPECT_EQ(rig.ramWord(0x100), 110u);
  EXPECT_EQ(rig.arm.reg(3), 110u);
  EXPECT_EQ(rig.arm.reg(4), 0u);
  EXPECT_EQ(rig.arm.reg(2), kRamBase + 0x108) << "LDMIA wrote the base back";
  // PUSH put LR at the top of the pushed pair; SP-relative loads and stores.
  Rig sp;
  sp.code({ spsub(2), strsp(1, 1), ldrsp(2, 1), addsp(3, 1), addpc(4, 1), spadd(2), kBxLr });
  sp.arm.setReg(1, 0xABCD);
  ASSERT_EQ(sp.run(), ArmThumb::Stop::Returned);
  EXPECT_EQ(sp.arm.reg(2), 0xABCDu);
  EXPECT_EQ(sp.arm.reg(3), kStack - 8 + 4);
  EXPECT_EQ(sp.arm.reg(4), ((0x108u + 4) & ~3u) + 4);
  EXPECT_EQ(sp.arm.reg(13), kStack);
  EXPECT_EQ(sp.ramWord(0x400 - 4), 0xABCDu);
}

// A BL backwards: the first half carries the negative high part of the offset.
TEST(ArmThumb, BlToAnEarlierSubroutine)
{
  Rig rig;
  rig.code({ movi(0, 7), addi(0, 1), kBxLr }, 0x100);
  const int halves = (0x100 - 0x146) / 2;
  rig.code({ movhi(8, 14), blHigh(halves), blLow(halves), movhi(14, 8), kBxLr }, 0x140);
  ASSERT_EQ(rig.run(0x141), ArmThumb::Stop::Returned) << rig.arm.message();
  EXPECT_EQ(rig.arm.reg(0), 8u);
}

// A firmware helper provided natively: a BL into its range runs the handler and comes
// back to the caller.
TEST(ArmThumb, NativeHelpersRunInsteadOfCode)
{
  Rig rig;
  struct Seen { uInt32 address = 0; int calls = 0; } seen;
  rig.arm.setNative(0x300, 0x30F, [](void* context, ArmThumb& arm, uInt32 address) {
    Seen* s = static_cast<Seen*>(context);
    s->address = address;
    ++s->calls;
    arm.setReg(2, arm.reg(2) + arm.reg(3));
  }, &seen);
  const int halves = (0x304 - 0x106) / 2;
  rig.code({ movhi(8, 14), blHigh(halves), blLow(halves), addi(2, 1), movhi(14, 8), kBxLr });
  rig.arm.setReg(2, 40);
  rig.arm.setReg(3, 2);
  ASSERT_EQ(rig.run(), ArmThumb::Stop::Returned) << rig.arm.message();
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.address, 0x304u);
  EXPECT_EQ(rig.arm.reg(2), 43u) << "the helper's result, then the caller's ADD";
}

TEST(ArmThumb, ArmStateEntryStubAndBxBetweenStates)
{
  Rig rig;
  // ARM at 0x100: ADD r0, pc, #1 / BX r0 -> Thumb at 0x108 (0x100 + 8, bit 0 set).
  rig.word(0x100, 0xE28F0001, rig.flash);
  rig.word(0x104, 0xE12FFF10, rig.flash);
  rig.code({
    movi(1, 5),                       // 0x108
    movhi(8, 14),                     // 0x10A: keep LR
    ldrpc(2, 3),                      // 0x10C: r2 = word at 0x110 + 12 = 0x11C: 0x120 (ARM)
    addpc(3, 2),                      // 0x10E: r3 = 0x110 + 8 = 0x118
    addi(3, 1),                       // 0x110: Thumb bit
    movhi(14, 3),                     // 0x112
    bx(2),                            // 0x114: to ARM state
    0,                                // 0x116
    movhi(14, 8),                     // 0x118: back from ARM state
    kBxLr,                            // 0x11A
  }, 0x108);
  rig.word(0x11C, 0x120, rig.flash);
  // ARM at 0x120: ADD r1, r1, #1 / MOVS r4, #0 (sets Z) / BX lr.
  rig.word(0x120, 0xE2811001, rig.flash);
  rig.word(0x124, 0xE3B04000, rig.flash);
  rig.word(0x128, 0xE12FFF1E, rig.flash);
  ASSERT_EQ(rig.run(0x100), ArmThumb::Stop::Returned) << rig.arm.message();
  EXPECT_EQ(rig.arm.reg(0), 0x109u) << "the stub's ADD";
  EXPECT_EQ(rig.arm.reg(1), 6u) << "the ARM routine ran";
  EXPECT_NE(rig.arm.cpsr() & 0x40000000u, 0u) << "MOVS in ARM state set Z";
  EXPECT_NE(rig.arm.cpsr() & 0x20u, 0u) << "back in Thumb state";
}

TEST(ArmThumb, FaultsAndRunawayCodeStopWithAMessage)
{
  struct Case { const char* what; std::vector<uInt16> code; uInt32 r1; ArmThumb::Stop stop; const char* text; };
  const Case cases[] = {
    { "read outside memory", { ldri(0, 1, 0), kBxLr }, 0x20000000, ArmThumb::Stop::Fault, "read of unmapped" },
    { "write to flash", { stri(0, 1, 0), kBxLr }, 0x100, ArmThumb::Stop::Fault, "write to flash" },
    { "write outside memory", { stri(0, 1, 0), kBxLr }, 0xE0004000, ArmThumb::Stop::Fault, "write to unmapped" },
    { "undefined instruction", { 0xDE00, kBxLr }, 0, ArmThumb::Stop::Fault, "undefined Thumb" },
    { "SWI", { 0xDF01, kBxLr }, 0, ArmThumb::Stop::Fault, "SWI" },
    { "endless loop", { b(-2) }, 0, ArmThumb::Stop::Limit, "gave up" },
    { "jump off the map", { bx(1) }, 0x30000001, ArmThumb::Stop::Fault, "fetch from unmapped" },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Rig rig;
    uInt32 at = kCode;
    for(uInt16 h : c.code) { rig.code({ h }, at); at += 2; }
    rig.arm.setReg(1, c.r1);
    EXPECT_EQ(rig.run(), c.stop);
    EXPECT_NE(rig.arm.message().find(c.text), std::string::npos) << rig.arm.message();
  }
}

// Clocks: what one more instruction of each kind adds to a routine, so the figures do
// not depend on the call's own entry and return.
TEST(ArmThumb, ClockModelOfInstructionsAndMemory)
{
  auto clocksOf = [](std::initializer_list<uInt16> body, bool inRam, uInt32 r1 = kRamBase + 0x40) {
    Rig rig;
    std::vector<uInt16> halves(body);
    halves.push_back(kBxLr);
    uInt32 entry = kCode;
    if(inRam)
    {
      entry = kRamBase + 0x200;
      for(size_t i = 0; i < halves.size(); ++i)
      {
        rig.ram[0x200 + 2 * i] = uInt8(halves[i]);
        rig.ram[0x201 + 2 * i] = uInt8(halves[i] >> 8);
      }
    }
    else
      for(size_t i = 0; i < halves.size(); ++i)
        rig.code({ halves[i] }, uInt32(kCode + 2 * i));
    rig.arm.setReg(1, r1);
    EXPECT_EQ(rig.arm.call(entry | 1, kReturn, kStack, 0, 1000), ArmThumb::Stop::Returned);
    return rig.arm.clocks();
  };
  const uInt64 base = clocksOf({ movi(0, 1) }, true);
  EXPECT_EQ(clocksOf({ movi(0, 1), movi(0, 2) }, true) - base, 1u) << "ALU: 1S";
  EXPECT_EQ(clocksOf({ movi(0, 1), ldri(2, 1, 0) }, true) - base, 3u) << "LDR: 1S + 1N + 1I";
  EXPECT_EQ(clocksOf({ movi(0, 1), stri(2, 1, 0) }, true) - base, 2u) << "STR: 2N";
  EXPECT_EQ(clocksOf({ movi(0, 1), alu(LSL, 2, 0) }, true) - base, 2u) << "shift by register: 1S + 1I";
  EXPECT_EQ(clocksOf({ movi(0, 1), push(0x0F, false) }, true) - base, 5u) << "PUSH of 4: fetch + 4 stores";
  // MUL: one to four internal cycles by the size of the multiplier (the old Rd).
  EXPECT_EQ(clocksOf({ movi(0, 1), alu(MUL, 0, 1) }, true) - base, 2u);
  EXPECT_EQ(clocksOf({ movi(0, 1), lsli(0, 0, 30), alu(MUL, 0, 1) }, true) - base, 1u + 1u + 4u);
  // A taken branch refills the pipeline: two more fetches.
  EXPECT_EQ(clocksOf({ movi(0, 1), b(-1) }, true) - base, 3u) << "B: 2S + 1N";
  // In flash, a fetch outside the buffered lines waits for the flash (4 clocks here):
  // the same code costs more there, and a load from flash costs the wait once per line.
  EXPECT_GT(clocksOf({ movi(0, 1) }, false), base);
  const uInt64 flashLoad = clocksOf({ movi(0, 1), ldri(2, 1, 0) }, true, 0x400) - base;
  EXPECT_EQ(flashLoad, 1u + 4u + 1u);
  EXPECT_EQ(clocksOf({ movi(0, 1), ldri(2, 1, 0), ldri(3, 1, 1) }, true, 0x400) - base, 6u + 3u)
    << "second word of the same flash line comes from the data buffer";
}

// Every access at the top of the address space and across the ends of both blocks:
// the checks compare against the block's size minus the access's length, so no address
// wraps into a host read or write outside the blocks (the sanitizer build sees any).
TEST(ArmThumb, BoundsAtTheTopOfTheAddressSpaceAndTheBlockEnds)
{
  constexpr uInt32 kRamEnd = kRamBase + 0x800;
  struct Case { const char* what; std::vector<uInt16> code; uInt32 r1, r2; bool faults; const char* text; };
  const Case cases[] = {
    { "Thumb fetch at 0xFFFFFFFE", { bx(1) }, 0xFFFFFFFF, 0, true, "fetch from unmapped address 0xFFFFFFFE" },
    { "ARM fetch at 0xFFFFFFFC", { bx(1) }, 0xFFFFFFFC, 0, true, "fetch from unmapped address 0xFFFFFFFC" },
    { "ARM fetch across the SRAM's end", { bx(1) }, kRamEnd - 2, 0, true, "fetch from unmapped" },
    { "Thumb fetch of the SRAM's last half", { bx(1) }, kRamEnd - 1, 0, false, "" },
    { "ARM fetch across the flash's end", { bx(1) }, 0x7FE, 0, true, "fetch from unmapped" },
    { "LDR word at 0xFFFFFFFC", { ldri(0, 1, 0), kBxLr }, 0xFFFFFFFC, 0, true, "read of unmapped" },
    { "LDRH at 0xFFFFFFFE", { ldrhi(0, 1, 0), kBxLr }, 0xFFFFFFFE, 0, true, "read of unmapped" },
    { "LDRB at 0xFFFFFFFF", { ldrbi(0, 1, 0), kBxLr }, 0xFFFFFFFF, 0, true, "read of unmapped" },
    { "LDR unaligned at 0xFFFFFFFF", { ldri(0, 1, 0), kBxLr }, 0xFFFFFFFF, 0, true, "read of unmapped" },
    { "LDR of the SRAM's last word", { ldri(0, 1, 0), kBxLr }, kRamEnd - 4, 0, false, "" },
    { "LDR just past the SRAM", { ldri(0, 1, 0), kBxLr }, kRamEnd, 0, true, "read of unmapped" },
    { "LDRH of the flash's last half", { ldrhi(0, 1, 0), kBxLr }, 0x7FE, 0, false, "" },
    { "LDRB just past the flash", { ldrbi(0, 1, 0), kBxLr }, 0x800, 0, true, "read of unmapped" },
    { "LDR [r1, r2] wrapping into the SRAM", { xferr(LDR, 0, 1, 2), kBxLr }, 0xFFFFFFF0, kRamBase + 0x10, false, "" },
    { "STR at 0xFFFFFFFC", { stri(0, 1, 0), kBxLr }, 0xFFFFFFFC, 0, true, "write to unmapped" },
    { "STRB at 0xFFFFFFFF", { strbi(0, 1, 0), kBxLr }, 0xFFFFFFFF, 0, true, "write to unmapped" },
    { "STRH just past the SRAM", { strhi(0, 1, 0), kBxLr }, kRamEnd, 0, true, "write to unmapped" },
    { "STR of the SRAM's last word", { stri(0, 1, 0), kBxLr }, kRamEnd - 4, 0, false, "" },
    { "LDMIA at 0xFFFFFFFC", { ldmia(1, 0x05), kBxLr }, 0xFFFFFFFC, 0, true, "read of unmapped" },
    { "LDMIA over the SRAM's end", { ldmia(1, 0x05), kBxLr }, kRamEnd - 4, 0, true, "read of unmapped" },
    { "STMIA at 0xFFFFFFF8 (wraps to 0)", { stmia(1, 0x07), kBxLr }, 0xFFFFFFF8, 0, true, "write to unmapped" },
    { "POP from SP 0xFFFFFFFC", { movhi(13, 1), pop(0x03, false), kBxLr }, 0xFFFFFFFC, 0, true, "read of unmapped" },
    { "PUSH below the SRAM", { movhi(13, 1), push(0x03, false), kBxLr }, kRamBase + 4, 0, true, "write to unmapped" },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Rig rig;
    uInt32 at = kCode;
    for(uInt16 h : c.code) { rig.code({ h }, at); at += 2; }
    // Code jumped to at the SRAM's or flash's end returns from there.
    rig.code({ kBxLr }, 0x7FE);
    rig.ram[0x7FE] = uInt8(kBxLr);
    rig.ram[0x7FF] = uInt8(kBxLr >> 8);
    rig.arm.setReg(1, c.r1);
    rig.arm.setReg(2, c.r2);
    const ArmThumb::Stop stop = rig.run();
    if(c.faults)
    {
      EXPECT_EQ(stop, ArmThumb::Stop::Fault);
      EXPECT_NE(rig.arm.message().find(c.text), std::string::npos) << rig.arm.message();
    }
    else
      EXPECT_EQ(stop, ArmThumb::Stop::Returned) << rig.arm.message();
  }
}

// ARM state: a load or store that writes its base back into the PC is undefined on the
// ARM7TDMI and faults; a PC-relative load without write-back, and the PC read 12 bytes
// ahead as the operand of a register-specified shift, are as the chip does them.
TEST(ArmThumb, ArmStateWriteBackIntoThePc)
{
  struct Case { const char* what; uInt32 op; bool faults; };
  const Case cases[] = {
    { "LDR r0, [pc], #4 (post-indexed)", 0xE49F0004, true },
    { "LDR r0, [pc, #4]! (pre-indexed, write-back)", 0xE5BF0004, true },
    { "LDR r0, [pc], -r1 (register offset)", 0xE61F0001, true },
    { "STR r0, [pc], #4", 0xE48F0004, true },
    { "LDR r0, [pc, #4] (no write-back)", 0xE59F0004, false },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.word(0x100, c.op, rig.flash);
    rig.word(0x104, 0xE12FFF1E, rig.flash);  // BX LR
    rig.word(0x10C, 0xCAFE0001, rig.flash);  // the literal at pc + 8 + 4
    rig.arm.setReg(1, 0x113);
    const ArmThumb::Stop stop = rig.run(0x100);
    if(c.faults)
    {
      EXPECT_EQ(stop, ArmThumb::Stop::Fault);
      EXPECT_NE(rig.arm.message().find("write-back into the PC"), std::string::npos) << rig.arm.message();
    }
    else
    {
      EXPECT_EQ(stop, ArmThumb::Stop::Returned) << rig.arm.message();
      EXPECT_EQ(rig.arm.reg(0), 0xCAFE0001u);
    }
  }
  Rig shift;
  shift.word(0x100, 0xE1A0021F, shift.flash);  // MOV r0, pc, LSL r2
  shift.word(0x104, 0xE12FFF1E, shift.flash);
  shift.arm.setReg(2, 0);
  ASSERT_EQ(shift.run(0x100), ArmThumb::Stop::Returned) << shift.arm.message();
  EXPECT_EQ(shift.arm.reg(0), 0x10Cu);
}

// The clock budget: a call stops with Limit at the instruction that reaches it.
TEST(ArmThumb, CallsStopAtTheirClockBudget)
{
  Rig rig;
  rig.code({ b(-2) });
  for(uInt64 budget : { uInt64(0), uInt64(1000), uInt64(123457) })
  {
    EXPECT_EQ(rig.arm.call(kCode | 1, kReturn, kStack, 0, budget), ArmThumb::Stop::Limit);
    EXPECT_GE(rig.arm.clocks(), budget);
    EXPECT_LE(rig.arm.clocks(), budget + 10) << "one instruction at most past the budget";
    EXPECT_NE(rig.arm.message().find("gave up"), std::string::npos);
  }
}

// The context a state file keeps: registers, flags, state and the buffered lines, and
// the CPSR bits the core does not model refused.
TEST(ArmThumb, ContextRoundTrip)
{
  Rig rig;
  rig.code({ movi(3, 9), kBxLr });
  ASSERT_EQ(rig.run(), ArmThumb::Stop::Returned);
  rig.arm.setFlags(true, false, true, false);
  const ArmThumb::Context saved = rig.arm.context();
  Rig other;
  ASSERT_TRUE(other.arm.setContext(saved));
  const ArmThumb::Context copy = other.arm.context();
  EXPECT_EQ(std::memcmp(copy.r, saved.r, sizeof(saved.r)), 0);
  EXPECT_EQ(copy.cpsr, saved.cpsr);
  EXPECT_EQ(copy.cpsr, 0xA0000020u) << "N, C and Thumb";
  EXPECT_EQ(copy.fetchLine, saved.fetchLine);
  EXPECT_EQ(copy.dataLine, saved.dataLine);
  ArmThumb::Context bad = saved;
  bad.cpsr |= 0x1F;  // a mode field
  bad.r[3] = 1;
  EXPECT_FALSE(other.arm.setContext(bad));
  EXPECT_EQ(other.arm.reg(3), 9u);
}

// Instructions are decoded once per address and kept: code that changes (a patch of the
// flash between calls, SRAM code rewritten by the code itself) and helpers set after a
// first call must still run as they are now.
TEST(ArmThumb, KeptDecodingsFollowTheMemory)
{
  Rig rig;
  rig.code({ movi(0, 1), kBxLr });
  ASSERT_EQ(rig.run(), ArmThumb::Stop::Returned);
  EXPECT_EQ(rig.arm.reg(0), 1u);
  rig.code({ movi(0, 2) });
  ASSERT_EQ(rig.run(), ArmThumb::Stop::Returned);
  EXPECT_EQ(rig.arm.reg(0), 2u) << "the patched flash";

  // SRAM at 0x100: the loop runs "MOVS r0, #5" once, then stores "MOVS r0, #7" over
  // it (r2 holds that halfword) and runs it again: the second round sees the new one.
  Rig self;
  const uInt16 sram[] = {
    movi(0, 5),                       // 0x100
    subi(3, 1),                       // 0x102
    bcond(0x0, 2),                    // 0x104: BEQ to 0x10C (done)
    strhi(2, 1, 0),                   // 0x106: [r1] = r2
    b(-6),                            // 0x108: to 0x100
    0,                                // 0x10A
    kBxLr,                            // 0x10C
  };
  for(size_t i = 0; i < sizeof(sram) / sizeof(sram[0]); ++i)
  {
    self.ram[0x100 + 2 * i] = uInt8(sram[i]);
    self.ram[0x101 + 2 * i] = uInt8(sram[i] >> 8);
  }
  self.arm.setReg(1, kRamBase + 0x100);
  self.arm.setReg(2, movi(0, 7));
  self.arm.setReg(3, 2);
  ASSERT_EQ(self.run(kRamBase + 0x101), ArmThumb::Stop::Returned) << self.arm.message();
  EXPECT_EQ(self.arm.reg(0), 7u) << "the rewritten instruction ran";

  // A helper set after its address ran as code.
  Rig helper;
  const int halves = (0x300 - 0x106) / 2;
  helper.code({ movhi(8, 14), blHigh(halves), blLow(halves), movhi(14, 8), kBxLr });
  helper.code({ movi(2, 9), kBxLr }, 0x300);
  ASSERT_EQ(helper.run(), ArmThumb::Stop::Returned);
  EXPECT_EQ(helper.arm.reg(2), 9u) << "the code at 0x300";
  helper.arm.setNative(0x300, 0x303, [](void*, ArmThumb& arm, uInt32) { arm.setReg(2, 42); }, nullptr);
  ASSERT_EQ(helper.run(), ArmThumb::Stop::Returned);
  EXPECT_EQ(helper.arm.reg(2), 42u) << "the helper now";
}

TEST(ArmThumb, MemoryAccessForTheCartridge)
{
  Rig rig;
  uInt32 v = 0;
  EXPECT_TRUE(rig.arm.write32(kRamBase + 8, 0xCAFEF00D));
  EXPECT_TRUE(rig.arm.read32(kRamBase + 8, v));
  EXPECT_EQ(v, 0xCAFEF00Du);
  EXPECT_EQ(rig.ram[8], 0x0D);
  EXPECT_FALSE(rig.arm.write32(0x10, 1)) << "flash is read-only";
  EXPECT_FALSE(rig.arm.read32(kRamBase + 0x800, v)) << "past the end of the SRAM";
  EXPECT_TRUE(rig.arm.read32(kRamBase + 0x7FC, v)) << "the last word";
}

}  // namespace
