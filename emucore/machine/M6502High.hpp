#ifndef M6502HIGH_HPP
#define M6502HIGH_HPP

#include "M6502.hpp"

// Cycle-exact interpreter: every bus cycle of the chip, dummy reads and the double
// write of read-modify-write instructions included, in the chip's order. The clock
// advances one processor cycle before each access, so devices see each access at its
// own cycle. Counts distinct accesses for the Supercharger's write timing.
class M6502High : public M6502
{
  public:
    explicit M6502High(uInt32 systemCyclesPerProcessorCycle);
    ~M6502High() override;

    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    const char* name() const override { return "M6502High"; }
    bool execute(uInt32 number) override;

    uInt32 distinctAccesses() const { return myDistinctAccesses; }
    uintptr_t* consoleDirectTables() override { return myConsoleDirectTables; }

  private:
    template<bool> friend struct M6502HighBus;

    // This interpreter's fields of the state record, after the registers.
    template<class Visitor> void visitAccessFields(Visitor& field)
    {
      field(myDistinctAccesses);
      field(myLastAccessAddress);
    }

    uInt32 myDistinctAccesses;
    uInt16 myLastAccessAddress;
    uintptr_t myConsoleDirectTables[2 * kConsoleBusPages] = {};
};

#endif
