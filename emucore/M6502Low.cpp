#include "M6502Low.hpp"

#include "M6502Execute.hpp"

// Bus policy of the fast interpreter: only data accesses (and the stack and
// instruction-stream reads both interpreters keep) reach the bus; time is added per
// instruction at fetch, plus page-crossing and branch extras.
// kPageShift: the bus's page shift when known at compile time (0: taken from the bus).
template<uInt32 kPageShift>
struct M6502LowBus
{
  System& system;
  const uInt32 cyclesPerAccess;
  const System::Geometry busGeometry;
  static constexpr bool kConstantPageSize = kPageShift != 0;

  // With the page size a constant, each lookup is a fixed shift and mask.
  M6502_INLINE System::Geometry geometry() const
  {
    if constexpr(kPageShift != 0)
      return System::Geometry{busGeometry.table, busGeometry.addressMask, kPageShift, (1u << kPageShift) - 1};
    else
      return busGeometry;
  }

  M6502_INLINE uInt8 read(M6502&, uInt16 address) { return system.peek(geometry(), address); }
  M6502_INLINE void write(M6502&, uInt16 address, uInt8 value) { system.poke(geometry(), address, value); }
  M6502_INLINE void dummyRead(M6502&, uInt16) {}
  M6502_INLINE void dummyWrite(M6502&, uInt16, uInt8) {}
  M6502_INLINE uInt8 readIndexed(M6502&, uInt16 uncarried, uInt16 effective)
  {
    if(uncarried != effective)
      system.incrementCycles(cyclesPerAccess);
    return system.peek(geometry(), effective);
  }
  M6502_INLINE void branch(M6502&, uInt16 pc, uInt16 target)
  {
    system.incrementCycles(((pc ^ target) & 0xFF00) ? 2 * cyclesPerAccess : cyclesPerAccess);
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
  // 64-byte pages (the console's bus) get their own instantiation.
  if(geometry.pageShift == 6)
  {
    M6502LowBus<6> bus{*mySystem, mySystemCyclesPerProcessorCycle, geometry};
    return run(number, bus);
  }
  M6502LowBus<0> bus{*mySystem, mySystemCyclesPerProcessorCycle, geometry};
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
