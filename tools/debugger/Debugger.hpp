#ifndef DEBUGGER_HPP
#define DEBUGGER_HPP

#include "bspf.hpp"
#include "ConsoleStepper.hpp"
#include "Disassembler.hpp"
#include "Expression.hpp"
#include "StateHistory.hpp"
#include "SymbolTable.hpp"

#include <deque>

#include <csignal>
#include <iosfwd>
#include <vector>

class Console;
class OSystem;

// The commands of vcsplay-debug over one console: running and stepping (by instruction,
// scanline, frame, up to a cycle, line or frame), breakpoints (per bank, with
// conditions), watchpoints, TIA write traps, views of the chips, edits, states and
// pictures. Every command writes its answer to the output stream; `help` lists them.
//
// Everything runs on the TIA's stepping path, one instruction at a time: watchpoints and
// traps look at the address the instruction about to run will read or write (computed
// from its operand and the registers, as the chip forms it), and stop after it ran.
class Debugger
{
  public:
    // `interrupt` is set (by a SIGINT handler) to stop a running command.
    Debugger(OSystem& osystem, Console& console, std::ostream& out,
             volatile std::sig_atomic_t* interrupt);

    // Runs one command line; false when it failed (the reason printed as "ERROR: ...").
    bool execute(const string& line);
    // Set by quit.
    bool quitRequested() const { return myQuit; }

    SymbolTable& symbols() { return mySymbols; }
    // The command names and symbol names, for completion.
    std::vector<string> completions() const;

    // The "where" line: frame, beam, bank, PC and its instruction (and source line).
    void showWhere();

  private:
    enum class StopReason { None, Done, Breakpoint, Watch, Trap, Illegal, Halting, Interrupted, Limit };
    struct Breakpoint
    {
      int id;
      uInt16 address;
      int bank;                 // -1: any
      bool hasCondition = false;
      Expression condition;
    };
    struct Watchpoint
    {
      int id;
      uInt16 address;
      bool onRead, onWrite;
    };
    struct Trap
    {
      int id;
      uInt8 reg;                // TIA write register 0-$3F
    };
    // The data accesses the next instruction makes (at most two: a pointer pair is not
    // counted, the stack's two bytes of JSR/RTS are).
    struct Access { uInt16 address; bool write; };

    // Runs until `done` says so after an instruction, `limit` instructions ran, or a stop
    // condition. The instruction the last run stopped before (on a breakpoint or an
    // opcode check) runs without stopping again, so run and step go on from there.
    StopReason runUntil(const std::function<bool()>& done, uInt64 limit = ~uInt64(0));
    void report(StopReason why);
    std::vector<Access> nextAccesses();
    static uInt16 canonical(uInt16 address, bool write);

    // Values and parsing.
    bool nameValue(const string& name, Int64& value);
    bool parseValue(const string& text, Int64& value, string& error);
    // The optional count of step, scanline, frame and rewind: 1 when none is given;
    // false, the error said, when it is no number of 1 or more or more follow.
    bool countArgument(const std::vector<string>& args, const char* command, Int64& count);
    uInt8 peekQuiet(uInt16 address);
    string disassembleAt(uInt16 address, uInt8& length);
    string label(uInt16 address) const;

    // The commands (the arguments after the name).
    bool cmdHelp(const std::vector<string>& args);
    bool cmdRun(const std::vector<string>& args);
    bool cmdStep(const std::vector<string>& args);
    bool cmdScanline(const std::vector<string>& args);
    bool cmdFrame(const std::vector<string>& args);
    bool cmdRunTo(const std::vector<string>& args);
    bool cmdBreak(const std::vector<string>& args, const string& line);
    bool cmdWatch(const std::vector<string>& args);
    bool cmdTrap(const std::vector<string>& args);
    bool cmdDelete(const std::vector<string>& args);
    bool cmdList();
    bool cmdRegs();
    bool cmdDisasm(const std::vector<string>& args);
    bool cmdRam();
    bool cmdMem(const std::vector<string>& args);
    bool cmdTia();
    bool cmdRiot();
    bool cmdBank();
    bool cmdBeam();
    bool cmdScreen(const std::vector<string>& args);
    bool cmdSymbols(const std::vector<string>& args);
    bool cmdSource();
    bool cmdSet(const std::vector<string>& args);
    bool cmdPoke(const std::vector<string>& args);
    bool cmdSave(const std::vector<string>& args);
    bool cmdLoad(const std::vector<string>& args);
    bool cmdRewind(const std::vector<string>& args);
    // Opens the next frame run; a frame about to begin is first recorded for rewind.
    void openRun();
    bool error(const string& text);

    OSystem& myOSystem;
    Console& myConsole;
    std::ostream& myOut;
    volatile std::sig_atomic_t* myInterrupt;
    ConsoleStepper myStepper;
    // The machine at the start of each frame begun (between frames a state is exact),
    // with the frame number and cycle count there.
    StateHistory myHistory;
    struct FrameStart { Int32 frame; uInt64 cycles; };
    std::deque<FrameStart> myFrameStarts;
    SymbolTable mySymbols;
    std::vector<Breakpoint> myBreakpoints;
    std::vector<Watchpoint> myWatchpoints;
    std::vector<Trap> myTraps;
    int myNextId = 1;
    bool myBreakOnIllegal = false;
    bool myBreakOnHalting = true;
    bool myQuit = false;
    string myStopText;          // what stopped the last run
    bool myStoppedBefore = false;
    uInt16 myStoppedPc = 0;
};

#endif
