// The probe's rules on reads and writes of the port as the RIOT and the TIA make them,
// frame by frame, with a clock of the test's own.
#include "ControllerProbe.hpp"
#include "Event.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

// CPU cycles in one TV line, the unit in which the frames below move the clock.
constexpr uInt64 kLine = 76;

// Stands in for the machine around the probe: the three callbacks read cycle, dummy and dumped at
// the moment the probe asks, so a frame function steers it by changing these fields. The callbacks
// hold this object's address, so a Bench must be passed by reference and not copied.
struct Bench
{
  uInt64 cycle = 0;
  bool dummy = false;
  bool dumped = false;
  Event event;
  ControllerProbe probe{ Controller::Left, event, [this] { return cycle; },
                         [this] { return dummy; }, [this] { return dumped; } };

  void line(int n = 1) { cycle += n * kLine; }
  // One read of port A: the RIOT asks for pins 1 to 4.
  void readPortA()
  {
    // The clock stands still between the four reads, so they all carry the same time, as one port
    // read would.
    for(Controller::DigitalPin pin : { Controller::Pin1, Controller::Pin2, Controller::Pin3,
                                       Controller::Pin4 })
      probe.readDigital(pin);
  }
};

using Frame = std::function<void(Bench&, int frame)>;

// A paddle kernel: the lines dumped through the vertical blank, let go, INPT0 read on
// each of 192 lines.
void paddleKernel(Bench& b, int)
{
  // Dumping covers the 40 lines before the first read. The 192 reads then come exactly 76 cycles
  // apart, each at the same point of its line.
  b.dumped = true;
  b.line(40);
  b.dumped = false;
  for(int l = 0; l < 192; ++l, b.line())
    b.probe.readAnalog(Controller::Pin9);
}

// Makes all four lines outputs and pulls one low at a time: row 0 writes 0x0E, row 1 0x0D, row 2
// 0x0B and row 3 0x07. The three column inputs are read while that row is low.
void keypadScan(Bench& b, int rows)
{
  b.probe.writeDirection(0x0F);
  for(int row = 0; row < rows; ++row)
  {
    b.probe.writePort(uInt8(0x0F & ~(1 << row)), 0x0F);
    b.line(7);
    b.probe.readAnalog(Controller::Pin9);
    b.probe.readAnalog(Controller::Pin5);
    b.probe.readDigital(Controller::Pin6);
  }
  // Lets go of the last row, so no row is still driven low when the next frame starts.
  b.probe.writePort(0x0F, 0x0F);
}

}  // namespace

TEST(ControllerProbeTest, VerdictsFromTheReadsOfEachFrame)
{
  // The last three fields default to a normal run of 12 frames; tvFrames and dumpReleased go
  // straight to endFrame, so a row can change one condition and keep the same reads.
  const struct
  {
    const char* what;
    Frame frame;
    Controller::Type verdict;
    int frames = 12;
    bool tvFrames = true;
    bool dumpReleased = true;
  } cases[] = {
    { "paddle kernel", paddleKernel, Controller::Paddles },
    { "paddle kernel, the dump never let go", paddleKernel, Controller::Joystick, 12, true, false },
    { "paddle kernel for 9 frames only", paddleKernel, Controller::Joystick, 9 },
    { "paddle kernel in frames no TV shows", paddleKernel, Controller::Joystick, 12, false },
    { "pot lines read as often dumped as not",
      [](Bench& b, int) {
        for(int l = 0; l < 200; ++l, b.line())
        {
          // 100 of the 200 reads fall while the lines are dumped, so the read count alone does not
          // make this a paddle kernel.
          b.dumped = l % 2 == 0;
          b.probe.readAnalog(Controller::Pin9);
        }
      }, Controller::Joystick },
    { "pot lines read on every line, at every point of the line",
      [](Bench& b, int) {
        // Each step is 83 cycles, so the read moves 7 cycles along the line every time (0, 7, 14
        // and so on) instead of staying at one point as in paddleKernel.
        for(int l = 0; l < 192; ++l, b.cycle += kLine + 7)
          b.probe.readAnalog(Controller::Pin9);
      }, Controller::Joystick },
    { "2000 pot-line reads within 26 lines",
      [](Bench& b, int) {
        // One read per cycle: far more reads than a paddle kernel makes, but 2000 / 76 is only
        // about 26 lines.
        for(int r = 0; r < 2000; ++r, ++b.cycle)
          b.probe.readAnalog(Controller::Pin5);
      }, Controller::Joystick },
    { "keypad scan of four rows", [](Bench& b, int) { keypadScan(b, 4); }, Controller::Keyboard },
    { "keypad scan of three rows", [](Bench& b, int) { keypadScan(b, 3); }, Controller::Keyboard },
    { "keypad scan of two rows", [](Bench& b, int) { keypadScan(b, 2); }, Controller::Joystick },
    { "rows driven with one line left an input",
      [](Bench& b, int) {
        // Bit 3 stays an input here, where keypadScan drives all four lines. Three rows go low, a
        // count that is enough for a keypad there.
        b.probe.writeDirection(0x07);
        for(int row = 0; row < 3; ++row)
        {
          b.probe.writePort(uInt8(0x0F & ~(1 << row)), 0x07);
          b.probe.readAnalog(Controller::Pin9);
          b.probe.readDigital(Controller::Pin6);
        }
      }, Controller::Joystick },
    { "button C looked for once at power-on",
      [](Bench& b, int frame) { if(frame == 0) b.probe.readAnalog(Controller::Pin5); },
      Controller::Genesis },
    { "button C read each frame with the directions",
      [](Bench& b, int) { b.readPortA(); b.probe.readAnalog(Controller::Pin5); b.probe.readDigital(Controller::Pin6); },
      Controller::Genesis },
    { "both pot lines read once a frame (booster grip)",
      [](Bench& b, int) { b.probe.readAnalog(Controller::Pin9); b.probe.readAnalog(Controller::Pin5); },
      Controller::Joystick },
    { "the pin-5 line read on every line, never dumped",
      [](Bench& b, int) {
        for(int l = 0; l < 100; ++l, b.line())
          b.probe.readAnalog(Controller::Pin5);
      }, Controller::Joystick, 12, true, false },
    { "wheel code polled every 16 lines",
      [](Bench& b, int) {
        // 12 polls 16 lines apart spread evenly over 192 lines.
        for(int p = 0; p < 12; ++p, b.line(16))
          b.readPortA();
      }, Controller::Driving },
    { "joystick tested 8 times in the vertical blank and 8 in the overscan",
      [](Bench& b, int) {
        // 16 polls, more than the wheel's 12, but bunched: each burst of 8 takes 80 cycles, little
        // more than one line, and 200 lines follow it.
        for(int stretch = 0; stretch < 2; ++stretch, b.line(200))
          for(int r = 0; r < 8; ++r, b.cycle += 10)
            b.readPortA();
      }, Controller::Joystick },
    { "wheel-like polls that are dummy reads",
      [](Bench& b, int) {
        // The same polls as the wheel case; only the dummy flag differs, so the changed verdict
        // shows that such reads do not count.
        b.dummy = true;
        for(int p = 0; p < 12; ++p, b.line(16))
          b.readPortA();
        b.dummy = false;
      }, Controller::Joystick },
    { "nothing read", [](Bench&, int) {}, Controller::Joystick },
  };
  for(const auto& c : cases)
  {
    Bench b;
    // The frame number lets the power-on case read button C in frame 0 only; its verdict must
    // still stand after 11 frames without a read.
    for(int f = 0; f < c.frames; ++f)
    {
      c.frame(b, f);
      // Moves the clock on by 262 lines after the frame's own reads, so even a frame that reads
      // nothing takes time.
      b.line(262);
      b.probe.endFrame(c.tvFrames, c.dumpReleased);
    }
    EXPECT_EQ(b.probe.verdict(), c.verdict) << c.what << " (" << b.probe.reason() << ")";
  }
}

// The probe is an idle joystick, except that a keypad column reads "no key" (charged)
// while a row is driven low: a keypad program then sees no key held down.
TEST(ControllerProbeTest, ReadsAsAnIdleJoystickOrAnIdleKeypad)
{
  Bench b;
  for(Controller::DigitalPin pin : { Controller::Pin1, Controller::Pin2, Controller::Pin3,
                                     Controller::Pin4, Controller::Pin6 })
    EXPECT_TRUE(b.probe.readDigital(pin));
  EXPECT_EQ(b.probe.readAnalog(Controller::Pin9), Controller::maximumResistance);
  // Pulls row 0 low with all four lines as outputs, which is what turns both pot lines to
  // "charged".
  b.probe.writePort(0x0E, 0x0F);
  EXPECT_EQ(b.probe.readAnalog(Controller::Pin9), Controller::minimumResistance);
  EXPECT_EQ(b.probe.readAnalog(Controller::Pin5), Controller::minimumResistance);
  // The last value written still has bit 0 low, but with every line an input no row is driven, so
  // the pot line reads as an idle joystick's again.
  b.probe.writeDirection(0x00);
  EXPECT_EQ(b.probe.readAnalog(Controller::Pin5), Controller::maximumResistance);
}
