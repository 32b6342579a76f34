#ifndef LIBRETROSOUND_HPP
#define LIBRETROSOUND_HPP

#include "StreamSound.hpp"

#include <vector>

// The libretro core's sound output: the program's whole sound path (the chip at its own
// clock, band-limited steps, the mix) without a device, pulled once a frame. The
// frontend shows frames at the core's announced rate, so each frame takes that rate's
// share of the output rate's samples (the fraction carried to the next frame), and the
// stream's pace is that rate. Samples go out as signed 16-bit stereo pairs (a mono
// game on both sides) for the batch callback.
class LibretroSound : public StreamSound
{
  public:
    // The rate the core announces and the stream resamples the chip to.
    static constexpr uInt32 kOutputRate = 48000;

    explicit LibretroSound(OSystem* osystem);
    ~LibretroSound() override;

    // Frames the frontend shows per second (the announced rate).
    void setShownRate(double framesPerSecond);
    // One frame's samples: `frames` stereo pairs, valid until the next call.
    const Int16* takeFrame(std::size_t& frames);

  private:
    double myShownRate;
    double myOwed;                 // samples owed, the fraction of one carried over
    std::vector<Int16> myPulled;   // as the stream gives them (mono or stereo)
    std::vector<Int16> myFrame;    // stereo pairs
};

#endif
