#include "M6502Low.hpp"

#include "M6502Execute.hpp"

// Bus policy of the fast interpreter: only data accesses (and the stack and
// instruction-stream reads both interpreters keep) reach the bus; time is added per
// instruction at fetch, plus page-crossing and branch extras.
struct M6502LowBus
{
  M6502Low& cpu;
  System& system;
  const uInt32 cyclesPerAccess;

  M6502_INLINE uInt8 read(uInt16 address) { return system.peek(address); }
  M6502_INLINE void write(uInt16 address, uInt8 value) { system.poke(address, value); }
  M6502_INLINE void dummyRead(uInt16) {}
  M6502_INLINE void dummyWrite(uInt16, uInt8) {}
  M6502_INLINE uInt8 readIndexed(uInt16 uncarried, uInt16 effective)
  {
    if(uncarried != effective)
      system.incrementCycles(cyclesPerAccess);
    return system.peek(effective);
  }
  M6502_INLINE void branch(uInt16 pc, uInt16 target)
  {
    system.incrementCycles(((pc ^ target) & 0xFF00) ? 2 * cyclesPerAccess : cyclesPerAccess);
  }
  M6502_INLINE void fetched(uInt8 opcode)
  {
    system.incrementCycles(cpu.myInstructionSystemCycleTable[opcode]);
  }
  M6502_INLINE void halt() { cpu.myExecutionStatus |= M6502::FatalErrorBit; }
};

M6502Low::M6502Low(uInt32 systemCyclesPerProcessorCycle)
  : M6502(systemCyclesPerProcessorCycle)
{
}

M6502Low::~M6502Low() = default;

bool M6502Low::execute(uInt32 number)
{
  VCS_ASSERT(mySystem != nullptr);
  M6502LowBus bus{*this, *mySystem, mySystemCyclesPerProcessorCycle};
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
