/*
 * Abstract processor core: derived classes supply reset, execution and state handling, while the
 * base only keeps the bus and the clock ratio they share.
 */
#ifndef M6502_HPP
#define M6502_HPP

// Placeholder interface: the CPU implementation replaces this file.
#include "bspf.hpp"

class System;
class Serializer;
class Deserializer;

class M6502
{
  public:
    explicit M6502(uInt32 systemCyclesPerProcessorCycle) : mySystemCyclesPerProcessorCycle(systemCyclesPerProcessorCycle) {}
    virtual ~M6502() = default;
    virtual void install(System& system) { mySystem = &system; }
    virtual void reset() = 0;
    virtual void requestMaskableInterrupt() {}
    virtual void requestNonMaskableInterrupt() {}
    virtual bool save(Serializer& out) = 0;
    virtual bool load(Deserializer& in) = 0;
    virtual const char* name() const = 0;
    virtual bool execute(uInt32 number) = 0;

  protected:
    // Null until install() runs; the core only points at the System.
    System* mySystem = nullptr;
    uInt32 mySystemCyclesPerProcessorCycle;
};

#endif
