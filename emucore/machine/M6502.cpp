#include "M6502.hpp"

#include "M6532.hpp"
#include "PageAccess.hpp"
#include "System.hpp"

uInt8 M6502::ourBcdTable[512];

const uInt32 M6502::ourInstructionCycleTable[256] = {
//  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F
    7, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,  // 0
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 1
    6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,  // 2
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 3
    6, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,  // 4
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 5
    6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,  // 6
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 7
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // 8
    2, 6, 2, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,  // 9
    2, 6, 2, 6, 3, 3, 3, 4, 2, 2, 2, 2, 4, 4, 4, 4,  // A  (A7 lax zp: 4 here, 3 on the chip)
    2, 5, 2, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,  // B
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // C
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // D
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // E
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7   // F
};

const char* const M6502::ourInstructionMnemonicTable[256] = {
  "BRK", "ORA", "n/a", "slo", "nop", "ORA", "ASL", "slo", "PHP", "ORA", "ASLA", "anc", "nop", "ORA", "ASL", "slo",
  "BPL", "ORA", "n/a", "slo", "nop", "ORA", "ASL", "slo", "CLC", "ORA", "nop",  "slo", "nop", "ORA", "ASL", "slo",
  "JSR", "AND", "n/a", "rla", "BIT", "AND", "ROL", "rla", "PLP", "AND", "ROLA", "anc", "BIT", "AND", "ROL", "rla",
  "BMI", "AND", "n/a", "rla", "nop", "AND", "ROL", "rla", "SEC", "AND", "nop",  "rla", "nop", "AND", "ROL", "rla",
  "RTI", "EOR", "n/a", "sre", "nop", "EOR", "LSR", "sre", "PHA", "EOR", "LSRA", "asr", "JMP", "EOR", "LSR", "sre",
  "BVC", "EOR", "n/a", "sre", "nop", "EOR", "LSR", "sre", "CLI", "EOR", "nop",  "sre", "nop", "EOR", "LSR", "sre",
  "RTS", "ADC", "n/a", "rra", "nop", "ADC", "ROR", "rra", "PLA", "ADC", "RORA", "arr", "JMP", "ADC", "ROR", "rra",
  "BVS", "ADC", "n/a", "rra", "nop", "ADC", "ROR", "rra", "SEI", "ADC", "nop",  "rra", "nop", "ADC", "ROR", "rra",
  "nop", "STA", "nop", "sax", "STY", "STA", "STX", "sax", "DEY", "nop", "TXA",  "ane", "STY", "STA", "STX", "sax",
  "BCC", "STA", "n/a", "sha", "STY", "STA", "STX", "sax", "TYA", "STA", "TXS",  "shs", "shy", "STA", "shx", "sha",
  "LDY", "LDA", "LDX", "lax", "LDY", "LDA", "LDX", "lax", "TAY", "LDA", "TAX",  "lxa", "LDY", "LDA", "LDX", "lax",
  "BCS", "LDA", "n/a", "lax", "LDY", "LDA", "LDX", "lax", "CLV", "LDA", "TSX",  "las", "LDY", "LDA", "LDX", "lax",
  "CPY", "CMP", "nop", "dcp", "CPY", "CMP", "DEC", "dcp", "INY", "CMP", "DEX",  "sbx", "CPY", "CMP", "DEC", "dcp",
  "BNE", "CMP", "n/a", "dcp", "nop", "CMP", "DEC", "dcp", "CLD", "CMP", "nop",  "dcp", "nop", "CMP", "DEC", "dcp",
  "CPX", "SBC", "nop", "isb", "CPX", "SBC", "INC", "isb", "INX", "SBC", "NOP",  "sbc", "CPX", "SBC", "INC", "isb",
  "BEQ", "SBC", "n/a", "isb", "nop", "SBC", "INC", "isb", "SED", "SBC", "nop",  "isb", "nop", "SBC", "INC", "isb"
};

#define M6502_MODE_ROW(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, mA, mB, mC, mD, mE, mF) \
  m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, mA, mB, mC, mD, mE, mF
namespace {
constexpr M6502::AddressingMode Abs = M6502::Absolute, AbsX = M6502::AbsoluteX,
  AbsY = M6502::AbsoluteY, Imm = M6502::Immediate, Impl = M6502::Implied,
  Ind = M6502::Indirect, IndX = M6502::IndirectX, IndY = M6502::IndirectY,
  Inv = M6502::Invalid, Rel = M6502::Relative, Zp = M6502::Zero, ZpX = M6502::ZeroX,
  ZpY = M6502::ZeroY;
}
const M6502::AddressingMode M6502::ourAddressingModeTable[256] = {
  M6502_MODE_ROW(Impl, IndX, Inv, IndX, Zp,  Zp,  Zp,  Zp,  Impl, Imm,  Impl, Imm,  Abs,  Abs,  Abs,  Abs),   // 0
  M6502_MODE_ROW(Rel,  IndY, Inv, IndY, ZpX, ZpX, ZpX, ZpX, Impl, AbsY, Impl, AbsY, AbsX, AbsX, AbsX, AbsX),  // 1
  M6502_MODE_ROW(Abs,  IndX, Inv, IndX, Zp,  Zp,  Zp,  Zp,  Impl, Imm,  Impl, Imm,  Abs,  Abs,  Abs,  Abs),   // 2
  M6502_MODE_ROW(Rel,  IndY, Inv, IndY, ZpX, ZpX, ZpX, ZpX, Impl, AbsY, Impl, AbsY, AbsX, AbsX, AbsX, AbsX),  // 3
  M6502_MODE_ROW(Impl, IndX, Inv, IndX, Zp,  Zp,  Zp,  Zp,  Impl, Imm,  Impl, Imm,  Abs,  Abs,  Abs,  Abs),   // 4
  M6502_MODE_ROW(Rel,  IndY, Inv, IndY, ZpX, ZpX, ZpX, ZpX, Impl, AbsY, Impl, AbsY, AbsX, AbsX, AbsX, AbsX),  // 5
  M6502_MODE_ROW(Impl, IndX, Inv, IndX, Zp,  Zp,  Zp,  Zp,  Impl, Imm,  Impl, Imm,  Ind,  Abs,  Abs,  Abs),   // 6
  M6502_MODE_ROW(Rel,  IndY, Inv, IndY, ZpX, ZpX, ZpX, ZpX, Impl, AbsY, Impl, AbsY, AbsX, AbsX, AbsX, AbsX),  // 7
  M6502_MODE_ROW(Imm,  IndX, Imm, IndX, Zp,  Zp,  Zp,  Zp,  Impl, Imm,  Impl, Imm,  Abs,  Abs,  Abs,  Abs),   // 8
  M6502_MODE_ROW(Rel,  IndY, Inv, IndY, ZpX, ZpX, ZpY, ZpY, Impl, AbsY, Impl, AbsY, AbsX, AbsX, AbsY, AbsY),  // 9
  M6502_MODE_ROW(Imm,  IndX, Imm, IndX, Zp,  Zp,  Zp,  Zp,  Impl, Imm,  Impl, Imm,  Abs,  Abs,  Abs,  Abs),   // A
  M6502_MODE_ROW(Rel,  IndY, Inv, IndY, ZpX, ZpX, ZpY, ZpY, Impl, AbsY, Impl, AbsY, AbsX, AbsX, AbsY, AbsY),  // B
  M6502_MODE_ROW(Imm,  IndX, Imm, IndX, Zp,  Zp,  Zp,  Zp,  Impl, Imm,  Impl, Imm,  Abs,  Abs,  Abs,  Abs),   // C
  M6502_MODE_ROW(Rel,  IndY, Inv, IndY, ZpX, ZpX, ZpX, ZpX, Impl, AbsY, Impl, AbsY, AbsX, AbsX, AbsX, AbsX),  // D
  M6502_MODE_ROW(Imm,  IndX, Imm, IndX, Zp,  Zp,  Zp,  Zp,  Impl, Imm,  Impl, Imm,  Abs,  Abs,  Abs,  Abs),   // E
  M6502_MODE_ROW(Rel,  IndY, Inv, IndY, ZpX, ZpX, ZpX, ZpX, Impl, AbsY, Impl, AbsY, AbsX, AbsX, AbsX, AbsX)   // F
};
#undef M6502_MODE_ROW

const char* const M6502::ourAddressingModeNotation[13] = {
  "$nnnn  ", "$nnnn,X", "$nnnn,Y", "#$nn   ", "implied", "($nnnn)", "($nn,X)",
  "($nn),Y", "invalid", "$nn    ", "$nn    ", "$nn,X  ", "$nn,Y  "
};

M6502::M6502(uInt32 systemCyclesPerProcessorCycle)
  : A(0), X(0), Y(0), SP(0xFF), IR(0), PC(0),
    N(false), V(false), B(false), D(false), I(false), notZ(true), C(false),
    myExecutionStatus(0),
    mySystem(nullptr),
    mySystemCyclesPerProcessorCycle(systemCyclesPerProcessorCycle)
{
  for(int i = 0; i < 256; ++i)
  {
    ourBcdTable[i] = uInt8((i & 0x0F) + (i >> 4) * 10);
    ourBcdTable[256 + i] = uInt8((i % 10) | (((i % 100) / 10) << 4));
  }
  for(int i = 0; i < 256; ++i)
    myInstructionSystemCycleTable[i] = ourInstructionCycleTable[i] * mySystemCyclesPerProcessorCycle;
}

M6502::~M6502() = default;

void M6502::install(System& system)
{
  mySystem = &system;
}

void M6502::reset()
{
  A = 0;
  SP = 0xFF;
  myExecutionStatus = 0;
  Y = 0;
  X = 0;
  PS(0x20);
  // The vector is read through the bus directly: no clock advance, no access counting.
  const uInt16 low = mySystem->peek(0xFFFC);
  PC = uInt16(low | (mySystem->peek(0xFFFD) << 8));
}

void M6502::requestMaskableInterrupt()
{
  myExecutionStatus |= MaskableInterruptBit;
  holdBudget();
}

void M6502::requestNonMaskableInterrupt()
{
  myExecutionStatus |= NonmaskableInterruptBit;
  holdBudget();
}

bool M6502::findTimerWait(uInt16 pc, uInt8 branchOpcode, bool everyCycle, uInt8 a, bool c,
                          TimerWait& wait) const
{
  M6532* riot = mySystem->m6532();
  if(riot == nullptr)
    return false;
  const System::Geometry g = mySystem->geometry();
  auto pageOf = [&](uInt16 address) -> const PageAccess& {
    return g.table[(uInt32(address) & g.addressMask) >> g.pageShift];
  };
  // Every byte the loop fetches, dummy reads included, must come through a direct page:
  // then no device sees those reads, and skipping them changes nothing but the clock.
  const PageAccess& first = pageOf(pc);
  if(!first.directPeekBase)
    return false;
  // The loop's first byte where it is stored: a branch site found to be no timer wait
  // once is not searched again (its bank's bytes live at their own host address). A
  // site whose code changes afterwards (RAM) can only miss a skip, which changes
  // nothing but the speed: the loop then runs read by read.
  const uInt8* site = first.directPeekBase + (pc & g.pageMask);
  // (The interpreter looked the site up in the table before calling: knownNotTimerWait.)
  NotTimerWait& known = notTimerWaitSlot(site);
  const uInt8 op = site[0];
  if(op != 0xAD && op != 0xAE && op != 0xAC && op != 0x2C)
  {
    known = { site, branchOpcode };
    return false;
  }
  uInt8 code[5];
  code[0] = op;
  for(uInt16 i = 1; i < 5; ++i)
  {
    const PageAccess& page = pageOf(uInt16(pc + i));
    if(!page.directPeekBase)
      return false;
    code[i] = page.directPeekBase[uInt16(pc + i) & g.pageMask];
  }
  if(code[3] != branchOpcode || code[4] != 0xFB)
  {
    known = { site, branchOpcode };
    return false;
  }
  const uInt16 address = uInt16(code[1] | (code[2] << 8));
  const PageAccess& target = pageOf(address);
  if(target.device != riot || target.directPeekBase ||
     !M6532::isTimerRead(uInt16(address & g.addressMask)))
    return false;

  // A taken branch reads the byte after its operand, and on crossing a page the
  // target's offset in the page of that byte.
  const uInt16 after = uInt16(pc + 5);
  const bool crossing = (after ^ pc) & 0xFF00;
  if(everyCycle && (!pageOf(after).directPeekBase ||
                    (crossing && !pageOf(uInt16((after & 0xFF00) | (pc & 0x00FF))).directPeekBase)))
    return false;

  // The branch's condition as a test of the value read: BIT sets N and V from it and Z
  // from A & value; the loads set N and Z from it and leave V and C as they are.
  const bool bit = op == 0x2C;
  uInt8 mask = 0;
  bool whileNonzero = false;
  switch(branchOpcode)
  {
    case 0x10: mask = 0x80; whileNonzero = false; break;                    // BPL
    case 0x30: mask = 0x80; whileNonzero = true; break;                     // BMI
    case 0x50: if(bit) mask = 0x40; else whileNonzero = V; break;           // BVC
    case 0x70: if(bit) { mask = 0x40; whileNonzero = true; } else whileNonzero = !V; break;  // BVS
    case 0x90: whileNonzero = c; break;                                     // BCC
    case 0xB0: whileNonzero = !c; break;                                    // BCS
    case 0xD0: mask = bit ? a : 0xFF; whileNonzero = true; break;           // BNE
    case 0xF0: mask = bit ? a : 0xFF; whileNonzero = false; break;          // BEQ
    default: return false;
  }

  wait.riot = riot;
  wait.address = address;
  wait.readOpcode = op;
  wait.mask = mask;
  wait.whileNonzero = whileNonzero;
  wait.period = crossing ? 8 : 7;
  wait.accesses = crossing ? 8 : 7;
  return true;
}
