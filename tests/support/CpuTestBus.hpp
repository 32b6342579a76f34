#ifndef CPU_TEST_BUS_HPP
#define CPU_TEST_BUS_HPP

#include "Device.hpp"
#include "System.hpp"

#include <cstdint>
#include <vector>

// RAM devices for CPU tests on a 16-line bus (System(16, m)).
namespace cputest {

// 64 KiB of RAM served entirely through direct read and write pointers: the CPU's
// fast path, as a program would see flat memory.
class FlatRam : public Device
{
  public:
    FlatRam() : myRam(65536, 0) {}
    const char* name() const override { return "FlatRam"; }
    void reset() override {}
    void install(System& system) override;
    bool save(Serializer&) override { return true; }
    bool load(Deserializer&) override { return true; }
    uInt8 peek(uInt16 address) override { return myRam[address]; }
    void poke(uInt16 address, uInt8 value) override { myRam[address] = value; }

    uInt8* data() { return myRam.data(); }
    void loadImage(const std::vector<uint8_t>& image, uInt16 at);

  private:
    std::vector<uInt8> myRam;
};

// One bus access seen by LoggingRam.
struct Access
{
  uint16_t address;
  uint8_t value;
  bool write;
  bool operator==(const Access& o) const { return address == o.address && value == o.value && write == o.write; }
};

// 64 KiB of RAM with no direct pointers: every access reaches peek/poke and is logged
// with the bus cycle counter at the time.
class LoggingRam : public Device
{
  public:
    LoggingRam() : myRam(65536, 0) {}
    const char* name() const override { return "LoggingRam"; }
    void reset() override {}
    void install(System& system) override;
    bool save(Serializer&) override { return true; }
    bool load(Deserializer&) override { return true; }
    uInt8 peek(uInt16 address) override;
    void poke(uInt16 address, uInt8 value) override;

    uInt8& at(uInt16 address) { return myRam[address]; }
    std::vector<Access> log;
    std::vector<uInt32> logCycles;   // System::cycles() when each logged access happened

  private:
    std::vector<uInt8> myRam;
};

}  // namespace cputest

#endif
