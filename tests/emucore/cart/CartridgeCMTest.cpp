// The CompuMate: its cartridge switched through the RIOT's port A and its keyboard read
// through both jacks. The self-test cartridge (tools/roms/cart_cm.asm) scans the
// keyboard every frame; the register cases drive port A directly.
#include "CartRigs.hpp"
#include "CartridgeCM.hpp"
#include "CompuMate.hpp"
#include "Deserializer.hpp"
#include "HostFixture.hpp"
#include "MediaSource.hpp"
#include "Serializer.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bank k: every byte of its lower half $1B + $20 k, of its upper half $2D + $20 k.
std::vector<uInt8> bankImage()
{
  std::vector<uInt8> image(CartridgeCM::kImageSize);
  for(uInt32 i = 0; i < image.size(); ++i)
    image[i] = uInt8((i & 0x0800 ? 0x2D : 0x1B) + 0x20 * (i >> 12));
  return image;
}

// CPU-less: the RIOT (its ports in a parts console) and the cartridge, powered on.
struct PortA
{
  PortA()
  {
    system.attach(new M6532(console));
    cart = static_cast<CartridgeCM*>(cartrigs::build(bankImage(), "CM"));
    system.attach(cart);
    system.reset();
  }
  Event event;
  Console console{ nullptr, event, Properties() };
  System system{ 13, 6 };
  CartridgeCM* cart = nullptr;
};

TEST(CartridgeCM, PortALinesChooseBankAndRam)
{
  PortA m;
  ASSERT_NE(m.cart, nullptr);
  // Power-on: every line an input, floating high: bank 3, no RAM.
  EXPECT_EQ(m.system.peek(0x1000), 0x7B);
  EXPECT_EQ(m.system.peek(0x1FFF), 0x8D);
  m.system.poke(0x0281, 0x73);               // SWACNT: D6-D4, D1-D0 outputs
  struct Case { uInt16 at; uInt8 swcha; uInt8 low, high; bool ramWrites; };
  const Case cases[] = {
    { 0x0280, 0x10, 0x1B, 0x2D, false },     // RAM off, bank 0
    { 0x0280, 0x13, 0x7B, 0x8D, false },
    { 0x0280, 0x1C, 0x1B, 0x2D, false },     // D3-D2 are inputs: nothing of theirs
    { 0x0280, 0x21, 0x3B, 0x00, true },      // D4 = 0: RAM, D5 = 1: it takes writes
    { 0x0280, 0x01, 0x3B, 0x00, false },     // D5 = 0: it only reads
    { 0x0AB8, 0x12, 0x5B, 0x6D, false },     // a mirror of SWCHA (A2-A0 = 0)
    { 0x0282, 0x10, 0x5B, 0x6D, false },     // SWCHB: not port A
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.swcha);
    m.system.poke(c.at, c.swcha);
    EXPECT_EQ(m.system.peek(0x1234), c.low);
    if(c.high)
    {
      EXPECT_EQ(m.system.peek(0x1850), c.high);
      continue;
    }
    // One port: a read gives the RAM's byte whichever way it faces; the writing case
    // leaves a 0 there for the reading one, which loses its write.
    m.system.poke(0x1850, 0x5A);
    EXPECT_EQ(m.system.peek(0x1850), c.ramWrites ? 0x5A : 0x00);
    m.system.poke(0x1850, 0x00);
  }
  // Making every line an input again floats them high: bank 3, RAM off (and the last
  // value written comes back with the directions).
  m.system.poke(0x0281, 0x00);
  EXPECT_EQ(m.system.peek(0x1000), 0x7B);
  m.system.poke(0x0281, 0x73);
  EXPECT_EQ(m.system.peek(0x1000), 0x5B);
  // The RIOT still answers: its direction register reads back.
  EXPECT_EQ(m.system.peek(0x0281), 0x73);
}

TEST(CartridgeCM, StateKeepsPortRamAndBankAndRefusesABadRecord)
{
  PortA m;
  m.system.poke(0x0281, 0x73);
  m.system.poke(0x0280, 0x22);                // bank 2, RAM writing
  m.system.poke(0x1FFF, 0xC4);
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(m.cart->save(out));

  PortA other;
  Deserializer in;
  in.openMemory(out.data());
  ASSERT_TRUE(other.cart->load(in));
  EXPECT_EQ(other.cart->currentBank(), 2);
  EXPECT_EQ(other.system.peek(0x1FFF), 0xC4);
  EXPECT_EQ(other.cart->portLevels() & 0x33, 0x22);

  // A bank past 3 in the record: refused, nothing changed.
  Serializer bad;
  bad.openMemory();
  bad.putString("CartridgeCM");
  bad.putInt(0x22);
  bad.putInt(0x73);
  bad.putInt(4);
  PortA third;
  Deserializer badIn;
  badIn.openMemory(bad.data());
  EXPECT_FALSE(third.cart->load(badIn));
  EXPECT_EQ(third.cart->currentBank(), 3);
}

// The self-test cartridge in a console, found by its port-A code.
struct CompuMateConsole
{
  CompuMateConsole()
  {
    RandomSource::setSeed(2600);
    host.settings->setString("lc", "PADDLES");   // the keyboard takes the jacks anyway
    ok = host.os().createConsole(testpaths::rom("cart_cm"));
    if(ok)
      for(int f = 0; f < 3; ++f)
        frame();
  }
  void frame() { host.os().console().mediaSource().emulateFrame(); }
  uInt8 ram(uInt16 address) { return host.os().console().system().peek(address); }
  hostfixture::Host host;
  bool ok = false;
};

TEST(CartridgeCM, TheConsolePlugsTheKeyboardIntoBothJacks)
{
  CompuMateConsole c;
  ASSERT_TRUE(c.ok);
  Console& console = c.host.os().console();
  EXPECT_EQ(console.cartridge().typeName(), "CM");
  EXPECT_EQ(console.controller(Controller::Left).type(), Controller::CompuMate);
  EXPECT_EQ(console.controller(Controller::Right).type(), Controller::CompuMate);
  EXPECT_EQ(c.ram(0xFE), 0x4B) << "the self-test finished";
  EXPECT_EQ(c.ram(0xDC), 0x80) << "INPT1 and INPT2 read high";
}

// The program's band for the row bits it found: their hue, bright.
int shown(int bits) { return bits << 4 | 0x0E; }

// Each of the 40 keys alone: the program finds it in its row at its column only, and
// once more after the tenth clock (the counter back at column 0) for column 0's keys.
TEST(CartridgeCM, EveryKeyIsReadAtItsRowAndColumn)
{
  CompuMateConsole c;
  ASSERT_TRUE(c.ok);
  Event& event = c.host.event();
  for(int row = 0; row < 4; ++row)
    for(int column = 0; column < 10; ++column)
    {
      SCOPED_TRACE(Event::name(CompuMate::keyEvent(row, column)));
      event.setEventValue(CompuMate::keyEvent(row, column), 1);
      c.frame();
      for(int at = 0; at < 11; ++at)
        EXPECT_EQ(c.ram(uInt16(0xB0 + at)), at % 10 == column ? shown(1 << row) : 0) << "column " << at;
      EXPECT_EQ(c.ram(0xBB), 0);
      event.setEventValue(CompuMate::keyEvent(row, column), 0);
    }
  // FUNC and SHIFT on their own inputs, with a key at once.
  event.setEventValue(Event::CM_Func, 1);
  event.setEventValue(Event::CM_Shift, 1);
  event.setEventValue(Event::CM_Enter, 1);
  c.frame();
  EXPECT_EQ(c.ram(0xBB), shown(3));
  EXPECT_EQ(c.ram(0xB9), shown(4));
  event.setEventValue(Event::CM_Func, 0);
  c.frame();
  EXPECT_EQ(c.ram(0xBB), shown(2));
}

}  // namespace
