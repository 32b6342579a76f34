#ifndef SOUNDSTREAM_HPP
#define SOUNDSTREAM_HPP

#include "BandLimitedSteps.hpp"
#include "RegWriteQueue.hpp"
#include "TIASound.hpp"

// The whole sound path from the TIA's register writes to 16-bit output samples, with
// no host library: the write queue, the chip at its own clock, band-limited steps, the
// mix, the volume and the pacing. SoundSDL plays it through the audio device; the
// headless StreamSound hands it to whoever pulls (the runner's --wav, a libretro core).
//
// Two time lines meet here. The emulation side places each write on the stream's time
// line by frames as they are shown: a frame of N CPU cycles lasts 1 / pace seconds
// (the pace is the host's frames per second), whatever N is, so frames of 262, 263,
// 291 or 312 lines never pile up. The chip itself runs at its true clock (31399.5 Hz
// NTSC), so pitch does not depend on the frame length. The playing side takes samples
// at the device's rate and keeps the time between itself and the newest shown frame
// (the fill) at a target by running up to 0.5 % faster or slower (dynamic rate
// control); it follows the host's real frame pace that way, and no write is dropped.
// Only a real stall moves the time line: playback that has caught up with the
// emulation holds the sound as it is and lets the emulation's time line start again a
// target later; an emulation far ahead (the device stood still) is caught up with
// the skipped stretch faded out and in.
//
// Not thread-safe: the owner serialises the two sides (SoundSDL holds SDL's audio
// lock around both).
class SoundStream
{
  public:
    // What the playing side has seen since the last restart.
    struct Stats
    {
      uInt64 writes = 0;         // queued
      uInt64 lateWrites = 0;     // played after their time (the fragment had gone)
      uInt64 skippedWrites = 0;  // applied without being heard by a catch-up
      uInt32 catchUps = 0;
      uInt32 underruns = 0;      // playback caught up with the emulation
      double fill = 0.0;         // seconds, at the last request
      double minFill = 0.0;
      double maxFill = 0.0;
      double ratio = 1.0;        // stream seconds per device second
    };

    // Chip clocks per second: the colour clock / 114 (two per scanline).
    static constexpr double kNtscChipClock = 3579545.0 / 114.0;  // 31399.5 Hz
    static constexpr double kPalChipClock = 3546894.0 / 114.0;   // 31113.1 Hz
    // The amplitude of one volume step at full volume, in 16-bit units: both channels at
    // AUDV 15 (30 steps) then span 56190 of the 65536 codes, and at the player's
    // default volume (50 %) one channel at AUDV 15 swings 14048 from peak to peak,
    // 8.5 dB above the old 8-bit output at that setting.
    static constexpr double kStepAmplitude = 1873.0;
    // The most the playing side runs faster or slower than the device's clock.
    static constexpr double kMaxSkew = 0.005;

    SoundStream();

    // Output: samples per second, 1 (mono) or 2 (channel 0 left, 1 right) channels, and
    // the frames the device asks for at a time. Restarts the time line.
    void configure(uInt32 outputRate, uInt32 channels, uInt32 fragmentFrames);
    void setChipClock(double hz);
    // Frames shown per second by the host.
    void setFramePace(double framesPerSecond);
    // The output's volume and the listener's level, 0..100 each (both scale linearly).
    void setVolume(uInt32 percent);
    void setLevel(int percent);

    // Empties the queue and starts the time line anew, playback a target behind the
    // emulation. The chip keeps its registers and its running state.
    void restart();
    // The chip's power-on state: shift registers seeded, all registers 0.
    void resetChip() { myChip.reset(); myWritten.reset(); }

    // Emulation side. A write at a CPU cycle of the current frame.
    void registerWrite(uInt16 addr, uInt8 value, Int32 cycle);
    // The bus counter moved by delta cycles: -N at the end of a shown frame of N cycles.
    void shiftCycleBase(int delta);

    // A sound register as the emulation last wrote it (the chip hears it a fill
    // later): what a state file records. 0x15..0x1A, masked as the chip keeps it.
    uInt8 writtenRegister(uInt16 addr) const;
    // Sets a register in the chip at once (a state being loaded), as if written.
    void setRegisterNow(uInt16 addr, uInt8 value);

    // Playing side: the next `frames` sample frames (interleaved when stereo), as one
    // device request.
    void pull(Int16* out, uInt32 frames);

    TIASound& chip() { return myChip; }
    const TIASound& chip() const { return myChip; }
    const Stats& stats() const { return myStats; }
    uInt32 queuedWrites() const { return myQueue.count(); }
    uInt32 outputRate() const { return myOutputRate; }
    uInt32 channels() const { return myChannels; }
    double chipClock() const { return myChipClock; }
    uInt32 volume() const { return myVolume; }
    // Seconds the playing side aims to trail the newest shown frame.
    double targetFill() const { return myTarget; }

  private:
    // Up to BandLimitedSteps::kMaxRead frames; the writes due in them are applied
    // unless a catch-up fades out what plays (they are skipped after it).
    void render(Int16* out, uInt32 frames, bool takeWrites);
    // Steps for the chip's levels as they are now, at `at` samples into the render.
    void emitLevels(double at);
    // Applies everything queued up to the time line's `to` without playing it.
    void skipTo(double to);
    void updateTarget();
    // The end of the frame being emulated (or just emulated, as when a host pulls after
    // each frame): how far the emulation's writes reach.
    double shownTime() const { return myFrameBase + 1.0 / myPace; }

    TIASound myChip;
    BandLimitedSteps mySteps[2];
    RegWriteQueue myQueue;

    uInt32 myOutputRate;
    uInt32 myChannels;
    uInt32 myFragmentFrames;
    double myChipClock;
    double myPace;
    double myGain;        // 16-bit units per volume step, volume and level applied
    uInt32 myVolume;
    int myLevelPercent;

    // Emulation side: stream time of cycle 0 of the running frame, and the seconds one
    // cycle of it lasts (from the last whole frame's length).
    double myFrameBase;
    double myFrameCycles;  // of the last whole frame
    double mySecondsPerCycle;
    double myLastWriteTime;
    TIASound myWritten;   // only its registers: the emulation's view of them

    // Playing side.
    double myPosition;    // stream time of the next sample
    double myTickDue;     // samples until the chip's next clock
    double myRatio;
    double myDrift;       // the rate control's integral: the clocks' drift it has found
    double myFillAverage;  // over ~4 s
    double myFastFill;     // over ~0.25 s
    double myTarget;
    bool myStalled;       // playback has caught up with the emulation
    uInt8 myLevels[2];    // channel levels the steps have reached
    float myDcIn[2];      // the output's coupling (a high-pass at ~10 Hz)
    float myDcOut[2];
    float myDcPole;
    // A catch-up's fade: the gain 0..1 and its change per sample (down to 0 before the
    // jump, back up to 1 after it).
    float myFade;
    float myFadeStep;
    Stats myStats;
};

#endif
