#ifndef CONSOLESTEPPER_HPP
#define CONSOLESTEPPER_HPP

#include "bspf.hpp"

class Console;
class TIA;

// Runs a console one instruction at a time on the TIA's slow stepping path (or a frame
// at a time on its fast one) and keeps what tracers and debuggers show about it: the CPU
// cycles since the stepper was made, the frame and the beam, and the bytes at an
// address as a read would see them but without its effects.
class ConsoleStepper
{
  public:
    explicit ConsoleStepper(Console& console);

    // Opens the frame run the next step() would (starting a frame when none is in
    // progress), so that the beam and frame tell where the next instruction runs.
    void openRun();
    // Runs the next instruction; true when the frame run ended with it (the frame ended,
    // or its instruction budget ran out, or the CPU stopped on a fatal error).
    bool step();
    // The rest of the frame: the open stepping run one instruction at a time, or a whole
    // frame on the fast path when none is open.
    void finishFrame();
    // True between instructions of a frame run that step() opened.
    bool inFrameRun() const;

    // CPU cycles run since the stepper was made (across frames).
    uInt64 cycles();
    // The frame being drawn (the TIA's count of finished frames).
    Int32 frame() const;
    // The beam: line of the frame and colour clock on it (0-227).
    void beam(Int32& line, uInt32& clock) const;

    // The byte a read of `address` would give, without the read's effects; false for a
    // register or hot spot whose value a read would make (then `value` is 0).
    bool inspect(uInt16 address, uInt8& value) const;

    // After a state was loaded: the cycle counter restarts from the loaded clock.
    void resync();
    // After a state of frame `frame` at `cycles` was put back (a rewind): the counts
    // go on from there.
    void restoreCounts(Int32 frame, uInt64 cycles);

    Console& console() const { return myConsole; }

  private:
    void account();

    Console& myConsole;
    TIA& myTia;
    uInt64 myCycles = 0;
    uInt32 myLastSystemCycles = 0;
    uInt64 myRestartsSeen = 0;   // the TIA's cyclesBeforeRestarts() when last counted
    Int32 myFrameOffset = 0;   // frame() less the TIA's count
};

#endif
