#ifndef M6502LOW_HPP
#define M6502LOW_HPP

#include "M6502.hpp"

// Fast interpreter: performs the accesses that carry data (plus the stack and
// instruction-stream reads the chip's stack instructions make) and adds each
// instruction's base cycles at fetch, with one cycle for an indexed read crossing a
// page and one or two for a taken branch. The halting opcodes are fatal.
class M6502Low : public M6502
{
  public:
    explicit M6502Low(uInt32 systemCyclesPerProcessorCycle);
    ~M6502Low() override;

    bool save(Serializer& out) override;
    bool load(Deserializer& in) override;
    const char* name() const override { return "M6502Low"; }
    bool execute(uInt32 number) override;

  private:
    template<bool> friend struct M6502LowBus;
};

#endif
