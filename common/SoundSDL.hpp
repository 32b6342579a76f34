#ifndef SOUNDSDL_HPP
#define SOUNDSDL_HPP

#include <SDL.h>

#include "Sound.hpp"
#include "SoundStream.hpp"

// Sound output through SDL's audio callback: the program's sound path (SoundStream:
// the write queue, the chip, band-limited 16-bit output, pacing) played by the device.
// The TIA's register writes arrive on the main thread stamped with CPU cycles; the
// callback pulls each fragment from the stream.
//
// Threads: the callback runs on SDL's audio thread with the audio lock held. Every
// main-thread operation that touches the stream or the last write cycle takes the same
// lock.
class SoundSDL : public Sound
{
  public:
    // A device opened anew plays silence for startDelay milliseconds (it settles first;
    // open does not wait for it); without startPlayback it stays paused (a test then
    // runs the callback).
    explicit SoundSDL(OSystem* osystem, uInt32 startDelay = 1000, bool startPlayback = true);
    ~SoundSDL() override;

    void setEnabled(bool enable) override;
    void shiftCycleBase(int delta) override;
    void setChannels(uInt32 channels) override;
    void setFrameRate(uInt32 framerate) override;
    void setChipClock(double hz) override;
    void setFramePace(double framesPerSecond) override;
    void open() override;
    void close() override;
    bool isOpen() const override { return myIsOpen; }
    void mute(bool state) override;
    void reset() override;
    void registerWrite(uInt16 addr, uInt8 value, Int32 cycle) override;
    void setVolume(uInt32 percent) override;
    void pause(bool paused) override;
    bool load(Deserializer& in) override;
    bool save(Serializer& out) override;

    // Where the callback asks, at every fragment, whether sound is switched on and at
    // which volume 0..100 (the program's frontend settings). Without a source sound plays
    // at full volume. The source runs on the audio thread.
    typedef void (*LevelSource)(bool& enabled, int& volume);
    void setLevelSource(LevelSource source);

    // The callback SDL runs (user data = the SoundSDL). Public so that a test can
    // drive it, with the audio lock taken, while playback is held back.
    static void callback(void* udata, uInt8* stream, int len);

    // What the device granted at the last successful open.
    const SDL_AudioSpec& grantedFormat() const { return myFormat; }
    // Read-only views for tests and diagnostics; the caller holds the audio lock
    // while the device plays.
    const SoundStream& stream() const { return myStream; }
    Int32 lastWriteCycle() const { return myLastWriteCycle; }
    uInt32 queuedWrites() const { return myStream.queuedWrites(); }
    bool isMuted() const { return myIsMuted; }
    uInt32 volume() const { return myVolume; }
    uInt32 frameRate() const { return myDisplayFrameRate; }
    uInt32 channels() const { return myNumChannels; }
    bool isEnabled() const { return myIsEnabled; }

    // The frequency the device is asked for.
    static constexpr int kDeviceRate = 48000;

  private:
    // Opens the device for the stream: signed 16-bit samples, 1 or 2 channels.
    bool openDevice(SDL_AudioSpec& desired);

    // The level source's switch and volume, the volume cut to 0..100 (audio thread).
    void outputLevel(bool& enabled, int& volume) const;
    // Silences the audio libraries' own messages (their reasons reach us through SDL).
    static void quietAudioLibraries();
    // Writes a warning line, the first one of the run only (a machine without a sound
    // card would otherwise say so at every game).
    static void warnOnce(const string& line);

    SoundStream myStream;
    bool myIsEnabled;
    bool myIsOpen;
    Int32 myLastWriteCycle;
    uInt32 myDisplayFrameRate;
    uInt32 myNumChannels;
    bool myIsMuted;
    uInt32 myVolume;
    SDL_AudioSpec myFormat;
    // What the device was last opened (or tried) with, and whether that failed.
    uInt32 myOpenChannels;
    int myOpenFragsize;
    bool myOpenFailed;

    LevelSource myLevelSource;
    const uInt32 myStartDelay;
    // Bytes of silence still to play after an open (the start delay), audio thread.
    uInt32 mySettleBytes = 0;
    const bool myStartPlayback;

    static bool ourWarned;
};

#endif
