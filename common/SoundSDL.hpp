#ifndef SOUNDSDL_HPP
#define SOUNDSDL_HPP

#include <SDL.h>

#include <vector>

#include "Sound.hpp"
#include "TIASound.hpp"

// Sound output through SDL's audio callback. The TIA's register writes arrive on the
// main thread stamped with CPU cycles; they are queued with the time since the
// previous write (seconds), and the callback replays them into the synthesiser at the
// matching sample positions of each fragment.
//
// Threads: the callback runs on SDL's audio thread with the audio lock held. Every
// main-thread operation that touches the queue, the synthesiser or the last write
// cycle takes the same lock.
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
    const TIASound& synthesiser() const { return myTIASound; }
    Int32 lastWriteCycle() const { return myLastWriteCycle; }
    uInt32 queuedWrites() const { return myRegWriteQueue.count(); }
    double pendingTime() const { return myRegWriteQueue.pendingTime(); }
    bool isMuted() const { return myIsMuted; }
    uInt32 volume() const { return myVolume; }
    uInt32 frameRate() const { return myDisplayFrameRate; }
    uInt32 channels() const { return myNumChannels; }
    bool isEnabled() const { return myIsEnabled; }

    struct RegWrite
    {
      uInt16 addr;
      uInt8 value;
      double delta;  // seconds since the previous queued write
    };

    // Growable ring of register writes. Grows (by doubling) only in push, which runs
    // on the main thread under the audio lock.
    class RegWriteQueue
    {
      public:
        explicit RegWriteQueue(uInt32 capacity = 512);
        ~RegWriteQueue();
        RegWriteQueue(const RegWriteQueue&) = delete;
        RegWriteQueue& operator=(const RegWriteQueue&) = delete;

        void clear() { myHead = myTail = mySize = 0; }
        void push(const RegWrite& info);
        // The oldest write; the queue must not be empty.
        RegWrite& front();
        void pop();
        double pendingTime() const;
        uInt32 count() const { return mySize; }
        uInt32 capacity() const { return myCapacity; }

      private:
        void enlarge();

        uInt32 myCapacity;
        RegWrite* myBuffer;
        uInt32 mySize;
        uInt32 myHead;  // first entry
        uInt32 myTail;  // next free slot
    };

  private:
    // Fills length bytes of buffer with the next stretch of sound (audio thread).
    void processFragment(uInt8* buffer, uInt32 length);
    // Opens the device as the synthesiser needs it: unsigned 8-bit, 1 or 2 channels.
    bool openDevice(SDL_AudioSpec& desired);

    // The level source's switch and volume, the volume cut to 0..100 (audio thread).
    void outputLevel(bool& enabled, int& volume) const;
    // Silences the audio libraries' own messages (their reasons reach us through SDL).
    static void quietAudioLibraries();
    // Writes a warning line, the first one of the run only (a machine without a sound
    // card would otherwise say so at every game).
    static void warnOnce(const string& line);

    TIASound myTIASound;
    bool myIsEnabled;
    bool myIsOpen;
    Int32 myLastWriteCycle;
    uInt32 myDisplayFrameRate;
    uInt32 myNumChannels;
    double myFragmentSizeLogBase2;
    bool myIsMuted;
    uInt32 myVolume;
    SDL_AudioSpec myFormat;
    RegWriteQueue myRegWriteQueue;
    // What the device was last opened (or tried) with, and whether that failed.
    uInt32 myOpenChannels;
    int myOpenFragsize;
    bool myOpenFailed;

    // The synthesised fragment before it is mixed into SDL's stream; sized from the
    // granted fragment at open (audio thread only while the device plays).
    std::vector<uInt8> myFragment;
    LevelSource myLevelSource;
    const uInt32 myStartDelay;
    // Bytes of silence still to play after an open (the start delay), audio thread.
    uInt32 mySettleBytes = 0;
    const bool myStartPlayback;

    static bool ourWarned;
};

#endif
