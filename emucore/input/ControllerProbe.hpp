#ifndef CONTROLLER_PROBE_HPP
#define CONTROLLER_PROBE_HPP

#include "Controller.hpp"

#include <functional>

// A port with an idle joystick in it that watches how the program reads the port, for a
// game that no record gives controllers. Plugged into a machine of its own that runs the
// program's first frames (Console::watchProgram); the verdict then picks the controller
// the game's own console is built with, so the program sees that one from its first
// instruction and no state is added to the running machine.
//
// What each controller makes a program do, per jack (left: INPT0/INPT1/INPT4, SWCHA bits
// 4-7; right: INPT2/INPT3/INPT5, bits 0-3):
// - keypad: the four row lines made port A outputs, the rows driven low one at a time,
//   and the columns read back on the two pot lines and the fire line while a row is low;
// - paddles: the pot lines dumped (VBLANK bit 7) and let go once a frame, then read line
//   after line until the capacitor has charged (on each line of the picture in the usual
//   kernels: 100-200 lines a frame; four paddles read on every line stay below 1000
//   reads), at the same point of each line (the kernel waits for the line's start: one or
//   two cycles of the 76 in the kernels seen). While dumped they read 0 whatever the
//   paddle: a paddle program hardly reads them then. One that reads them thousands of
//   times a frame, many times within a few lines, at any point of the line or as often
//   dumped as not is running through data, not reading paddles;
// - Genesis pad: button C read on the pin-5 pot line (INPT1 / INPT3) a few times a frame
//   or only to see whether a pad is there; the pin-9 line (INPT0 / INPT2) is never read,
//   and no frame reads the line on as many lines as a paddle program;
// - driving controller: the Gray code on pins 1 and 2 polled at several points of each
//   frame: a wheel gives 16 codes a turn and a change by two codes between reads cannot
//   be told apart, so a program reads the code often. A joystick program reads its
//   directions in one stretch of its game logic, however many times it tests them there.
class ControllerProbe : public Controller
{
  public:
    using Clock = std::function<uInt64()>;         // the CPU's cycle count
    using Flag = std::function<bool()>;

    // dummyRead: the read in progress is a dummy read of the CPU (not the program's);
    // dumped: the TIA holds the pot lines dumped (VBLANK bit 7).
    ControllerProbe(Jack jack, const Event& event, Clock clock, Flag dummyRead, Flag dumped);
    ~ControllerProbe() override;

    // Nothing is ever pressed: pins high, pot lines open, except that a column reads
    // "no key" (charged) while the program drives a keypad row low.
    bool readDigital(DigitalPin pin) override;
    Int32 readAnalog(AnalogPin pin) override;
    void writeDigital(DigitalPin pin, bool value) override;
    void writePort(uInt8 output, uInt8 direction) override;
    void writeDirection(uInt8 direction) override;

    // Closes the counts of one frame of the program: whether it was one a TV shows (a
    // program running through data makes frames of any length) and whether the program
    // let go of the paddle lines' dump (VBLANK bit 7) in it. The per-frame rules
    // (paddles, driving) count TV frames only.
    void endFrame(bool tvFrame, bool dumpReleased);

    // The controller the program was seen to read (Joystick when nothing else fits),
    // by the first of keypad, paddles, Genesis pad, driving whose rule holds.
    Type verdict() const;
    // Why, in a few words for the player ("reads its pot lines on up to 192 lines a frame").
    string reason() const;

    // The rules' thresholds.
    static constexpr int kKeypadReads = 6;           // column reads with one row driven low
    static constexpr int kKeypadRows = 3;            // of as many different rows
    static constexpr int kPaddleReadsPerFrame = 8;   // lines of one frame with pot-line reads
    static constexpr int kPaddleReadsAtMost = 1024;  // pot-line reads of one frame at most
    static constexpr uInt64 kLine = 76;              // cycles
    static constexpr int kPaddlePhases = 8;          // cycles of the line that reads fall on
    static constexpr int kPaddleFrames = 10;         // frames with that many
    static constexpr uInt64 kPollGap = 8 * 76;       // cycles (8 lines) between two polls
    static constexpr int kDrivingPollsPerFrame = 4;
    static constexpr int kDrivingFrames = 10;
    // Frames a TV shows that every verdict needs: a program that crashed into its data
    // reads anything.
    static constexpr int kTvFrames = 10;

  private:
    bool rowDrivenLow() const { return (myDirection & ~myOutput & 0x0F) != 0; }
    // A read of a keypad column: one of the four row lines, all outputs, driven low.
    void columnRead();
    bool counts() const { return !myDummyRead || !myDummyRead(); }

    Clock myClock;
    Flag myDummyRead;
    Flag myDumped;
    uInt8 myOutput = 0x0F;     // this jack's port A bits as last written (pin 1 in bit 0)
    uInt8 myDirection = 0;     // their direction bits (1 = output)

    // This frame.
    int myPotReads = 0;
    int myDumpedReads = 0;     // made while the lines were dumped
    int myPotLines = 0;        // lines with a read while they were not
    uInt64 myLastPotLine = 0;
    uInt64 myPhases[2] = { 0, 0 };  // bit n: a read with the lines let go on cycle n of a line
    int myReadLines = 0;       // lines with a read, dumped or not
    uInt64 myLastReadLine = 0;
    int myPolls = 0;
    uInt64 myLastPinRead = 0;
    bool myPinReadSeen = false;

    // The frames so far.
    int myTvFrames = 0;
    int myKeypadReads = 0;
    uInt8 myKeypadRows = 0;    // bit n: row n (pin n + 1) was driven while a column was read
    int myPin9Reads = 0;
    int myPin5Reads = 0;
    int myPaddleFrames = 0;
    int myMostPotLines = 0;
    int myMostReadLines = 0;   // in a frame a TV shows
    int myDrivingFrames = 0;
    int myMostPolls = 0;
};

#endif
