#ifndef NULL_DEVICE_HPP
#define NULL_DEVICE_HPP

#include "Device.hpp"

// Owner of every page that no other device claimed; reports stray accesses.
class NullDevice : public Device
{
  public:
    const char* name() const override { return "NULL"; }
    void reset() override {}
    void install(System& system) override;
    bool save(Serializer&) override { return true; }
    bool load(Deserializer&) override { return true; }
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;
};

#endif
