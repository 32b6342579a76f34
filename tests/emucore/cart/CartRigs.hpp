#ifndef CARTRIGS_HPP
#define CARTRIGS_HPP

// Small machines the cartridge tests build around a scheme: a bus with a recorder below
// the window, and a CPU with the RIOT and the cartridge.
#include "Cartridge.hpp"
#include "Console.hpp"
#include "Event.hpp"
#include "M6502High.hpp"
#include "M6502Low.hpp"
#include "M6532.hpp"
#include "Properties.hpp"
#include "RandomSource.hpp"
#include "System.hpp"

#include <vector>

namespace cartrigs {

inline Cartridge* build(const std::vector<uInt8>& image, const char* type)
{
  Properties props;
  props.set("Cartridge.Type", type);
  return Cartridge::build(image.data(), uInt32(image.size()), props);
}

// Stands for the TIA and RIOT below the window: records accesses, answers with a tag.
class Recorder : public Device
{
  public:
    static uInt8 tag(uInt16 address) { return uInt8(0xA0 | (address & 0x0F)); }

    const char* name() const override { return "Recorder"; }
    void reset() override {}
    void install(System& system) override
    {
      PageAccess a;
      a.device = this;
      for(uInt32 page = 0; page < (0x1000u >> system.pageShift()); ++page)
        system.setPageAccess(uInt16(page), a);
    }
    bool save(Serializer&) override { return true; }
    bool load(Deserializer&) override { return true; }
    uInt8 peek(uInt16 address) override { lastPeek = address; return tag(address); }
    void poke(uInt16 address, uInt8 value) override { lastPoke = address; lastValue = value; }
    int lastPeek = -1, lastPoke = -1, lastValue = -1;
};

// The recorder, then the cartridge of `type` (null when the factory refuses the image).
struct RecorderBus
{
  RecorderBus(const char* type, const std::vector<uInt8>& image)
  {
    system.attach(recorder);
    cart = build(image, type);
    if(cart)
      system.attach(cart);
  }
  System system{ 13, 6 };
  Recorder* recorder = new Recorder;
  Cartridge* cart = nullptr;
};

// CPU (either interpreter), RIOT and the cartridge, reset; T is the scheme's class.
template<class T>
struct CpuMachine
{
  CpuMachine(bool high, const std::vector<uInt8>& image, const char* type)
  {
    RandomSource::setSeed(1);
    cpu = high ? static_cast<M6502*>(new M6502High(1)) : new M6502Low(1);
    system.attach(cpu);
    system.attach(new M6532(console));
    cart = static_cast<T*>(build(image, type));
    if(cart)
      system.attach(cart);
    system.reset();
  }
  // Runs until the program's "finished" mark ($4B at $FE).
  bool runToEnd()
  {
    for(int i = 0; i < 200000 && system.peek(0xFE) != 0x4B; ++i)
      cpu->execute(1);
    return system.peek(0xFE) == 0x4B;
  }
  Event event;
  Console console{ nullptr, event, Properties() };
  System system{ 13, 6 };
  M6502* cpu = nullptr;
  T* cart = nullptr;
};

}  // namespace cartrigs

#endif
