/*
 * Builds the text of an instruction trace from the console's present state. line() peeks the bytes
 * at the PC, decodes them, names operands through the symbol table, then adds beam, registers and
 * flags() in one row. No state is kept between calls, so a row describes the moment of the call.
 */
#include "TraceWriter.hpp"

#include "Cartridge.hpp"
#include "Console.hpp"
#include "ConsoleStepper.hpp"
#include "Disassembler.hpp"
#include "M6502.hpp"
#include "SymbolTable.hpp"
#include "System.hpp"

#include <cinttypes>
#include <cstdio>

string TraceWriter::header()
{
  // The headings are spaced by hand to the field widths of the format in line(); change both
  // together.
  return "# frame line clk bank pc    bytes     instruction        a  x  y  s  p  flags    cycles";
}

string TraceWriter::flags(uInt8 p)
{
  const char* names = "NV-BDIZC";
  string out;
  for(int bit = 7; bit >= 0; --bit)
  {
    const char c = names[7 - bit];
    // Bit 5 prints as '-' whatever its value; $24 (bits 5 and 2) gives "nv-bdIzc".
    out += (c == '-') ? '-' : ((p >> bit) & 1) ? c : char(c + ('a' - 'A'));
  }
  return out;
}

string TraceWriter::line(ConsoleStepper& stepper, const SymbolTable& symbols)
{
  Console& console = stepper.console();
  M6502& cpu = console.system().m6502();
  Cartridge& cart = console.cartridge();
  const uInt16 pc = cpu.pc();

  uInt8 b[3];
  bool known[3];
  for(int i = 0; i < 3; ++i)
    known[i] = stepper.inspect(uInt16(pc + i), b[i]);
  const Disassembler::Instruction in = Disassembler::decode(pc, b[0], b[1], b[2]);
  char bytes[12] = "";
  for(int i = 0, at = 0; i < in.length; ++i)
    at += std::snprintf(bytes + at, sizeof(bytes) - at, known[i] ? "%02X " : "?? ", unsigned(b[i]));
  // Labels as the debugger names them: a banked listing's of the bank now selected.
  const int selected = cart.currentBank();
  // The access direction matters: address $00 is VSYNC when written but CXM0P when read.
  const string text = known[0] ? Disassembler::text(in, [&](uInt16 a, bool w) { return symbols.nameFor(a, w, selected); })
                               : "???";

  char bank[8];
  if(cart.numberOfBanks() > 1)
    std::snprintf(bank, sizeof(bank), "%4u", unsigned(cart.currentBank()));
  else
    std::snprintf(bank, sizeof(bank), "   -");

  Int32 scanline;
  uInt32 clock;
  stepper.beam(scanline, clock);
  char out[160];
  // Widths are minimums: an instruction text over 18 characters pushes the later columns right.
  std::snprintf(out, sizeof(out), "%7d %4d %3u %s %04X  %-9s %-18s %02X %02X %02X %02X %02X %s %" PRIu64,
                int(stepper.frame()), int(scanline), unsigned(clock), bank, unsigned(pc), bytes,
                text.c_str(), unsigned(cpu.a()), unsigned(cpu.x()), unsigned(cpu.y()),
                unsigned(cpu.sp()), unsigned(cpu.PS()), flags(cpu.PS()).c_str(), stepper.cycles());
  return out;
}
