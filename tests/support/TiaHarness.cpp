/*
 * Puts together a console around a real TIA so that tests can draw with it and look at the
 * resulting pixels. A test either runs whole frames with the CPU executing the ROM, or moves the
 * cycle counter to a beam position and writes registers there itself. Time only goes forward, so
 * writes within a frame must be made in beam order. Pixels are addressed by scan line and
 * horizontal position and translated to the visible part of the current frame.
 */
#include "TiaHarness.hpp"

#include "Cartridge.hpp"
#include "Console.hpp"
#include "Event.hpp"
#include "M6502High.hpp"
#include "M6502Low.hpp"
#include "M6532.hpp"
#include "Properties.hpp"
#include "Settings.hpp"
#include "System.hpp"
#include "TIA.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// 4 KB image: JMP $F000 at $F000, reset and break vectors at $F000.
std::vector<uInt8> idleRom()
{
  // Filled with NOPs. The last four bytes are the vectors, low byte first, so both point to the
  // jump at the start of the image.
  std::vector<uInt8> rom(4096, 0xEA);
  rom[0] = 0x4C; rom[1] = 0x00; rom[2] = 0xF0;
  rom[0xFFC] = 0x00; rom[0xFFD] = 0xF0;
  rom[0xFFE] = 0x00; rom[0xFFF] = 0xF0;
  return rom;
}

}  // namespace

TiaHarness::TiaHarness(const PropertyList& overrides, std::vector<uInt8> rom, const std::string& palette,
                       Cpu cpu)
  : mySettings(new Settings(nullptr)),
    myEvent(new Event()),
    mySystem(nullptr),
    myCpu(nullptr),
    myTIA(nullptr)
{
  mySettings->setString("palette", palette);

  Properties properties;
  properties.set("Display.YStart", "0");
  properties.set("Display.Height", "262");
  properties.set("Cartridge.Type", "4K");
  // Applied after the defaults, so a test can replace any of them.
  for(const auto& kv : overrides)
    properties.set(kv.first, kv.second);
  myConsole.reset(new Console(nullptr, *myEvent, properties));

  // Without a ROM the CPU just loops and never writes to the TIA, so what is drawn comes from the
  // test's own pokes.
  if(rom.empty())
    rom = idleRom();

  mySystem = new System(13, 6);
  myCpu = cpu == Cpu::High ? static_cast<M6502*>(new M6502High(1)) : static_cast<M6502*>(new M6502Low(1));
  M6532* riot = new M6532(*myConsole);
  myTIA = new TIA(*myConsole, mySettings->getString("palette"));
  Cartridge* cart = Cartridge::build(rom.data(), uInt32(rom.size()), myConsole->properties());
  EXPECT_NE(cart, nullptr);
  mySystem->attach(myCpu);
  mySystem->attach(riot);
  mySystem->attach(myTIA);
  if(cart)
    mySystem->attach(cart);
  // Comes last because the reset vector lies in the cartridge, which must be attached by then.
  mySystem->reset();
}

// Deleting here, before the members are destroyed, keeps the console alive as long as the devices
// that were built on it.
TiaHarness::~TiaHarness()
{
  // The System owns the CPU and the devices.
  delete mySystem;
}

std::vector<uInt8> TiaHarness::kernel(const std::string& name)
{
  return testpaths::readFile(testpaths::rom(name));
}

void TiaHarness::frame(int count)
{
  for(int i = 0; i < count; ++i)
    myTIA->emulateFrame();
}

void TiaHarness::at(int line, int hpos)
{
  // A position the test cannot reach is a mistake in the test: stop it.
  const Int64 clock = myTIA->frameStartClock() + Int64(line) * 228 + hpos;
  if(clock % 3 != 0 || clock / 3 < Int64(mySystem->cycles()))
  {
    ADD_FAILURE() << "line " << line << " hpos " << hpos << " is not on a CPU cycle or in the past";
    // ADD_FAILURE only records the failure; the exception is what ends the test.
    throw std::logic_error("unreachable TIA position");
  }
  mySystem->incrementCycles(uInt32(clock / 3 - mySystem->cycles()));
}

// Counts CPU cycles, so each one moves the beam by 3 colour clocks.
void TiaHarness::advance(uInt32 cycles)
{
  mySystem->incrementCycles(cycles);
}

void TiaHarness::poke(uInt8 reg, uInt8 value)
{
  mySystem->poke(reg, value);
}

uInt8 TiaHarness::peek(uInt8 reg)
{
  return mySystem->peek(reg);
}

void TiaHarness::sync()
{
  mySystem->peek(0x0E);
}

// Returns the colour index the TIA stored, or -1 when the position lies outside the drawn area.
int TiaHarness::pixel(int line, int x) const
{
  const int row = line - int(myTIA->drawYStart());
  const int column = x - int(myTIA->xStart());
  if(row < 0 || row >= int(myTIA->drawHeight()) || column < 0 || column >= int(myTIA->width()))
    return -1;
  return myTIA->currentFrame()[row * myTIA->width() + column];
}

std::vector<uInt8> TiaHarness::row(int line) const
{
  std::vector<uInt8> pixels;
  // Runs over the visible columns only, so entry 0 is at xStart. For a line that is not drawn,
  // each -1 becomes 255.
  for(uInt32 x = myTIA->xStart(); x < myTIA->xStart() + myTIA->width(); ++x)
    pixels.push_back(uInt8(pixel(line, int(x))));
  return pixels;
}

uInt8 TiaHarness::ram(uInt16 address) const
{
  uInt8 value = 0;
  // An address that cannot be read fails the test but does not stop it.
  EXPECT_TRUE(mySystem->rawPeek(address, value));
  return value;
}

namespace tiapicture {

// Index 0 gets its own letter, so pixels left at 0 stand out from the background colour.
char letter(int pixel)
{
  switch(pixel)
  {
    case kBK: return '.';
    case kPF: return 'F';
    case kP0: return '0';
    case kP1: return '1';
    case 0:   return 'k';
    default:  return '?';
  }
}

// One letter per visible pixel, so a failed comparison shows the whole line as text.
std::string picture(const TiaHarness& h, int line)
{
  std::string s;
  for(uInt8 p : h.row(line))
    s += letter(p);
  return s;
}

}  // namespace tiapicture
