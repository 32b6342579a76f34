#include "LibretroSound.hpp"

namespace {
constexpr uInt16 kFirstRegister = 0x15;
constexpr int kRegisterCount = 6;
// Two frames' worth of ticks (312 lines); more is only reserved when a frame runs long.
constexpr std::size_t kReserveTicks = 2 * 312 * 2;
}

LibretroSound::LibretroSound(OSystem* osystem)
  : Sound(osystem),
    // Output rate equal to the tick rate: exactly one sample per tick.
    mySynth(31400, 31400, 1),
    myEnabled(true),
    myIsOpen(false),
    myIsMuted(false),
    myStereo(false),
    myLastWriteCycle(0),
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
  myLastWriteCycle = rebasedCycle(myLastWriteCycle, delta);
  myNextTick += delta;
}

void LibretroSound::setChannels(uInt32 channels)
{
  myStereo = channels == 2;
  mySynth.setChannels(myStereo ? 2 : 1);
}

void LibretroSound::open()
{
  myIsOpen = true;
  mySynth.reset();
  myFrame.clear();
}

void LibretroSound::reset()
{
  mySynth.reset();
}

void LibretroSound::runUpTo(Int64 cycle)
{
  if(cycle <= myNextTick)
    return;
  const Int64 ticks = (cycle - myNextTick + kCyclesPerTick - 1) / kCyclesPerTick;
  myNextTick += ticks * kCyclesPerTick;
  const std::size_t n = std::size_t(ticks);
  const std::size_t width = myStereo ? 2 : 1;
  myRaw.resize(n * width);
  mySynth.generateSamples(myRaw.data(), uInt32(n));
  // The chip's levels are unipolar (silence is 0): 0..120 become 0..30720.
  const bool silent = !myEnabled || myIsMuted || !myIsOpen;
  for(std::size_t i = 0; i < n; ++i)
  {
    Int16 left, right;
    if(myStereo)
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
  mySynth.setRegister(addr, value);
  myLastWriteCycle = cycle;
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

bool LibretroSound::save(Serializer& out)
{
  Record record;
  for(int i = 0; i < kRegisterCount; ++i)
    record.regs[i] = myIsOpen ? mySynth.getRegister(uInt16(kFirstRegister + i)) : 0;
  record.lastWriteCycle = myLastWriteCycle;
  return saveRecord(out, record);
}

bool LibretroSound::load(Deserializer& in)
{
  Record record;
  if(!loadRecord(in, record))
    return false;
  myLastWriteCycle = record.lastWriteCycle;
  if(myIsOpen)
    for(int i = 0; i < kRegisterCount; ++i)
      mySynth.setRegister(uInt16(kFirstRegister + i), uInt8(record.regs[i]));
  return true;
}
