#include "M6502Low.hpp"

#include "M6502Execute.hpp"

// Bus policy of the fast interpreter: only data accesses (and the stack and
// instruction-stream reads both interpreters keep) reach the bus; time is added per
// instruction at fetch, plus page-crossing and branch extras.
// kConsole: the console's bus shape, 64-byte pages and one system cycle per processor
// cycle, both as constants (run in the threaded form); otherwise both come from the
// bus and the CPU (run in the compact form).
template<bool kConsole>
struct M6502LowBus
{
  System& system;
  const uInt32 busCyclesPerAccess;
  const System::Geometry busGeometry;
  static constexpr bool kThreaded = kConsole;

  // As constants, each lookup is a fixed shift and mask and each clock step an
  // immediate, leaving registers for the rest.
  M6502_INLINE System::Geometry geometry() const
  {
    if constexpr(kConsole)
      return System::Geometry{busGeometry.table, busGeometry.addressMask, 6, 63};
    else
      return busGeometry;
  }
  M6502_INLINE uInt32 cyclesPerAccess() const { return kConsole ? 1 : busCyclesPerAccess; }

  M6502_INLINE uInt8 read(M6502&, uInt16 address) { return system.peek(geometry(), address); }
  M6502_INLINE void write(M6502&, uInt16 address, uInt8 value) { system.poke(geometry(), address, value); }
  M6502_INLINE void dummyRead(M6502&, uInt16) {}
  M6502_INLINE void dummyWrite(M6502&, uInt16, uInt8) {}
  M6502_INLINE uInt8 readIndexed(M6502&, uInt16 uncarried, uInt16 effective)
  {
    if(uncarried != effective)
      system.incrementCycles(cyclesPerAccess());
    return system.peek(geometry(), effective);
  }
  M6502_INLINE void branch(M6502&, uInt16 pc, uInt16 target)
  {
    system.incrementCycles(((pc ^ target) & 0xFF00) ? 2 * cyclesPerAccess() : cyclesPerAccess());
  }
  M6502_INLINE void fetched(uInt32 instructionCycles) { system.incrementCycles(instructionCycles); }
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
  if(geometry.pageShift == 6 && mySystemCyclesPerProcessorCycle == 1)
  {
    M6502LowBus<true> bus{*mySystem, mySystemCyclesPerProcessorCycle, geometry};
    return run(number, bus);
  }
  M6502LowBus<false> bus{*mySystem, mySystemCyclesPerProcessorCycle, geometry};
  return run(number, bus);
}

bool M6502Low::save(Serializer& out)
{
  StateRecord record = captureState();
  return saveRecord(out, record, nullptr, 0);
}

bool M6502Low::load(Deserializer& in)
{
  StateRecord record;
  if(!loadRecord(in, record, nullptr, 0))
    return false;
  applyState(record);
  return true;
}
