#ifndef SYMBOLTABLE_HPP
#define SYMBOLTABLE_HPP

#include "bspf.hpp"

#include <map>
#include <vector>

// Names for addresses: the console's registers (as tools/roms/vcs.h spells them, read and
// write names apart) and the labels and source lines of a program from dasm's symbol
// file (-s) or listing (-l). Cartridge addresses are matched on the 13 lines the 6507
// decodes, so $F000 and $1000 are one label.
class SymbolTable
{
  public:
    SymbolTable();

    // Reads a dasm .sym or .lst file (told apart by their contents). False, with the
    // reason in `error`, when it cannot be read or holds neither; nothing is kept then.
    bool load(const string& path, string& error);

    // The name of `address` as an operand ("" for none): a register's read or write name,
    // else a label (a program's own name before a local ".loop"). `bank`, when known,
    // picks the label a listing gives that bank (a banked program reuses its addresses).
    string nameFor(uInt16 address, bool write, int bank = -1) const;
    // The label at `address` exactly (for a disassembly's label column), or "".
    string labelAt(uInt16 address, int bank = -1) const;
    // The value of a label or register name (exact case first, then any case).
    bool find(const string& name, uInt16& value) const;
    // "file.asm:23  sta WSYNC" for the address (in `bank` when known), from a listing;
    // "" when none is known.
    string sourceLine(uInt16 address, int bank = -1) const;
    // Every name (for completion).
    std::vector<string> names() const;

    uInt32 labelCount() const { return uInt32(myLabels.size()); }
    uInt32 sourceLineCount() const { return uInt32(mySource.size()); }

  private:
    bool loadSymbols(const std::vector<string>& lines);
    bool loadListing(const std::vector<string>& lines);
    void addLabel(const string& name, uInt16 value);

    static uInt16 key(uInt16 address) { return address & 0x1FFF; }

    std::map<string, uInt16> myValues;                    // label -> value
    std::map<uInt16, std::vector<string>> myLabels;       // key -> labels (program)
    std::map<uInt16, string> mySource;                    // key -> source line
    // A listing's lines and labels per bank: the 4 KB blocks of the image its org lines
    // place them in, the lowest one bank 0. Keyed by bank << 16 | key.
    std::map<uInt32, string> myBankSource;
    std::map<uInt32, string> myBankLabels;
};

#endif
