// The CompuMate keyboard's two halves: the column counter the left jack's lines drive,
// the rows each half reads at the column, and the state of the counter.
#include "CompuMate.hpp"
#include "Deserializer.hpp"
#include "Event.hpp"
#include "Serializer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The left half's lines (D7-D4 in bits 3-0) as written with every one an output but D7.
struct Keyboard
{
  Keyboard()
  {
    right.join(left);
  }
  void write(uInt8 lines, uInt8 direction = 0x07) { left.writePort(lines, direction); }
  Event event;
  CompuMate left{ Controller::Left, event };
  CompuMate right{ Controller::Right, event };
};

constexpr uInt8 kRamOff = 0x01, kReset = 0x02, kClock = 0x04;

TEST(CompuMate, CounterStepsOnRisingClockAndClearsOnlyWhileTheRamIsOff)
{
  struct Step { uInt8 lines; uInt8 direction; int column; const char* what; };
  const Step steps[] = {
    { kRamOff | kReset, 0x07, 0, "cleared" },
    { kRamOff | kReset | kClock, 0x07, 0, "the clear wins over the clock" },
    { kRamOff, 0x07, 0, "clock falls" },
    { kRamOff | kClock, 0x07, 1, "rises: step" },
    { kRamOff | kClock, 0x07, 1, "stays high: no step" },
    { kRamOff, 0x07, 1, "falls: no step" },
    { kReset, 0x07, 1, "D5 with the RAM on is its direction, no clear" },
    { kReset | kClock, 0x07, 2, "and the clock still counts" },
    { kRamOff, 0x07, 2, "" },
    { kRamOff, 0x03, 3, "D6 made an input floats high: a rising edge" },
    { kRamOff, 0x07, 3, "" },
    { 0x00, 0x00, 0, "every line an input: RAM off and D5 high clear it" },
  };
  Keyboard k;
  EXPECT_EQ(k.left.column(), 0);
  for(const Step& s : steps)
  {
    k.write(s.lines, s.direction);
    EXPECT_EQ(k.left.column(), s.column) << s.what;
    EXPECT_EQ(k.right.column(), s.column) << "the halves share the counter";
  }
  // Ten rising edges from column 0 come back to it (the clock driven low first: it
  // floated high).
  k.write(kRamOff);
  for(int edge = 1; edge <= 10; ++edge)
  {
    k.write(kRamOff | kClock);
    k.write(kRamOff);
    EXPECT_EQ(k.left.column(), edge % 10);
  }
  // A direction write alone moves the lines as well.
  k.write(kRamOff, 0x07);
  k.left.writeDirection(0x03);
  EXPECT_EQ(k.left.column(), 1);
}

TEST(CompuMate, EachHalfReadsItsRowsAtTheColumn)
{
  Keyboard k;
  k.write(kRamOff | kReset);
  k.write(kRamOff);
  k.right.writePort(0x02, 0x03);   // D1 high, D0 low: the bank lines
  for(int step = 0; step < 3; ++step)
  {
    k.write(kRamOff | kClock);
    k.write(kRamOff);
  }
  ASSERT_EQ(k.left.column(), 3);
  struct Pin { CompuMate* half; Controller::DigitalPin pin; int row; };
  const Pin pins[] = {
    { &k.left, Controller::Pin6, 0 }, { &k.right, Controller::Pin3, 1 },
    { &k.right, Controller::Pin6, 2 }, { &k.right, Controller::Pin4, 3 },
  };
  for(const Pin& p : pins)
  {
    SCOPED_TRACE(p.row);
    EXPECT_TRUE(p.half->readDigital(p.pin));
    k.event.setEventValue(CompuMate::keyEvent(p.row, 4), 1);   // another column
    EXPECT_TRUE(p.half->readDigital(p.pin));
    k.event.setEventValue(CompuMate::keyEvent(p.row, 3), 1);
    EXPECT_FALSE(p.half->readDigital(p.pin));
    k.event.clearAll();
  }
  // Outputs read back as driven; the tape input reads high.
  EXPECT_FALSE(k.right.readDigital(Controller::Pin1));
  EXPECT_TRUE(k.right.readDigital(Controller::Pin2));
  EXPECT_TRUE(k.left.readDigital(Controller::Pin1));
  EXPECT_FALSE(k.left.readDigital(Controller::Pin3));
  EXPECT_TRUE(k.left.readDigital(Controller::Pin4));

  // FUNC on INPT0 and SHIFT on INPT3 connect when held; INPT1 and INPT2 always.
  EXPECT_EQ(k.left.readAnalog(Controller::Pin9), Controller::maximumResistance);
  EXPECT_EQ(k.right.readAnalog(Controller::Pin5), Controller::maximumResistance);
  EXPECT_EQ(k.left.readAnalog(Controller::Pin5), Controller::minimumResistance);
  EXPECT_EQ(k.right.readAnalog(Controller::Pin9), Controller::minimumResistance);
  k.event.setEventValue(Event::CM_Func, 1);
  k.event.setEventValue(Event::CM_Shift, 1);
  EXPECT_EQ(k.left.readAnalog(Controller::Pin9), Controller::minimumResistance);
  EXPECT_EQ(k.right.readAnalog(Controller::Pin5), Controller::minimumResistance);
}

TEST(CompuMate, StateKeepsTheColumnAndRefusesOnePastNine)
{
  Keyboard k;
  k.write(kRamOff | kReset);
  k.write(kRamOff);
  k.write(kRamOff | kClock);
  k.write(kRamOff);
  k.write(kRamOff | kClock);
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(k.left.save(out));

  Keyboard other;
  Deserializer in;
  in.openMemory(out.data());
  ASSERT_TRUE(other.left.load(in));
  EXPECT_EQ(other.right.column(), 2);
  other.write(kRamOff);
  other.write(kRamOff | kClock);
  EXPECT_EQ(other.left.column(), 3) << "the clock's level came back too";

  Serializer bad;
  bad.openMemory();
  bad.putString("CompuMate");
  bad.putInt(0x05);
  bad.putInt(0x07);
  bad.putInt(10);
  bad.putBool(true);
  Deserializer badIn;
  badIn.openMemory(bad.data());
  EXPECT_FALSE(other.left.load(badIn));
  EXPECT_EQ(other.left.column(), 3);
}

}  // namespace
