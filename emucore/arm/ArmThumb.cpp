#include "ArmThumb.hpp"

#include <cstdio>
#include <cstring>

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

uInt32 ArmThumb::cpsr() const
{
  return (myN ? 0x80000000u : 0) | (myZ ? 0x40000000u : 0) | (myC ? 0x20000000u : 0) |
         (myV ? 0x10000000u : 0) | (myThumb ? 0x20u : 0);
}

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

void ArmThumb::fault(const char* what, uInt32 value)
{
  if(myStopped)
    return;
  myFaultWhat = what;
  myFaultValue = value;
  myStopPc = myR[15];
  myStopThumb = myThumb;
  myMessageDue = true;
  myStop = Stop::Fault;
  myStopped = true;
}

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

uInt32 ArmThumb::fetchClocks(uInt32 address)
{
  if(address - myRamBase < myRamSize)
    return 1;
  const uInt32 line = address >> 4;
  const bool buffered = line == myFetchLine || line == myFetchLine + 1;
  myFetchLine = line;
  return buffered ? 1 : myFlashWait;
}

uInt32 ArmThumb::dataClocks(uInt32 address)
{
  if(address - myRamBase < myRamSize)
    return 1;
  const uInt32 line = address >> 4;
  const bool buffered = line == myDataLine;
  myDataLine = line;
  return buffered ? 1 : myFlashWait;
}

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
  const uInt32 rot = (address & 3) * 8;
  return rot ? (v >> rot) | (v << (32 - rot)) : v;
}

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

uInt32 ArmThumb::add(uInt32 a, uInt32 b, bool carryIn, bool setFlags)
{
  const uInt64 wide = uInt64(a) + b + (carryIn ? 1 : 0);
  const uInt32 r = uInt32(wide);
  if(setFlags)
  {
    setNZ(r);
    myC = (wide >> 32) != 0;
    myV = ((~(a ^ b) & (a ^ r)) >> 31) != 0;
  }
  return r;
}

bool ArmThumb::condition(uInt32 cond) const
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

uInt32 ArmThumb::shift(uInt32 value, uInt32 type, uInt32 amount, bool byRegister, bool& carry) const
{
  if(amount == 0)
  {
    if(byRegister || type == 0)
      return value;  // no shift, carry unchanged
    // Immediate LSR #0 / ASR #0 mean a shift by 32; ROR #0 is RRX.
    if(type == 1) { carry = (value >> 31) != 0; return 0; }
    if(type == 2) { carry = (value >> 31) != 0; return (value >> 31) ? 0xFFFFFFFFu : 0; }
    const bool out = value & 1;
    value = (value >> 1) | (carry ? 0x80000000u : 0);
    carry = out;
    return value;
  }
  switch(type)
  {
    case 0:  // LSL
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
      carry = (value >> 31) != 0;
      return carry ? 0xFFFFFFFFu : 0;
    default:  // ROR
    {
      const uInt32 r = amount & 31;
      if(r == 0) { carry = (value >> 31) != 0; return value; }
      carry = (value >> (r - 1)) & 1;
      return (value >> r) | (value << (32 - r));
    }
  }
}

// ---- execution ----------------------------------------------------------------------

void ArmThumb::branchTo(uInt32 target, bool thumb)
{
  myThumb = thumb;
  target &= thumb ? ~1u : ~3u;
  myR[15] = target;
  // Pipeline refill: the fetches of the target and of the instruction after it.
  myClocks += fetchClocks(target);
  myClocks += fetchClocks(target + (thumb ? 2 : 4));
}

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
  branchTo(entry, (entry & 1) != 0);
  const uInt32 stopAt = returnAddress & ~1u;
  while(true)
  {
    if(myR[15] == stopAt)
      return Stop::Returned;
    if(myClocks >= maxClocks)
    {
      myStop = Stop::Limit;
      myStopPc = myR[15];
      myMessageDue = true;
      return Stop::Limit;
    }
    ++myInstructions;
    if(myNative && myR[15] - myNativeFirst <= myNativeSpan)
    {
      // A firmware helper: its effect, about ten instructions' time, and back to LR.
      myNative(myNativeContext, *this, myR[15]);
      myClocks += 10;
      branchTo(myR[14], (myR[14] & 1) != 0);
      continue;
    }
    if(!(myThumb ? stepThumb() : stepArm()))
      return myStop;
  }
}

bool ArmThumb::stepThumb()
{
  const uInt32 pc = myR[15];
  uInt32 op;
  if(!fetch(pc, 2, op))
    return false;
  myR[15] = pc + 2;
  const uInt32 pcv = pc + 4;  // PC as an operand
  uInt32* r = myR;

  switch(op >> 12)
  {
    case 0x0:
    case 0x1:
    {
      const uInt32 rd = op & 7, rs = (op >> 3) & 7;
      if(((op >> 11) & 3) == 3)
      {
        // Format 2: ADD/SUB Rd, Rs, Rn or #imm3.
        const uInt32 operand = (op & 0x0400) ? (op >> 6) & 7 : r[(op >> 6) & 7];
        r[rd] = (op & 0x0200) ? sub(r[rs], operand, true, true) : add(r[rs], operand, false, true);
      }
      else
      {
        // Format 1: LSL/LSR/ASR Rd, Rs, #off5.
        bool carry = myC;
        r[rd] = shift(r[rs], (op >> 11) & 3, (op >> 6) & 31, false, carry);
        myC = carry;
        setNZ(r[rd]);
      }
      return true;
    }
    case 0x2:
    case 0x3:
    {
      // Format 3: MOV/CMP/ADD/SUB Rd, #imm8.
      const uInt32 rd = (op >> 8) & 7, imm = op & 0xFF;
      switch((op >> 11) & 3)
      {
        case 0: r[rd] = imm; setNZ(imm); break;
        case 1: sub(r[rd], imm, true, true); break;
        case 2: r[rd] = add(r[rd], imm, false, true); break;
        default: r[rd] = sub(r[rd], imm, true, true); break;
      }
      return true;
    }
    case 0x4:
    {
      if((op & 0x0800) != 0)
      {
        // Format 6: LDR Rd, [PC, #imm8 * 4].
        const uInt32 address = (pcv & ~3u) + ((op & 0xFF) << 2);
        r[(op >> 8) & 7] = load(address, 4);
        myClocks += 1;
        return !myStopped;
      }
      if((op & 0x0400) == 0)
      {
        // Format 4: ALU operations.
        const uInt32 rd = op & 7, rs = (op >> 3) & 7;
        const uInt32 a = r[rd], b = r[rs];
        bool carry = myC;
        switch((op >> 6) & 15)
        {
          case 0x0: r[rd] = a & b; setNZ(r[rd]); break;
          case 0x1: r[rd] = a ^ b; setNZ(r[rd]); break;
          case 0x2: r[rd] = shift(a, 0, b & 0xFF, true, carry); myC = carry; setNZ(r[rd]); myClocks += 1; break;
          case 0x3: r[rd] = shift(a, 1, b & 0xFF, true, carry); myC = carry; setNZ(r[rd]); myClocks += 1; break;
          case 0x4: r[rd] = shift(a, 2, b & 0xFF, true, carry); myC = carry; setNZ(r[rd]); myClocks += 1; break;
          case 0x5: r[rd] = add(a, b, myC, true); break;
          case 0x6: r[rd] = sub(a, b, myC, true); break;
          case 0x7: r[rd] = shift(a, 3, b & 0xFF, true, carry); myC = carry; setNZ(r[rd]); myClocks += 1; break;
          case 0x8: setNZ(a & b); break;
          case 0x9: r[rd] = sub(0, b, true, true); break;
          case 0xA: sub(a, b, true, true); break;
          case 0xB: add(a, b, false, true); break;
          case 0xC: r[rd] = a | b; setNZ(r[rd]); break;
          case 0xD:
          {
            // MUL: internal cycles by the size of the multiplier (the old Rd). C is left
            // as it was (ARMv4 leaves it unpredictable).
            const uInt32 m = a;
            myClocks += ((m >> 8) == 0 || (m >> 8) == 0xFFFFFF) ? 1
                      : ((m >> 16) == 0 || (m >> 16) == 0xFFFF) ? 2
                      : ((m >> 24) == 0 || (m >> 24) == 0xFF) ? 3 : 4;
            r[rd] = a * b;
            setNZ(r[rd]);
            break;
          }
          case 0xE: r[rd] = a & ~b; setNZ(r[rd]); break;
          default:  r[rd] = ~b; setNZ(r[rd]); break;
        }
        return true;
      }
      // Format 5: high-register ADD/CMP/MOV and BX.
      const uInt32 rd = (op & 7) | ((op >> 4) & 8), rs = ((op >> 3) & 15);
      const uInt32 value = rs == 15 ? pcv : r[rs];
      switch((op >> 8) & 3)
      {
        case 0:
          if(rd == 15) { branchTo(pcv + value, true); return true; }
          r[rd] += value;
          return true;
        case 1:
          sub(rd == 15 ? pcv : r[rd], value, true, true);
          return true;
        case 2:
          if(rd == 15) { branchTo(value, true); return true; }
          r[rd] = value;
          return true;
        default:
          branchTo(value, (value & 1) != 0);
          return true;
      }
    }
    case 0x5:
    {
      const uInt32 rd = op & 7;
      const uInt32 address = r[(op >> 3) & 7] + r[(op >> 6) & 7];
      if((op & 0x0200) == 0)
      {
        // Format 7: STR/STRB/LDR/LDRB with a register offset.
        switch((op >> 10) & 3)
        {
          case 0: store(address, r[rd], 4); break;
          case 1: store(address, r[rd], 1); break;
          case 2: r[rd] = load(address, 4); myClocks += 1; break;
          default: r[rd] = load(address, 1); myClocks += 1; break;
        }
      }
      else
      {
        // Format 8: STRH/LDRH/LDRSB/LDRSH with a register offset.
        switch((op >> 10) & 3)
        {
          case 0: store(address, r[rd], 2); break;
          case 1: r[rd] = load(address, 2); myClocks += 1; break;
          case 2: r[rd] = uInt32(int32_t(int8_t(load(address, 1)))); myClocks += 1; break;
          default: r[rd] = uInt32(int32_t(int16_t(load(address, 2)))); myClocks += 1; break;
        }
      }
      return !myStopped;
    }
    case 0x6:
    case 0x7:
    {
      // Format 9: STR/LDR/STRB/LDRB with an immediate offset.
      const uInt32 rd = op & 7, base = r[(op >> 3) & 7], imm = (op >> 6) & 31;
      const bool byte = (op & 0x1000) != 0;
      const uInt32 address = base + (byte ? imm : imm << 2);
      if(op & 0x0800) { r[rd] = load(address, byte ? 1 : 4); myClocks += 1; }
      else store(address, r[rd], byte ? 1 : 4);
      return !myStopped;
    }
    case 0x8:
    {
      // Format 10: STRH/LDRH with an immediate offset.
      const uInt32 rd = op & 7;
      const uInt32 address = r[(op >> 3) & 7] + (((op >> 6) & 31) << 1);
      if(op & 0x0800) { r[rd] = load(address, 2); myClocks += 1; }
      else store(address, r[rd], 2);
      return !myStopped;
    }
    case 0x9:
    {
      // Format 11: STR/LDR Rd, [SP, #imm8 * 4].
      const uInt32 rd = (op >> 8) & 7;
      const uInt32 address = r[13] + ((op & 0xFF) << 2);
      if(op & 0x0800) { r[rd] = load(address, 4); myClocks += 1; }
      else store(address, r[rd], 4);
      return !myStopped;
    }
    case 0xA:
    {
      // Format 12: ADD Rd, PC/SP, #imm8 * 4.
      const uInt32 base = (op & 0x0800) ? r[13] : (pcv & ~3u);
      r[(op >> 8) & 7] = base + ((op & 0xFF) << 2);
      return true;
    }
    case 0xB:
    {
      if((op & 0x0F00) == 0x0000)
      {
        // Format 13: ADD/SUB SP, #imm7 * 4.
        const uInt32 imm = (op & 0x7F) << 2;
        r[13] = (op & 0x80) ? r[13] - imm : r[13] + imm;
        return true;
      }
      if((op & 0x0600) != 0x0400)
      {
        fault("undefined Thumb instruction", op);
        return false;
      }
      // Format 14: PUSH {rlist, LR} / POP {rlist, PC}.
      const bool extra = (op & 0x0100) != 0;
      int count = extra ? 1 : 0;
      for(int i = 0; i < 8; ++i)
        count += (op >> i) & 1;
      if(count == 0)
      {
        fault("empty register list", op);
        return false;
      }
      if((op & 0x0800) == 0)
      {
        uInt32 address = r[13] - 4 * uInt32(count);
        r[13] = address;
        for(int i = 0; i < 8; ++i)
          if((op >> i) & 1) { store(address, r[i], 4); address += 4; }
        if(extra)
          store(address, r[14], 4);
        return !myStopped;
      }
      uInt32 address = r[13];
      for(int i = 0; i < 8; ++i)
        if((op >> i) & 1) { r[i] = load(address, 4); address += 4; }
      uInt32 target = 0;
      if(extra) { target = load(address, 4); address += 4; }
      r[13] = address;
      myClocks += 1;
      if(myStopped)
        return false;
      if(extra)
        branchTo(target, true);  // ARMv4T: POP {PC} stays in Thumb state
      return true;
    }
    case 0xC:
    {
      // Format 15: STMIA/LDMIA Rb!, {rlist}.
      const uInt32 rb = (op >> 8) & 7;
      if((op & 0xFF) == 0)
      {
        fault("empty register list", op);
        return false;
      }
      uInt32 address = r[rb];
      const bool load_ = (op & 0x0800) != 0;
      for(int i = 0; i < 8; ++i)
      {
        if(!((op >> i) & 1))
          continue;
        if(load_) r[i] = load(address, 4);
        else store(address, r[i], 4);
        address += 4;
      }
      // Write-back, unless a load just wrote the base register itself.
      if(!(load_ && ((op >> rb) & 1)))
        r[rb] = address;
      if(load_)
        myClocks += 1;
      return !myStopped;
    }
    case 0xD:
    {
      const uInt32 cond = (op >> 8) & 15;
      if(cond == 0xF)
      {
        fault("SWI", op & 0xFF);
        return false;
      }
      if(cond == 0xE)
      {
        fault("undefined Thumb instruction", op);
        return false;
      }
      // Format 16: conditional branch.
      if(condition(cond))
        branchTo(pcv + uInt32(int32_t(int8_t(op & 0xFF)) * 2), true);
      return true;
    }
    case 0xE:
      if(op & 0x0800)
      {
        fault("undefined Thumb instruction", op);
        return false;
      }
      // Format 18: unconditional branch, signed 11-bit halfword offset.
      branchTo(pcv + uInt32((int32_t(op << 21) >> 21) * 2), true);
      return true;
    default:
      // Format 19: the two halves of BL.
      if((op & 0x0800) == 0)
      {
        r[14] = pcv + (uInt32(int32_t(op << 21) >> 21) << 12);
        return true;
      }
      {
        const uInt32 target = r[14] + ((op & 0x07FF) << 1);
        r[14] = (pc + 2) | 1;
        branchTo(target, true);
      }
      return true;
  }
}

bool ArmThumb::stepArm()
{
  const uInt32 pc = myR[15];
  uInt32 op;
  if(!fetch(pc, 4, op))
    return false;
  myR[15] = pc + 4;
  const uInt32 pcv = pc + 8;
  auto regValue = [this, pcv](uInt32 n) { return n == 15 ? pcv : myR[n]; };

  if(!condition(op >> 28))
    return true;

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
      bool carry = myC;
      uInt32 operand;
      if(immediate)
      {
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
        case 0xA: result = sub(rn, operand, true, true); write = false; break;
        case 0xB: result = add(rn, operand, false, true); write = false; break;
        case 0xC: result = rn | operand; break;
        case 0xD: result = operand; break;
        case 0xE: result = rn & ~operand; break;
        default:  result = ~operand; break;
      }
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
      branchTo(pcv + uInt32((int32_t(op << 8) >> 8) * 4), false);
      return true;
    }
    default:
      break;
  }
  fault("unsupported ARM instruction", op);
  return false;
}
