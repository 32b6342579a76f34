// The newer controllers as the program sees them: SWCHA bits through the RIOT and the
// INPT0-5 bits through the TIA, with the paddle dump (VBLANK bit 7) where it matters.
#include "Console.hpp"
#include "Deserializer.hpp"
#include "Event.hpp"
#include "Mouse.hpp"
#include "SaveKey.hpp"
#include "SaveKeyStore.hpp"
#include "Serializer.hpp"
#include "System.hpp"
#include "TiaHarness.hpp"
#include "TrakBall.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const uInt16 SWCHA = 0x280, SWACNT = 0x281;
const uInt8 VBLANK = 0x01, INPT0 = 0x08, INPT1 = 0x09, INPT2 = 0x0A, INPT3 = 0x0B,
            INPT4 = 0x0C, INPT5 = 0x0D;

TiaHarness ports(const char* left, const char* right)
{
  return TiaHarness(TiaHarness::PropertyList{ { "Controller.Left", left }, { "Controller.Right", right } });
}

int bit7(TiaHarness& h, uInt8 reg) { return (h.peek(reg) & 0x80) ? 1 : 0; }
int swcha(TiaHarness& h) { return h.system().peek(SWCHA); }

// ---------------------------------------------------------------- Genesis pad

TEST(GenesisTest, DirectionsBOnFireAndCOnThePaddleLineOfEachJack)
{
  struct Case { int event; int swcha; int inpt1, inpt3, inpt4, inpt5; } cases[] = {
    { Event::None,     0xFF, 1, 1, 1, 1 },
    { Event::J0_Up,    0xEF, 1, 1, 1, 1 },
    { Event::J0_Right, 0x7F, 1, 1, 1, 1 },
    { Event::J0_Fire,  0xFF, 1, 1, 0, 1 },   // button B
    { Event::S0_C,     0xFF, 0, 1, 1, 1 },
    { Event::J1_Left,  0xFB, 1, 1, 1, 1 },
    { Event::J1_Fire,  0xFF, 1, 1, 1, 0 },
    { Event::S1_C,     0xFF, 1, 0, 1, 1 },
  };
  for(const Case& c : cases)
  {
    TiaHarness h = ports("GENESIS", "GENESIS");
    h.event().setEventValue(c.event, 1);
    EXPECT_EQ(swcha(h), c.swcha) << Event::name(c.event);
    EXPECT_EQ(bit7(h, INPT1), c.inpt1) << Event::name(c.event);
    EXPECT_EQ(bit7(h, INPT3), c.inpt3) << Event::name(c.event);
    EXPECT_EQ(bit7(h, INPT4), c.inpt4) << Event::name(c.event);
    EXPECT_EQ(bit7(h, INPT5), c.inpt5) << Event::name(c.event);
    // The other paddle line is left open, as a joystick leaves it.
    EXPECT_EQ(bit7(h, INPT0), 0);
    EXPECT_EQ(bit7(h, INPT2), 0);
  }
}

// The pad drives the line itself: the dump transistors do not hold it low.
TEST(GenesisTest, ButtonCFollowsAtOnceThroughTheDump)
{
  TiaHarness h = ports("GENESIS", "JOYSTICK");
  h.poke(VBLANK, 0x80);
  EXPECT_EQ(bit7(h, INPT1), 1);
  h.event().setEventValue(Event::S0_C, 1);
  EXPECT_EQ(bit7(h, INPT1), 0);
  h.poke(VBLANK, 0x00);
  EXPECT_EQ(bit7(h, INPT1), 0);
  h.event().setEventValue(Event::S0_C, 0);
  EXPECT_EQ(bit7(h, INPT1), 1);  // right after the dump ends, no charging time
}

// ---------------------------------------------------------------- Trak-ball and mice

// Pins (1..4 as bits 0..3 of the left nibble) after each read of SWCHA.
std::vector<int> leftPinsOverReads(TiaHarness& h, int reads)
{
  std::vector<int> pins;
  for(int i = 0; i < reads; ++i)
    pins.push_back(swcha(h) >> 4);
  return pins;
}

TEST(TrakBallTest, DirectionLevelAndAMotionToggleEachStep)
{
  TiaHarness h = ports("TRAKBALL", "JOYSTICK");
  // X: pin 1 direction, pin 2 motion; Y: pin 3 direction, pin 4 motion. Both
  // directions start high (right, down).
  h.event().setEventValue(Event::M0_X, 3);
  EXPECT_EQ(leftPinsOverReads(h, 4), (std::vector<int>{ 0x7, 0x5, 0x7, 0x7 }));
  h.event().setEventValue(Event::M0_X, 1);
  EXPECT_EQ(leftPinsOverReads(h, 3), (std::vector<int>{ 0x4, 0x6, 0x6 }));
  h.event().setEventValue(Event::M0_Y, -1);
  EXPECT_EQ(leftPinsOverReads(h, 2), (std::vector<int>{ 0xA, 0xA }));
  h.event().setEventValue(Event::J0_Fire, 1);
  EXPECT_EQ(bit7(h, INPT4), 0);
}

TEST(MouseTest, QuadratureEdgesInTheirOrderForBothKinds)
{
  struct Case { const char* kind; int axis; int target; std::vector<int> pins; } cases[] = {
    // Atari ST: pin 1 XB, pin 2 XA, pin 3 YA, pin 4 YB. Right: XA leads.
    { "ATARIMOUSE", Event::M0_X, 4, { 0x2, 0x3, 0x1, 0x0, 0x0 } },
    { "ATARIMOUSE", Event::M0_X, -2, { 0x1, 0x3, 0x3 } },          // left: XB leads
    { "ATARIMOUSE", Event::M0_Y, 2, { 0x4, 0xC, 0xC } },
    // Amiga: pin 1 V (YA), pin 2 H (XA), pin 3 VQ (YB), pin 4 HQ (XB).
    { "AMIGAMOUSE", Event::M0_X, 2, { 0x2, 0xA, 0xA } },
    { "AMIGAMOUSE", Event::M0_Y, -1, { 0x4, 0x4 } },
  };
  for(const Case& c : cases)
  {
    TiaHarness h = ports(c.kind, "JOYSTICK");
    h.event().setEventValue(c.axis, c.target);
    EXPECT_EQ(leftPinsOverReads(h, int(c.pins.size())), c.pins) << c.kind << " " << c.target;
  }
}

TEST(MouseTest, ButtonsOnFireAndThePaddleLineInEitherJack)
{
  TiaHarness h = ports("ATARIMOUSE", "AMIGAMOUSE");
  EXPECT_EQ(bit7(h, INPT1), 1);
  EXPECT_EQ(bit7(h, INPT3), 1);
  h.event().setEventValue(Event::M0_Button2, 1);
  EXPECT_EQ(bit7(h, INPT1), 0);
  EXPECT_EQ(bit7(h, INPT3), 1);
  h.event().setEventValue(Event::M1_Button2, 1);
  h.event().setEventValue(Event::J1_Fire, 1);
  EXPECT_EQ(bit7(h, INPT3), 0);
  EXPECT_EQ(bit7(h, INPT5), 0);
  EXPECT_EQ(bit7(h, INPT4), 1);
  // The right jack's position events move the right mouse only.
  h.event().setEventValue(Event::M1_X, 1);
  EXPECT_EQ(swcha(h) & 0x0F, 0x2);   // H (XA) on pin 2
  EXPECT_EQ(swcha(h) >> 4, 0x0);
}

// Motion while the program does not look is not replayed for ever: at most
// MotionAxis::kMaxLag counts are still to come.
TEST(MouseTest, LagBehindTheHostIsBounded)
{
  TiaHarness h = ports("ATARIMOUSE", "JOYSTICK");
  h.event().setEventValue(Event::M0_X, 1000);
  int edges = 0, last = swcha(h) >> 4;
  for(int i = 0; i < 200; ++i)
  {
    const int now = swcha(h) >> 4;
    edges += now != last;
    last = now;
  }
  EXPECT_EQ(edges, MotionAxis::kMaxLag - 1);
}

TEST(MouseTest, PositionIsKeptInTheStateRecord)
{
  Event event;
  Mouse mouse(Controller::Left, event, Controller::AmigaMouse);
  event.setEventValue(Event::M0_X, 3);
  for(int i = 0; i < 3; ++i)
    mouse.readDigital(Controller::Pin1);
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(mouse.save(out));

  Mouse copy(Controller::Left, event, Controller::AmigaMouse);
  Deserializer in;
  in.openMemory(out.data());
  ASSERT_TRUE(copy.load(in));
  EXPECT_TRUE(in.atEnd());
  for(auto pin : { Controller::Pin1, Controller::Pin2, Controller::Pin3, Controller::Pin4 })
    EXPECT_EQ(copy.readDigital(pin), mouse.readDigital(pin));

  // Another kind's record is refused.
  Mouse st(Controller::Left, event, Controller::AtariMouse);
  Deserializer again;
  again.openMemory(out.data());
  EXPECT_FALSE(st.load(again));
}

// ---------------------------------------------------------------- SaveKey

// An I2C master on the right port as the games' drivers work it: SDA (pin 3, SWCHA bit
// 2) open-drain, kept 0 in SWCHA and pulled low by making it an output; SCL (pin 4,
// bit 3) an output driven by SWCHA.
struct Master
{
  explicit Master(TiaHarness& harness) : h(harness) {}

  void lines(bool sdaHigh, bool sclHigh)
  {
    sda = sdaHigh;
    scl = sclHigh;
    h.system().poke(SWACNT, uInt8(0x08 | (sda ? 0 : 0x04)));
    h.system().poke(SWCHA, uInt8(scl ? 0x08 : 0x00));
    h.advance(10);
  }
  void start() { lines(true, true); lines(false, true); lines(false, false); }
  void stop() { lines(false, false); lines(false, true); lines(true, true); h.system().poke(SWACNT, 0); }
  void writeBit(bool b) { lines(b, false); lines(b, true); lines(b, false); }
  bool readBit()
  {
    lines(true, false);
    lines(true, true);
    const bool b = (h.system().peek(SWCHA) & 0x04) != 0;
    lines(true, false);
    return b;
  }
  // True when the byte was ACKed.
  bool writeByte(uInt8 byte)
  {
    for(int i = 7; i >= 0; --i)
      writeBit((byte >> i) & 1);
    return !readBit();
  }
  uInt8 readByte(bool ack)
  {
    uInt8 byte = 0;
    for(int i = 0; i < 8; ++i)
      byte = uInt8((byte << 1) | (readBit() ? 1 : 0));
    writeBit(!ack);
    return byte;
  }
  bool write(uInt16 address, const std::vector<uInt8>& bytes)
  {
    start();
    bool ok = writeByte(0xA0) && writeByte(uInt8(address >> 8)) && writeByte(uInt8(address));
    for(uInt8 b : bytes)
      ok = ok && writeByte(b);
    stop();
    return ok;
  }
  // Set address, repeated START, read count bytes (the last one NACKed). Empty when
  // the device did not answer.
  std::vector<uInt8> read(uInt16 address, int count)
  {
    std::vector<uInt8> bytes;
    start();
    if(writeByte(0xA0) && writeByte(uInt8(address >> 8)) && writeByte(uInt8(address)))
    {
      start();
      if(writeByte(0xA1))
        for(int i = 0; i < count; ++i)
          bytes.push_back(readByte(i + 1 < count));
    }
    stop();
    return bytes;
  }

  TiaHarness& h;
  bool sda = true, scl = true;
};

struct SaveKeyPort
{
  explicit SaveKeyPort(const char* kind = "SAVEKEY")
    : h(ports("JOYSTICK", kind)), master(h)
  {
    key().eeprom().setClock([this] { return h.system().cycles(); });
  }
  SaveKey& key() { return dynamic_cast<SaveKey&>(h.console().controller(Controller::Right)); }
  void waitWriteTime() { h.advance(Eeprom24LC256::kBusyCycles); }

  TiaHarness h;
  Master master;
};

TEST(SaveKeyTest, PageWriteThenReadAfterTheWriteTime)
{
  SaveKeyPort p;
  EXPECT_EQ(p.master.read(0x3000, 3), (std::vector<uInt8>{ 0xFF, 0xFF, 0xFF }));  // a new device
  EXPECT_TRUE(p.master.write(0x3000, { 0x12, 0x34, 0x56 }));
  // Busy: the device byte is not acknowledged (acknowledge polling).
  EXPECT_TRUE(p.master.read(0x3000, 3).empty());
  p.waitWriteTime();
  EXPECT_EQ(p.master.read(0x3000, 4), (std::vector<uInt8>{ 0x12, 0x34, 0x56, 0xFF }));

  // A current-address read goes on where the last read stopped.
  p.master.start();
  ASSERT_TRUE(p.master.writeByte(0xA1));
  EXPECT_EQ(p.master.readByte(false), 0xFF);
  p.master.stop();
  EXPECT_EQ(p.key().eeprom().address(), 0x3005u);
}

TEST(SaveKeyTest, WritesWrapInTheirPageAndReadsRollOverTheTop)
{
  SaveKeyPort p;
  std::vector<uInt8> bytes;
  for(int i = 0; i < 65; ++i)
    bytes.push_back(uInt8(i + 1));
  ASSERT_TRUE(p.master.write(0x3000, bytes));
  p.waitWriteTime();
  std::vector<uInt8> page = p.master.read(0x3000, 64);
  ASSERT_EQ(page.size(), 64u);
  EXPECT_EQ(page[0], 65);  // the 65th byte landed on the page start
  EXPECT_EQ(page[1], 2);
  EXPECT_EQ(page[63], 64);
  // Not into the next page.
  EXPECT_EQ(p.master.read(0x3040, 1), (std::vector<uInt8>{ 0xFF }));

  ASSERT_TRUE(p.master.write(0x7FFE, { 0xAA, 0xBB }));
  ASSERT_TRUE(p.master.write(0x0000, { 0xCC }) == false);  // still busy
  p.waitWriteTime();
  ASSERT_TRUE(p.master.write(0x0000, { 0xCC }));
  p.waitWriteTime();
  EXPECT_EQ(p.master.read(0x7FFE, 3), (std::vector<uInt8>{ 0xAA, 0xBB, 0xCC }));
  // The address's top bit is not part of it.
  EXPECT_EQ(p.master.read(0xFFFE, 1), (std::vector<uInt8>{ 0xAA }));
}

TEST(SaveKeyTest, NackForOtherDevicesAndNoDeviceAtAll)
{
  SaveKeyPort p;
  struct { uInt8 device; bool ack; } cases[] = {
    { 0xA0, true }, { 0xA1, true }, { 0xA2, false }, { 0xB0, false }, { 0x50, false },
  };
  for(const auto& c : cases)
  {
    p.master.start();
    EXPECT_EQ(p.master.writeByte(c.device), c.ack) << std::hex << int(c.device);
    p.master.stop();
  }
  // A write that is not acknowledged leaves the memory alone.
  p.master.start();
  EXPECT_FALSE(p.master.writeByte(0xA4));
  for(uInt8 b : { 0x30, 0x00, 0x99 })
    p.master.writeByte(b);
  p.master.stop();
  p.waitWriteTime();
  EXPECT_EQ(p.master.read(0x3000, 1), (std::vector<uInt8>{ 0xFF }));

  // A joystick in the port: SDA stays high, so nothing is ever acknowledged.
  TiaHarness none = ports("JOYSTICK", "JOYSTICK");
  Master m(none);
  m.start();
  EXPECT_FALSE(m.writeByte(0xA0));
  m.stop();
}

TEST(SaveKeyTest, AtariVoxKeepsItsSpeechLineReadyAndIgnoresSpeech)
{
  SaveKeyPort p("ATARIVOX");
  // Speech bytes: pin 1 pulled low bit by bit through SWACNT bit 0.
  for(uInt8 ddr : { 0x01, 0x00, 0x01, 0x01, 0x00 })
  {
    p.h.system().poke(SWACNT, ddr);
    EXPECT_EQ(p.h.system().peek(SWCHA) & 0x02, 0x02);  // ready
  }
  p.h.system().poke(SWACNT, 0);
  EXPECT_TRUE(p.master.write(0x0100, { 0x42 }));
  p.waitWriteTime();
  EXPECT_EQ(p.master.read(0x0100, 1), (std::vector<uInt8>{ 0x42 }));
}

// A state saved in the middle of a read carries on where it stopped.
TEST(SaveKeyTest, StateRecordMidTransfer)
{
  SaveKeyPort p;
  ASSERT_TRUE(p.master.write(0x1234, { 0x5A, 0xA5 }));
  p.waitWriteTime();
  p.master.start();
  ASSERT_TRUE(p.master.writeByte(0xA0) && p.master.writeByte(0x12) && p.master.writeByte(0x34));
  p.master.start();
  ASSERT_TRUE(p.master.writeByte(0xA1));
  EXPECT_EQ(p.master.readByte(true), 0x5A);

  Serializer out;
  out.openMemory();
  ASSERT_TRUE(p.key().save(out));
  // Mess the transfer up, then load.
  p.master.stop();
  EXPECT_EQ(p.master.read(0x0000, 1), (std::vector<uInt8>{ 0xFF }));
  Deserializer in;
  in.openMemory(out.data());
  ASSERT_TRUE(p.key().load(in));
  EXPECT_EQ(p.master.readByte(false), 0xA5);
  p.master.stop();

  // Out-of-range values are refused and change nothing.
  Serializer bad;
  bad.openMemory();
  bad.putString("SaveKey");
  bad.putInt(0x1F);  // a port nibble of five bits
  for(int i = 0; i < 100; ++i)
    bad.putInt(0);
  Deserializer badIn;
  badIn.openMemory(bad.data());
  EXPECT_FALSE(p.key().load(badIn));
  EXPECT_EQ(p.master.read(0x1234, 1), (std::vector<uInt8>{ 0x5A }));
}

}  // namespace
