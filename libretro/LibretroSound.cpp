#include "LibretroSound.hpp"

namespace {
// Two frames' worth of ticks (312 lines); more is only reserved when a frame runs long.
constexpr std::size_t kReserveTicks = 2 * 312 * 2;
}

LibretroSound::LibretroSound(OSystem* osystem)
  : NullSound(osystem),
    // Output rate equal to the tick rate: exactly one sample per tick.
    mySynth(31400, 31400, 1),
    myNextTick(0)
{
  mySynth.setClipVolume(true);
  myRaw.reserve(2 * kReserveTicks);
  myFrame.reserve(2 * kReserveTicks);
  myTaken.reserve(2 * kReserveTicks);
}

LibretroSound::~LibretroSound() = default;

void LibretroSound::shiftCycleBase(int delta)
{
  NullSound::shiftCycleBase(delta);
  myNextTick += delta;
}

void LibretroSound::setChannels(uInt32 channels)
{
  NullSound::setChannels(channels);
  mySynth.setChannels(this->channels());
}

void LibretroSound::open()
{
  NullSound::open();
  mySynth.reset();
  myFrame.clear();
}

void LibretroSound::setVolume(uInt32 percent)
{
  NullSound::setVolume(percent);
  mySynth.setVolume(volume());
}

void LibretroSound::runUpTo(Int64 cycle)
{
  if(cycle <= myNextTick)
    return;
  const Int64 ticks = (cycle - myNextTick + kCyclesPerTick - 1) / kCyclesPerTick;
  myNextTick += ticks * kCyclesPerTick;
  const std::size_t n = std::size_t(ticks);
  const bool stereo = mySynth.channels() == 2;
  myRaw.resize(n * (stereo ? 2 : 1));
  mySynth.generateSamples(myRaw.data(), uInt32(n));
  // The chip's levels are unipolar (silence is 0): 0..120 become 0..30720.
  const bool silent = !isOpen() || isMuted();
  for(std::size_t i = 0; i < n; ++i)
  {
    Int16 left, right;
    if(stereo)
    {
      left = Int16((int(myRaw[2 * i]) - 128) * 256);
      right = Int16((int(myRaw[2 * i + 1]) - 128) * 256);
    }
    else
      left = right = Int16((int(myRaw[i]) - 128) * 256);
    if(silent)
      left = right = 0;
    myFrame.push_back(left);
    myFrame.push_back(right);
  }
}

void LibretroSound::registerWrite(uInt16 addr, uInt8 value, Int32 cycle)
{
  runUpTo(cycle);
  NullSound::registerWrite(addr, value, cycle);
  mySynth.setRegister(addr, value);
}

const Int16* LibretroSound::takeFrame(Int32 cycle, std::size_t& frames)
{
  runUpTo(cycle);
  frames = myFrame.size() / 2;
  // The caller hands the samples on before the next frame starts.
  myTaken.swap(myFrame);
  myFrame.clear();
  return myTaken.data();
}

bool LibretroSound::load(Deserializer& in)
{
  if(!NullSound::load(in))
    return false;
  if(isOpen())
    for(uInt16 addr = 0x15; addr <= 0x1A; ++addr)  // AUDC0 .. AUDV1
      mySynth.setRegister(addr, reg(addr));
  return true;
}
