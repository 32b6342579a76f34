/*
 * Interprets ARM7TDMI code from flash and RAM and counts its clocks. call() sets up the registers
 * and loops until the PC reaches the return address, the clock limit is hit or something faults.
 * Thumb instructions are decoded once into cached records and run by executeThumb(); ARM
 * instructions go through stepArm(), which handles a subset. Peripheral accesses and firmware
 * helpers are handed to callbacks. The first fault sets myStopped, and the execution functions
 * pass it up by returning false.
 */
#include "ArmThumb.hpp"

#include <cstdio>
#include <cstring>

// Keeps pointers to both memory blocks and works on them in place, so they must outlive this
// object.
ArmThumb::ArmThumb(const uInt8* flash, uInt32 flashSize, uInt8* ram, uInt32 ramBase,
                   uInt32 ramSize, uInt32 flashWaitClocks)
  : myFlash(flash),
    myFlashSize(flashSize),
    myRam(ram),
    myRamBase(ramBase),
    myRamSize(ramSize),
    myFlashWait(flashWaitClocks)
{
  std::memset(myR, 0, sizeof(myR));
}

// Packs N, Z, C and V into bits 31 to 28 and the Thumb state into bit 5. The mode and interrupt
// bits are not modelled and read as 0.
uInt32 ArmThumb::cpsr() const
{
  return (myN ? 0x80000000u : 0) | (myZ ? 0x40000000u : 0) | (myC ? 0x20000000u : 0) |
         (myV ? 0x10000000u : 0) | (myThumb ? 0x20u : 0);
}

// Includes the two buffered flash lines, so a restored run is charged the same clocks as one that
// was not interrupted.
ArmThumb::Context ArmThumb::context() const
{
  Context c;
  std::memcpy(c.r, myR, sizeof(myR));
  c.cpsr = cpsr();
  c.fetchLine = myFetchLine;
  c.dataLine = myDataLine;
  return c;
}

bool ArmThumb::setContext(const Context& c)
{
  // Bits other than the four flags and the Thumb bit have no counterpart here; refusing them
  // before the first assignment leaves the old context whole.
  if(c.cpsr & ~0xF0000020u)
    return false;
  std::memcpy(myR, c.r, sizeof(myR));
  myN = (c.cpsr >> 31) & 1;
  myZ = (c.cpsr >> 30) & 1;
  myC = (c.cpsr >> 29) & 1;
  myV = (c.cpsr >> 28) & 1;
  myThumb = (c.cpsr & 0x20) != 0;
  myFetchLine = c.fetchLine;
  myDataLine = c.dataLine;
  return true;
}

// Only the first fault counts, so code may carry on to the end of an instruction after one. Just
// the facts are noted; message() formats the text on request. The address kept is myR[15], which
// after a data access has already moved past the instruction.
void ArmThumb::fault(const char* what, uInt32 value)
{
  if(myStopped)
    return;
  // Only the pointer is kept, so the text must outlive the call; the callers here pass string
  // literals.
  myFaultWhat = what;
  myFaultValue = value;
  myStopPc = myR[15];
  myStopThumb = myThumb;
  myMessageDue = true;
  myStop = Stop::Fault;
  myStopped = true;
}

// Formats the text at the first request after a stop and returns the stored string from then on.
const std::string& ArmThumb::message() const
{
  if(myMessageDue)
  {
    char text[160];
    if(myStop == Stop::Fault)
      std::snprintf(text, sizeof(text), "ARM: %s 0x%08X at 0x%08X (%s state)", myFaultWhat,
                    unsigned(myFaultValue), unsigned(myStopPc), myStopThumb ? "Thumb" : "ARM");
    else
      std::snprintf(text, sizeof(text), "ARM: gave up after %llu clocks (%u instructions) at 0x%08X",
                    static_cast<unsigned long long>(myClocks), unsigned(myInstructions),
                    unsigned(myStopPc));
    myMessage = text;
    myMessageDue = false;
  }
  return myMessage;
}

// ---- memory -------------------------------------------------------------------------

inline __attribute__((always_inline)) uInt32 ArmThumb::fetchClocks(uInt32 address)
{
  // Unsigned subtraction makes one comparison do: an address below the base wraps to a huge value
  // and fails the test.
  if(address - myRamBase < myRamSize)
    return 1;
  const uInt32 line = address >> 4;
  const bool buffered = line == myFetchLine || line == myFetchLine + 1;
  myFetchLine = line;
  return buffered ? 1 : myFlashWait;
}

// Data reads have a line buffer of their own, so they don't disturb the fetch buffer. Unlike a
// fetch, moving to the next line pays the wait.
uInt32 ArmThumb::dataClocks(uInt32 address)
{
  if(address - myRamBase < myRamSize)
    return 1;
  const uInt32 line = address >> 4;
  const bool buffered = line == myDataLine;
  myDataLine = line;
  return buffered ? 1 : myFlashWait;
}

// Tries RAM, then flash, then the peripheral callback; if none takes the address it faults and
// returns 0. The size must be 1, 2 or 4, because size minus 1 serves as the alignment mask.
uInt32 ArmThumb::load(uInt32 address, int bytes)
{
  // Word and halfword accesses use the aligned location; an unaligned word load returns
  // the aligned word rotated right by 8 bits per byte of misalignment (ARM7TDMI).
  const uInt32 aligned = address & ~uInt32(bytes - 1);
  const uInt8* p = nullptr;
  if(inside(aligned, myRamBase, myRamSize, uInt32(bytes)))
    p = myRam + (aligned - myRamBase);
  else if(inside(aligned, 0, myFlashSize, uInt32(bytes)))
    p = myFlash + aligned;
  if(!p && myPeripheral && aligned >= 0xE0000000u)
  {
    uInt32 word = 0;
    if(myPeripheral(myPeripheralContext, *this, aligned & ~3u, word, false))
    {
      myClocks += 1;
      // The callback deals in whole words, so narrower reads are cut out of the result: a byte at
      // offset 2 is bits 16 to 23.
      const uInt32 v = word >> (8 * (aligned & 3));
      return bytes == 4 ? v : v & ((1u << (8 * bytes)) - 1);
    }
  }
  if(!p)
  {
    fault("read of unmapped address", address);
    return 0;
  }
  myClocks += dataClocks(aligned);
  if(bytes == 1)
    return p[0];
  if(bytes == 2)
    return uInt32(p[0]) | (uInt32(p[1]) << 8);
  uInt32 v = uInt32(p[0]) | (uInt32(p[1]) << 8) | (uInt32(p[2]) << 16) | (uInt32(p[3]) << 24);
  // With the aligned word 0x44332211, an address ending in 1 rotates by 8 and yields 0x11443322.
  // Zero is tested apart because a shift by 32 is undefined in C++.
  const uInt32 rot = (address & 3) * 8;
  return rot ? (v >> rot) | (v << (32 - rot)) : v;
}

// The peripheral callback is asked first, and only for whole words. What it declines must lie in
// RAM, since flash can't be written by the program.
void ArmThumb::store(uInt32 address, uInt32 value, int bytes)
{
  const uInt32 aligned = address & ~uInt32(bytes - 1);
  if(myPeripheral && aligned >= 0xE0000000u && bytes == 4)
  {
    uInt32 word = value;
    if(myPeripheral(myPeripheralContext, *this, aligned, word, true))
    {
      myClocks += 1;
      return;
    }
  }
  if(!inside(aligned, myRamBase, myRamSize, uInt32(bytes)))
  {
    fault(aligned < myFlashSize ? "write to flash address" : "write to unmapped address", address);
    return;
  }
  myClocks += 1;
  uInt8* p = myRam + (aligned - myRamBase);
  for(int i = 0; i < bytes; ++i)
    p[i] = uInt8(value >> (8 * i));
}

// Reads an instruction of 2 or 4 bytes in little-endian order. Clocks are added only once the
// address proves to be mapped, and on failure the fault is already recorded.
bool ArmThumb::fetch(uInt32 pc, uInt32 length, uInt32& op)
{
  const uInt8* p;
  if(inside(pc, myRamBase, myRamSize, length))
    p = myRam + (pc - myRamBase);
  else if(inside(pc, 0, myFlashSize, length))
    p = myFlash + pc;
  else
  {
    fault("instruction fetch from unmapped address", pc);
    return false;
  }
  op = uInt32(p[0]) | (uInt32(p[1]) << 8);
  if(length == 4)
    op |= (uInt32(p[2]) << 16) | (uInt32(p[3]) << 24);
  myClocks += fetchClocks(pc);
  return true;
}

// Access for callers outside the interpreter. myStopped is cleared first, as fault() ignores a
// second stop and a failure would go unnoticed; the old state is put back so that a failed read
// does not end a running program.
bool ArmThumb::read32(uInt32 address, uInt32& value)
{
  const bool wasStopped = myStopped;
  myStopped = false;
  myMessageDue = false;
  myMessage.clear();
  value = load(address, 4);
  const bool ok = !myStopped;
  myStopped = wasStopped;
  return ok;
}

// Like read32(), it reports failure through its result and leaves the stopped state as it found
// it.
bool ArmThumb::write32(uInt32 address, uInt32 value)
{
  const bool wasStopped = myStopped;
  myStopped = false;
  store(address, value, 4);
  const bool ok = !myStopped;
  myStopped = wasStopped;
  return ok;
}

// ---- arithmetic ---------------------------------------------------------------------

inline __attribute__((always_inline)) uInt32 ArmThumb::add(uInt32 a, uInt32 b, bool carryIn, bool setFlags)
{
  // The 64-bit sum keeps the carry in bit 32, even when it comes from the carry input: 0xFFFFFFFF
  // + 0 + 1 gives 0 with C and Z set.
  const uInt64 wide = uInt64(a) + b + (carryIn ? 1 : 0);
  const uInt32 r = uInt32(wide);
  if(setFlags)
  {
    setNZ(r);
    myC = (wide >> 32) != 0;
    // Signed overflow needs operands of equal sign and a result of the other sign, as in
    // 0x7FFFFFFF + 1 = 0x80000000.
    myV = ((~(a ^ b) & (a ^ r)) >> 31) != 0;
  }
  return r;
}

inline __attribute__((always_inline)) bool ArmThumb::condition(uInt32 cond) const
{
  switch(cond & 15)
  {
    case 0x0: return myZ;
    case 0x1: return !myZ;
    case 0x2: return myC;
    case 0x3: return !myC;
    case 0x4: return myN;
    case 0x5: return !myN;
    case 0x6: return myV;
    case 0x7: return !myV;
    case 0x8: return myC && !myZ;
    case 0x9: return !myC || myZ;
    case 0xA: return myN == myV;
    case 0xB: return myN != myV;
    case 0xC: return !myZ && myN == myV;
    case 0xD: return myZ || myN != myV;
    case 0xE: return true;
    default:  return false;  // "never" (ARMv4: unpredictable, treated as never)
  }
}

// The barrel shifter. On entry carry must hold the current C flag, which RRX shifts in and a shift
// by 0 leaves alone; on return it holds the last bit shifted out. Immediate amounts are 0 to 31,
// register amounts 0 to 255.
uInt32 ArmThumb::shift(uInt32 value, uInt32 type, uInt32 amount, bool byRegister, bool& carry) const
{
  if(amount == 0)
  {
    if(byRegister || type == 0)
      return value;  // no shift, carry unchanged
    // Immediate LSR #0 / ASR #0 mean a shift by 32; ROR #0 is RRX.
    if(type == 1) { carry = (value >> 31) != 0; return 0; }
    if(type == 2) { carry = (value >> 31) != 0; return (value >> 31) ? 0xFFFFFFFFu : 0; }
    // RRX is a 33-bit rotation through C: value 3 with C set becomes 0x80000001 and C stays set.
    const bool out = value & 1;
    value = (value >> 1) | (carry ? 0x80000000u : 0);
    carry = out;
    return value;
  }
  switch(type)
  {
    case 0:  // LSL
      // Amounts of 32 and above are split off because C++ leaves such shifts undefined. At exactly
      // 32 the carry is still a bit of the value; beyond that it is 0.
      if(amount < 32) { carry = (value >> (32 - amount)) & 1; return value << amount; }
      carry = amount == 32 ? (value & 1) != 0 : false;
      return 0;
    case 1:  // LSR
      if(amount < 32) { carry = (value >> (amount - 1)) & 1; return value >> amount; }
      carry = amount == 32 ? (value >> 31) != 0 : false;
      return 0;
    case 2:  // ASR
      if(amount < 32)
      {
        carry = (value >> (amount - 1)) & 1;
        return uInt32(int32_t(value) >> amount);
      }
      // From 32 on only copies of the sign bit remain, in the result and in the carry alike.
      carry = (value >> 31) != 0;
      return carry ? 0xFFFFFFFFu : 0;
    default:  // ROR
    {
      const uInt32 r = amount & 31;
      // A non-zero multiple of 32 returns the value unchanged but still sets the carry from bit
      // 31.
      if(r == 0) { carry = (value >> 31) != 0; return value; }
      carry = (value >> (r - 1)) & 1;
      return (value >> r) | (value << (32 - r));
    }
  }
}

// ---- execution ----------------------------------------------------------------------

inline __attribute__((always_inline)) void ArmThumb::branchTo(uInt32 target, bool thumb)
{
  myThumb = thumb;
  // Bit 0 of a target selects the state and is not part of the address, so it is dropped here; ARM
  // targets are word aligned.
  target &= thumb ? ~1u : ~3u;
  myR[15] = target;
  // Pipeline refill: the fetches of the target and of the instruction after it.
  myClocks += fetchClocks(target);
  // This must follow the first charge, which has just made the target's line the buffered one: for
  // a flash target the second fetch then costs 1 clock.
  myClocks += fetchClocks(target + (thumb ? 2 : 4));
}

namespace {

// The operations of decoded Thumb instructions.
enum ThumbOp : uInt8
{
  kUndecoded,
  kLslImm, kLsrImm, kAsrImm, kMovsReg,               // format 1 (LSL #0: MOVS)
  kAddReg, kSubReg, kAddImm3, kSubImm3,              // format 2
  kMovImm, kCmpImm, kAddImm, kSubImm,                // format 3
  kAnd, kEor, kLslReg, kLsrReg, kAsrReg, kAdc, kSbc, kRorReg,
  kTst, kNeg, kCmp, kCmn, kOrr, kMul, kBic, kMvn,    // format 4
  kHiAdd, kHiAddPc, kHiCmp, kHiMov, kHiMovPc, kBx,   // format 5
  kLdrLiteral,                                       // format 6 (imm: the address)
  kStrReg, kStrbReg, kLdrReg, kLdrbReg,              // format 7
  kStrhReg, kLdrhReg, kLdrsbReg, kLdrshReg,          // format 8
  kStrImm, kLdrImm, kStrbImm, kLdrbImm,              // format 9 (imm: the offset)
  kStrhImm, kLdrhImm,                                // format 10
  kStrSp, kLdrSp,                                    // format 11
  kMovConst, kAddSp,                                 // format 12 (ADD rd, PC: a constant)
  kSpAdd,                                            // format 13 (imm: signed, as added)
  kPush, kPop,                                       // format 14 (imm: the list, bit 8 LR/PC)
  kStmia, kLdmia,                                    // format 15
  kBranchIf, kBranch,                                // formats 16, 18 (imm: the target)
  kBlHigh, kBlLow,                                   // format 19 (high: LR's value)
  kFault,                                            // rd: which text, imm: the value
  kNative                                            // a helper's address (setNative)
};

// Indexed by the number that decodeThumb() puts in rd of a kFault record.
const char* const kThumbFaults[] = { "undefined Thumb instruction", "empty register list", "SWI" };

}  // namespace

// Turns a halfword into an operation with its operands ready to use. PC-relative values become
// absolute, so a record holds only for the address it was made for. raw is the halfword in host
// byte order, kept for the cache comparison, while op is assembled from the bytes and so doesn't
// depend on the host. Faulty encodings become kFault records that fault when executed.
ArmThumb::Decoded ArmThumb::decodeThumb(uInt16 raw, const uInt8* code, uInt32 pc)
{
  const uInt32 op = uInt32(code[0]) | (uInt32(code[1]) << 8);
  Decoded d;
  d.half = raw;
  // The register fields where most formats have them; the formats that differ overwrite them
  // below.
  d.rd = uInt8(op & 7);
  d.rs = uInt8((op >> 3) & 7);
  d.rn = uInt8((op >> 6) & 7);
  d.imm = 0;
  // The pipeline makes an instruction see the PC two halfwords ahead.
  const uInt32 pcv = pc + 4;  // PC as an operand
  auto fault = [&d](int what, uInt32 value) {
    d.op = kFault;
    d.rd = uInt8(what);
    d.imm = value;
  };
  switch(op >> 12)
  {
    case 0x0:
    case 0x1:
      if(((op >> 11) & 3) == 3)
      {
        // Format 2: ADD/SUB Rd, Rs, Rn or #imm3.
        static const uInt8 ops[4] = { kAddReg, kSubReg, kAddImm3, kSubImm3 };
        d.op = ops[(op >> 9) & 3];
        d.imm = (op >> 6) & 7;
      }
      else
      {
        // Format 1: LSL/LSR/ASR Rd, Rs, #off5 (LSR/ASR #0 shift by 32).
        const uInt32 amount = (op >> 6) & 31;
        switch((op >> 11) & 3)
        {
          case 0: d.op = amount ? kLslImm : kMovsReg; break;
          case 1: d.op = kLsrImm; break;
          default: d.op = kAsrImm; break;
        }
        d.imm = amount ? amount : 32;
      }
      break;
    case 0x2:
    case 0x3:
    {
      // Format 3: MOV/CMP/ADD/SUB Rd, #imm8.
      static const uInt8 ops[4] = { kMovImm, kCmpImm, kAddImm, kSubImm };
      d.op = ops[(op >> 11) & 3];
      d.rd = uInt8((op >> 8) & 7);
      d.imm = op & 0xFF;
      break;
    }
    case 0x4:
      if((op & 0x0800) != 0)
      {
        // Format 6: LDR Rd, [PC, #imm8 * 4].
        d.op = kLdrLiteral;
        d.rd = uInt8((op >> 8) & 7);
        // The PC is rounded down to a word first: 0x4801 at 0x102 gives 0x106, then 0x104, plus 4
        // makes 0x108.
        d.imm = (pcv & ~3u) + ((op & 0xFF) << 2);
      }
      else if((op & 0x0400) == 0)
      {
        // Format 4: ALU operations.
        d.op = uInt8(kAnd + ((op >> 6) & 15));
      }
      else
      {
        // Format 5: high-register ADD/CMP/MOV and BX (rs 15 reads the PC).
        d.rd = uInt8((op & 7) | ((op >> 4) & 8));
        // These fields are four bits wide; the top bit of rd sits apart in bit 7 of the
        // instruction.
        d.rs = uInt8((op >> 3) & 15);
        switch((op >> 8) & 3)
        {
          // Writing r15 is a branch, so it gets an operation of its own and kHiAdd needs no test
          // for it.
          case 0: d.op = d.rd == 15 ? kHiAddPc : kHiAdd; break;
          case 1: d.op = kHiCmp; break;
          case 2: d.op = d.rd == 15 ? kHiMovPc : kHiMov; break;
          default: d.op = kBx; break;
        }
      }
      break;
    case 0x5:
    {
      // Formats 7 and 8: loads and stores with a register offset.
      static const uInt8 ops[8] = { kStrReg, kStrhReg, kStrbReg, kLdrhReg,
                                    kLdrReg, kLdrsbReg, kLdrbReg, kLdrshReg };
      d.op = ops[(op >> 9) & 7];
      break;
    }
    case 0x6:
    case 0x7:
    {
      // Format 9: STR/LDR/STRB/LDRB with an immediate offset.
      static const uInt8 ops[4] = { kStrImm, kLdrImm, kStrbImm, kLdrbImm };
      const bool byte = (op & 0x1000) != 0;
      d.op = ops[(op >> 11) & 3];
      // Word offsets are counted in words: a field of 5 means 20 bytes for a word and 5 for a
      // byte.
      d.imm = byte ? (op >> 6) & 31 : ((op >> 6) & 31) << 2;
      break;
    }
    case 0x8:
      // Format 10: STRH/LDRH with an immediate offset.
      d.op = (op & 0x0800) ? kLdrhImm : kStrhImm;
      d.imm = ((op >> 6) & 31) << 1;
      break;
    case 0x9:
      // Format 11: STR/LDR Rd, [SP, #imm8 * 4].
      d.op = (op & 0x0800) ? kLdrSp : kStrSp;
      d.rd = uInt8((op >> 8) & 7);
      d.imm = (op & 0xFF) << 2;
      break;
    case 0xA:
      // Format 12: ADD Rd, PC/SP, #imm8 * 4.
      d.rd = uInt8((op >> 8) & 7);
      d.op = (op & 0x0800) ? kAddSp : kMovConst;
      d.imm = (op & 0x0800) ? (op & 0xFF) << 2 : (pcv & ~3u) + ((op & 0xFF) << 2);
      break;
    case 0xB:
      if((op & 0x0F00) == 0x0000)
      {
        // Format 13: ADD/SUB SP, #imm7 * 4.
        const uInt32 imm = (op & 0x7F) << 2;
        d.op = kSpAdd;
        // A subtraction is stored as its two's complement, so SUB SP, #8 holds 0xFFFFFFF8 and
        // execution merely adds.
        d.imm = (op & 0x80) ? 0u - imm : imm;
      }
      else if((op & 0x0600) != 0x0400)
        fault(0, op);
      else if((op & 0x01FF) == 0)
        fault(1, op);
      else
      {
        // Format 14: PUSH {rlist, LR} / POP {rlist, PC}.
        d.op = (op & 0x0800) ? kPop : kPush;
        d.imm = op & 0x01FF;
      }
      break;
    case 0xC:
      // Format 15: STMIA/LDMIA Rb!, {rlist}.
      if((op & 0xFF) == 0)
        fault(1, op);
      else
      {
        d.op = (op & 0x0800) ? kLdmia : kStmia;
        d.rd = uInt8((op >> 8) & 7);
        d.imm = op & 0xFF;
      }
      break;
    case 0xD:
    {
      // Conditions 14 and 15 are not branches in this format: 14 is undefined and 15 is SWI, which
      // is reported as a fault.
      const uInt32 cond = (op >> 8) & 15;
      if(cond == 0xF)
        fault(2, op & 0xFF);
      else if(cond == 0xE)
        fault(0, op);
      else
      {
        // Format 16: conditional branch.
        d.op = kBranchIf;
        d.rd = uInt8(cond);
        // The signed byte counts halfwords: 0xFE is -2, so the target is pc + 4 - 4, the branch
        // itself.
        d.imm = pcv + uInt32(int32_t(int8_t(op & 0xFF)) * 2);
      }
      break;
    }
    case 0xE:
      if(op & 0x0800)
        fault(0, op);
      else
      {
        // Format 18: unconditional branch, signed 11-bit halfword offset.
        d.op = kBranch;
        // Shifting left by 21 puts the offset's sign bit into bit 31, and the arithmetic shift
        // back extends it.
        d.imm = pcv + uInt32((int32_t(op << 21) >> 21) * 2);
      }
      break;
    default:
      // Format 19: the two halves of BL.
      if((op & 0x0800) == 0)
      {
        d.op = kBlHigh;
        // Holds the upper part of the offset already added to the PC. At 0x1000 with a zero upper
        // part LR becomes 0x1004; a lower half of 1 then adds 2 and the call goes to 0x1006.
        d.imm = pcv + (uInt32(int32_t(op << 21) >> 21) << 12);
      }
      else
      {
        d.op = kBlLow;
        d.imm = (op & 0x07FF) << 1;
      }
      break;
  }
  return d;
}

// Shortcut for aligned words in RAM, charging the same single clock as load(). Misaligned
// addresses take the long way, since load() does the rotation.
inline uInt32 ArmThumb::loadWord(uInt32 address)
{
  if((address & 3) == 0 && inside(address, myRamBase, myRamSize, 4))
  {
    myClocks += 1;
    const uInt8* p = myRam + (address - myRamBase);
    return uInt32(p[0]) | (uInt32(p[1]) << 8) | (uInt32(p[2]) << 16) | (uInt32(p[3]) << 24);
  }
  return load(address, 4);
}

inline uInt32 ArmThumb::loadHalf(uInt32 address)
{
  const uInt32 aligned = address & ~1u;
  if(inside(aligned, myRamBase, myRamSize, 2))
  {
    myClocks += 1;
    const uInt8* p = myRam + (aligned - myRamBase);
    return uInt32(p[0]) | (uInt32(p[1]) << 8);
  }
  return load(address, 2);
}

inline uInt32 ArmThumb::loadByte(uInt32 address)
{
  if(address - myRamBase < myRamSize)
  {
    myClocks += 1;
    return myRam[address - myRamBase];
  }
  return load(address, 1);
}

inline void ArmThumb::storeWord(uInt32 address, uInt32 value)
{
  const uInt32 aligned = address & ~3u;
  // Addresses from 0xE0000000 up go to store() even if RAM were mapped there, because the
  // peripheral callback has first claim on them.
  if(aligned < 0xE0000000u && inside(aligned, myRamBase, myRamSize, 4))
  {
    myClocks += 1;
    uInt8* p = myRam + (aligned - myRamBase);
    p[0] = uInt8(value);
    p[1] = uInt8(value >> 8);
    p[2] = uInt8(value >> 16);
    p[3] = uInt8(value >> 24);
    return;
  }
  store(address, value, 4);
}

// Runs one decoded instruction. The caller has already set myR[15] to pc + 2, so a branch simply
// overwrites it, while operands that read the PC use pc + 4. The result is false when the program
// has stopped, with the reason in myStop.
inline __attribute__((always_inline)) bool ArmThumb::executeThumb(const Decoded& d, uInt32 pc)
{
  uInt32* r = myR;
  const uInt32 rd = d.rd;
  switch(d.op)
  {
    case kLslImm:
      // The amount is 1 to 31 here, as LSL #0 is decoded to kMovsReg, so the shift by 32 - imm
      // stays defined.
      myC = (r[d.rs] >> (32 - d.imm)) & 1;
      r[rd] = r[d.rs] << d.imm;
      setNZ(r[rd]);
      return true;
    case kLsrImm:
      myC = (r[d.rs] >> (d.imm - 1)) & 1;
      // Widened to 64 bits because the amount can be 32, which must give 0.
      r[rd] = uInt32(uInt64(r[d.rs]) >> d.imm);
      setNZ(r[rd]);
      return true;
    case kAsrImm:
      myC = (r[d.rs] >> (d.imm - 1)) & 1;
      // An amount of 32 is cut to 31, which fills the result with the sign bit just the same.
      r[rd] = uInt32(int32_t(r[d.rs]) >> (d.imm < 32 ? d.imm : 31));
      setNZ(r[rd]);
      return true;
    case kMovsReg: r[rd] = r[d.rs]; setNZ(r[rd]); return true;
    case kAddReg: r[rd] = add(r[d.rs], r[d.rn], false, true); return true;
    case kSubReg: r[rd] = sub(r[d.rs], r[d.rn], true, true); return true;
    case kAddImm3: r[rd] = add(r[d.rs], d.imm, false, true); return true;
    case kSubImm3: r[rd] = sub(r[d.rs], d.imm, true, true); return true;
    case kMovImm: r[rd] = d.imm; setNZ(d.imm); return true;
    case kCmpImm: sub(r[rd], d.imm, true, true); return true;
    case kAddImm: r[rd] = add(r[rd], d.imm, false, true); return true;
    case kSubImm: r[rd] = sub(r[rd], d.imm, true, true); return true;
    case kAnd: r[rd] &= r[d.rs]; setNZ(r[rd]); return true;
    case kEor: r[rd] ^= r[d.rs]; setNZ(r[rd]); return true;
    case kLslReg:
    case kLsrReg:
    case kAsrReg:
    case kRorReg:
    {
      // The first three operations are consecutive in ThumbOp and map to types 0, 1 and 2; ROR
      // stands apart and is type 3.
      const uInt32 type = d.op == kRorReg ? 3 : uInt32(d.op - kLslReg);
      bool carry = myC;
      r[rd] = shift(r[rd], type, r[d.rs] & 0xFF, true, carry);
      myC = carry;
      setNZ(r[rd]);
      // Taking the amount from a register costs one more clock.
      myClocks += 1;
      return true;
    }
    case kAdc: r[rd] = add(r[rd], r[d.rs], myC, true); return true;
    case kSbc: r[rd] = sub(r[rd], r[d.rs], myC, true); return true;
    case kTst: setNZ(r[rd] & r[d.rs]); return true;
    case kNeg: r[rd] = sub(0, r[d.rs], true, true); return true;
    case kCmp: sub(r[rd], r[d.rs], true, true); return true;
    case kCmn: add(r[rd], r[d.rs], false, true); return true;
    case kOrr: r[rd] |= r[d.rs]; setNZ(r[rd]); return true;
    case kMul:
    {
      // Internal cycles by the size of the multiplier (the old Rd). C is left as it was
      // (ARMv4 leaves it unpredictable).
      const uInt32 m = r[rd];
      // A multiplier of 0x1234 fits in 16 bits and costs 2 clocks; 0xFFFFFF80, a small negative
      // number, costs 1.
      myClocks += ((m >> 8) == 0 || (m >> 8) == 0xFFFFFF) ? 1
                : ((m >> 16) == 0 || (m >> 16) == 0xFFFF) ? 2
                : ((m >> 24) == 0 || (m >> 24) == 0xFF) ? 3 : 4;
      r[rd] = m * r[d.rs];
      setNZ(r[rd]);
      return true;
    }
    case kBic: r[rd] &= ~r[d.rs]; setNZ(r[rd]); return true;
    case kMvn: r[rd] = ~r[d.rs]; setNZ(r[rd]); return true;
    case kHiAdd: r[rd] += d.rs == 15 ? pc + 4 : r[d.rs]; return true;
    case kHiAddPc: branchTo(pc + 4 + (d.rs == 15 ? pc + 4 : r[d.rs]), true); return true;
    case kHiCmp: sub(rd == 15 ? pc + 4 : r[rd], d.rs == 15 ? pc + 4 : r[d.rs], true, true); return true;
    case kHiMov: r[rd] = d.rs == 15 ? pc + 4 : r[d.rs]; return true;
    case kHiMovPc: branchTo(d.rs == 15 ? pc + 4 : r[d.rs], true); return true;
    case kBx:
    {
      const uInt32 value = d.rs == 15 ? pc + 4 : r[d.rs];
      // Bit 0 of the register picks the state to continue in: set for Thumb, clear for ARM.
      branchTo(value, (value & 1) != 0);
      return true;
    }
    // Loads take one clock beyond the access itself. If the access faults, Rd has received the 0
    // that load() returns and the false result ends the run.
    case kLdrLiteral: r[rd] = loadWord(d.imm); myClocks += 1; return !myStopped;
    case kStrReg: storeWord(r[d.rs] + r[d.rn], r[rd]); return !myStopped;
    case kStrbReg: store(r[d.rs] + r[d.rn], r[rd], 1); return !myStopped;
    case kLdrReg: r[rd] = loadWord(r[d.rs] + r[d.rn]); myClocks += 1; return !myStopped;
    case kLdrbReg: r[rd] = loadByte(r[d.rs] + r[d.rn]); myClocks += 1; return !myStopped;
    case kStrhReg: store(r[d.rs] + r[d.rn], r[rd], 2); return !myStopped;
    case kLdrhReg: r[rd] = loadHalf(r[d.rs] + r[d.rn]); myClocks += 1; return !myStopped;
    case kLdrsbReg:
      r[rd] = uInt32(int32_t(int8_t(loadByte(r[d.rs] + r[d.rn]))));
      myClocks += 1;
      return !myStopped;
    case kLdrshReg:
      r[rd] = uInt32(int32_t(int16_t(loadHalf(r[d.rs] + r[d.rn]))));
      myClocks += 1;
      return !myStopped;
    case kStrImm: storeWord(r[d.rs] + d.imm, r[rd]); return !myStopped;
    case kLdrImm: r[rd] = loadWord(r[d.rs] + d.imm); myClocks += 1; return !myStopped;
    case kStrbImm: store(r[d.rs] + d.imm, r[rd], 1); return !myStopped;
    case kLdrbImm: r[rd] = loadByte(r[d.rs] + d.imm); myClocks += 1; return !myStopped;
    case kStrhImm: store(r[d.rs] + d.imm, r[rd], 2); return !myStopped;
    case kLdrhImm: r[rd] = loadHalf(r[d.rs] + d.imm); myClocks += 1; return !myStopped;
    case kStrSp: storeWord(r[13] + d.imm, r[rd]); return !myStopped;
    case kLdrSp: r[rd] = loadWord(r[13] + d.imm); myClocks += 1; return !myStopped;
    case kMovConst: r[rd] = d.imm; return true;
    case kAddSp: r[rd] = r[13] + d.imm; return true;
    case kSpAdd: r[13] += d.imm; return true;
    case kPush:
    {
      const uInt32 list = d.imm;
      // Bit 8, the LR, is counted too. Pushing r0, r4 and LR from 0x40001000 sets SP to
      // 0x40000FF4, with r0 there, r4 at 0x40000FF8 and LR at 0x40000FFC.
      const uInt32 count = uInt32(__builtin_popcount(list));
      uInt32 address = r[13] - 4 * count;
      r[13] = address;
      for(int i = 0; i < 8; ++i)
        if((list >> i) & 1) { storeWord(address, r[i]); address += 4; }
      if(list & 0x100)
        storeWord(address, r[14]);
      return !myStopped;
    }
    case kPop:
    {
      const uInt32 list = d.imm;
      uInt32 address = r[13];
      for(int i = 0; i < 8; ++i)
        if((list >> i) & 1) { r[i] = loadWord(address); address += 4; }
      uInt32 target = 0;
      if(list & 0x100) { target = loadWord(address); address += 4; }
      r[13] = address;
      myClocks += 1;
      // Tested before the branch, so a word that could not be read does not become the PC.
      if(myStopped)
        return false;
      if(list & 0x100)
        branchTo(target, true);  // ARMv4T: POP {PC} stays in Thumb state
      return true;
    }
    case kStmia:
    case kLdmia:
    {
      const uInt32 list = d.imm;
      const bool loading = d.op == kLdmia;
      // The running address is kept apart from the base register, so STMIA with the base in its
      // list stores the old value, and LDMIA may load the base without upsetting the remaining
      // reads.
      uInt32 address = r[rd];
      for(int i = 0; i < 8; ++i)
      {
        if(!((list >> i) & 1))
          continue;
        if(loading) r[i] = loadWord(address);
        else storeWord(address, r[i]);
        address += 4;
      }
      // Write-back, unless a load just wrote the base register itself.
      if(!(loading && ((list >> rd) & 1)))
        r[rd] = address;
      if(loading)
        myClocks += 1;
      return !myStopped;
    }
    case kBranchIf:
      if(condition(rd))
        branchTo(d.imm, true);
      return true;
    case kBranch: branchTo(d.imm, true); return true;
    case kBlHigh: r[14] = d.imm; return true;
    case kBlLow:
    {
      const uInt32 target = r[14] + d.imm;
      // The return address is the instruction after this half, with bit 0 set so that a BX to it
      // comes back in Thumb state. The target had to be taken from LR first.
      r[14] = (pc + 2) | 1;
      branchTo(target, true);
      return true;
    }
    case kFault:
      fault(kThumbFaults[rd], d.imm);
      return false;
    default:  // kUndecoded, kNative: never reach here (the loop sees to them)
      __builtin_unreachable();
  }
}

// Sets only r0, SP, LR and the PC; the other registers and the flags keep what an earlier call or
// setContext() left. The counters restart at 0 on each call. Both limits are tested between
// instructions, so the clocks may pass maxClocks by the cost of the last one.
ArmThumb::Stop ArmThumb::call(uInt32 entry, uInt32 returnAddress, uInt32 sp, uInt32 arg,
                              uInt64 maxClocks)
{
  myClocks = 0;
  myInstructions = 0;
  myStopped = false;
  myStop = Stop::Returned;
  myMessageDue = false;
  myMessage.clear();
  myR[0] = arg;
  myR[13] = sp;
  myR[14] = returnAddress;
  // One record for each halfword of flash, then of RAM. The initial 0x10000 can't equal a 16-bit
  // halfword, so the first visit to each address decodes it. Later calls keep the records.
  if(myDecoded.size() != myFlashSize / 2 + myRamSize / 2)
    myDecoded.assign(myFlashSize / 2 + myRamSize / 2, Decoded{ 0, 0x10000, kUndecoded, 0, 0, 0 });
  branchTo(entry, (entry & 1) != 0);
  // Bit 0 is dropped because branchTo() keeps it out of the PC, and the two could otherwise not
  // match.
  const uInt32 stopAt = returnAddress & ~1u;
  // Kept in locals: stores into the SRAM (bytes) could alias the members.
  const uInt8* const flash = myFlash;
  Decoded* const cache = myDecoded.data();
  const uInt32 flashHalves = myFlashSize >> 1;
  uInt8* const ram = myRam;
  const uInt32 ramBase = myRamBase, ramHalves = myRamSize >> 1;
  const bool native = myNative != nullptr;
  const uInt32 nativeFirst = myNativeFirst, nativeSpan = myNativeSpan;
  // A record made anew; a helper's address is marked as such, so that the records of
  // the flash and SRAM need no other test for it.
  auto remake = [&](Decoded& d, uInt16 raw, const uInt8* code, uInt32 pc) {
    d = decodeThumb(raw, code, pc);
    if(native && pc - nativeFirst <= nativeSpan)
      d.op = kNative;
  };
  while(true)
  {
    const uInt32 pc = myR[15];
    // Tested before the limit, so a program that returns just as its clocks run out still counts
    // as returned.
    if(pc == stopAt)
      return Stop::Returned;
    if(myClocks >= maxClocks)
    {
      myStop = Stop::Limit;
      myStopPc = pc;
      myMessageDue = true;
      return Stop::Limit;
    }
    ++myInstructions;
    if(myThumb)
    {
      // The halfword's index in the flash or the SRAM; an odd PC (rotated into bit 31)
      // is past both. Each record is compared with the halfword there now, in the
      // host's byte order (SRAM code may be written anew, the flash patched) and made
      // again when it differs.
      const uInt32 index = (pc >> 1) | (pc << 31);
      const uInt32 ramOffset = pc - ramBase;
      const uInt32 ramIndex = (ramOffset >> 1) | (ramOffset << 31);
      if(index < flashHalves)
      {
        uInt16 raw;
        std::memcpy(&raw, flash + pc, 2);
        Decoded& d = cache[index];
        if(d.half != raw)
          remake(d, raw, flash + pc, pc);
        // A helper's address skips execution and falls out of the if chain to the callback below,
        // as it also does in ARM state or outside both blocks.
        if(d.op != kNative)
        {
          // The fetch's clocks (fetchClocks for a flash address): one from the buffered
          // line or the next (the lines' difference at most 1, as unsigned), else the
          // wait.
          const uInt32 line = pc >> 4;
          myClocks += line - myFetchLine <= 1 ? 1 : myFlashWait;
          myFetchLine = line;
          myR[15] = pc + 2;
          if(!executeThumb(d, pc))
            return myStop;
          continue;
        }
      }
      else if(ramIndex < ramHalves)
      {
        uInt16 raw;
        std::memcpy(&raw, ram + ramOffset, 2);
        // The RAM records start right behind those of the flash.
        Decoded& d = cache[flashHalves + ramIndex];
        if(d.half != raw)
          remake(d, raw, ram + ramOffset, pc);
        if(d.op != kNative)
        {
          myClocks += 1;
          myR[15] = pc + 2;
          if(!executeThumb(d, pc))
            return myStop;
          continue;
        }
      }
      else if(!(native && pc - nativeFirst <= nativeSpan))
      {
        // An odd PC or one outside both blocks: the fetch faults.
        uInt32 half;
        if(!fetch(pc, 2, half))
          return myStop;
        uInt8 bytes[2] = { uInt8(half), uInt8(half >> 8) };
        uInt16 raw;
        std::memcpy(&raw, bytes, 2);
        const Decoded d = decodeThumb(raw, bytes, pc);
        myR[15] = pc + 2;
        if(!executeThumb(d, pc))
          return myStop;
        continue;
      }
    }
    else if(!(native && pc - nativeFirst <= nativeSpan))
    {
      if(!stepArm())
        return myStop;
      continue;
    }
    // A firmware helper: its effect, about ten instructions' time, and back to LR.
    myNative(myNativeContext, *this, pc);
    myClocks += 10;
    // LR is read after the callback, so a helper that changes it decides where execution goes on.
    branchTo(myR[14], (myR[14] & 1) != 0);
  }
}

// Fetches and runs one ARM instruction, uncached. It covers BX, most data processing, LDR/STR of
// words and bytes, and B/BL. A break out of the switch leads to the fault at the end, which is how
// unsupported encodings are refused.
bool ArmThumb::stepArm()
{
  const uInt32 pc = myR[15];
  uInt32 op;
  if(!fetch(pc, 4, op))
    return false;
  myR[15] = pc + 4;
  // In ARM state the PC reads two instructions, or 8 bytes, ahead.
  const uInt32 pcv = pc + 8;
  auto regValue = [this, pcv](uInt32 n) { return n == 15 ? pcv : myR[n]; };

  // Tested before decoding, so an instruction whose condition fails costs only its fetch and can't
  // fault as unsupported.
  if(!condition(op >> 28))
    return true;

  // Must come before the switch: the BX pattern lies in the data-processing space as opcode 9
  // without S, which is refused there.
  if((op & 0x0FFFFFF0) == 0x012FFF10)
  {
    // BX Rm.
    const uInt32 target = regValue(op & 15);
    branchTo(target, (target & 1) != 0);
    return true;
  }

  switch((op >> 25) & 7)
  {
    case 0:
    case 1:
    {
      // Data processing. Multiplies, halfword transfers and PSR transfers share this
      // space and are not used by the code these cartridges run.
      const bool immediate = (op & 0x02000000) != 0;
      if(!immediate && (op & 0x90) == 0x90)
        break;
      const uInt32 opcode = (op >> 21) & 15;
      const bool s = (op & 0x00100000) != 0;
      if(!s && opcode >= 8 && opcode <= 11)
        break;  // MRS/MSR
      // A copy, because the shifter's carry reaches the C flag only for logical operations with S
      // set.
      bool carry = myC;
      uInt32 operand;
      if(immediate)
      {
        // The 4-bit field counts in steps of two: 0xFF with a field of 4 is rotated by 8 to
        // 0xFF000000, and carry becomes 1. A rotation of 0 leaves the carry alone.
        const uInt32 rot = ((op >> 8) & 15) * 2;
        operand = op & 0xFF;
        if(rot)
        {
          operand = (operand >> rot) | (operand << (32 - rot));
          carry = (operand >> 31) != 0;
        }
      }
      else if(op & 0x10)
      {
        // The shift amount is read in an extra cycle, by which the PC has moved on: as
        // Rm or Rn it reads 12 bytes ahead (ARM7TDMI).
        const uInt32 rm = op & 15;
        operand = shift(rm == 15 ? pc + 12 : myR[rm], (op >> 5) & 3, myR[(op >> 8) & 15] & 0xFF, true, carry);
        myClocks += 1;
      }
      else
        operand = shift(regValue(op & 15), (op >> 5) & 3, (op >> 7) & 31, false, carry);
      const uInt32 rnIndex = (op >> 16) & 15;
      const uInt32 rn = rnIndex == 15 && !immediate && (op & 0x10) ? pc + 12 : regValue(rnIndex);
      const uInt32 rd = (op >> 12) & 15;
      if(rd == 15 && s)
        break;  // restores the CPSR from the SPSR: not used here
      uInt32 result = 0;
      bool write = true;
      switch(opcode)
      {
        case 0x0: result = rn & operand; break;
        case 0x1: result = rn ^ operand; break;
        case 0x2: result = sub(rn, operand, true, s); break;
        case 0x3: result = sub(operand, rn, true, s); break;
        case 0x4: result = add(rn, operand, false, s); break;
        case 0x5: result = add(rn, operand, myC, s); break;
        case 0x6: result = sub(rn, operand, myC, s); break;
        case 0x7: result = sub(operand, rn, myC, s); break;
        case 0x8: result = rn & operand; write = false; break;
        case 0x9: result = rn ^ operand; write = false; break;
        // The comparisons can ask for flags outright, since the forms without S have already been
        // turned away.
        case 0xA: result = sub(rn, operand, true, true); write = false; break;
        case 0xB: result = add(rn, operand, false, true); write = false; break;
        case 0xC: result = rn | operand; break;
        case 0xD: result = operand; break;
        case 0xE: result = rn & ~operand; break;
        default:  result = ~operand; break;
      }
      // Arithmetic operations have set their flags inside add() or sub(). The logical ones take N
      // and Z from the result and C from the shifter, and leave V alone.
      const bool logical = opcode <= 1 || (opcode >= 8 && opcode <= 9) || opcode >= 12;
      if(s && logical)
      {
        setNZ(result);
        myC = carry;
      }
      if(write)
      {
        if(rd == 15)
          branchTo(result, false);
        else
          myR[rd] = result;
      }
      return true;
    }
    case 2:
    case 3:
    {
      // LDR/STR (word or byte), immediate or shifted-register offset.
      if((op & 0x02000010) == 0x02000010)
        break;  // undefined
      uInt32 offset;
      if(op & 0x02000000)
      {
        bool carry = myC;
        offset = shift(regValue(op & 15), (op >> 5) & 3, (op >> 7) & 31, false, carry);
      }
      else
        offset = op & 0xFFF;
      const uInt32 rn = (op >> 16) & 15, rd = (op >> 12) & 15;
      const uInt32 base = regValue(rn);
      const bool pre = (op & 0x01000000) != 0, up = (op & 0x00800000) != 0;
      const bool byte = (op & 0x00400000) != 0, writeBack = (op & 0x00200000) != 0;
      // Pre-indexing accesses the moved address; post-indexing accesses the plain base and moves
      // it afterwards. An LDR from r1 with a post-index of 4 reads at r1, then adds 4 to it.
      const uInt32 moved = up ? base + offset : base - offset;
      const uInt32 address = pre ? moved : base;
      if(rn == 15 && (!pre || writeBack))
      {
        // Unpredictable on the ARM7TDMI: no program may rely on it.
        fault("write-back into the PC by", op);
        return false;
      }
      if(op & 0x00100000)
      {
        const uInt32 value = load(address, byte ? 1 : 4);
        myClocks += 1;
        // The base is updated before Rd is written, so when both are the same register the loaded
        // value remains.
        if(!pre || writeBack)
          myR[rn] = moved;
        if(myStopped)
          return false;
        if(rd == 15)
          branchTo(value, false);
        else
          myR[rd] = value;
      }
      else
      {
        // Stored ahead of the write-back, so storing the base register itself writes its old
        // value. The PC is stored as 12 bytes ahead.
        store(address, rd == 15 ? pc + 12 : myR[rd], byte ? 1 : 4);
        if(!pre || writeBack)
          myR[rn] = moved;
      }
      return !myStopped;
    }
    case 5:
    {
      // B/BL: signed 24-bit word offset.
      if(op & 0x01000000)
        myR[14] = pc + 4;
      // Shifting left by 8 brings the offset's sign bit to bit 31. An offset field of 0xFFFFFE is
      // -2 words, so the target is pc + 8 - 8, the branch itself.
      branchTo(pcv + uInt32((int32_t(op << 8) >> 8) * 4), false);
      return true;
    }
    default:
      break;
  }
  fault("unsupported ARM instruction", op);
  return false;
}
