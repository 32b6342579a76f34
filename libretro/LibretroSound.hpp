#ifndef LIBRETROSOUND_HPP
#define LIBRETROSOUND_HPP

#include "NullSound.hpp"
#include "TIASound.hpp"

#include <vector>

// The libretro core's sound output: no device and no queue. It keeps the registers and
// the state record as the runner's silent output does (so states move freely between
// the two) and synthesises as it goes: each register write first runs the synthesiser
// up to the write's cycle, one sample per TIA sound tick (38 CPU cycles: two a
// scanline), so the samples of a frame are exactly the chip's output at its own rate
// (31,399.5 Hz NTSC, 31,113 Hz PAL); the frontend resamples that to its device.
// takeFrame() runs up to the end of the frame and hands the frame's samples over as
// signed 16-bit stereo pairs for the batch callback.
class LibretroSound : public NullSound
{
  public:
    // CPU cycles per sound tick (the TIA's audio clock is the colour clock / 114).
    static constexpr uInt32 kCyclesPerTick = 38;

    explicit LibretroSound(OSystem* osystem);
    ~LibretroSound() override;

    void shiftCycleBase(int delta) override;
    void setChannels(uInt32 channels) override;
    void open() override;
    void registerWrite(uInt16 addr, uInt8 value, Int32 cycle) override;
    void setVolume(uInt32 percent) override;
    bool load(Deserializer& in) override;

    // Synthesises up to `cycle` (the bus cycle counter at the end of the frame) and
    // returns the frames produced since the last call: `frames` stereo pairs.
    const Int16* takeFrame(Int32 cycle, std::size_t& frames);
    // The next tick falls at `cycle` (after a state load moved the bus counter).
    void restartAt(Int32 cycle) { myNextTick = cycle; }

  private:
    // Runs the synthesiser over every tick before `cycle`.
    void runUpTo(Int64 cycle);

    TIASound mySynth;
    // The cycle of the next tick, in the bus counter's current base.
    Int64 myNextTick;
    std::vector<uInt8> myRaw;      // the synthesiser's unsigned 8-bit samples
    std::vector<Int16> myFrame;    // the frame's samples, stereo pairs
    std::vector<Int16> myTaken;    // the last frame handed over
};

#endif
