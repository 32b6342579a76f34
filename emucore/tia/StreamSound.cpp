/*
 * Puts an open/closed gate in front of a SoundStream and keeps the last write's cycle beside it
 * for the state record. Register writes go into the stream's queue, shiftCycleBase hands counter
 * shifts to both, and pull renders the samples. While closed, writes are dropped and pull yields
 * zeros.
 */
#include "StreamSound.hpp"

#include <cstring>

namespace {
constexpr uInt16 kFirstRegister = 0x15;  // AUDC0 .. AUDV1 = 0x15 .. 0x1A
constexpr int kRegisterCount = 6;
constexpr int kDefaultLevel = 50;        // the player's volume control at start
}  // namespace

StreamSound::StreamSound(OSystem* osystem, uInt32 outputRate, uInt32 fragmentFrames)
  : Sound(osystem),
    myOutputRate(outputRate),
    myFragmentFrames(fragmentFrames),
    myChannels(1),
    myIsEnabled(true),
    myIsOpen(false),
    myIsMuted(false),
    myLastWriteCycle(0)
{
  myStream.setLevel(kDefaultLevel);
}

StreamSound::~StreamSound()
{
}

void StreamSound::shiftCycleBase(int delta)
{
  myLastWriteCycle = rebasedCycle(myLastWriteCycle, delta);
  myStream.shiftCycleBase(delta);
}

void StreamSound::setChannels(uInt32 channels)
{
  if(channels == 1 || channels == 2)
    myChannels = channels;
}

void StreamSound::setFrameRate(uInt32 framerate)
{
  (void)framerate;  // the pace comes from setFramePace
  myLastWriteCycle = 0;
}

void StreamSound::open()
{
  if(!myIsEnabled)
  {
    close();
    return;
  }
  myStream.resetChip();
  // This also empties the queue and restarts the time line; the volume, level, chip clock and pace
  // set earlier carry over.
  myStream.configure(myOutputRate, myChannels, myFragmentFrames);
  myIsOpen = true;
  myIsMuted = false;
  myLastWriteCycle = 0;
}

void StreamSound::mute(bool state)
{
  if(myIsOpen && state != myIsMuted)
  {
    myStream.restart();
    myIsMuted = state;
  }
}

void StreamSound::reset()
{
  if(!myIsOpen)
    return;
  myStream.restart();
  myIsMuted = false;
  myLastWriteCycle = 0;
}

void StreamSound::registerWrite(uInt16 addr, uInt8 value, Int32 cycle)
{
  if(!myIsOpen)
    return;
  myStream.registerWrite(addr, value, cycle);
  // Stored relative to the current frame; a write at cycle 5000 of a 19912-cycle frame becomes
  // -14912 once shiftCycleBase(-19912) runs.
  myLastWriteCycle = cycle;
}

void StreamSound::setVolume(uInt32 percent)
{
  if(myIsOpen && percent <= 100)
    myStream.setVolume(percent);
}

void StreamSound::pull(Int16* out, uInt32 frames)
{
  if(!myIsOpen)
  {
    // The size follows the stream's channel count, because myChannels may already hold a value
    // that applies only from the next open.
    std::memset(out, 0, sizeof(Int16) * frames * myStream.channels());
    return;
  }
  myStream.pull(out, frames);
}

bool StreamSound::save(Serializer& out)
{
  Record record = { { 0, 0, 0, 0, 0, 0 }, myLastWriteCycle };
  if(myIsOpen)
    for(int i = 0; i < kRegisterCount; ++i)
      record.regs[i] = myStream.writtenRegister(uInt16(kFirstRegister + i));
  return saveRecord(out, record);
}

bool StreamSound::load(Deserializer& in)
{
  Record record;
  if(!loadRecord(in, record))
    return false;
  myLastWriteCycle = record.lastWriteCycle;
  if(myIsOpen)
  {
    // The queue has to be emptied before the registers are set, or writes queued before the load
    // would later overwrite the restored values.
    myStream.restart();
    for(int i = 0; i < kRegisterCount; ++i)
      myStream.setRegisterNow(uInt16(kFirstRegister + i), uInt8(record.regs[i]));
  }
  return true;
}
