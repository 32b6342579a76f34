#include "SoundStream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr uInt16 AUDC0 = 0x15, AUDF0 = 0x17, AUDV0 = 0x19;
constexpr Int32 kFrameCycles = 262 * 76;
constexpr uInt32 kFragment = 512;
constexpr double kRate = 48000.0;

// Drives a stream as a host does: frames arrive `framesPerSecond` a second of the
// device's clock, each with a write every 76 cycles (a per-scanline player), and the
// device takes a fragment every 512 / 48000 s. Runs for `seconds`.
struct Host
{
  SoundStream stream;
  double framesPerSecond = 60.0;
  double now = 0.0;          // device seconds
  uInt64 frames = 0;
  uInt64 requests = 0;
  std::vector<Int16> out;
  bool player = true;        // frames write AUDV0 every scanline

  Host() { stream.configure(uInt32(kRate), 1, kFragment); }

  // As the TIA does it: the counter is rewound (the last frame ends) as the next frame
  // begins, then that frame's writes come.
  void frame()
  {
    if(frames != 0)
      stream.shiftCycleBase(-kFrameCycles);
    for(Int32 c = 10; player && c < kFrameCycles; c += 76)
      stream.registerWrite(AUDV0, uInt8(c / 76), c);
    ++frames;
  }
  void request()
  {
    std::vector<Int16> piece(kFragment);
    stream.pull(piece.data(), kFragment);
    out.insert(out.end(), piece.begin(), piece.end());
    ++requests;
  }
  // Frames and requests in the order of their times; either side may stand still.
  void run(double seconds, bool emulating = true, bool playing = true)
  {
    const double end = now + seconds;
    for(;;)
    {
      const double nextFrame = emulating ? frames / framesPerSecond : 1e300;
      const double nextRequest = playing ? requests * kFragment / kRate : 1e300;
      const double next = std::min(nextFrame, nextRequest);
      if(next >= end)
        break;
      if(nextFrame <= nextRequest)
        frame();
      else
        request();
    }
    // The side that stood still starts again from now.
    if(!emulating)
      frames = uInt64(std::ceil(end * framesPerSecond));
    if(!playing)
      requests = uInt64(std::ceil(end * kRate / kFragment));
    now = end;
  }
};

}  // namespace

// The device's clock and the frames' pacing disagree by 0.3 %: the rate follows it
// without a catch-up or a gap, and the fill stays near its target.
TEST(SoundStreamTest, RateFollowsADriftOfThePaceWithinHalfAPercent)
{
  for(double drift : { 1.003, 0.997 })
  {
    Host h;
    h.framesPerSecond = 60.0 * drift;
    // (Its first frames may come too late for the first requests, by the phase at
    // which they start.)
    h.run(1.0);
    const uInt32 atStart = h.stream.stats().underruns;
    EXPECT_LE(atStart, 1u);
    h.run(600.0);
    const SoundStream::Stats& st = h.stream.stats();
    EXPECT_EQ(st.catchUps, 0u) << drift;
    EXPECT_EQ(st.underruns, atStart) << drift;
    EXPECT_EQ(st.skippedWrites + st.lateWrites, 0u) << drift;
    EXPECT_NEAR(st.ratio, drift, 0.0005) << drift;
    EXPECT_LT(st.maxFill, 2 * h.stream.targetFill()) << drift;
  }
}

// The emulation stands still (a window drag) while the device plays on: the chip keeps
// sounding as it was, and the writes after the stall play at their times, not late.
TEST(SoundStreamTest, EmulationStallHoldsTheSoundAndResumesInTime)
{
  Host h;
  h.stream.registerWrite(AUDC0, 4, 0);
  h.stream.registerWrite(AUDF0, 5, 0);
  h.run(1.0);
  const size_t before = h.out.size();
  h.run(0.5, false, true);
  const SoundStream::Stats& st = h.stream.stats();
  EXPECT_GT(st.underruns, 0u);
  // Still sounding in the stall: the last level written, AUDC 4 square.
  EXPECT_TRUE(std::any_of(h.out.begin() + long(before) + 12000, h.out.end(),
                          [](Int16 v) { return std::abs(v) > 1000; }));
  const uInt32 underruns = st.underruns;
  h.run(2.0);
  EXPECT_EQ(h.stream.stats().underruns, underruns) << "once going again, no more gaps";
  EXPECT_EQ(st.lateWrites + st.skippedWrites, 0u);
  EXPECT_EQ(st.catchUps, 0u);
}

// The device stands still while the emulation runs on: when it plays again, the stretch
// it missed is skipped once, faded out and in (no click), and it plays on in time.
TEST(SoundStreamTest, DeviceStallIsCaughtUpOnceWithAFade)
{
  Host h;
  h.player = false;
  // A 490 Hz square wave at full volume: a jump in it would click.
  h.stream.registerWrite(AUDC0, 4, 0);
  h.stream.registerWrite(AUDF0, 31, 0);
  h.stream.registerWrite(AUDV0, 15, 0);
  h.run(1.0);
  for(int i = 0; i < 30; ++i)
    h.stream.registerWrite(AUDF0, uInt8(i), 0);
  h.run(0.5, true, false);
  const size_t jump = h.out.size();
  h.run(2.0);
  const SoundStream::Stats& st = h.stream.stats();
  EXPECT_EQ(st.catchUps, 1u);
  EXPECT_GT(st.skippedWrites, 0u);
  EXPECT_EQ(st.lateWrites, 0u);
  EXPECT_LT(std::fabs(st.fill - h.stream.targetFill()), 1.0 / 60 + 0.002);
  // Down to silence over 64 samples, the jump, up again over 64.
  const double peak = 15 * SoundStream::kStepAmplitude * 0.6;  // with the edges' overshoot
  for(int k = 0; k < 128; ++k)
  {
    const double gain = (k < 64) ? (64 - k) / 64.0 : (k - 63) / 64.0;
    EXPECT_LE(std::abs(int(h.out[jump + size_t(k)])), gain * peak + 1) << k;
  }
  EXPECT_GT(*std::max_element(h.out.begin() + long(jump) + 200, h.out.begin() + long(jump) + 2000),
            Int16(10000)) << "playing again";
}
