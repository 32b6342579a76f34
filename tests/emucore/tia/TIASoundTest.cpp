#include "TIASound.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uInt16 AUDC0 = 0x15, AUDC1 = 0x16, AUDF0 = 0x17, AUDF1 = 0x18,
                 AUDV0 = 0x19, AUDV1 = 0x1A;

std::vector<uInt8> generate(TIASound& s, uInt32 frames)
{
  std::vector<uInt8> out(frames * s.channels(), 0xEE);
  s.generateSamples(out.data(), frames);
  return out;
}

// Channel 0 alone at full volume, one frame per tick: 128 (low) or 188 (high).
std::vector<bool> levels(uInt8 audc, uInt8 audf, uInt32 skip, uInt32 frames)
{
  TIASound s(31400, 31400, 1);
  s.setRegister(AUDC0, audc);
  s.setRegister(AUDF0, audf);
  s.setRegister(AUDV0, 15);
  generate(s, skip);
  std::vector<bool> high;
  for(uInt8 v: generate(s, frames))
  {
    EXPECT_TRUE(v == 128 || v == 188) << int(v);
    high.push_back(v == 188);
  }
  return high;
}

// Smallest p with seq[i] == seq[i + p] everywhere in the window.
size_t period(const std::vector<bool>& seq)
{
  for(size_t p = 1; p < seq.size() / 2; ++p)
  {
    bool ok = true;
    for(size_t i = 0; ok && i + p < seq.size(); ++i)
      ok = seq[i] == seq[i + p];
    if(ok)
      return p;
  }
  return 0;
}

}  // namespace

TEST(TIASoundTest, RegistersAreMaskedAndReadBack)
{
  struct Case { uInt16 addr; uInt8 written; uInt8 read; };
  const Case cases[] = {
    { AUDC0, 0xFF, 0x0F }, { AUDC1, 0xA7, 0x07 }, { AUDF0, 0xFF, 0x1F },
    { AUDF1, 0x35, 0x15 }, { AUDV0, 0xF3, 0x03 }, { AUDV1, 0x1C, 0x0C },
  };
  TIASound s;
  for(const Case& c: cases)
    s.setRegister(c.addr, c.written);
  for(const Case& c: cases)
    EXPECT_EQ(s.getRegister(c.addr), c.read) << std::hex << c.addr;

  s.setRegister(0x14, 0xFF);
  s.setRegister(0x1B, 0xFF);
  EXPECT_EQ(s.getRegister(0x14), 0);
  EXPECT_EQ(s.getRegister(0x1B), 0);
  EXPECT_EQ(s.getRegister(AUDC0), 0x0F);  // neighbours untouched

  s.reset();
  for(const Case& c: cases)
    EXPECT_EQ(s.getRegister(c.addr), 0);
}

// The generator's output repeats with the period of its shift registers, counted
// in divider pulses; the number of high pulses per period follows from the
// polynomials (8 of 15 for a maximal 4-bit register, 256 of 511 for 9 bits...).
TEST(TIASoundTest, EachDistortionRepeatsWithItsPeriod)
{
  struct Case { uInt8 audc; size_t period; int highs; };  // highs < 0: not checked
  const Case cases[] = {
    { 0, 1, 1 },   { 1, 15, 8 },    { 2, 465, -1 }, { 3, 465, -1 },
    { 4, 2, 1 },   { 5, 2, 1 },     { 6, 31, -1 },  { 7, 31, -1 },
    { 8, 511, 256 }, { 9, 31, 16 }, { 10, 31, -1 }, { 11, 1, 1 },
    { 12, 6, 3 },  { 13, 6, 3 },    { 14, 93, -1 }, { 15, 93, -1 },
  };
  for(const Case& c: cases)
  {
    const std::vector<bool> seq = levels(c.audc, 0, 1000, 3 * 511);
    EXPECT_EQ(period(seq), c.period) << "AUDC " << int(c.audc);
    if(c.highs >= 0)
    {
      int highs = 0;
      for(size_t i = 0; i < c.period; ++i)
        highs += seq[i];
      EXPECT_EQ(highs, c.highs) << "AUDC " << int(c.audc);
    }
  }
}

TEST(TIASoundTest, DividerStretchesThePatternByAudfPlusOne)
{
  for(uInt8 audc: { 1, 4, 8, 12 })
    for(uInt8 audf: { 1, 5, 31 })
    {
      const std::vector<bool> base = levels(audc, 0, 1000, 600);
      // A pulse comes on every (AUDF + 1)th tick and shows from that tick's frame
      // on; skipping one frame less than a whole number of pulses aligns the runs.
      const std::vector<bool> slow =
          levels(audc, audf, 1000 * (audf + 1) - 1, 600 * (audf + 1));
      std::vector<bool> steps;
      for(size_t i = 0; i < slow.size(); i += audf + 1)
      {
        for(size_t k = 1; k <= audf; ++k)
          ASSERT_EQ(slow[i + k], slow[i]) << int(audc) << "/" << int(audf) << " @" << i;
        steps.push_back(slow[i]);
      }
      EXPECT_EQ(period(steps), period(base)) << int(audc) << "/" << int(audf);
    }
}

TEST(TIASoundTest, PulsePatternsFromReset)
{
  // AUDC 0 and 11: bit 3 is filled with ones within 4 pulses and stays there.
  for(uInt8 audc: { 0, 11 })
    for(uInt8 audf: { 0, 2, 31 })
    {
      const std::vector<bool> seq = levels(audc, audf, 0, 40 * (audf + 1));
      for(size_t i = 4 * (audf + 1); i < seq.size(); ++i)
        ASSERT_TRUE(seq[i]) << int(audc) << "/" << int(audf) << " @" << i;
    }

  // AUDC 4, AUDF 0: alternates every sample.
  const std::vector<bool> square = levels(4, 0, 0, 64);
  for(size_t i = 4; i < square.size(); ++i)
    EXPECT_NE(square[i], square[i - 1]) << i;

  // AUDC 12, AUDF 0: three high, three low (two level changes in every six).
  const std::vector<bool> six = levels(12, 0, 0, 60);
  for(size_t i = 12; i + 6 < six.size(); ++i)
  {
    EXPECT_NE(six[i], six[i + 3]) << i;
    int changes = 0;
    for(size_t k = 0; k < 6; ++k)
      changes += six[i + k] != six[i + k + 1];
    EXPECT_EQ(changes, 2) << i;
  }
}

TEST(TIASoundTest, AmplitudeFollowsVolumeAndPercentage)
{
  struct Case { uInt8 audv; uInt32 percent; uInt8 amplitude; };
  const Case cases[] = {
    { 15, 100, 60 }, { 15, 50, 30 }, { 1, 30, 1 }, { 1, 20, 0 }, { 0, 100, 0 }, { 7, 100, 28 },
  };
  for(const Case& c: cases)
  {
    TIASound s;
    s.setVolume(c.percent);
    s.setRegister(AUDC0, 0);  // constant high after 4 pulses
    s.setRegister(AUDV0, c.audv);
    generate(s, 8);
    EXPECT_EQ(generate(s, 1)[0], 128 + c.amplitude) << int(c.audv) << " at " << c.percent;
  }
}

TEST(TIASoundTest, MonoSumsStereoSplitsAndClippingSetsTheBias)
{
  TIASound s;
  s.setRegister(AUDC0, 0);
  s.setRegister(AUDC1, 0);
  s.setRegister(AUDV0, 15);
  s.setRegister(AUDV1, 15);
  generate(s, 8);
  EXPECT_EQ(generate(s, 1)[0], 248);
  s.setClipVolume(false);
  EXPECT_EQ(generate(s, 1)[0], 120);
  EXPECT_FALSE(s.clipVolume());

  // Stereo: two bytes per frame, channel 0 first.
  s.setClipVolume(true);
  s.setChannels(2);
  s.setRegister(AUDV1, 5);
  const std::vector<uInt8> st = generate(s, 3);
  EXPECT_EQ(st, (std::vector<uInt8>{ 188, 148, 188, 148, 188, 148 }));

  // Channel 1 low: silent at bias level, channel 0 unaffected.
  s.setRegister(AUDV1, 0);
  EXPECT_EQ(generate(s, 1), (std::vector<uInt8>{ 188, 128 }));

  s.setChannels(3);
  EXPECT_EQ(s.channels(), 1u);
  EXPECT_EQ(generate(s, 2).size(), 2u);
}

TEST(TIASoundTest, VolumeAboveHundredIsIgnored)
{
  TIASound s;
  s.setVolume(40);
  s.setVolume(101);
  EXPECT_EQ(s.volume(), 40u);
  s.setVolume(100);
  EXPECT_EQ(s.volume(), 100u);
}

TEST(TIASoundTest, ZeroFramesWritesNothing)
{
  TIASound s;
  uInt8 b = 0x55;
  s.generateSamples(&b, 0);
  EXPECT_EQ(b, 0x55);
}

// 22050 Hz out of 31400 ticks: frame j (from 1) is emitted on tick ceil(j * 31400
// / 22050), where the accumulator first reaches the tick rate. A reference at equal
// rates emits every tick, so it tells which tick each frame came from.
TEST(TIASoundTest, DownsamplingPicksTheTickWhereTheAccumulatorReaches)
{
  auto setup = [](TIASound& s) {
    s.setRegister(AUDC0, 8);   // 511-pulse pattern: a wrong tick shows
    s.setRegister(AUDV0, 15);
    s.setRegister(AUDC1, 1);
    s.setRegister(AUDF1, 3);
    s.setRegister(AUDV1, 8);
  };
  TIASound ref(31400, 31400, 1), down(22050, 31400, 1);
  setup(ref);
  setup(down);
  const std::vector<uInt8> r = generate(ref, 2 * 31400 + 10);

  // Uneven chunks; the second second starts where 22050 frames used up 31400 ticks.
  std::vector<uInt8> d;
  for(uInt32 chunk: { 1u, 511u, 7000u, 14538u, 22050u })
  {
    const std::vector<uInt8> part = generate(down, chunk);
    d.insert(d.end(), part.begin(), part.end());
  }
  ASSERT_EQ(d.size(), 2u * 22050u);
  for(uInt64 j = 1; j <= d.size(); ++j)
  {
    const uInt64 tick = (j * 31400 + 22049) / 22050;
    ASSERT_EQ(d[j - 1], r[tick - 1]) << "frame " << j << " tick " << tick;
  }
}

// Upsampling emits several frames per tick; a call may end between them. The next
// call must continue the same stream, not insert an extra tick.
TEST(TIASoundTest, SplittingIntoCallsDoesNotChangeTheStream)
{
  auto setup = [](TIASound& s) {
    s.setRegister(AUDC0, 4);
    s.setRegister(AUDF0, 2);
    s.setRegister(AUDV0, 15);
    s.setRegister(AUDC1, 8);
    s.setRegister(AUDV1, 10);
  };
  for(uInt32 out: { 44100u, 48000u, 22050u, 31400u })
  {
    TIASound whole(out, 31400, 2), parts(out, 31400, 2);
    setup(whole);
    setup(parts);
    const std::vector<uInt8> w = generate(whole, 9000);
    std::vector<uInt8> p;
    for(uInt32 chunk: { 1u, 2u, 3u, 511u, 512u, 1u, 4000u, 3970u })
    {
      const std::vector<uInt8> part = generate(parts, chunk);
      p.insert(p.end(), part.begin(), part.end());
    }
    EXPECT_EQ(p, w) << out;
  }
}

TEST(TIASoundTest, ZeroRateGivesSilenceInsteadOfHanging)
{
  for(uInt32 outRate: { 0u, 44100u })
  {
    const uInt32 tickRate = outRate ? 0 : 31400;
    TIASound s(outRate, tickRate, 2);
    s.setRegister(AUDC0, 0);
    s.setRegister(AUDV0, 15);
    s.setRegister(AUDC1, 0);
    s.setRegister(AUDV1, 15);
    EXPECT_EQ(generate(s, 4), std::vector<uInt8>(8, 128));
    s.setClipVolume(false);
    EXPECT_EQ(generate(s, 4), std::vector<uInt8>(8, 0));

    // The generators stood still: with a valid rate, the constant level needs its
    // usual 4 pulses from reset.
    s.setClipVolume(true);
    s.setOutputRate(31400);
    s.setTickRate(31400);
    const std::vector<uInt8> v = generate(s, 5);
    EXPECT_EQ(v[0], 128);
    EXPECT_EQ(v[8], 188);
  }
}

TEST(TIASoundTest, ResetKeepsTheDividerCountsRunning)
{
  // AUDC 4 with AUDF 3 toggles every 4 ticks. Two ticks into a pulse, a reset and
  // re-programming continue the count: the next step comes 2 ticks later, not 4.
  auto program = [](TIASound& s) {
    s.setRegister(AUDC0, 4);
    s.setRegister(AUDF0, 3);
    s.setRegister(AUDV0, 15);
  };
  TIASound fresh, reused;
  program(fresh);
  program(reused);
  generate(reused, 6);
  reused.reset();
  program(reused);
  const std::vector<uInt8> a = generate(fresh, 64);
  const std::vector<uInt8> b = generate(reused, 64);
  // Same shift-register history from reset, pulses shifted by 2 ticks.
  for(size_t i = 0; i + 2 < a.size(); ++i)
    ASSERT_EQ(b[i], a[i + 2]) << i;
}
