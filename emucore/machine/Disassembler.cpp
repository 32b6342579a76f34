/*
 * Decodes raw bytes into an Instruction and prints it, with the opcode tables of M6502 as the
 * source for both. decode() takes the mode from the table, derives length and operand from it, and
 * classifies the access by mnemonic. text() needs only that Instruction, plus an optional callback
 * that swaps addresses for names.
 */
#include "Disassembler.hpp"

#include <cctype>
#include <cstdio>

namespace {

uInt8 lengthOf(M6502::AddressingMode mode)
{
  switch(mode)
  {
    case M6502::Absolute: case M6502::AbsoluteX: case M6502::AbsoluteY: case M6502::Indirect:
      return 3;
    case M6502::Implied: case M6502::Invalid:
      return 1;
    default:
      return 2;
  }
}

// The effect on the addressed byte, from the mnemonic: stores write it, the shifts,
// steps and their undocumented combinations read and write it, jumps and the
// accumulator forms touch none, everything else reads it.
Disassembler::Access accessOf(const string& m, M6502::AddressingMode mode)
{
  // The mode is tested before the names because mnemonic() has already cut "ASLA" to "ASL", which
  // would otherwise match a modifier.
  if(mode == M6502::Implied || mode == M6502::Immediate || mode == M6502::Relative ||
     mode == M6502::Invalid || m == "JMP" || m == "JSR")
    return Disassembler::NoAccess;
  static const char* const writers[] = { "STA", "STX", "STY", "sax", "sha", "shx", "shy", "shs" };
  static const char* const modifiers[] = { "ASL", "LSR", "ROL", "ROR", "INC", "DEC",
                                           "slo", "rla", "sre", "rra", "dcp", "isb" };
  for(const char* w : writers)
    if(m == w)
      return Disassembler::Writes;
  for(const char* w : modifiers)
    if(m == w)
      return Disassembler::ReadsAndWrites;
  return Disassembler::Reads;
}

}  // namespace

string Disassembler::mnemonic(uInt8 opcode)
{
  const string m = M6502::ourInstructionMnemonicTable[opcode];
  if(isHalting(opcode))
    return "jam";
  // The table spells the accumulator forms of the shifts "ASLA" ...
  if(m.size() == 4)
    return m.substr(0, 3);
  return m;
}

bool Disassembler::isUndocumented(uInt8 opcode)
{
  return std::islower(static_cast<unsigned char>(M6502::ourInstructionMnemonicTable[opcode][0])) ||
         isHalting(opcode);
}

Disassembler::Instruction Disassembler::decode(uInt16 pc, uInt8 b0, uInt8 b1, uInt8 b2)
{
  Instruction in;
  in.opcode = b0;
  in.mode = M6502::ourAddressingModeTable[b0];
  in.length = lengthOf(in.mode);
  // Operands are stored low byte first. A branch offset is signed and counts from the next
  // instruction: at $F010, $FB means -5 and gives $F00D. A one-byte instruction keeps operand 0.
  if(in.length == 3)
    in.operand = uInt16(b1 | (b2 << 8));
  else if(in.mode == M6502::Relative)
    in.operand = uInt16(pc + 2 + Int8(b1));
  else if(in.length == 2)
    in.operand = b1;
  in.access = accessOf(mnemonic(b0), in.mode);
  return in;
}

string Disassembler::text(const Instruction& in, const Names& names)
{
  const string m = mnemonic(in.opcode);
  if(in.length == 1)
    return m;
  char hex[8];
  // An immediate value is no address, so names are not consulted.
  if(in.mode == M6502::Immediate)
  {
    std::snprintf(hex, sizeof(hex), "#$%02X", unsigned(in.operand));
    return m + " " + hex;
  }
  // A branch is two bytes long, but its operand already holds the full 16-bit target and needs
  // four digits.
  const bool wide = in.length == 3 || in.mode == M6502::Relative;
  std::snprintf(hex, sizeof(hex), wide ? "$%04X" : "$%02X", unsigned(in.operand));
  string address = hex;
  if(names)
  {
    // An instruction that reads and writes asks for the write name; jumps and branches ask for the
    // read name. An empty answer keeps the hex address.
    const bool write = in.access == Writes || in.access == ReadsAndWrites;
    const string name = names(in.operand, write);
    if(!name.empty())
      address = name;
  }
  switch(in.mode)
  {
    case M6502::AbsoluteX: case M6502::ZeroX: return m + " " + address + ",X";
    case M6502::AbsoluteY: case M6502::ZeroY: return m + " " + address + ",Y";
    case M6502::Indirect: return m + " (" + address + ")";
    case M6502::IndirectX: return m + " (" + address + ",X)";
    case M6502::IndirectY: return m + " (" + address + "),Y";
    default: return m + " " + address;
  }
}
