#ifndef DISASSEMBLER_HPP
#define DISASSEMBLER_HPP

#include "M6502.hpp"
#include "bspf.hpp"

#include <functional>

// Turns 6502 machine code into assembler text, for traces and the debugger. Documented
// mnemonics are upper case, undocumented ones lower case and spelled as dasm spells them
// (slo, rla, sre, rra, sax, lax, dcp, isb, anc, asr, arr, ane, lxa, sbx, sha, shs, shx,
// shy, las, nop, sbc); the twelve halting opcodes, for which dasm has no name, are "jam".
// A line assembles back with dasm to the same bytes, except where the chip has several
// encodings of one instruction (the undocumented nop and sbc forms, and absolute
// operands below $0100, which dasm shortens to page zero).
class Disassembler
{
  public:
    // What an instruction does to the byte its operand addresses.
    enum Access { NoAccess, Reads, Writes, ReadsAndWrites };

    struct Instruction
    {
      uInt8 opcode = 0;
      uInt8 length = 1;                  // 1 to 3 bytes
      M6502::AddressingMode mode = M6502::Implied;
      uInt16 operand = 0;                // the immediate value, address or branch target
      Access access = NoAccess;
    };

    // A name for an address ("WSYNC", a label), or "" for none; `write` tells a
    // register's write name from its read name.
    using Names = std::function<string(uInt16 address, bool write)>;

    // The instruction at `pc` whose bytes are b0 (the opcode), b1 and b2.
    static Instruction decode(uInt16 pc, uInt8 b0, uInt8 b1, uInt8 b2);

    // "LDA ($80),Y", "BNE $F012", with names for the operand's address when given.
    static string text(const Instruction& in, const Names& names = Names());

    // The mnemonic alone ("LDA", "slo", "jam").
    static string mnemonic(uInt8 opcode);

    // Not one of the 151 documented opcodes (the halting ones included).
    static bool isUndocumented(uInt8 opcode);
    // One of the twelve opcodes that stop the chip.
    static bool isHalting(uInt8 opcode) { return M6502::ourAddressingModeTable[opcode] == M6502::Invalid; }
};

#endif
