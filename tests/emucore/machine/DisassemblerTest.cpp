/*
 * Checks the 6502 disassembler by decoding hand-picked bytes and comparing the resulting text,
 * length and access kind with expected values. Each case takes the same path: decode() turns an
 * address and three bytes into an Instruction, and text() renders it, either with plain hex
 * operands or with names supplied by a callback. The tests share no mutable state, so they can run
 * in any order. In the expected text, documented mnemonics are upper case and undocumented ones
 * lower case, and the comparison is exact, so case and spacing matter.
 */
#include "Disassembler.hpp"

#include <gtest/gtest.h>

namespace {

// Every opcode with the operand bytes $34 $12 at $F000. Each line (but "jam", which dasm
// has no name for) was assembled with dasm at $F000: it gives these bytes again, or for
// the undocumented duplicates (the nop forms, anc $2B, sbc $EB) the encoding dasm
// prefers for the same instruction.
const char* const kEveryOpcode[256] = {
    // 0_
    "BRK", "ORA ($34,X)", "jam", "slo ($34,X)",
    "nop $34", "ORA $34", "ASL $34", "slo $34",
    "PHP", "ORA #$34", "ASL", "anc #$34",
    "nop $1234", "ORA $1234", "ASL $1234", "slo $1234",
    // 1_
    "BPL $F036", "ORA ($34),Y", "jam", "slo ($34),Y",
    "nop $34,X", "ORA $34,X", "ASL $34,X", "slo $34,X",
    "CLC", "ORA $1234,Y", "nop", "slo $1234,Y",
    "nop $1234,X", "ORA $1234,X", "ASL $1234,X", "slo $1234,X",
    // 2_
    "JSR $1234", "AND ($34,X)", "jam", "rla ($34,X)",
    "BIT $34", "AND $34", "ROL $34", "rla $34",
    "PLP", "AND #$34", "ROL", "anc #$34",
    "BIT $1234", "AND $1234", "ROL $1234", "rla $1234",
    // 3_
    "BMI $F036", "AND ($34),Y", "jam", "rla ($34),Y",
    "nop $34,X", "AND $34,X", "ROL $34,X", "rla $34,X",
    "SEC", "AND $1234,Y", "nop", "rla $1234,Y",
    "nop $1234,X", "AND $1234,X", "ROL $1234,X", "rla $1234,X",
    // 4_
    "RTI", "EOR ($34,X)", "jam", "sre ($34,X)",
    "nop $34", "EOR $34", "LSR $34", "sre $34",
    "PHA", "EOR #$34", "LSR", "asr #$34",
    "JMP $1234", "EOR $1234", "LSR $1234", "sre $1234",
    // 5_
    "BVC $F036", "EOR ($34),Y", "jam", "sre ($34),Y",
    "nop $34,X", "EOR $34,X", "LSR $34,X", "sre $34,X",
    "CLI", "EOR $1234,Y", "nop", "sre $1234,Y",
    "nop $1234,X", "EOR $1234,X", "LSR $1234,X", "sre $1234,X",
    // 6_
    "RTS", "ADC ($34,X)", "jam", "rra ($34,X)",
    "nop $34", "ADC $34", "ROR $34", "rra $34",
    "PLA", "ADC #$34", "ROR", "arr #$34",
    "JMP ($1234)", "ADC $1234", "ROR $1234", "rra $1234",
    // 7_
    "BVS $F036", "ADC ($34),Y", "jam", "rra ($34),Y",
    "nop $34,X", "ADC $34,X", "ROR $34,X", "rra $34,X",
    "SEI", "ADC $1234,Y", "nop", "rra $1234,Y",
    "nop $1234,X", "ADC $1234,X", "ROR $1234,X", "rra $1234,X",
    // 8_
    "nop #$34", "STA ($34,X)", "nop #$34", "sax ($34,X)",
    "STY $34", "STA $34", "STX $34", "sax $34",
    "DEY", "nop #$34", "TXA", "ane #$34",
    "STY $1234", "STA $1234", "STX $1234", "sax $1234",
    // 9_
    "BCC $F036", "STA ($34),Y", "jam", "sha ($34),Y",
    "STY $34,X", "STA $34,X", "STX $34,Y", "sax $34,Y",
    "TYA", "STA $1234,Y", "TXS", "shs $1234,Y",
    "shy $1234,X", "STA $1234,X", "shx $1234,Y", "sha $1234,Y",
    // A_
    "LDY #$34", "LDA ($34,X)", "LDX #$34", "lax ($34,X)",
    "LDY $34", "LDA $34", "LDX $34", "lax $34",
    "TAY", "LDA #$34", "TAX", "lxa #$34",
    "LDY $1234", "LDA $1234", "LDX $1234", "lax $1234",
    // B_
    "BCS $F036", "LDA ($34),Y", "jam", "lax ($34),Y",
    "LDY $34,X", "LDA $34,X", "LDX $34,Y", "lax $34,Y",
    "CLV", "LDA $1234,Y", "TSX", "las $1234,Y",
    "LDY $1234,X", "LDA $1234,X", "LDX $1234,Y", "lax $1234,Y",
    // C_
    "CPY #$34", "CMP ($34,X)", "nop #$34", "dcp ($34,X)",
    "CPY $34", "CMP $34", "DEC $34", "dcp $34",
    "INY", "CMP #$34", "DEX", "sbx #$34",
    "CPY $1234", "CMP $1234", "DEC $1234", "dcp $1234",
    // D_
    "BNE $F036", "CMP ($34),Y", "jam", "dcp ($34),Y",
    "nop $34,X", "CMP $34,X", "DEC $34,X", "dcp $34,X",
    "CLD", "CMP $1234,Y", "nop", "dcp $1234,Y",
    "nop $1234,X", "CMP $1234,X", "DEC $1234,X", "dcp $1234,X",
    // E_
    "CPX #$34", "SBC ($34,X)", "nop #$34", "isb ($34,X)",
    "CPX $34", "SBC $34", "INC $34", "isb $34",
    "INX", "SBC #$34", "NOP", "sbc #$34",
    "CPX $1234", "SBC $1234", "INC $1234", "isb $1234",
    // F_
    "BEQ $F036", "SBC ($34),Y", "jam", "isb ($34),Y",
    "nop $34,X", "SBC $34,X", "INC $34,X", "isb $34,X",
    "SED", "SBC $1234,Y", "nop", "isb $1234,Y",
    "nop $1234,X", "SBC $1234,X", "INC $1234,X", "isb $1234,X",
};

// The operand bytes are fixed so that the text shows how they were used: $34 alone for one byte,
// $1234 for two with the low byte first, and $F036 for a branch, which is $F000 + 2 + $34.
TEST(DisassemblerTest, EveryOpcodeAndAddressingMode)
{
  // The counter is an int because a uInt8 would wrap from 255 to 0 and the loop would never end.
  for(int op = 0; op < 256; ++op)
  {
    const Disassembler::Instruction in = Disassembler::decode(0xF000, uInt8(op), 0x34, 0x12);
    EXPECT_EQ(Disassembler::text(in), kEveryOpcode[op]) << "opcode " << op;
    // The length follows from the operand's notation (a branch's target is one byte).
    const string t = kEveryOpcode[op];
    // The order of the searches matters: "$1234" also contains a '$', so it must be tried first or
    // three-byte instructions would count as two. "LDA #$34" and "BPL $F036" give 2; text without
    // a '$', such as "ASL" or "BRK", gives 1.
    const uInt8 length = t.find("$1234") != string::npos ? 3 : t.find('$') != string::npos ? 2 : 1;
    EXPECT_EQ(in.length, length) << "opcode " << op;
  }
}

// A branch target is the address after the two-byte instruction plus the signed offset, kept to 16
// bits.
TEST(DisassemblerTest, BranchTargetsWrapAroundTheAddressSpace)
{
  struct Case { uInt16 pc; uInt8 offset; const char* text; };
  // Offset $80 is -128, so $F002 - $80 = $EF82. At $FFFE the next address is already $0000, and at
  // $0000 the offset $FB (-5) gives 2 - 5 = -3, which is $FFFD.
  const Case cases[] = {
    { 0xF000, 0xFE, "BNE $F000" },   // a branch to itself
    { 0xF000, 0x80, "BNE $EF82" },   // the farthest back
    { 0xF000, 0x7F, "BNE $F081" },   // the farthest ahead
    { 0xFFFE, 0x00, "BNE $0000" },   // past the top
    { 0x0000, 0xFB, "BNE $FFFD" },   // below the bottom
  };
  // $D0 is BNE; the last operand byte is 0 because a branch has only one.
  for(const Case& c : cases)
    EXPECT_EQ(Disassembler::text(Disassembler::decode(c.pc, 0xD0, c.offset, 0)), c.text);
}

// The callback gets the operand's address and whether it is written; an empty string means no
// name, and the hex address stays in the text.
TEST(DisassemblerTest, NamesTellReadsFromWrites)
{
  // A register's read and write names differ at the same address ($02: CXP0FB / WSYNC).
  const Disassembler::Names names = [](uInt16 address, bool write) -> string {
    if(address == 0x02) return write ? "WSYNC" : "CXP0FB";
    if(address == 0xF010) return "Loop";
    return "";
  };
  struct Case { uInt8 b0, b1, b2; const char* text; Disassembler::Access access; };
  // An indexed operand is named by its base address, before X is added. Jumps and branches get
  // names for their targets but count as no access, since they touch no data there: the BNE goes
  // to $F000 + 2 + $0E = $F010.
  const Case cases[] = {
    { 0x85, 0x02, 0, "STA WSYNC", Disassembler::Writes },
    { 0xA5, 0x02, 0, "LDA CXP0FB", Disassembler::Reads },
    { 0xE6, 0x02, 0, "INC WSYNC", Disassembler::ReadsAndWrites },   // its write is what counts
    { 0x87, 0x02, 0, "sax WSYNC", Disassembler::Writes },
    { 0xC7, 0x02, 0, "dcp WSYNC", Disassembler::ReadsAndWrites },
    { 0x95, 0x02, 0, "STA WSYNC,X", Disassembler::Writes },
    { 0xA9, 0x02, 0, "LDA #$02", Disassembler::NoAccess },          // no address: no name
    { 0x4C, 0x10, 0xF0, "JMP Loop", Disassembler::NoAccess },
    { 0xD0, 0x0E, 0, "BNE Loop", Disassembler::NoAccess },
    { 0xAD, 0x11, 0xF0, "LDA $F011", Disassembler::Reads },           // no name there
    { 0x0A, 0, 0, "ASL", Disassembler::NoAccess },
  };
  for(const Case& c : cases)
  {
    const Disassembler::Instruction in = Disassembler::decode(0xF000, c.b0, c.b1, c.b2);
    EXPECT_EQ(Disassembler::text(in, names), c.text);
    EXPECT_EQ(in.access, c.access) << c.text;
  }
}

// The totals cover the whole opcode space, while the single checks pin down particular opcodes
// that a correct total could still misplace.
TEST(DisassemblerTest, UndocumentedAndHaltingOpcodes)
{
  int undocumented = 0, halting = 0;
  for(int op = 0; op < 256; ++op)
  {
    undocumented += Disassembler::isUndocumented(uInt8(op));
    halting += Disassembler::isHalting(uInt8(op));
  }
  // 151 opcodes are documented, which leaves 105; the 12 halting ones are among them.
  EXPECT_EQ(undocumented, 256 - 151);
  EXPECT_EQ(halting, 12);
  EXPECT_TRUE(Disassembler::isHalting(0x02));
  // $EA and $1A are both no-operations, so the answer has to depend on the opcode and not on the
  // mnemonic alone.
  EXPECT_FALSE(Disassembler::isUndocumented(0xEA));   // NOP itself
  EXPECT_TRUE(Disassembler::isUndocumented(0x1A));    // another nop
}

}  // namespace
