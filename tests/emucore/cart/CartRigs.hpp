#ifndef CARTRIGS_HPP
#define CARTRIGS_HPP

// Small machines the cartridge tests build around a scheme: a bus with a recorder below
// the window, and a CPU with the RIOT and the cartridge; and the pieces of the CDF
// family's test program (CDFJ, CDFJ+).
#include "Cartridge.hpp"
#include "Console.hpp"
#include "Event.hpp"
#include "M6502High.hpp"
#include "M6502Low.hpp"
#include "M6532.hpp"
#include "Properties.hpp"
#include "RandomSource.hpp"
#include "Deserializer.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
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

// A little-endian word at `at`.
inline void put32(std::vector<uInt8>& image, uInt32 at, uInt32 v)
{
  for(int b = 0; b < 4; ++b)
    image[at + b] = uInt8(v >> (8 * b));
}

// Thumb halfwords from `at` on.
inline void putThumb(std::vector<uInt8>& image, uInt32 at, const std::vector<uInt16>& code)
{
  for(uInt16 halfword : code)
  {
    image[at++] = uInt8(halfword);
    image[at++] = uInt8(halfword >> 8);
  }
}

// The CDF family's test program, put at image offset `at` (the bank shown at $F000),
// with `reads` (the fast fetches into RAM and the fast jump) after its set-up: display
// data $11 $22 at $10, $33 $44 $55 at $20 and the jump target $F100 at $30 through
// DSPTR / DSWRITE, then CALLFN (the ARM code sets up the streams and a note) and
// SETMODE (fast fetch and music). At $F100 it marks the end ($4B at $FE) and waits; the
// reset vector is $F000.
inline void putCdfProgram(std::vector<uInt8>& image, uInt32 at, const std::vector<uInt8>& reads)
{
  const std::vector<uInt8> setup = {
    0xA2, 0x00, 0x8E, 0xF1, 0x1F, 0xA2, 0x10, 0x8E, 0xF1, 0x1F,  // DSPTR $10
    0xA9, 0x11, 0x8D, 0xF0, 0x1F, 0xA9, 0x22, 0x8D, 0xF0, 0x1F,  // DSWRITE $11, $22
    0xA2, 0x00, 0x8E, 0xF1, 0x1F, 0xA2, 0x20, 0x8E, 0xF1, 0x1F,  // DSPTR $20
    0xA9, 0x33, 0x8D, 0xF0, 0x1F, 0xA9, 0x44, 0x8D, 0xF0, 0x1F,  // $33, $44
    0xA9, 0x55, 0x8D, 0xF0, 0x1F,                                // $55
    0xA2, 0x00, 0x8E, 0xF1, 0x1F, 0xA2, 0x30, 0x8E, 0xF1, 0x1F,  // DSPTR $30
    0xA9, 0x00, 0x8D, 0xF0, 0x1F, 0xA9, 0xF1, 0x8D, 0xF0, 0x1F,  // the jump target $F100
    0xA9, 0xFF, 0x8D, 0xF3, 0x1F,                                // CALLFN
    0xA9, 0xF0, 0x8D, 0xF2, 0x1F,                                // SETMODE: fast fetch, music
  };
  std::copy(setup.begin(), setup.end(), image.begin() + at);
  std::copy(reads.begin(), reads.end(), image.begin() + at + setup.size());
  const uInt8 end[] = { 0xA9, 0x4B, 0x85, 0xFE, 0x4C, 0x04, 0xF1 };
  std::copy(end, end + sizeof(end), image.begin() + at + 0x100);
  image[at + 0x0FFC] = 0x00;
  image[at + 0x0FFD] = 0xF0;
}

// The machine `type` of the CDF family saved once its ARM code has set voice 1's note
// and `steps` instructions on, loaded into a second machine: both run to the end of the
// program and agree on the RAM and the cycles. `more` then looks at both.
template<class T>
void expectResumeAfterTheCall(bool high, const std::vector<uInt8>& image, const char* type, int steps,
                              const std::function<void(CpuMachine<T>& whole, CpuMachine<T>& resumed,
                                                       const std::string& state)>& more = {})
{
  CpuMachine<T> m(high, image, type);
  ASSERT_NE(m.cart, nullptr);
  for(int i = 0; i < 100000 && m.cart->frequency(1) == 0; ++i)
    m.cpu->execute(1);
  m.cpu->execute(steps);
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(m.system.saveState("md5", out));
  ASSERT_TRUE(m.runToEnd());

  CpuMachine<T> other(high, image, type);
  Deserializer in;
  in.openMemory(out.data());
  ASSERT_TRUE(other.system.loadState("md5", in));
  ASSERT_TRUE(other.runToEnd());
  for(uInt16 a = 0x80; a < 0x100; ++a)
    ASSERT_EQ(other.system.peek(a), m.system.peek(a)) << std::hex << a;
  EXPECT_EQ(other.system.cycles(), m.system.cycles());
  if(more)
    more(m, other, out.data());
}

}  // namespace cartrigs

#endif
