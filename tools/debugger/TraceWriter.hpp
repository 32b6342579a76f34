#ifndef TRACEWRITER_HPP
#define TRACEWRITER_HPP

#include "bspf.hpp"

class ConsoleStepper;
class SymbolTable;

// One line per instruction, before it runs (the layout is documented in the README):
//
//   frame line clk bank pc    bytes     instruction        a  x  y  s  p  flags    cycles
//       0   37  68    0 F01A  85 02     STA WSYNC          00 00 00 FF 24 nv-bdIzc 12345
class TraceWriter
{
  public:
    // The column heads, as a comment line starting with '#'.
    static string header();
    // The line for the instruction at the CPU's PC.
    static string line(ConsoleStepper& stepper, const SymbolTable& symbols);
    // "nv-bdIzc": each flag upper case when set.
    static string flags(uInt8 p);
};

#endif
