#include "LibretroSound.hpp"

namespace {
// A frame is at most 48000 / 49.86 samples; room for a few, so nothing grows in a frame.
constexpr std::size_t kReserve = 4096;
// The stream's request size: about a frame's samples.
constexpr uInt32 kRequestFrames = 1024;
}

LibretroSound::LibretroSound(OSystem* osystem)
  : StreamSound(osystem, kOutputRate, kRequestFrames),
    myShownRate(60.0),
    myOwed(0.0)
{
  myPulled.reserve(2 * kReserve);
  myFrame.reserve(2 * kReserve);
}

LibretroSound::~LibretroSound() = default;

void LibretroSound::setShownRate(double framesPerSecond)
{
  if(framesPerSecond <= 0)
    return;
  myShownRate = framesPerSecond;
  setFramePace(framesPerSecond);
}

const Int16* LibretroSound::takeFrame(std::size_t& frames)
{
  myOwed += kOutputRate / myShownRate;
  const std::size_t n = std::min<std::size_t>(std::size_t(myOwed), kReserve);
  myOwed -= double(n);
  const bool stereo = stream().channels() == 2;
  myPulled.resize(n * (stereo ? 2 : 1));
  myFrame.resize(2 * n);
  if(n > 0)
    pull(myPulled.data(), uInt32(n));
  for(std::size_t i = 0; i < n; ++i)
  {
    myFrame[2 * i] = stereo ? myPulled[2 * i] : myPulled[i];
    myFrame[2 * i + 1] = stereo ? myPulled[2 * i + 1] : myPulled[i];
  }
  frames = n;
  return myFrame.data();
}
