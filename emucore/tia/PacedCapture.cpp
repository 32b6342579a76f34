#include "PacedCapture.hpp"

#include "StreamSound.hpp"

#include <cmath>

PacedCapture::PacedCapture(StreamSound& sound, double framesPerSecond, uInt32 fragmentFrames)
  : mySound(sound),
    myFramesPerSecond(framesPerSecond > 0 ? framesPerSecond : 60.0),
    myFragmentFrames(fragmentFrames ? fragmentFrames : 512),
    myFrames(0),
    myRequests(0)
{
  mySound.setFramePace(myFramesPerSecond);
}

void PacedCapture::frameShown()
{
  ++myFrames;
  // Requests start at multiples of the fragment's duration; those before the end of
  // this frame's period come now (exact in integers for whole rates).
  const double rate = mySound.stream().outputRate();
  const uInt64 due = uInt64(std::floor(double(myFrames) * rate /
                                       (myFramesPerSecond * myFragmentFrames) + 1e-9));
  const uInt32 channels = mySound.stream().channels();
  while(myRequests < due)
  {
    const std::size_t at = mySamples.size();
    mySamples.resize(at + std::size_t(myFragmentFrames) * channels);
    mySound.pull(mySamples.data() + at, myFragmentFrames);
    ++myRequests;
  }
}
