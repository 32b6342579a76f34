#ifndef STREAMSOUND_HPP
#define STREAMSOUND_HPP

#include "Sound.hpp"
#include "SoundStream.hpp"

// A sound output without a device: the whole sound path of the program (SoundStream)
// with the samples taken by whoever calls pull, at the rate and request size given at
// construction. The runner's --wav writes them to a file; an embedding host (a libretro
// core) pulls them after each frame. Its "TIASound" state record is the one every
// output writes, so state files move freely between hosts.
//
// Single-threaded: pull runs on the thread that emulates.
class StreamSound : public Sound
{
  public:
    StreamSound(OSystem* osystem, uInt32 outputRate = 48000, uInt32 fragmentFrames = 512);
    ~StreamSound() override;

    void setEnabled(bool enable) override { myIsEnabled = enable; }
    void shiftCycleBase(int delta) override;
    void setChannels(uInt32 channels) override;
    void setFrameRate(uInt32 framerate) override;
    void setChipClock(double hz) override { myStream.setChipClock(hz); }
    void setFramePace(double framesPerSecond) override { myStream.setFramePace(framesPerSecond); }
    void open() override;
    void close() override { myIsOpen = false; }
    bool isOpen() const override { return myIsOpen; }
    void mute(bool state) override;
    void reset() override;
    void registerWrite(uInt16 addr, uInt8 value, Int32 cycle) override;
    void setVolume(uInt32 percent) override;
    bool load(Deserializer& in) override;
    bool save(Serializer& out) override;

    // The next `frames` sample frames (interleaved when stereo); silence while closed.
    void pull(Int16* out, uInt32 frames);
    // The listener's level 0..100 (the player's volume control; 50 by default, as the
    // player starts).
    void setLevel(int percent) { myStream.setLevel(percent); }

    SoundStream& stream() { return myStream; }
    Int32 lastWriteCycle() const { return myLastWriteCycle; }

  private:
    SoundStream myStream;
    uInt32 myOutputRate;
    uInt32 myFragmentFrames;
    uInt32 myChannels;
    bool myIsEnabled;
    bool myIsOpen;
    bool myIsMuted;
    Int32 myLastWriteCycle;
};

#endif
