// The program's sound path measured headless, as the runner's --wav writes it: our own
// test programs played through StreamSound with their frames shown at a steady pace to
// a device taking 512-frame requests at 48 kHz.
#include "StreamSound.hpp"

#include "Console.hpp"
#include "HostSession.hpp"
#include "MediaSource.hpp"
#include "OSystemHeadless.hpp"
#include "PacedCapture.hpp"
#include "SoundAnalysis.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRate = 48000.0;
constexpr uInt32 kFragment = 512;
constexpr double kChip = SoundStream::kNtscChipClock;

Sound* makeStreamSound(OSystem& host)
{
  return new StreamSound(&host, uInt32(kRate), kFragment);
}

struct Played
{
  std::vector<int16_t> samples;
  SoundStream::Stats stats;
  string format;
};

Played play(const string& rom, uInt32 frames, double pace = 60.0)
{
  Played out;
  HostSession session(new OSystemHeadless(makeStreamSound));
  EXPECT_TRUE(session.openOutputs());
  OSystem& host = session.host();
  if(!host.createConsole(testpaths::rom(rom)))
  {
    ADD_FAILURE() << "no console for " << rom;
    return out;
  }
  StreamSound& sound = static_cast<StreamSound&>(host.sound());
  PacedCapture capture(sound, pace, kFragment);
  MediaSource& media = host.console().mediaSource();
  for(uInt32 f = 0; f < frames; ++f)
  {
    media.emulateFrame();
    capture.frameShown();
  }
  out.samples = capture.samples();
  out.stats = sound.stream().stats();
  out.format = host.console().properties().get(Properties::Display_Format);
  return out;
}

// The sweep program: segment s of 64 frames starts at frame 64 s; its sound reaches the
// output a fill later. Measure from 0.15 s into the segment.
constexpr uInt32 kSegmentFrames = 64;
size_t segmentStart(int s)
{
  return size_t(s) * kSegmentFrames * 800 + 7200;
}
constexpr size_t kSegmentUsable = 64 * 800 - 7200 - 2400;

const Played& sweep()
{
  static const Played played = play("sound_sweep", 64 * kSegmentFrames + 10);
  return played;
}

}  // namespace

TEST(StreamSoundTest, SquareWavesHaveTheChipsPitchAndNoAliasing)
{
  const Played& p = sweep();
  ASSERT_GE(p.samples.size(), segmentStart(32));
  double worst = -1000.0;
  for(int audf = 0; audf < 32; ++audf)
  {
    const double ideal = kChip / (2.0 * (audf + 1));
    const size_t from = segmentStart(audf);
    if(audf == 0 || audf == 15 || audf == 31)
    {
      const double f = soundanalysis::pitch(p.samples, from, kSegmentUsable, kRate);
      EXPECT_NEAR(f / ideal, 1.0, 0.0005) << "AUDF " << audf << ": " << f << " Hz, ideal " << ideal;
      std::cout << "[ info ] AUDC 4 / AUDF " << audf << ": " << f << " Hz (ideal " << ideal << ")\n";
    }
    const double off = soundanalysis::offHarmonicDb(p.samples, from, 15, kRate, ideal);
    EXPECT_LT(off, -40.0) << "AUDF " << audf;
    worst = std::max(worst, off);
  }
  std::cout << "[ info ] worst energy off the harmonics over AUDF 0..31: " << worst << " dB\n";
}

namespace {

// The documented counters of one channel, written out on their own: the output is bit
// 3 of a 4-bit shift register (P4) that each divider pulse shifts as AUDC selects,
// from a 4-bit LFSR (x^4 + x^3 + 1), a 5-bit one (P5, x^5 + x^3 + 1, gating or feeding
// P4), the two chained into 9 bits (x^9 + x^5 + 1), a toggle (divide by 2) or a
// complementing shift (divide by 6: 3 high, 3 low).
class Counters
{
  public:
    // The registers as a program may leave them (P5 never all zero).
    Counters(int audc, int p4, int p5) : myAudc(audc), myP4(p4), myP5(p5) {}

    int pulse()
    {
      switch(myAudc)
      {
        case 0: case 11: shift(1); break;
        case 1: poly4(); break;
        case 2: if(clock5() && (myP5 & 0x0F) == 8) poly4(); break;
        case 3: if(clock5() && (myP5 & 0x10)) poly4(); break;
        case 4: case 5: toggle(); break;
        case 6: if(clock5() && (myP5 & 0x0F) == 8) toggle(); break;
        case 7: if(clock5() && (myP5 & 0x10)) toggle(); break;
        case 8:
        {
          // P5 feeds P4: together one 9-bit register, fed back from stages 5 and 9.
          const int out = (myP5 >> 4) & 1;
          myP5 = ((myP5 << 1) | (((myP5 >> 4) ^ (myP4 >> 3)) & 1)) & 0x1F;
          shift(out);
          break;
        }
        case 9: { const int out = (myP5 >> 4) & 1; clock5(); shift(out); break; }
        case 10:
        {
          const int old = myP5;
          if(clock5() && (myP5 & 0x0F) == 8)
            shift((old >> 3) & 1);
          break;
        }
        case 12: case 13: div6(); break;
        case 14: if(clock5() && (myP5 & 0x0F) == 8) div6(); break;
        default: if(clock5() && (myP5 & 0x10)) div6(); break;
      }
      return (myP4 >> 3) & 1;
    }

  private:
    void shift(int in) { myP4 = ((myP4 << 1) | in) & 0xFF; }
    void poly4() { shift(((myP4 >> 3) ^ (myP4 >> 2)) & 1); if((myP4 & 0x0F) == 0) myP4 = 1; }
    void toggle() { shift(~myP4 & 1); }
    void div6()
    {
      const int in = ((myP4 & 4) == 0 && (myP4 & 7) != 0) ? 1 : 0;
      myP4 = (((~myP4 & 0xFF) << 1) | in) & 0xFF;
    }
    bool clock5()
    {
      myP5 = ((myP5 << 1) | (((myP5 >> 4) ^ (myP5 >> 2)) & 1)) & 0x1F;
      return true;
    }

    int myAudc;
    int myP4, myP5;
};

// Whether `bits` is a stretch of what the counters make for AUDC, from some state of P4
// (which AUDC the program had before decides it; P5's phase is any rotation).
bool fromCounters(int audc, const std::vector<int>& bits)
{
  for(int p4 = 0; p4 < 16; ++p4)
  {
    Counters c(audc, p4, 1);
    std::vector<int> reference(bits.size() + 1200);
    for(int& b : reference)
      b = c.pulse();
    for(size_t at = 0; at + bits.size() <= reference.size(); ++at)
      if(std::equal(bits.begin(), bits.end(), reference.begin() + long(at)))
        return true;
  }
  return false;
}

// Reads one bit a divider pulse from the output: the pulses lie `cell` samples apart;
// each boundary is a step up, a step down or nothing.
std::vector<int> decode(const std::vector<int16_t>& s, size_t from, size_t count, double cell,
                        double threshold)
{
  const std::vector<double> edges = soundanalysis::steps(s, from, count, threshold);
  std::vector<int> bits;
  if(edges.size() < 2)
    return bits;
  double boundary = edges[0];
  int level = soundanalysis::stepSize(s, boundary, 8) > 0 ? 1 : 0;
  size_t next = 1;
  bits.push_back(level);
  while(boundary + cell + 12 < double(from + count))
  {
    boundary += cell;
    // Follow the edges where there are some, so a rate skew cannot add up.
    if(next < edges.size() && std::fabs(edges[next] - boundary) < cell / 4)
      boundary = edges[next++];
    const double d = soundanalysis::stepSize(s, boundary, 8);
    if(d > threshold)
      level = 1;
    else if(d < -threshold)
      level = 0;
    bits.push_back(level);
  }
  return bits;
}

}  // namespace

TEST(StreamSoundTest, EachDistortionPlaysTheDocumentedCounters)
{
  const Played& p = sweep();
  // AUDF 31: a pulse every 32 chip clocks.
  const double cell = 32.0 * kRate / kChip;
  const double stepAt15 = 15 * SoundStream::kStepAmplitude / 2;  // the player's default level
  for(int audc = 0; audc < 16; ++audc)
  {
    const size_t from = segmentStart(32 + audc);
    const std::vector<int> bits = decode(p.samples, from, kSegmentUsable, cell, stepAt15 / 2);
    if(audc == 0 || audc == 11)
    {
      EXPECT_LE(bits.size(), 1u) << "AUDC " << audc << " holds its level, no steps";
      continue;
    }
    // Longer than the longest period (511 pulses of the 9-bit register).
    ASSERT_GT(bits.size(), 600u) << "AUDC " << audc;
    EXPECT_TRUE(fromCounters(audc, bits)) << "AUDC " << audc;
  }
}

TEST(StreamSoundTest, VolumeStepsAreEqualAndFullVolumeIsLoud)
{
  const Played& p = sweep();
  const double cell = 32.0 * kRate / kChip;
  const double unit = SoundStream::kStepAmplitude / 2;  // a step at the default level 50
  for(int audv = 1; audv < 16; ++audv)
  {
    const size_t from = segmentStart(48 + audv);
    const std::vector<double> edges = soundanalysis::steps(p.samples, from, kSegmentUsable, unit / 2);
    ASSERT_GT(edges.size(), 100u) << "AUDV " << audv;
    double sum = 0.0;
    for(double e : edges)
      sum += std::fabs(soundanalysis::stepSize(p.samples, e, 8));
    EXPECT_NEAR(sum / edges.size(), audv * unit, 0.01 * audv * unit) << "AUDV " << audv;
    // Edges only at pulses: the square wave's half period.
    EXPECT_NEAR((edges.back() - edges.front()) / (edges.size() - 1), cell, 0.01 * cell);
  }
}

TEST(StreamSoundTest, ScanlineSamplePlayerStepsAtItsScanlineTimes)
{
  // One step a scanline, 16 to the staircase: with every step at its scanline's time the
  // staircase is exactly periodic, with its fundamental at pace x lines / 16.
  for(int lines : { 262, 263, 291 })
  {
    const Played p = play("sound_player" + std::to_string(lines), 150);
    const double f0 = 60.0 * lines / 16.0;
    const size_t from = 48000;
    const double f = soundanalysis::pitch(p.samples, from, 65536, kRate);
    EXPECT_NEAR(f / f0, 1.0, 0.0005) << lines << " lines: " << f << " Hz";
    EXPECT_LT(soundanalysis::offHarmonicDb(p.samples, from, 16, kRate, f0), -40.0) << lines << " lines";
    EXPECT_EQ(p.stats.lateWrites + p.stats.skippedWrites, 0u);
  }
}

TEST(StreamSoundTest, TenMinutesOfEveryFrameLengthDropNothing)
{
  // 36000 frames shown at 60 per second: every write plays at its time, and the fill
  // stays within a frame of its target. (A PAL program is shown at the same pace.)
  for(int lines : { 262, 263, 291, 312 })
  {
    const uInt32 frames = (lines == 312) ? 3600 : 36000;
    const Played p = play("sound_player" + std::to_string(lines), frames);
    const SoundStream::Stats& st = p.stats;
    EXPECT_GE(st.writes, uInt64(frames - 1) * lines) << lines;
    EXPECT_EQ(st.skippedWrites, 0u) << lines;
    EXPECT_EQ(st.lateWrites, 0u) << lines;
    EXPECT_EQ(st.catchUps, 0u) << lines;
    EXPECT_EQ(st.underruns, 0u) << lines;
    EXPECT_LT(st.maxFill, 0.025 + 1.0 / 60 + 0.002) << lines;
    EXPECT_GT(st.minFill, double(kFragment) / kRate) << lines;
    EXPECT_NEAR(st.ratio, 1.0, 0.001) << lines;
    EXPECT_EQ(p.samples.size(), size_t(std::ceil(frames * kRate / 60.0 / kFragment)) * kFragment);
  }
}

TEST(StreamSoundTest, PalProgramsKeepThePalClockAtEitherPace)
{
  for(double pace : { 50.0, 60.0 })
  {
    const Played p = play("sound_player312", 600, pace);
    EXPECT_EQ(p.format, "PAL");
    const double f0 = pace * 312 / 16.0;
    const double f = soundanalysis::pitch(p.samples, 48000, 65536, kRate);
    EXPECT_NEAR(f / f0, 1.0, 0.0005) << pace;
    EXPECT_EQ(p.stats.lateWrites + p.stats.skippedWrites + p.stats.catchUps, 0u) << pace;
  }
}
