#ifndef BANDLIMITEDSTEPS_HPP
#define BANDLIMITEDSTEPS_HPP

#include "bspf.hpp"

// Turns a piecewise-constant signal (the TIA's output: levels that change at chip
// clocks and at volume writes) into output samples without aliasing. Each level change
// is added as a band-limited step at its exact (fractional) output time; reading
// integrates the steps. The step is the integral of a Kaiser-windowed sinc cut off at
// 0.42 of the output rate: at 48 kHz it passes up to ~17 kHz and stops everything from
// 24 kHz on by more than 70 dB, so harmonics above the output's Nyquist frequency
// cannot fold back into the audible band.
//
// Levels are integers; every phase of the step sums to exactly kUnit, so the integrated
// level is exact once a step has passed and never drifts.
class BandLimitedSteps
{
  public:
    // Output samples a step spreads over; its centre lies kDelay samples after the time
    // it was added at.
    static constexpr int kWidth = 32;
    static constexpr int kDelay = kWidth / 2;
    // Sub-sample positions of a step (a step time is rounded to 1/kPhases of a sample).
    static constexpr int kPhases = 512;
    // One level unit in the integrated output.
    static constexpr int kUnitShift = 15;
    static constexpr Int32 kUnit = Int32(1) << kUnitShift;
    // Most samples one read may take.
    static constexpr uInt32 kMaxRead = 256;

    BandLimitedSteps();

    // A change of `delta` levels at `time` output samples after the next sample to be
    // read (0 <= time < kMaxRead).
    void addStep(double time, Int32 delta)
    {
      const Int32 whole = Int32(time * kPhases + 0.5);
      const uInt32 index = uInt32(whole / kPhases);
      const Int32* taps = ourKernel.taps[whole % kPhases];
      Int32* to = myDeltas + index;
      for(int k = 0; k < kWidth; ++k)
        to[k] += delta * taps[k];
    }

    // Takes n (<= kMaxRead) samples: the running level in kUnit per level.
    void read(Int32* out, uInt32 n);

    // Level 0, no steps pending.
    void clear();

    // The running level the next read starts from, in kUnit per level.
    Int32 level() const { return myLevel; }

  private:
    struct Kernel
    {
      Kernel();
      Int32 taps[kPhases][kWidth];
    };
    static const Kernel ourKernel;

    // Differences still to be integrated, indexed from the next sample to be read.
    Int32 myDeltas[kMaxRead + kWidth];
    Int32 myLevel;
};

#endif
