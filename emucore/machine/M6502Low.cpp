/*
 * Runs instructions with time charged per instruction instead of per bus access. execute picks a
 * bus policy for the system's geometry and hands it to run, which calls the policy's hooks for
 * accesses and timing. The hooks gather cycles in pendingCycles, and flush passes them to the
 * System.
 */
#include "M6502Low.hpp"

#include "M6502Execute.hpp"

// Bus policy of the fast interpreter: only data accesses (and the stack and
// instruction-stream reads both interpreters keep) reach the bus; time is added per
// instruction at fetch, plus page-crossing and branch extras, to the clock kept in
// registers (M6502KeptBus).
template<bool kConsole>
struct M6502LowBus : M6502KeptBus<M6502LowBus<kConsole>, kConsole>
{
  using Base = M6502KeptBus<M6502LowBus<kConsole>, kConsole>;
  using Base::Base;

  // No hook here looks at the previous address, so 0 serves.
  M6502_INLINE uInt16 lastAddress(M6502&) const { return 0; }
  M6502_INLINE void flush(M6502&, uInt16) { this->flushSystem(); }
  M6502_INLINE uInt8 read(M6502& cpu, uInt16 address, uInt16) { return this->peek(cpu, address); }
  M6502_INLINE void write(M6502& cpu, uInt16 address, uInt8 value, uInt16) { this->poke(cpu, address, value); }
  M6502_INLINE uInt8 readNext(M6502& cpu, uInt16 address) { return this->peek(cpu, address); }
  M6502_INLINE void writeNext(M6502& cpu, uInt16 address, uInt8 value) { this->poke(cpu, address, value); }
  M6502_INLINE uInt8 readAgain(M6502& cpu, uInt16 address) { return this->peek(cpu, address); }
  M6502_INLINE void writeAgain(M6502& cpu, uInt16 address, uInt8 value) { this->poke(cpu, address, value); }
  M6502_INLINE void countFetch(uInt16, uInt16) {}
  M6502_INLINE void countFetchNext() {}
  M6502_INLINE void countFetchAgain() {}
  M6502_INLINE void dummyRead(M6502&, uInt16, uInt16) {}
  M6502_INLINE void dummyReadNext(M6502&, uInt16) {}
  M6502_INLINE void dummyReadBeforeWrite(M6502&, uInt16, uInt16) {}
  M6502_INLINE void dummyWrite(M6502&, uInt16, uInt8) {}
  M6502_INLINE uInt8 readIndexed(M6502& cpu, uInt16 uncarried, uInt16 effective, uInt16)
  {
    // The uncarried address is not read, only charged for: 0x10F0 indexed by 0x20 gives 0x1010
    // uncarried and 0x1110 effective, so one extra access time is added.
    if(uncarried != effective)
      this->pendingCycles += this->cyclesPerAccess();
    return this->peek(cpu, effective);
  }
  M6502_INLINE uInt16 branch(M6502&, uInt16 pc, uInt16 target)
  {
    // From pc 0x10F0, target 0x10F8 adds one access time; target 0x1105 differs in the high byte
    // and adds two.
    this->pendingCycles += ((pc ^ target) & 0xFF00) ? 2 * this->cyclesPerAccess() : this->cyclesPerAccess();
    return pc;
  }
  // Added unscaled, so instructionCycles must already be in the unit of cyclesPerAccess().
  M6502_INLINE void fetched(uInt32 instructionCycles) { this->pendingCycles += instructionCycles; }
  static constexpr bool kEveryCycle = false;
  static constexpr bool kCodePage = true;   // instruction bytes through the code page
  static constexpr bool kTablesInCpu = false;
  M6502_INLINE void skipped(uInt32) {}
  M6502_INLINE void halt(uInt8& executionStatus) { executionStatus |= M6502::FatalErrorBit; }
};

M6502Low::M6502Low(uInt32 systemCyclesPerProcessorCycle)
  : M6502(systemCyclesPerProcessorCycle)
{
}

M6502Low::~M6502Low() = default;

bool M6502Low::execute(uInt32 number)
{
  VCS_ASSERT(mySystem != nullptr);
  const System::Geometry geometry = mySystem->geometry();
  // The console's bus shape gets its own, fastest instantiation.
  if(m6502detail::isConsoleBus(geometry, mySystemCyclesPerProcessorCycle))
  {
    // No table pointer is compared as in M6502High, since kTablesInCpu is false here.
    M6502LowBus<true> bus(*mySystem, mySystemCyclesPerProcessorCycle, geometry);
    return run(number, bus);
  }
  M6502LowBus<false> bus(*mySystem, mySystemCyclesPerProcessorCycle, geometry);
  return run(number, bus);
}

bool M6502Low::save(Serializer& out)
{
  return saveRecord(out, [](auto&) {});
}

bool M6502Low::load(Deserializer& in)
{
  // halt can set FatalErrorBit in this interpreter, so a record carrying it is accepted, unlike in
  // M6502High. The empty visitor must match the one in save.
  return loadRecord(in, [](auto&) {}, [] { return true; });
}
