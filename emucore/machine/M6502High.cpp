#include "M6502High.hpp"

#include "M6502Execute.hpp"

// Bus policy of the cycle-exact interpreter: every access, dummy ones included, is
// counted, timed (clock first) and performed. Each access adds one processor cycle to
// the clock kept in registers (M6502KeptBus), so the accesses since the last flush are
// the pending cycles; the distinct-access count is those less the accesses that
// repeated the address before them, counted alone. The instruction knows the address
// before each access, so only those that can repeat it compare, and no last address is
// kept but at a flush. Both are written back with the clock and bus byte, so a
// cartridge reading the count during an access sees it current.
template<bool kConsole>
struct M6502HighBus : M6502KeptBus<M6502HighBus<kConsole>, kConsole>
{
  using Base = M6502KeptBus<M6502HighBus<kConsole>, kConsole>;
  uInt32 repeatedAccesses;   // since the last flush
  const uInt16 startAddress;

  M6502HighBus(System& s, uInt32 cyclesPerAccess, const System::Geometry& g, const M6502High& cpu)
    : Base(s, cyclesPerAccess, g), repeatedAccesses(0), startAddress(cpu.myLastAccessAddress)
  {
  }

  M6502_INLINE uInt16 lastAddress(M6502&) const { return startAddress; }
  M6502_INLINE void flush(M6502& cpu, uInt16 last)
  {
    M6502High& high = static_cast<M6502High&>(cpu);
    high.myDistinctAccesses += this->pendingCycles / this->cyclesPerAccess() - repeatedAccesses;
    repeatedAccesses = 0;
    high.myLastAccessAddress = last;
    this->flushSystem();
  }

  // Counted (without a branch) and timed before the access: after the access at prev,
  // after one at another address, or again at the same one.
  M6502_INLINE void access(uInt16 address, uInt16 prev)
  {
    repeatedAccesses += (address == prev);
    this->pendingCycles += this->cyclesPerAccess();
  }
  M6502_INLINE void accessNext() { this->pendingCycles += this->cyclesPerAccess(); }
  M6502_INLINE void accessAgain()
  {
    ++repeatedAccesses;
    this->pendingCycles += this->cyclesPerAccess();
  }
  M6502_INLINE uInt8 read(M6502& cpu, uInt16 address, uInt16 prev)
  {
    access(address, prev);
    return this->peek(cpu, address);
  }
  M6502_INLINE void write(M6502& cpu, uInt16 address, uInt8 value, uInt16 prev)
  {
    access(address, prev);
    this->poke(cpu, address, value);
  }
  M6502_INLINE uInt8 readNext(M6502& cpu, uInt16 address)
  {
    accessNext();
    return this->peek(cpu, address);
  }
  M6502_INLINE void writeNext(M6502& cpu, uInt16 address, uInt8 value)
  {
    accessNext();
    this->poke(cpu, address, value);
  }
  M6502_INLINE uInt8 readAgain(M6502& cpu, uInt16 address)
  {
    accessAgain();
    return this->peek(cpu, address);
  }
  M6502_INLINE void writeAgain(M6502& cpu, uInt16 address, uInt8 value)
  {
    accessAgain();
    this->poke(cpu, address, value);
  }
  // A dummy read whose value nothing sees: the TIA answers it without drawing up to it
  // (its registers drive only the top two bits of the bus byte, which the next access
  // replaces before anything reads them). In page zero (zero page indexing,
  // (indirect,X)) a write or a read in page zero follows; STA RESP0,X dummy-reads a
  // collision register. Elsewhere (read-modify-write abs,X) a read of another page may
  // follow, and a cartridge that answers with the floating bus would see those bits.
  M6502_INLINE void dummyRead(M6502& cpu, uInt16 address, uInt16 prev)
  {
    access(address, prev);
    this->template peek<true>(cpu, address, address < 0x100);
  }
  // An indexed store's dummy read: a write follows, and no device's write looks at the
  // bus byte before it, so nothing sees this one's value in any page.
  M6502_INLINE void dummyReadBeforeWrite(M6502& cpu, uInt16 address, uInt16 prev)
  {
    access(address, prev);
    this->template peek<true>(cpu, address, true);
  }
  M6502_INLINE void dummyReadNext(M6502& cpu, uInt16 address)
  {
    accessNext();
    this->template peek<true>(cpu, address, address < 0x100);
  }
  M6502_INLINE void dummyWrite(M6502& cpu, uInt16 address, uInt8 value) { writeAgain(cpu, address, value); }
  // The uncarried address is read first; a page crossing reads again at the sum.
  M6502_INLINE uInt8 readIndexed(M6502& cpu, uInt16 uncarried, uInt16 effective, uInt16 prev)
  {
    uInt8 value = read(cpu, uncarried, prev);
    if(uncarried != effective)
      value = readNext(cpu, effective);
    return value;
  }
  // After the offset, the byte after it; on crossing a page, the target's offset in
  // that byte's page (differs from it: a crossing offset is not 0).
  M6502_INLINE uInt16 branch(M6502& cpu, uInt16 pc, uInt16 target)
  {
    readNext(cpu, pc);
    if(!((pc ^ target) & 0xFF00))
      return pc;
    const uInt16 crossing = uInt16((pc & 0xFF00) | (target & 0x00FF));
    readNext(cpu, crossing);
    return crossing;
  }
  M6502_INLINE void fetched(uInt32) {}
  // Skipped iterations' accesses each differ from the one before (the loop has no
  // repeated address); they are counted with their cycles.
  static constexpr bool kEveryCycle = true;
  // Reads instruction bytes as any other (no code page): its loop has no register to
  // spare, and the code page's checks made it spill the program counter (25 % slower).
  static constexpr bool kCodePage = false;
  static constexpr bool kTablesInCpu = kConsole;
  static M6502_INLINE const uintptr_t* tablesIn(M6502& cpu)
  {
    return static_cast<M6502High&>(cpu).myConsoleDirectTables;
  }
  M6502_INLINE void skipped(uInt32) {}
  // A halting opcode costs its fetch and nothing else.
  M6502_INLINE void halt(uInt8&) {}
};

M6502High::M6502High(uInt32 systemCyclesPerProcessorCycle)
  : M6502(systemCyclesPerProcessorCycle),
    myDistinctAccesses(0),
    myLastAccessAddress(0)
{
  myDistinctAccessCounter = &myDistinctAccesses;
}

M6502High::~M6502High() = default;

bool M6502High::execute(uInt32 number)
{
  VCS_ASSERT(mySystem != nullptr);
  const System::Geometry geometry = mySystem->geometry();
  // The console's bus shape gets its own, fastest instantiation.
  if(m6502detail::isConsoleBus(geometry, mySystemCyclesPerProcessorCycle) &&
     geometry.peekTable == myConsoleDirectTables)
  {
    M6502HighBus<true> bus(*mySystem, mySystemCyclesPerProcessorCycle, geometry, *this);
    return run(number, bus);
  }
  M6502HighBus<false> bus(*mySystem, mySystemCyclesPerProcessorCycle, geometry, *this);
  return run(number, bus);
}

bool M6502High::save(Serializer& out)
{
  return saveRecord(out, [this](auto& field) { visitAccessFields(field); });
}

bool M6502High::load(Deserializer& in)
{
  // This interpreter runs the halting opcodes as no-operations and never enters the
  // fatal state, so a record claiming it is corrupt (it would freeze the machine).
  return loadRecord(in, [this](auto& field) { visitAccessFields(field); },
                    [this] { return (myExecutionStatus & FatalErrorBit) == 0; });
}
