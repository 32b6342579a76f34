/*
 * Implements an interactive debugger for the emulated console: execute() splits a typed line into
 * words, finds the command in a table and calls the matching handler, which prints its result or
 * an error. Commands that run the machine go through runUntil(), which steps one instruction at a
 * time and checks breakpoints, opcode checks, watchpoints and traps around each step. The stepper
 * supplies beam, frame and cycle counts and side-effect-free reads, so looking at memory does not
 * disturb the program. openRun() has to come before code that reads the beam for the next
 * instruction, since it starts a frame if none is in progress; it also records the state that
 * rewind goes back to.
 */
#include "Debugger.hpp"

#include "Cartridge.hpp"
#include "Console.hpp"
#include "M6502.hpp"
#include "M6532.hpp"
#include "OSystem.hpp"
#include "PngWriter.hpp"
#include "System.hpp"
#include "TIA.hpp"
#include "TIATables.hpp"
#include "TraceWriter.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>

namespace {

// An empty alias means the command has no short form. The usage text is printed as it stands by
// help, so a second line in it carries its own indentation.
struct CommandHelp { const char* name; const char* alias; const char* usage; };
// This table is the one list of commands: execute() accepts a name only if it is here,
// completions() offers these names and help prints them in this order. A new entry also needs its
// own dispatch line in execute(), because whatever reaches the end of that chain is taken as quit.
const CommandHelp kCommands[] = {
  { "run", "c", "run                 run until a breakpoint, watchpoint or trap (Ctrl-C stops)" },
  { "step", "s", "step [N]            run N instructions (1)" },
  { "scanline", "l", "scanline [N]        run to the start of the N-th next scanline (1)" },
  { "frame", "f", "frame [N]           run to the start of the N-th next frame (1)" },
  { "runto", "", "runto cycle|scanline|frame N   run until the cycle count, the beam's line or the frame is N" },
  { "break", "b", "break ADDR [bank N] [if COND]   stop before the instruction at ADDR (a label too)\n"
                  "break illegal|jam [on|off]      stop before an undocumented / a halting opcode" },
  { "watch", "w", "watch [read|write|rw] ADDR     stop after an instruction reads or writes ADDR (write)" },
  { "trap", "t", "trap REG           stop after a write to a TIA register (WSYNC, $02 ...)" },
  { "delete", "del", "delete N|all       remove breakpoint, watchpoint or trap N" },
  { "list", "info", "list               the breakpoints, watchpoints and traps" },
  { "regs", "r", "regs               registers, flags, cycles and the beam" },
  { "disasm", "d", "disasm [ADDR] [N]  N instructions (12) from ADDR, or around the PC" },
  { "ram", "", "ram                the RIOT's 128 bytes and the cartridge's RAM" },
  { "mem", "m", "mem ADDR [N]       N bytes (64) from ADDR as a read would see them" },
  { "tia", "", "tia                the TIA's objects, playfield, colours and collision latches" },
  { "riot", "", "riot               the timer, its interval and the ports" },
  { "bank", "", "bank               the cartridge's current bank" },
  { "beam", "", "beam               frame, scanline and colour clock" },
  { "where", "", "where              the next instruction and where the beam is" },
  { "screen", "", "screen FILE        the frame drawn so far as a PNG, the beam marked" },
  { "symbols", "sym", "symbols FILE       load a dasm symbol file (-s) or listing (-l)" },
  { "source", "", "source             the source line of the PC (from a listing)" },
  { "set", "", "set REG VALUE      set a, x, y, s, p, pc or a flag (n v d i z c)" },
  { "poke", "", "poke ADDR VALUE    write a byte of RAM (or patch the ROM as mapped)" },
  { "save", "", "save FILE          save the machine's state" },
  { "load", "", "load FILE          load a saved state" },
  { "rewind", "", "rewind [N]         back to the start of the N-th last frame begun (1: this one's)" },
  { "help", "h", "help               this list" },
  { "quit", "q", "quit               leave" },
};

// Splits at white space, so runs of blanks or tabs give no empty words and a blank line gives an
// empty vector. There is no quoting: a file name with a blank in it becomes two arguments.
std::vector<string> words(const string& line)
{
  std::vector<string> out;
  std::istringstream in(line);
  for(string w; in >> w; )
    out.push_back(w);
  return out;
}

// The mask keeps the low byte, so a wider value still prints as two digits and fits the buffer:
// $1C5 prints as $C5.
string hex2(unsigned v) { char b[8]; std::snprintf(b, sizeof(b), "$%02X", v & 0xFF); return b; }
string hex4(unsigned v) { char b[8]; std::snprintf(b, sizeof(b), "$%04X", v & 0xFFFF); return b; }

string upper(string s)
{
  // The cast to unsigned char is needed because toupper() is undefined for negative values other
  // than EOF, which a plain char above 127 can be.
  for(char& c : s)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// An HMxx nibble as the signed motion it asks for (positive: to the left).
int motion(uInt8 nibble)
{
  // Two's complement in four bits: 7 stays +7, 8 becomes -8 and 15 becomes -1.
  return nibble >= 8 ? int(nibble) - 16 : int(nibble);
}

string lower(string s)
{
  for(char& c : s)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// `interrupt` may be null, and then runs cannot be interrupted this way. Otherwise it is a flag
// that a signal handler can set and that runUntil() clears when it stops for it. `out` is kept by
// reference and has to outlive the debugger.
Debugger::Debugger(OSystem& osystem, Console& console, std::ostream& out,
                   volatile std::sig_atomic_t* interrupt)
  : myOSystem(osystem),
    myConsole(console),
    myOut(out),
    myInterrupt(interrupt),
    myStepper(console),
    myHistory(std::size_t(64) << 20)
{
  // Recording starts here, so the first frame start is already in the history and the beam is
  // valid before the first command.
  openRun();
}

// Prepares the machine so that the beam and frame describe the next instruction. Calling it again
// within an open run changes nothing, so handlers may call it freely.
void Debugger::openRun()
{
  // A state is recorded only at a frame boundary. The capture has to come before the stepper opens
  // the run, since opening it starts the new frame and resets the bus's cycle counter.
  if(!myConsole.system().tia().frameInProgress())
  {
    string state;
    if(StateHistory::capture(myConsole, state))
    {
      // myHistory and myFrameStarts run in parallel, newest at the back: one holds the machine
      // state, the other the frame and cycle counts that belong to it. Both are pushed only after
      // a successful capture, which keeps them in step for cmdRewind().
      myHistory.push(state);
      myFrameStarts.push_back({ myStepper.frame(), myStepper.cycles() });
      // The history drops its oldest states to stay within its budget.
      while(myFrameStarts.size() > myHistory.size())
        myFrameStarts.pop_front();
    }
  }
  myStepper.openRun();
}

// The newest record is the start of the present frame, so N = 1 goes back to that and N = 3 two
// frames further. With records for frames 10, 11 and 12, "rewind 3" drops 12 and 11 and restores
// 10.
bool Debugger::cmdRewind(const std::vector<string>& args)
{
  Int64 n = 1;
  if(!countArgument(args, "rewind", n))
    return false;
  // Tested before anything is popped, so asking for too many frames leaves the history as it was.
  if(Int64(myHistory.size()) < n)
    return error("only " + std::to_string(myHistory.size()) + " frame starts are recorded");
  // Frames after the one gone back to are forgotten: running on records them again.
  for(Int64 i = 1; i < n; ++i)
  {
    myHistory.pop();
    myFrameStarts.pop_back();
  }
  string state;
  if(!myHistory.newest(state) || !StateHistory::restore(myConsole, state))
    return error("the recorded state could not be put back");
  // Copied, not referenced, because the entry is popped before its counts are used.
  const FrameStart start = myFrameStarts.back();
  // The restored record is dropped too: the machine is now at a frame start again, and showWhere()
  // below records that same start afresh through openRun(). Left in place, it would be in the
  // history twice.
  myHistory.pop();
  myFrameStarts.pop_back();
  // The stepper's counts have to be put back before showWhere(), which stores them with the new
  // record and prints them.
  myStepper.restoreCounts(start.frame, start.cycles);
  // Forgets the last stop, so a breakpoint on the first instruction after the rewind stops the run
  // instead of being stepped over.
  myStoppedBefore = false;
  myOut << "back at the start of frame " << start.frame << std::endl;
  showWhere();
  return true;
}

// Full command names and loaded labels; the short aliases are left out.
std::vector<string> Debugger::completions() const
{
  std::vector<string> all;
  for(const CommandHelp& c : kCommands)
    all.push_back(c.name);
  for(const string& n : mySymbols.names())
    all.push_back(n);
  return all;
}

// Returns false so that a handler can print the message and fail in one statement: return
// error(...).
bool Debugger::error(const string& text)
{
  myOut << "ERROR: " << text << std::endl;
  return false;
}

// Returns true when the command worked, and also for a blank line or one that starts with '#',
// which makes comments possible in a list of commands. False means that an error was printed.
bool Debugger::execute(const string& line)
{
  const std::vector<string> w = words(line);
  if(w.empty() || w[0][0] == '#')
    return true;
  // Only the command name is folded to lower case. The arguments keep their spelling, since labels
  // and file names may depend on it.
  const string name = lower(w[0]);
  const std::vector<string> args(w.begin() + 1, w.end());
  string command;
  for(const CommandHelp& c : kCommands)
    if(name == c.name || (*c.alias && name == c.alias))
      command = c.name;
  // From here on `command` is a full name from the table, even if an alias was typed: "s" has
  // become "step". The chain below therefore compares with full names only.
  if(command.empty())
    return error("unknown command '" + w[0] + "' (help lists them)");

  if(command == "help") return cmdHelp(args);
  if(command == "run") return cmdRun(args);
  if(command == "step") return cmdStep(args);
  if(command == "scanline") return cmdScanline(args);
  if(command == "frame") return cmdFrame(args);
  if(command == "runto") return cmdRunTo(args);
  // break also gets the unsplit line, because its condition is taken as the rest of the text and
  // not as single words.
  if(command == "break") return cmdBreak(args, line);
  if(command == "watch") return cmdWatch(args);
  if(command == "trap") return cmdTrap(args);
  if(command == "delete") return cmdDelete(args);
  if(command == "list") return cmdList();
  if(command == "regs") return cmdRegs();
  if(command == "disasm") return cmdDisasm(args);
  if(command == "ram") return cmdRam();
  if(command == "mem") return cmdMem(args);
  if(command == "tia") return cmdTia();
  if(command == "riot") return cmdRiot();
  if(command == "bank") return cmdBank();
  if(command == "beam") return cmdBeam();
  if(command == "where") { showWhere(); return true; }
  if(command == "screen") return cmdScreen(args);
  if(command == "symbols") return cmdSymbols(args);
  if(command == "source") return cmdSource();
  if(command == "set") return cmdSet(args);
  if(command == "poke") return cmdPoke(args);
  if(command == "save") return cmdSave(args);
  if(command == "load") return cmdLoad(args);
  if(command == "rewind") return cmdRewind(args);
  // No test is needed: the name is known to be in the table and the other entries have returned
  // above. The flag only asks for the end; the command itself succeeds.
  myQuit = true;   // quit
  return true;
}

// ---------------------------------------------------------------------------------------
// Values

bool Debugger::nameValue(const string& name, Int64& value)
{
  M6502& cpu = myConsole.system().m6502();
  // The built-in names in lower case (registers and flags in upper case too); any other
  // spelling is a label ("Frame" is not the frame count).
  const string n = lower(name);
  // "pc", "PC" and "A" count as built-in spellings, while "Pc" and "FRAME" go straight to the
  // labels. A built-in name wins over a label spelled the same way.
  const bool builtin = name == n || (name.size() <= 2 && name == upper(name));
  if(!builtin)
  {
    uInt16 v;
    if(!mySymbols.find(name, v))
      return false;
    value = v;
    return true;
  }
  const uInt8 p = cpu.PS();
  Int32 line;
  uInt32 clock;
  myStepper.beam(line, clock);
  struct Flag { const char* name; uInt8 bit; };
  static const Flag flags[] = { { "n", 0x80 }, { "v", 0x40 }, { "b", 0x10 }, { "d", 0x08 },
                                { "i", 0x04 }, { "z", 0x02 }, { "c", 0x01 } };
  if(n == "a") value = cpu.a();
  else if(n == "x") value = cpu.x();
  else if(n == "y") value = cpu.y();
  else if(n == "s" || n == "sp") value = cpu.sp();
  else if(n == "p") value = p;
  else if(n == "pc") value = cpu.pc();
  else if(n == "frame") value = myStepper.frame();
  else if(n == "scanline" || n == "line") value = line;
  else if(n == "clock") value = clock;
  else if(n == "cycles") value = Int64(myStepper.cycles());
  else if(n == "bank") value = myConsole.cartridge().currentBank();
  else
  {
    for(const Flag& f : flags)
      if(n == f.name)
      {
        value = (p & f.bit) ? 1 : 0;
        return true;
      }
    // An accepted spelling that names no register, counter or flag may still be a label, such as
    // "loop" or "L1". It is looked up as typed, not in lower case.
    uInt16 v;
    if(!mySymbols.find(name, v))
      return false;
    value = v;
  }
  return true;
}

// Parses and evaluates in one go, so the result is the value at this moment. A label or register
// in an argument is not looked at again later, unlike a breakpoint's condition, which is kept and
// evaluated each time it is tested.
bool Debugger::parseValue(const string& text, Int64& value, string& err)
{
  Expression e;
  auto names = [this](const string& n, Int64& v) { return nameValue(n, v); };
  if(!e.parse(text, names, err))
    return false;
  value = e.evaluate(names, [this](uInt16 a) { return peekQuiet(a); });
  return true;
}

// Reads without the effects of a bus access. Where inspect() cannot tell the value, as for a
// register whose value a read would make, the result is 0; code that must tell the two apart calls
// inspect() itself.
uInt8 Debugger::peekQuiet(uInt16 address)
{
  uInt8 v;
  myStepper.inspect(address, v);
  return v;
}

string Debugger::label(uInt16 address) const
{
  return mySymbols.labelAt(address, myConsole.cartridge().currentBank());
}

// Formats one instruction and hands back its length in `length`, so that a caller can go on to the
// next address. The bytes are fetched quietly, hence listing code cannot trigger a register or a
// hot spot.
string Debugger::disassembleAt(uInt16 address, uInt8& length)
{
  uInt8 b[3];
  bool known = true;
  // Three bytes are fetched in any case, since that is the longest 6502 instruction and the length
  // is known only after decoding. The cast lets the address wrap from $FFFF to $0000.
  for(int i = 0; i < 3; ++i)
    known = myStepper.inspect(uInt16(address + i), b[i]) && known;
  const Disassembler::Instruction in = Disassembler::decode(address, b[0], b[1], b[2]);
  length = in.length;
  char bytes[16] = "";
  for(int i = 0, at = 0; i < in.length; ++i)
    at += std::snprintf(bytes + at, sizeof(bytes) - at, "%02X ", unsigned(b[i]));
  char out[96];
  std::snprintf(out, sizeof(out), "%04X  %-9s %s", unsigned(address), bytes,
                Disassembler::text(in, [this](uInt16 a, bool write) {
                  return mySymbols.nameFor(a, write, myConsole.cartridge().currentBank()); }).c_str());
  return out;
}

// ---------------------------------------------------------------------------------------
// Running

uInt16 Debugger::canonical(uInt16 address, bool write)
{
  // The CPU has 13 address lines, so $F000 and $1000 are the same place.
  const uInt16 a = address & 0x1FFF;
  if(a & 0x1000)
    return a;                                         // cartridge
  // Bit 7 clear selects the TIA. A write to $46 becomes $06, and a read of $32 becomes $02.
  if(!(a & 0x0080))
    return write ? (a & 0x3F) : (a & 0x0F);           // TIA
  // With bit 9 clear this is RAM, and the stack page shows the same bytes as zero page: $01FD
  // becomes $FD.
  if(!(a & 0x0200))
    return uInt16(0x80 | (a & 0x7F));                 // RIOT RAM
  return uInt16(0x280 | (a & (write ? 0x1F : 0x07))); // RIOT registers
}

// Works out what the instruction at the PC is about to read and write. It has to be called before
// the step, because it uses the registers and pointers as they are now. Only data accesses are
// listed, not the instruction's own bytes or the pointer bytes of the indirect modes.
std::vector<Debugger::Access> Debugger::nextAccesses()
{
  M6502& cpu = myConsole.system().m6502();
  const uInt16 pc = cpu.pc();
  const uInt8 op = peekQuiet(pc), b1 = peekQuiet(uInt16(pc + 1)), b2 = peekQuiet(uInt16(pc + 2));
  const Disassembler::Instruction in = Disassembler::decode(pc, op, b1, b2);
  const uInt8 x = cpu.x(), y = cpu.y(), s = cpu.sp();
  std::vector<Access> out;
  // The cast to uInt8 makes the offset wrap within the stack page. A push uses S itself and a pull
  // starts at S + 1: with S = $FD, JSR writes $01FD and $01FC, and the matching RTS, with S = $FB,
  // reads $01FC and $01FD.
  auto stack = [&](int offset, bool write) { out.push_back({ uInt16(0x100 | uInt8(s + offset)), write }); };
  switch(op)
  {
    case 0x48: case 0x08: stack(0, true); return out;                        // PHA PHP
    case 0x68: case 0x28: stack(1, false); return out;                       // PLA PLP
    case 0x20: stack(0, true); stack(-1, true); return out;                  // JSR
    case 0x60: stack(1, false); stack(2, false); return out;                 // RTS
    default: break;
  }
  if(in.access == Disassembler::NoAccess)
    return out;
  // The high byte comes from zp + 1 wrapped within zero page, as on the 6502: a pointer at $FF
  // takes its high byte from $00.
  auto pointer = [&](uInt8 zp) { return uInt16(peekQuiet(zp) | (peekQuiet(uInt8(zp + 1)) << 8)); };
  uInt16 a = in.operand;
  switch(in.mode)
  {
    // Zero page indexing wraps as well: $F0 with X = $20 gives $10, not $0110.
    case M6502::ZeroX: a = uInt8(b1 + x); break;
    case M6502::ZeroY: a = uInt8(b1 + y); break;
    case M6502::AbsoluteX: a = uInt16(in.operand + x); break;
    case M6502::AbsoluteY: a = uInt16(in.operand + y); break;
    case M6502::IndirectX: a = pointer(uInt8(b1 + x)); break;
    case M6502::IndirectY: a = uInt16(pointer(b1) + y); break;
    default: break;
  }
  // A read-modify-write instruction gives two entries, the read first, so a watchpoint on either
  // direction can match.
  if(in.access == Disassembler::Reads || in.access == Disassembler::ReadsAndWrites)
    out.push_back({ a, false });
  if(in.access == Disassembler::Writes || in.access == Disassembler::ReadsAndWrites)
    out.push_back({ a, true });
  return out;
}

// The one loop behind all running commands. Checks that stop before an instruction come first,
// then the step, then the watchpoints and traps it set off, and last `done`. At least one
// instruction therefore runs before `done` is asked, and a watchpoint or trap is reported even if
// the goal was reached by the same instruction.
Debugger::StopReason Debugger::runUntil(const std::function<bool()>& done, uInt64 limit)
{
  M6502& cpu = myConsole.system().m6502();
  Cartridge& cart = myConsole.cartridge();
  auto names = [this](const string& n, Int64& v) { return nameValue(n, v); };
  auto memory = [this](uInt16 a) { return peekQuiet(a); };
  myStopText.clear();
  for(uInt64 count = 0; ; ++count)
  {
    // Looked at before each instruction, so Ctrl-C stops between instructions. The flag is cleared
    // here, or the next run would stop at once.
    if(myInterrupt && *myInterrupt)
    {
      *myInterrupt = 0;
      myStopText = "stopped (Ctrl-C)";
      return StopReason::Interrupted;
    }
    // Tested before the step, so `limit` is the exact number of instructions: with a limit of 1,
    // pass 0 runs one and pass 1 returns.
    if(count >= limit)
      return StopReason::Limit;
    // Has to precede the breakpoint checks: a condition on scanline, clock or frame must see the
    // frame in which the next instruction runs.
    openRun();
    const uInt16 pc = cpu.pc();
    const uInt8 op = peekQuiet(pc);
    // The instruction a breakpoint (or an opcode check) stopped before runs when the
    // user goes on; a check stops before any other.
    const bool resuming = count == 0 && myStoppedBefore && pc == myStoppedPc;
    myStoppedBefore = false;
    // Remembers the PC of the stop, which lets the next run pass this instruction. The PC is
    // compared again at that time, so after "set pc" to another breakpoint the run does stop
    // there.
    auto stopBefore = [&](StopReason why) { myStoppedBefore = true; myStoppedPc = pc; return why; };
    if(!resuming)
    {
      for(Breakpoint& b : myBreakpoints)
      {
        // Compares 13 bits, so a breakpoint at $F000 also matches a PC of $1000 or $D000. A bank
        // of -1 stands for any bank.
        if((b.address & 0x1FFF) != (pc & 0x1FFF) || (b.bank >= 0 && b.bank != cart.currentBank()))
          continue;
        if(b.hasCondition && b.condition.evaluate(names, memory) == 0)
          continue;
        myStopText = "breakpoint " + std::to_string(b.id) + " at " +
                     (label(pc).empty() ? hex4(pc) : label(pc) + " (" + hex4(pc) + ")") +
                     (b.hasCondition ? ", " + b.condition.text() : "");
        return stopBefore(StopReason::Breakpoint);
      }
      // Tested before the undocumented opcodes, so an opcode that belongs to both groups is
      // reported as halting when both checks are on.
      if(myBreakOnHalting && Disassembler::isHalting(op))
      {
        myStopText = "halting opcode " + hex2(op) + " at " + hex4(pc);
        return stopBefore(StopReason::Halting);
      }
      if(myBreakOnIllegal && Disassembler::isUndocumented(op))
      {
        myStopText = "undocumented opcode " + hex2(op) + " (" + Disassembler::mnemonic(op) + ") at " + hex4(pc);
        return stopBefore(StopReason::Illegal);
      }
    }
    // What the instruction will touch, and the values of watched bytes before it.
    std::vector<Access> accesses;
    // Skipped when nothing is watched, which spares a long run the decoding of each instruction.
    if(!myWatchpoints.empty() || !myTraps.empty())
      accesses = nextAccesses();
    // Same order and size as `accesses`, so before[i] is the old value for accesses[i]. It has to
    // be read before the step, as the write replaces it.
    std::vector<uInt8> before;
    for(const Access& a : accesses)
      before.push_back(peekQuiet(a.address));

    // The result, whether the frame run ended, is not needed here: the next openRun() starts
    // another run if this one is closed.
    myStepper.step();

    // Goes through the accesses in the order they were listed and stops at the first match, so one
    // instruction gives at most one report. For each access the watchpoints come before the traps.
    for(size_t i = 0; i < accesses.size(); ++i)
    {
      const Access& a = accesses[i];
      for(const Watchpoint& w : myWatchpoints)
      {
        // Both addresses are folded with the direction of this access, so a watch on $80 also
        // catches a push to $0180.
        if(!(a.write ? w.onWrite : w.onRead) || canonical(a.address, a.write) != canonical(w.address, a.write))
          continue;
        std::ostringstream t;
        t << "watchpoint " << w.id << ": " << (a.write ? "write " : "read ") << hex4(a.address);
        const string n = mySymbols.nameFor(a.address, a.write);
        if(!n.empty())
          t << " (" << n << ")";
        uInt8 now;
        // A register's value cannot be inspected, so for it the report names the address without a
        // value.
        if(myStepper.inspect(a.address, now))
          t << (a.write ? " = " : " -> ") << hex2(now) << (a.write ? " (was " + hex2(before[i]) + ")" : "");
        t << " by the instruction at " << hex4(pc);
        myStopText = t.str();
        return StopReason::Watch;
      }
      // Traps concern TIA writes only. The TIA is selected when bits 12 and 7 are both clear; the
      // low six bits then give the register, so a write to $0102 sets off a trap on $02.
      if(!a.write || (a.address & 0x1080) != 0)
        continue;
      for(const Trap& t : myTraps)
        if((a.address & 0x3F) == t.reg)
        {
          myStopText = "trap " + std::to_string(t.id) + ": write to " + mySymbols.nameFor(t.reg, true) +
                       " at " + hex4(pc);
          return StopReason::Trap;
        }
    }
    if(done())
      return StopReason::Done;
  }
}

// The text is empty when the run reached its goal or its limit, since runUntil() clears it at the
// start and fills it only for other stops. In that case just the position is shown.
void Debugger::report(StopReason why)
{
  if(!myStopText.empty())
    myOut << myStopText << "\n";
  (void)why;
  showWhere();
}

// Not a mere printout: openRun() may start the next frame and record its start. This makes the
// line and clock shown those of the instruction listed below them.
void Debugger::showWhere()
{
  openRun();
  Int32 line;
  uInt32 clock;
  myStepper.beam(line, clock);
  Cartridge& cart = myConsole.cartridge();
  const uInt16 pc = myConsole.system().m6502().pc();
  std::ostringstream out;
  out << "frame " << myStepper.frame() << " line " << line << " clock " << clock;
  if(cart.numberOfBanks() > 1)
    out << " bank " << cart.currentBank();
  myOut << out.str() << "\n";
  const string l = label(pc);
  if(!l.empty())
    myOut << l << ":\n";
  uInt8 length;
  string text = "> " + disassembleAt(pc, length);
  const string source = mySymbols.sourceLine(pc, myConsole.cartridge().currentBank());
  if(!source.empty())
  {
    // Pads to 36 columns so that source lines stand below each other; a longer disassembly is not
    // cut.
    text.resize(std::max<size_t>(text.size(), 36), ' ');
    text += "; " + source;
  }
  myOut << text << std::endl;
}

// Shared by the commands with an optional count. A missing argument means 1. The argument is an
// expression, so "step x" runs as many instructions as X holds, and fails if X is 0.
bool Debugger::countArgument(const std::vector<string>& args, const char* command, Int64& count)
{
  count = 1;
  if(args.empty())
    return true;
  if(args.size() > 1)
    return error(string(command) + " takes one count, not " + std::to_string(args.size()) + " arguments");
  string err;
  // `err` stays empty when the text parsed but the value is below 1, which is how the two messages
  // are told apart.
  if(!parseValue(args[0], count, err) || count < 1)
    return error(err.empty() ? string(command) + " wants a count of 1 or more" : err);
  return true;
}

bool Debugger::cmdRun(const std::vector<string>& args)
{
  if(!args.empty())
    return error("run takes no arguments");
  report(runUntil([] { return false; }));
  return true;
}

bool Debugger::cmdStep(const std::vector<string>& args)
{
  Int64 n = 1;
  if(!countArgument(args, "step", n))
    return false;
  // The condition is never met, so the limit alone ends the run unless something stops it earlier.
  report(runUntil([] { return false; }, uInt64(n)));
  return true;
}

bool Debugger::cmdScanline(const std::vector<string>& args)
{
  Int64 n = 1;
  if(!countArgument(args, "scanline", n))
    return false;
  Int32 line;
  uInt32 clock;
  myStepper.beam(line, clock);
  Int64 left = n;
  Int32 last = line;
  Int32 lastFrame = myStepper.frame();
  report(runUntil([&] {
    // When the instruction just run ended the frame, the new one has to be opened first, or the
    // beam would not yet be that of the next instruction.
    openRun();
    Int32 l;
    uInt32 c;
    myStepper.beam(l, c);
    // The frame is compared too, so that a new frame counts even if its first line has the same
    // number as the last one seen.
    if(l != last || myStepper.frame() != lastFrame)
    {
      last = l;
      lastFrame = myStepper.frame();
      --left;
    }
    return left == 0;
  }));
  return true;
}

bool Debugger::cmdFrame(const std::vector<string>& args)
{
  Int64 n = 1;
  if(!countArgument(args, "frame", n))
    return false;
  // Fixed before the run starts: in frame 5, "frame 2" aims at frame 7.
  const Int64 target = myStepper.frame() + n;
  report(runUntil([&] { return myStepper.frame() >= target; }));
  return true;
}

bool Debugger::cmdRunTo(const std::vector<string>& args)
{
  if(args.size() != 2)
    return error("runto wants cycle, scanline or frame and a number");
  Int64 n;
  string err;
  if(!parseValue(args[1], n, err))
    return error(err);
  const string what = lower(args[0]);
  if(what == "cycle" || what == "cycles")
  {
    // A goal that is already behind would be met after a single instruction, so it is refused. The
    // run itself stops at the first instruction boundary at or after the cycle, because an
    // instruction is not split.
    if(n <= Int64(myStepper.cycles()))
      return error("cycle " + std::to_string(n) + " has passed (now " + std::to_string(myStepper.cycles()) + ")");
    report(runUntil([&] { return Int64(myStepper.cycles()) >= n; }));
  }
  else if(what == "scanline" || what == "line")
  {
    // The next time the beam is on that line (this frame or a later one).
    report(runUntil([&] {
      openRun();
      Int32 l;
      uInt32 c;
      myStepper.beam(l, c);
      return l == n;
    }));
  }
  else if(what == "frame")
  {
    if(n <= myStepper.frame())
      return error("frame " + std::to_string(n) + " has begun already (now " + std::to_string(myStepper.frame()) + ")");
    report(runUntil([&] { return myStepper.frame() >= n; }));
  }
  else
    return error("runto wants cycle, scanline or frame, not '" + args[0] + "'");
  return true;
}

// ---------------------------------------------------------------------------------------
// Breakpoints, watchpoints, traps

bool Debugger::cmdBreak(const std::vector<string>& args, const string& line)
{
  if(args.empty())
    return cmdList();
  const string first = lower(args[0]);
  if(first == "illegal" || first == "jam")
  {
    // A reference to whichever setting is meant, so the assignments below change the member
    // itself. Without on or off the check is switched on.
    bool& flag = first == "illegal" ? myBreakOnIllegal : myBreakOnHalting;
    if(args.size() > 1)
    {
      const string v = lower(args[1]);
      if(v != "on" && v != "off")
        return error("break " + first + " wants on or off");
      flag = v == "on";
    }
    else
      flag = true;
    myOut << "break on " << (first == "illegal" ? "undocumented" : "halting") << " opcodes: "
          << (flag ? "on" : "off") << std::endl;
    return true;
  }
  // ADDR [bank N] [if CONDITION]; the condition is the rest of the line after "if".
  Breakpoint b;
  b.bank = -1;
  string err;
  Int64 address;
  if(!parseValue(args[0], address, err))
    return error(err);
  b.address = uInt16(address);
  size_t next = 1;
  if(next < args.size() && lower(args[next]) == "bank")
  {
    Int64 bank;
    if(next + 1 >= args.size() || !parseValue(args[next + 1], bank, err))
      return error(err.empty() ? "bank wants a number" : err);
    // Checked now, because a bank the cartridge does not have would give a breakpoint that cannot
    // match.
    if(bank < 0 || bank >= myConsole.cartridge().numberOfBanks())
      return error("the cartridge has no bank " + std::to_string(bank) + " (banks 0-" +
                   std::to_string(myConsole.cartridge().numberOfBanks() - 1) + ")");
    b.bank = int(bank);
    next += 2;
  }
  if(next < args.size())
  {
    if(lower(args[next]) != "if")
      return error("unexpected '" + args[next] + "' (break ADDR [bank N] [if CONDITION])");
    const size_t at = line.find(" if ");
    const string condition = at == string::npos ? "" : line.substr(at + 4);
    auto names = [this](const string& n, Int64& v) { return nameValue(n, v); };
    // Parsing resolves names through the same lookup as evaluation, so a misspelt label can be
    // reported here and not in the middle of a run.
    if(!b.condition.parse(condition, names, err))
      return error("bad condition '" + condition + "': " + err);
    b.hasCondition = true;
  }
  // Numbers are handed out only once the command is accepted, and one counter serves breakpoints,
  // watchpoints and traps. This lets "delete N" name an entry without its kind.
  b.id = myNextId++;
  myBreakpoints.push_back(b);
  myOut << "breakpoint " << b.id << " at " << hex4(b.address);
  if(!label(b.address).empty())
    myOut << " (" << label(b.address) << ")";
  if(b.bank >= 0)
    myOut << " bank " << b.bank;
  if(b.hasCondition)
    myOut << " if " << b.condition.text();
  myOut << std::endl;
  return true;
}

bool Debugger::cmdWatch(const std::vector<string>& args)
{
  // Without a read, write or rw word, writes are watched.
  Watchpoint w{0, 0, false, true};
  size_t at = 0;
  if(!args.empty())
  {
    const string kind = lower(args[0]);
    if(kind == "read" || kind == "write" || kind == "rw")
    {
      w.onRead = kind != "write";
      w.onWrite = kind != "read";
      at = 1;
    }
  }
  // Exactly one word has to be left after the optional kind, so "watch read" alone is an error and
  // not a watch on a label of that name.
  if(at + 1 != args.size())
    return error("watch wants [read|write|rw] and one address");
  Int64 address;
  string err;
  if(!parseValue(args[at], address, err))
    return error(err);
  w.address = uInt16(address);
  w.id = myNextId++;
  myWatchpoints.push_back(w);
  myOut << "watchpoint " << w.id << ": " << (w.onRead && w.onWrite ? "reads and writes" : w.onRead ? "reads" : "writes")
        << " of " << hex4(w.address) << std::endl;
  return true;
}

bool Debugger::cmdTrap(const std::vector<string>& args)
{
  if(args.size() != 1)
    return error("trap wants one TIA register (WSYNC, HMOVE, $2A ...)");
  Int64 reg;
  string err;
  if(!parseValue(args[0], reg, err))
    return error(err);
  // Only $00-$3F is accepted, not a mirror such as $0102, because runUntil() compares the low six
  // bits of the address with this number.
  if(reg < 0 || reg > 0x3F)
    return error(args[0] + " is not a TIA register ($00-$3F)");
  Trap t{ myNextId++, uInt8(reg) };
  myTraps.push_back(t);
  myOut << "trap " << t.id << ": writes to " << mySymbols.nameFor(t.reg, true) << " (" << hex2(t.reg) << ")" << std::endl;
  return true;
}

bool Debugger::cmdDelete(const std::vector<string>& args)
{
  if(args.size() != 1)
    return error("delete wants a number or all");
  if(lower(args[0]) == "all")
  {
    myBreakpoints.clear();
    myWatchpoints.clear();
    myTraps.clear();
    myOut << "all deleted" << std::endl;
    return true;
  }
  Int64 id;
  string err;
  if(!parseValue(args[0], id, err))
    return error(err);
  const size_t total = myBreakpoints.size() + myWatchpoints.size() + myTraps.size();
  // A generic lambda, since the three lists hold different types that have only the `id` in
  // common.
  auto drop = [id](auto& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& e) { return e.id == id; }), list.end());
  };
  drop(myBreakpoints);
  drop(myWatchpoints);
  drop(myTraps);
  // Numbers are unique across the lists, so an unchanged total means that no entry had this one.
  if(myBreakpoints.size() + myWatchpoints.size() + myTraps.size() == total)
    return error("no breakpoint, watchpoint or trap " + std::to_string(id));
  myOut << "deleted " << id << std::endl;
  return true;
}

bool Debugger::cmdList()
{
  if(myBreakpoints.empty() && myWatchpoints.empty() && myTraps.empty())
    myOut << "no breakpoints, watchpoints or traps\n";
  for(const Breakpoint& b : myBreakpoints)
  {
    myOut << b.id << "  break " << hex4(b.address);
    if(!label(b.address).empty()) myOut << " (" << label(b.address) << ")";
    if(b.bank >= 0) myOut << " bank " << b.bank;
    if(b.hasCondition) myOut << " if " << b.condition.text();
    myOut << "\n";
  }
  for(const Watchpoint& w : myWatchpoints)
    myOut << w.id << "  watch " << (w.onRead && w.onWrite ? "rw " : w.onRead ? "read " : "write ") << hex4(w.address) << "\n";
  for(const Trap& t : myTraps)
    myOut << t.id << "  trap " << mySymbols.nameFor(t.reg, true) << "\n";
  myOut << "break on undocumented opcodes " << (myBreakOnIllegal ? "on" : "off")
        << ", on halting opcodes " << (myBreakOnHalting ? "on" : "off") << std::endl;
  return true;
}

// ---------------------------------------------------------------------------------------
// Views

bool Debugger::cmdHelp(const std::vector<string>&)
{
  myOut << "Commands (short forms in brackets); ADDR and N are expressions: $F000, 12, %101,\n"
           "labels, registers (a x y s p pc), flags, frame, scanline, clock, cycles, bank, [ADDR].\n";
  for(const CommandHelp& c : kCommands)
  {
    myOut << "  " << c.usage;
    if(*c.alias)
      myOut << "   [" << c.alias << "]";
    myOut << "\n";
  }
  myOut.flush();
  return true;
}

bool Debugger::cmdRegs()
{
  M6502& cpu = myConsole.system().m6502();
  char line[128];
  std::snprintf(line, sizeof(line), "PC=%04X A=%02X X=%02X Y=%02X S=%02X P=%02X %s  cycles %" PRIu64,
                unsigned(cpu.pc()), unsigned(cpu.a()), unsigned(cpu.x()), unsigned(cpu.y()),
                unsigned(cpu.sp()), unsigned(cpu.PS()), TraceWriter::flags(cpu.PS()).c_str(), myStepper.cycles());
  myOut << line << "\n";
  showWhere();
  return true;
}

bool Debugger::cmdDisasm(const std::vector<string>& args)
{
  const uInt16 pc = myConsole.system().m6502().pc();
  Int64 start = pc, count = 12;
  string err;
  if(!args.empty() && !parseValue(args[0], start, err))
    return error(err);
  // The count is evaluated like the address, so it may be an expression too.
  if(args.size() > 1 && (!parseValue(args[1], count, err) || count < 1))
    return error(err.empty() ? "disasm wants a count of 1 or more" : err);
  if(args.empty())
  {
    // Around the PC: a start up to 12 bytes back (at most 4 instructions) whose
    // instructions run into the PC exactly. Preferred: the earliest that a listing or a
    // label marks as an instruction; else the farthest without undocumented opcodes
    // (which are mostly data read as code); else none.
    const int bank = myConsole.cartridge().currentBank();
    int best = 0, bestRank = 0, bestCount = 0;
    for(int back = 12; back > 0; --back)
    {
      uInt16 at = uInt16(pc - back);
      const bool marked = !mySymbols.sourceLine(at, bank).empty() || !label(at).empty();
      bool documented = true;
      int n = 0;
      uInt8 length;
      // Ends when the walk lands on the PC or steps past it: past it the 16-bit difference wraps
      // to a large number, so with the PC at $F003 and `at` at $F004 it is $FFFF, above 12. The
      // limit of 5 lets a fifth instruction be counted, which the rank below then rejects.
      while(at != pc && uInt16(pc - at) <= 12 && n < 5)
      {
        documented = documented && !Disassembler::isUndocumented(peekQuiet(at));
        disassembleAt(at, length);
        at = uInt16(at + length);
        ++n;
      }
      const int rank = at != pc || n > 4 ? 0 : marked ? 2 : documented ? 1 : 0;
      // Strictly greater, so among equal ranks the farthest start wins, as the loop begins at 12
      // bytes. A labelled start 3 bytes back still replaces an unlabelled one found at 5.
      if(rank > bestRank)
      {
        best = back;
        bestRank = rank;
        bestCount = n;
      }
    }
    start = uInt16(pc - best);
    // The lines before the PC come on top, so twelve are still shown from the PC on.
    count += bestCount;
  }
  uInt16 at = uInt16(start);
  for(Int64 i = 0; i < count; ++i)
  {
    const string l = label(at);
    if(!l.empty())
      myOut << l << ":\n";
    uInt8 length;
    myOut << (at == pc ? "> " : "  ") << disassembleAt(at, length) << "\n";
    at = uInt16(at + length);
  }
  myOut.flush();
  return true;
}

bool Debugger::cmdMem(const std::vector<string>& args)
{
  if(args.empty() || args.size() > 2)
    return error("mem wants an address and a count");
  Int64 start, count = 64;
  string err;
  if(!parseValue(args[0], start, err) || (args.size() > 1 && !parseValue(args[1], count, err)))
    return error(err);
  // 8192 bytes are the whole 13-bit address space; more would only repeat it.
  if(count < 1 || count > 0x2000)
    return error("mem shows 1 to 8192 bytes");
  for(Int64 row = 0; row < count; row += 16)
  {
    char head[8];
    std::snprintf(head, sizeof(head), "%04X ", unsigned(uInt16(start + row)));
    myOut << head;
    // The last row ends at the count, so 20 bytes give a row of 16 and one of 4.
    for(Int64 i = row; i < std::min<Int64>(row + 16, count); ++i)
    {
      uInt8 v;
      char cell[8];
      if(myStepper.inspect(uInt16(start + i), v))
        std::snprintf(cell, sizeof(cell), " %02X", unsigned(v));
      else
        std::snprintf(cell, sizeof(cell), " --");   // a register: a read would make its value
      myOut << cell;
    }
    myOut << "\n";
  }
  myOut.flush();
  return true;
}

bool Debugger::cmdRam()
{
  myOut << "RIOT RAM\n";
  // Reuses the mem command with its arguments as text, so these go through the expression parser
  // like typed ones.
  cmdMem({ "$80", "128" });
  const string type = myConsole.cartridge().name();
  if(type == "CartridgeFASC")
  {
    myOut << "cartridge RAM (read port $1100)\n";
    cmdMem({ "$1100", "256" });
  }
  else if(type.size() > 2 && type.compare(type.size() - 2, 2, "SC") == 0)
  {
    myOut << "cartridge RAM (read port $1080)\n";
    cmdMem({ "$1080", "128" });
  }
  return true;
}

bool Debugger::cmdTia()
{
  openRun();
  TIA& tia = myConsole.system().tia();
  // In the position and motion arrays the players are entries 0 and 1, the missiles 2 and 3 and
  // the ball 4, which explains the 2 + m and 4 below.
  const TIA::Objects o = tia.objects();
  char b[200];
  for(int p = 0; p < 2; ++p)
  {
    std::snprintf(b, sizeof(b), "P%d  x %3d  GRP%d $%02X (delayed $%02X)  NUSIZ%d $%02X  REFP%d %d  VDELP%d %d  HMP%d %+d  COLUP%d $%02X\n",
                  p, o.position[p], p, o.grp[p], o.delayedGrp[p], p, o.nusiz[p], p, int(o.reflect[p]),
                  p, int(o.vdelp[p]), p, motion(o.motion[p]), p, p == 0 ? o.colup0 : o.colup1);
    myOut << b;
  }
  for(int m = 0; m < 2; ++m)
  {
    // The size is a power of two from bits 4-5 of NUSIZ: $20 gives 1 << 2, a missile 4 clocks
    // wide. The ball takes its size from the same bits of CTRLPF.
    std::snprintf(b, sizeof(b), "M%d  x %3d  ENAM%d %d  size %d  RESMP%d %d  HMM%d %+d\n",
                  m, o.position[2 + m], m, int(o.enam[m]), 1 << ((o.nusiz[m] >> 4) & 3), m,
                  int(o.resmp[m]), m, motion(o.motion[2 + m]));
    myOut << b;
  }
  std::snprintf(b, sizeof(b), "BL  x %3d  ENABL %d (delayed %d)  size %d  VDELBL %d  HMBL %+d\n",
                o.position[4], int(o.enabl), int(o.delayedEnabl), 1 << ((o.ctrlpf >> 4) & 3),
                int(o.vdelbl), motion(o.motion[4]));
  myOut << b;
  // The playfield is one 20-bit value with PF0 in the lowest four bits, then PF1 and PF2. PF0 uses
  // only its upper nibble, hence the shift back: $ABCDE prints as PF0 $E0, PF1 $CD and PF2 $AB.
  std::snprintf(b, sizeof(b), "PF  PF0 $%02X  PF1 $%02X  PF2 $%02X  CTRLPF $%02X (%s%s%s)  COLUPF $%02X  COLUBK $%02X\n",
                unsigned((o.pf & 0xF) << 4), unsigned((o.pf >> 4) & 0xFF), unsigned((o.pf >> 12) & 0xFF),
                o.ctrlpf, (o.ctrlpf & 1) ? "reflected" : "repeated", (o.ctrlpf & 2) ? ", score" : "",
                (o.ctrlpf & 4) ? ", priority" : "", o.colupf, o.colubk);
  myOut << b;
  struct Latch { uInt16 bit; const char* name; };
  static const Latch latches[] = {
    { TIATables::M0P1, "M0-P1" }, { TIATables::M0P0, "M0-P0" }, { TIATables::M1P0, "M1-P0" },
    { TIATables::M1P1, "M1-P1" }, { TIATables::P0PF, "P0-PF" }, { TIATables::P0BL, "P0-BL" },
    { TIATables::P1PF, "P1-PF" }, { TIATables::P1BL, "P1-BL" }, { TIATables::M0PF, "M0-PF" },
    { TIATables::M0BL, "M0-BL" }, { TIATables::M1PF, "M1-PF" }, { TIATables::M1BL, "M1-BL" },
    { TIATables::BLPF, "BL-PF" }, { TIATables::P0P1, "P0-P1" }, { TIATables::M0M1, "M0-M1" }
  };
  // The latches hold what has been drawn: draw up to the beam first (as a read would).
  tia.drawToBeam();
  const uInt16 c = tia.collisions();
  myOut << "collisions:";
  bool any = false;
  for(const Latch& l : latches)
    if(c & l.bit)
    {
      myOut << " " << l.name;
      any = true;
    }
  myOut << (any ? "" : " none") << "\n";
  std::snprintf(b, sizeof(b), "VSYNC $%02X  VBLANK $%02X\n", o.vsync, o.vblank);
  myOut << b;
  myOut.flush();
  return true;
}

bool Debugger::cmdRiot()
{
  M6532& riot = myConsole.riot();
  // The timer comes from a view and not from a read of INTIM, which on a 6532 also clears the
  // timer's interrupt flag.
  const M6532::TimerView t = riot.timerView();
  const char* name = t.interval == 1 ? "TIM1T" : t.interval == 8 ? "TIM8T" : t.interval == 64 ? "TIM64T" : "T1024T";
  char b[200];
  std::snprintf(b, sizeof(b), "INTIM $%02X (%u)  interval %u cycles (%s)  TIMINT $%02X (%s)\n"
                              "SWCHA $%02X  SWACNT $%02X  SWCHB $%02X  SWBCNT $%02X\n",
                t.value, unsigned(t.value), unsigned(t.interval), name, t.flag, (t.flag & 0x80) ? "expired" : "running",
                riot.peek(0x0280), t.ddra, riot.peek(0x0282), t.ddrb);
  myOut << b;
  myOut.flush();
  return true;
}

bool Debugger::cmdBank()
{
  Cartridge& cart = myConsole.cartridge();
  string type = cart.name();
  // Shortens the class name to the scheme: "CartridgeFASC" is shown as "FASC". A name without the
  // prefix is left whole.
  if(type.compare(0, 9, "Cartridge") == 0)
    type = type.substr(9);
  myOut << "bank " << cart.currentBank() << " of " << cart.numberOfBanks() << " (" << type << ")" << std::endl;
  return true;
}

bool Debugger::cmdBeam()
{
  openRun();
  Int32 line;
  uInt32 clock;
  myStepper.beam(line, clock);
  // A line has 228 colour clocks, three to a CPU cycle, and the first 68 are the horizontal blank.
  // Clock 100 is therefore cycle 33 and pixel 32.
  myOut << "frame " << myStepper.frame() << " line " << line << " clock " << clock << " (cycle " << clock / 3
        << " of the line, " << (clock < 68 ? "horizontal blank" : "pixel " + std::to_string(clock - 68)) << ")" << std::endl;
  return true;
}

bool Debugger::cmdScreen(const std::vector<string>& args)
{
  if(args.size() != 1)
    return error("screen wants a file name");
  openRun();
  TIA& tia = myConsole.system().tia();
  // Brings the frame buffer up to the beam; without it the newest pixels would still be missing
  // from the picture.
  tia.drawToBeam();
  const uInt32 width = tia.width(), height = tia.height();
  const uInt8* frame = tia.currentFrame();
  const uInt32* palette = tia.palette();
  Int32 line;
  uInt32 clock;
  myStepper.beam(line, clock);
  // The beam in the picture: the row of its line and the column of its pixel (the
  // horizontal blank at the left edge). Rows below it still hold an older frame: dimmed.
  const Int64 row = Int64(line) - Int64(tia.drawYStart());
  const Int64 column = std::max<Int64>(0, Int64(clock) - 68 - Int64(tia.xStart()));
  // Each pixel is written twice side by side, as TIA pixels are wider than high. Pixel 80 fills
  // output columns 160 and 161.
  const uInt32 outWidth = width * 2;
  std::vector<uInt8> rgb(size_t(outWidth) * height * 3);
  for(uInt32 y = 0; y < height; ++y)
    for(uInt32 x = 0; x < outWidth; ++x)
    {
      const uInt32 c = palette[frame[y * width + x / 2]];
      // Old are the rows below the beam's and, on its own row, the pixels from the beam to the
      // right. With the beam above the picture the whole image is dimmed.
      const bool old = Int64(y) > row || (Int64(y) == row && Int64(x / 2) >= column);
      const int shift = old ? 1 : 0;
      uInt8* p = &rgb[(size_t(y) * outWidth + x) * 3];
      p[0] = uInt8(((c >> 16) & 0xFF) >> shift);
      p[1] = uInt8(((c >> 8) & 0xFF) >> shift);
      p[2] = uInt8((c & 0xFF) >> shift);
    }
  // A red cross at the beam (clamped to the picture's edge when it is outside).
  const Int64 by = std::min<Int64>(std::max<Int64>(row, 0), Int64(height) - 1);
  const Int64 bx = std::min<Int64>(column * 2, Int64(outWidth) - 1);
  // Checks its bounds, so the arms of a cross near an edge are cut off instead of writing outside
  // the buffer.
  auto mark = [&](Int64 x, Int64 y) {
    if(x < 0 || y < 0 || x >= Int64(outWidth) || y >= Int64(height))
      return;
    uInt8* p = &rgb[(size_t(y) * outWidth + size_t(x)) * 3];
    p[0] = 255; p[1] = 0; p[2] = 0;
  };
  for(Int64 d = -6; d <= 6; ++d)
  {
    mark(bx + d, by);
    // Halving d makes the vertical arm reach 3 rows each way against 6 columns; some rows are
    // painted twice, which does no harm.
    mark(bx, by + d / 2);
  }
  string err;
  if(!PngWriter::writeRgb(args[0], rgb.data(), outWidth, height, err))
    return error("couldn't write '" + args[0] + "': " + err);
  myOut << "wrote " << args[0] << " (" << outWidth << " x " << height << "), beam at line " << line
        << " clock " << clock;
  if(row < 0)
    myOut << " (above the picture)";
  else if(row >= Int64(height))
    myOut << " (below the picture)";
  myOut << std::endl;
  return true;
}

bool Debugger::cmdSymbols(const std::vector<string>& args)
{
  if(args.size() != 1)
    return error("symbols wants a file name");
  string err;
  if(!mySymbols.load(args[0], err))
    return error(err);
  myOut << "symbols: " << mySymbols.labelCount() << " labelled addresses, "
        << mySymbols.sourceLineCount() << " source lines" << std::endl;
  return true;
}

bool Debugger::cmdSource()
{
  const string s = mySymbols.sourceLine(myConsole.system().m6502().pc(), myConsole.cartridge().currentBank());
  if(s.empty())
    return error("no source line known for " + hex4(myConsole.system().m6502().pc()) + " (load a listing)");
  myOut << s << std::endl;
  return true;
}

// ---------------------------------------------------------------------------------------
// Edits and states

bool Debugger::cmdSet(const std::vector<string>& args)
{
  if(args.size() < 2)
    return error("set wants a register and a value");
  Int64 v;
  string err;
  string valueText;
  // Joins the remaining words again, so the value may be an expression with blanks, as in "set a x
  // + 1".
  for(size_t i = 1; i < args.size(); ++i)
    valueText += (i > 1 ? " " : "") + args[i];
  if(!parseValue(valueText, v, err))
    return error(err);
  M6502& cpu = myConsole.system().m6502();
  const string r = lower(args[0]);
  // The letters stand in the bit order of P from bit 7 down. The dash holds the place of bit 5,
  // which has no flag and cannot be set by name.
  static const char* const flagNames = "nv-bdizc";
  if(r == "a") cpu.setA(uInt8(v));
  else if(r == "x") cpu.setX(uInt8(v));
  else if(r == "y") cpu.setY(uInt8(v));
  else if(r == "s" || r == "sp") cpu.setSP(uInt8(v));
  else if(r == "pc") cpu.setPC(uInt16(v));
  else if(r == "p") cpu.PS(uInt8(v));
  else if(r.size() == 1 && r != "-" && std::strchr(flagNames, r[0]))
  {
    // The letter's place gives the bit: z is at index 6, and $80 >> 6 is $02.
    const uInt8 bit = uInt8(0x80 >> (std::strchr(flagNames, r[0]) - flagNames));
    // Any value other than 0 sets the flag, so "set c 5" does the same as "set c 1"; the other
    // bits of P are kept.
    cpu.PS(uInt8(v ? (cpu.PS() | bit) : (cpu.PS() & ~bit)));
  }
  else
    return error("no register '" + args[0] + "' (a x y s p pc, or a flag n v d i z c b)");
  return cmdRegs();
}

bool Debugger::cmdPoke(const std::vector<string>& args)
{
  if(args.size() != 2)
    return error("poke wants an address and a value");
  Int64 address, value;
  string err;
  if(!parseValue(args[0], address, err) || !parseValue(args[1], value, err))
    return error(err);
  const uInt16 a = uInt16(address) & 0x1FFF;
  System& system = myConsole.system();
  // RAM is tried first, and the cartridge is patched only if that fails and bit 12 puts the
  // address in cartridge space. Only the low byte of the value is used: $1FF writes $FF.
  if(!system.rawPoke(a, uInt8(value)) && !((a & 0x1000) && myConsole.cartridge().patchByte(a, uInt8(value))))
    return error("nothing to write at " + hex4(uInt16(address)) + " (a register, or ROM this scheme cannot patch)");
  // Shows the byte as read back, not the argument, so the line tells what the address now holds.
  myOut << hex4(uInt16(address)) << " = " << hex2(peekQuiet(a)) << std::endl;
  return true;
}

bool Debugger::cmdSave(const std::vector<string>& args)
{
  if(args.size() != 1)
    return error("save wants a file name");
  if(!myOSystem.saveState(args[0]))
    return error("couldn't save the state to '" + args[0] + "'");
  myOut << "saved " << args[0] << std::endl;
  if(myConsole.system().tia().frameInProgress())
    myOut << "WARNING: saved in the middle of a frame: loading it starts a new frame at this beam position" << std::endl;
  return true;
}

bool Debugger::cmdLoad(const std::vector<string>& args)
{
  if(args.size() != 1)
    return error("load wants a file name");
  if(!myOSystem.loadState(args[0]))
    return error("couldn't load '" + args[0] + "' (missing, of another game, or corrupt)");
  // The loaded state brings its own bus cycle counter. Without this the jump from the old clock to
  // the loaded one would be counted as cycles run; the total itself goes on from where it was.
  myStepper.resync();
  myOut << "loaded " << args[0] << std::endl;
  showWhere();
  return true;
}
