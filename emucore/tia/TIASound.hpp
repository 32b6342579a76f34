#ifndef TIASOUND_HPP
#define TIASOUND_HPP

#include "bspf.hpp"

// Synthesiser of the TIA's two sound channels. Each channel is a frequency divider
// (AUDF) clocking a 4-bit (P4) and a 5-bit (P5) shift register combined as AUDC
// selects; the channel's level is P4 bit 3, scaled by AUDV. Synthesis runs at the
// tick rate (TIA sound clocks per second) and is resampled to the output rate with
// an integer accumulator. Samples are unsigned 8-bit, mono or interleaved stereo.
//
// Not thread-safe: the owner serialises access (SoundSDL holds SDL's audio lock).
class TIASound
{
  public:
    TIASound(uInt32 outputRate = 31400, uInt32 tickRate = 31400, uInt32 channels = 1);
    virtual ~TIASound() = default;

    // Shift registers back to 1, registers and divider limits to 0. The divider
    // counts keep running so a reset does not restart a pulse.
    void reset();

    void setOutputRate(uInt32 rate) { myOutputRate = rate; }
    void setTickRate(uInt32 rate) { myTickRate = rate; }
    // 2 selects stereo, anything else mono.
    void setChannels(uInt32 channels) { myChannels = (channels == 2) ? 2 : 1; }
    // Clipping centres the output on 128 (unsigned 8-bit silence); without it
    // samples start at 0.
    void setClipVolume(bool clip) { myBias = clip ? 128 : 0; }
    // Percent 0..100; larger values are ignored.
    void setVolume(uInt32 percent) { if(percent <= 100) myVolumePercentage = percent; }

    // Address 0x15..0x1A = AUDC0, AUDC1, AUDF0, AUDF1, AUDV0, AUDV1; others ignored.
    void setRegister(uInt16 address, uInt8 value);
    uInt8 getRegister(uInt16 address) const;

    // Writes n sample frames (n bytes mono, 2n bytes stereo, channel 0 first).
    // With an output or tick rate of 0 nothing can be synthesised: the frames are
    // silence (the bias level) and the generators stand still.
    void generateSamples(uInt8* buffer, uInt32 n);

    // One TIA sound clock (two per scanline): each channel's divider counts, and its
    // generator steps on the divider's pulse. generateSamples is built on it; the
    // band-limited output (SoundStream) clocks the chip itself.
    void tick()
    {
      if(++myDividerCount0 > myDividerLimit0)
      {
        myDividerCount0 = 0;
        stepGenerator(myAUDC0, myP4_0, myP5_0);
      }
      if(++myDividerCount1 > myDividerLimit1)
      {
        myDividerCount1 = 0;
        stepGenerator(myAUDC1, myP4_1, myP5_1);
      }
    }
    // A channel's output in volume steps, 0..15: AUDV while P4 bit 3 is set, else 0.
    uInt8 level0() const { return (myP4_0 & 8) ? myAUDV0 : 0; }
    uInt8 level1() const { return (myP4_1 & 8) ? myAUDV1 : 0; }

    uInt32 outputRate() const { return myOutputRate; }
    uInt32 tickRate() const { return myTickRate; }
    uInt32 channels() const { return myChannels; }
    uInt32 volume() const { return myVolumePercentage; }
    bool clipVolume() const { return myBias != 0; }

  private:
    // One divider pulse of a channel's generator.
    static void stepGenerator(uInt8 audc, uInt8& p4, uInt8& p5);

    uInt8 myAUDC0, myAUDC1;
    uInt8 myAUDF0, myAUDF1;
    uInt8 myAUDV0, myAUDV1;
    uInt32 myDividerLimit0, myDividerCount0;
    uInt32 myDividerLimit1, myDividerCount1;
    uInt8 myP4_0, myP4_1;
    uInt8 myP5_0, myP5_1;
    uInt32 myOutputRate;
    uInt32 myTickRate;
    uInt32 myChannels;
    // Output rate added per tick, tick rate taken per frame. It may be left at or
    // above the tick rate when a call ends mid-tick; the next call first emits those
    // owed frames, so splitting a stream into calls does not change it. 64 bits so
    // that no pair of 32-bit rates can overflow it.
    Int64 myAccumulator;
    uInt32 myVolumePercentage;
    uInt8 myBias;
};

#endif
