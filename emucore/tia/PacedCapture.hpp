#ifndef PACEDCAPTURE_HPP
#define PACEDCAPTURE_HPP

#include "bspf.hpp"

#include <vector>

class StreamSound;

// Plays a headless sound output as the program's audio device would while its frames
// are shown at a steady pace: after each emulated frame, every fragment the device
// asks for during that frame's period on the screen is pulled (a frame shown at
// 60.000 frames/s and 512-frame fragments at 48 kHz: 1.5625 requests a frame). What is
// pulled is kept, for a file or for measuring.
class PacedCapture
{
  public:
    // Tells the output the pace; `fragmentFrames` is the device's request size.
    PacedCapture(StreamSound& sound, double framesPerSecond, uInt32 fragmentFrames);

    // One emulated frame has been shown: pulls the requests of its period.
    void frameShown();

    const std::vector<Int16>& samples() const { return mySamples; }
    uInt64 framesShown() const { return myFrames; }

  private:
    StreamSound& mySound;
    double myFramesPerSecond;
    uInt32 myFragmentFrames;
    uInt64 myFrames;
    uInt64 myRequests;
    std::vector<Int16> mySamples;
};

#endif
