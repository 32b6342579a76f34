#ifndef DEVICE_HPP
#define DEVICE_HPP

#include "bspf.hpp"

class System;
class Serializer;
class Deserializer;

// Anything that can be attached to the bus. The virtual order is fixed:
// name, reset, adjustForCycleReset, install, save, load, peek, poke, accessRam.
class Device
{
  public:
    Device() = default;
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    virtual const char* name() const = 0;
    virtual void reset() = 0;
    // The bus cycle counter is about to become 0: rebase stored cycle stamps.
    virtual void adjustForCycleReset() {}
    virtual void install(System& system) = 0;
    virtual bool save(Serializer& out) = 0;
    virtual bool load(Deserializer& in) = 0;
    virtual uInt8 peek(uInt16 address) = 0;
    virtual void poke(uInt16 address, uInt8 value) = 0;
    virtual const uInt8* accessRam(int& size) { size = 0; return nullptr; }

  protected:
    System* mySystem = nullptr;
};

#endif
