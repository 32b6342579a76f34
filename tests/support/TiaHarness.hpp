#ifndef TIA_HARNESS_HPP
#define TIA_HARNESS_HPP

#include "bspf.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Cartridge;
class Console;
class Event;
class M6502;
class M6532;
class Properties;
class Settings;
class System;
class TIA;

// A machine built from its parts for TIA tests: System(13, 6), M6502High (or M6502Low),
// M6532, TIA and a cartridge, attached in the console's order and reset. The console is a
// parts-only Console (controllers and switches from the properties).
//
// Two ways to drive it:
// - run a program: pass a ROM image (e.g. a kernel from tools/roms) and call frame();
// - poke registers directly with the bus cycle counter moved by hand (at/poke/peek);
//   the default ROM is a tight JMP loop that never touches the TIA.
class TiaHarness
{
  public:
    typedef std::vector<std::pair<std::string, std::string>> PropertyList;

    // Properties start from the defaults with YStart 0 and Height 262 (every line of an
    // NTSC frame is kept), then the given overrides.
    enum class Cpu { High, Low };
    explicit TiaHarness(const PropertyList& properties = {}, std::vector<uInt8> rom = {},
                        const std::string& palette = "standard", Cpu cpu = Cpu::High);
    ~TiaHarness();
    TiaHarness(const TiaHarness&) = delete;
    TiaHarness& operator=(const TiaHarness&) = delete;

    // The named kernel assembled into <build>/roms/<name>.bin.
    static std::vector<uInt8> kernel(const std::string& name);

    System& system() { return *mySystem; }
    TIA& tia() { return *myTIA; }
    M6502& cpu() { return *myCpu; }
    Event& event() { return *myEvent; }
    Settings& settings() { return *mySettings; }
    Console& console() { return *myConsole; }

    // Runs emulateFrame count times.
    void frame(int count = 1);

    // Moves the bus cycle counter forward so that the colour clock is `hpos` (0..227,
    // a multiple of 3 apart from the frame's phase) on frame line `line`.
    void at(int line, int hpos);
    // Moves the bus cycle counter forward by n CPU cycles.
    void advance(uInt32 cycles);
    // A register write / read at the current cycle, through the bus.
    void poke(uInt8 reg, uInt8 value);
    uInt8 peek(uInt8 reg);
    // Completes the picture up to the current clock (a read of an unused register).
    void sync();

    // Pixel of frame line `line` (counted from the frame's first line) at column x of the
    // current frame buffer; -1 if that pixel is outside the stored window.
    int pixel(int line, int x) const;
    // The 160 (or width) stored pixels of a line.
    std::vector<uInt8> row(int line) const;

    // A RAM byte ($80..$FF) of the RIOT, without side effects.
    uInt8 ram(uInt16 address) const;

  private:
    std::unique_ptr<Settings> mySettings;
    std::unique_ptr<Event> myEvent;
    std::unique_ptr<Console> myConsole;
    System* mySystem;
    M6502* myCpu;
    TIA* myTIA;
};

// Line pictures for comparing drawn lines: the test colours as letters,
//   '.' background $02, 'F' playfield/ball $44, '0' player/missile 0 $86,
//   '1' player/missile 1 $C8, 'k' black (0), '?' anything else.
namespace tiapicture {

const uInt8 kBK = 0x02, kPF = 0x44, kP0 = 0x86, kP1 = 0xC8;

char letter(int pixel);
// The stored pixels of a frame line of the current frame as letters.
std::string picture(const TiaHarness& h, int line);

// A line of background with spans [from, to] (inclusive, wrapping at 160) set to a letter.
struct Line
{
  Line() = default;
  explicit Line(const std::string& from) : s(from) {}
  Line& with(int from, int to, char c)
  {
    for(int x = from; x <= to; ++x) s[x % 160] = c;
    return *this;
  }
  operator std::string() const { return s; }
  std::string s = std::string(160, '.');
};

}  // namespace tiapicture

#endif
