#include "SoundSDL.hpp"

#include "Console.hpp"
#include "Deserializer.hpp"
#include "HostSession.hpp"
#include "MediaSource.hpp"
#include "OSystemHeadless.hpp"
#include "Serializer.hpp"
#include "Settings.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The switch and volume a level source hands the callback (the program's are the
// frontend's settings).
bool gSoundOn = true;
int gVolume = 100;
void testLevel(bool& enabled, int& volume)
{
  enabled = gSoundOn;
  volume = gVolume;
}

constexpr uInt16 AUDC0 = 0x15, AUDC1 = 0x16, AUDF0 = 0x17, AUDF1 = 0x18,
                 AUDV0 = 0x19, AUDV1 = 0x1A;
constexpr double kCyclesPerSecond = 1193191.66666667;
constexpr int kRate = 44100;  // what the dummy and disk drivers grant

// The output as the tests drive it: no start delay, and playback held back (the tests
// run the callback themselves) unless it is to play.
class TestSound : public SoundSDL
{
  public:
    explicit TestSound(OSystem& host, bool playing = false) : SoundSDL(&host, 0, playing) {}
};

// The headless host plays through the real SDL output, as the program does.
Sound* makeSdlSound(OSystem& host)
{
  return new TestSound(host, true);
}

// Cycle at which a write lands `samples` output frames after the last write cycle.
Int32 cycleAt(double samples)
{
  return Int32(std::lround(samples / kRate * kCyclesPerSecond));
}

class SoundSDLTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
      // The driver that grants exactly what is asked for.
      setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void SetUp() override
    {
      gSoundOn = true;
      gVolume = 100;
      osystem.setFramerate(60);
      settings.setBool("sound", true);
    }

    // One callback as SDL makes it: the stream starts as silence, lock held.
    std::vector<uInt8> callback(SoundSDL& s, size_t len)
    {
      std::vector<uInt8> stream(len, s.grantedFormat().silence);
      SDL_LockAudio();
      SoundSDL::callback(&s, stream.data(), int(len));
      SDL_UnlockAudio();
      return stream;
    }

    // Raw synthesiser bytes as the callback mixes them at the given SDL volume.
    static std::vector<uInt8> mixed(const std::vector<uInt8>& raw, int volume = 89)
    {
      std::vector<uInt8> out(raw.size(), 0x80);
      SDL_MixAudio(out.data(), raw.data(), Uint32(raw.size()), volume);
      return out;
    }

    static std::vector<uInt8> frames(TIASound& ref, uInt32 n)
    {
      std::vector<uInt8> out(n * ref.channels());
      ref.generateSamples(out.data(), n);
      return out;
    }

    static void append(std::vector<uInt8>& to, const std::vector<uInt8>& more)
    {
      to.insert(to.end(), more.begin(), more.end());
    }

    // Nothing is opened until a test asks: no frame buffer, no sound output.
    HostSession session{ new OSystemHeadless(makeSdlSound) };
    OSystem& osystem = session.host();
    Settings& settings = session.settings();
};

TEST_F(SoundSDLTest, QueueKeepsOrderAcrossWrapAroundAndGrowth)
{
  SoundSDL::RegWriteQueue q;
  EXPECT_EQ(q.capacity(), 512u);
  uInt32 pushed = 0, popped = 0;
  auto push = [&](uInt32 n) {
    for(uInt32 i = 0; i < n; ++i, ++pushed)
      q.push(SoundSDL::RegWrite{ uInt16(pushed), uInt8(pushed), pushed * 0.5 });
  };
  auto pop = [&](uInt32 n) {
    for(uInt32 i = 0; i < n; ++i, ++popped)
    {
      ASSERT_EQ(q.front().addr, uInt16(popped));
      ASSERT_EQ(q.front().delta, popped * 0.5);
      q.pop();
    }
  };
  push(400);
  pop(300);
  push(300);           // wraps around the end of the ring
  EXPECT_EQ(q.capacity(), 512u);
  push(600);           // grows twice while wrapped
  EXPECT_EQ(q.capacity(), 1024u);
  EXPECT_EQ(q.count(), 1000u);
  double expected = 0.0;
  for(uInt32 i = popped; i < pushed; ++i)
    expected += i * 0.5;
  EXPECT_DOUBLE_EQ(q.pendingTime(), expected);
  pop(1000);
  EXPECT_EQ(q.count(), 0u);
  EXPECT_EQ(q.pendingTime(), 0.0);

  q.pop();             // empty: nothing happens
  EXPECT_EQ(q.count(), 0u);
  push(3);
  q.clear();
  EXPECT_EQ(q.count(), 0u);
  push(1);
  EXPECT_EQ(q.front().addr, uInt16(pushed - 1));
}

TEST(SoundSDLQueueDeathTest, FrontOfEmptyQueueStops)
{
  SoundSDL::RegWriteQueue q;
  EXPECT_DEATH(q.front(), "mySize != 0");
}

TEST_F(SoundSDLTest, WritesAreTimedFromCyclesAndDroppedWhileClosed)
{
  TestSound s(osystem);
  s.registerWrite(AUDV0, 15, 1000);
  EXPECT_EQ(s.queuedWrites(), 0u);
  EXPECT_EQ(s.lastWriteCycle(), 0);

  s.open();
  ASSERT_TRUE(s.isOpen());
  s.registerWrite(AUDV0, 15, 11932);
  s.registerWrite(AUDC0, 4, 11932);
  s.registerWrite(AUDF0, 3, 35795);
  EXPECT_EQ(s.queuedWrites(), 3u);
  EXPECT_EQ(s.lastWriteCycle(), 35795);
  EXPECT_NEAR(s.pendingTime(), 35795 / kCyclesPerSecond, 1e-12);

  // A cycle counter rewound by the TIA keeps the distance.
  s.shiftCycleBase(-35795);
  EXPECT_EQ(s.lastWriteCycle(), 0);
  s.registerWrite(AUDV0, 2, 1000);
  EXPECT_NEAR(s.pendingTime(), 36795 / kCyclesPerSecond, 1e-12);

  // The game's rate against the host's rate scales the time.
  s.setFrameRate(50);
  EXPECT_EQ(s.lastWriteCycle(), 0);
  s.reset();
  s.registerWrite(AUDV0, 3, 60000);
  EXPECT_NEAR(s.pendingTime(), 60000 / kCyclesPerSecond * 50 / 60, 1e-12);
}

// A game that never writes a sound register: each frame rebases the last write's cycle
// by the frame's length. Hours of play keep it pinned instead of overflowing.
TEST_F(SoundSDLTest, RebasingWithoutWritesStaysInRange)
{
  TestSound s(osystem);
  s.open();
  ASSERT_TRUE(s.isOpen());
  s.registerWrite(AUDV0, 15, 300);
  for(int frame = 0; frame < 120000; ++frame)  // ~33 minutes of NTSC frames
    s.shiftCycleBase(-19912);
  EXPECT_EQ(s.lastWriteCycle(), Sound::kLongAgoCycle);
  s.shiftCycleBase(INT32_MIN);
  EXPECT_EQ(s.lastWriteCycle(), Sound::kLongAgoCycle);
  s.registerWrite(AUDV0, 3, 1000);
  EXPECT_EQ(s.lastWriteCycle(), 1000);
}

TEST_F(SoundSDLTest, EmptyQueueSynthesisesTheWholeFragment)
{
  TestSound s(osystem);
  s.open();
  ASSERT_TRUE(s.isOpen());
  EXPECT_EQ(s.grantedFormat().freq, kRate);
  EXPECT_EQ(s.grantedFormat().format, AUDIO_U8);
  EXPECT_EQ(s.grantedFormat().silence, 0x80);
  EXPECT_EQ(s.grantedFormat().samples, 512);

  s.registerWrite(AUDC0, 4, 0);
  s.registerWrite(AUDF0, 2, 0);
  s.registerWrite(AUDV0, 15, 0);
  s.registerWrite(AUDC1, 8, 0);
  s.registerWrite(AUDV1, 6, 0);
  TIASound ref(kRate, 31400, 1);
  ref.setRegister(AUDC0, 4); ref.setRegister(AUDF0, 2); ref.setRegister(AUDV0, 15);
  ref.setRegister(AUDC1, 8); ref.setRegister(AUDV1, 6);

  std::vector<uInt8> expected;
  append(expected, frames(ref, 512));
  append(expected, frames(ref, 512));
  std::vector<uInt8> got = callback(s, 512);
  s.shiftCycleBase(1234);
  EXPECT_EQ(s.lastWriteCycle(), 1234);
  append(got, callback(s, 512));       // nothing queued: current registers throughout
  EXPECT_EQ(got, mixed(expected));
  EXPECT_EQ(s.lastWriteCycle(), 0);  // an emptied queue restarts the cycle base
}

// The start delay does not hold the caller: open returns at once and the device plays
// silence for the delay (the synthesiser still takes the writes, so the sound is in
// time with the picture when it starts), then the sound.
TEST_F(SoundSDLTest, StartDelayIsSilenceAfterOpenNotAWait)
{
  class DelayedSound : public SoundSDL
  {
    public:
      explicit DelayedSound(OSystem& host) : SoundSDL(&host, 100, false) {}
  } s(osystem);
  s.open();
  ASSERT_TRUE(s.isOpen());
  s.registerWrite(AUDC0, 4, 0);
  s.registerWrite(AUDF0, 2, 0);
  s.registerWrite(AUDV0, 15, 0);
  // 100 ms at 44100 Hz: 4410 bytes of silence, then the tone.
  const std::vector<uInt8> settle = callback(s, 4410);
  EXPECT_EQ(std::count(settle.begin(), settle.end(), uInt8(0x80)), 4410);
  EXPECT_EQ(s.queuedWrites(), 0u);
  const std::vector<uInt8> after = callback(s, 512);
  EXPECT_LT(std::count(after.begin(), after.end(), uInt8(0x80)), 400);
}

// Writes land at the sample their time gives; equal cycles apply without samples in
// between; a write beyond the fragment waits with its time reduced.
TEST_F(SoundSDLTest, WritesLandAtTheirSamplePositions)
{
  TestSound s(osystem);
  s.open();
  ASSERT_TRUE(s.isOpen());

  // Positions chosen half-way between samples.
  const Int32 c1 = cycleAt(100.5), c2 = cycleAt(300.5), c3 = cycleAt(700.5);
  s.registerWrite(AUDC0, 4, c1);
  s.registerWrite(AUDF0, 1, c1);
  s.registerWrite(AUDV0, 15, c1);
  s.registerWrite(AUDV0, 7, c2);
  s.registerWrite(AUDC0, 12, c3);

  TIASound ref(kRate, 31400, 1);
  std::vector<uInt8> expected;
  append(expected, frames(ref, 100));
  ref.setRegister(AUDC0, 4); ref.setRegister(AUDF0, 1); ref.setRegister(AUDV0, 15);
  append(expected, frames(ref, 200));
  ref.setRegister(AUDV0, 7);
  append(expected, frames(ref, 212));

  std::vector<uInt8> got = callback(s, 512);
  EXPECT_EQ(got, mixed(expected));
  ASSERT_EQ(s.queuedWrites(), 1u);
  EXPECT_NEAR(s.pendingTime(), double(c3 - c2) / kCyclesPerSecond - (512 - 300.5) / kRate, 2e-5);
  EXPECT_EQ(s.synthesiser().getRegister(AUDC0), 4);

  append(expected, frames(ref, 188));
  ref.setRegister(AUDC0, 12);
  append(expected, frames(ref, 324));
  append(got, callback(s, 512));
  EXPECT_EQ(got, mixed(expected));
  EXPECT_EQ(s.queuedWrites(), 0u);
}

TEST_F(SoundSDLTest, LongStallIsCaughtUpWithoutPlayingIt)
{
  TestSound s(osystem);
  s.open();
  ASSERT_TRUE(s.isOpen());
  // 60 writes 0.02 s apart: 1.2 s pending, far beyond log2(512) / 60 = 0.15 s.
  const Int32 step = Int32(0.02 * kCyclesPerSecond);
  for(int i = 1; i <= 60; ++i)
    s.registerWrite(AUDV0, uInt8(i), i * step);
  const double before = s.pendingTime();
  EXPECT_GT(before, 0.15);

  callback(s, 512);
  // At least (9 - 1) / 60 s of writes applied at once: 7 of them (0.14 s); the
  // 8th is 0.02 s away, more than a fragment, so it waits.
  EXPECT_EQ(s.queuedWrites(), 53u);
  EXPECT_EQ(s.synthesiser().getRegister(AUDV0), 7);
  EXPECT_NEAR(s.pendingTime(), before - 7.0 * step / kCyclesPerSecond - 512.0 / kRate, 1e-9);

  // Still more than 0.15 s behind: the next fragment catches up again, starting
  // with the shortened 8th write (0.02 s - one fragment): 8 writes reach 0.133 s.
  callback(s, 512);
  EXPECT_EQ(s.queuedWrites(), 45u);
  EXPECT_EQ(s.synthesiser().getRegister(AUDV0), 15);

  // A little behind (under 0.15 s) plays normally.
  TestSound t(osystem);
  t.open();
  for(int i = 1; i <= 7; ++i)
    t.registerWrite(AUDV0, uInt8(i), i * step);
  callback(t, 512);
  EXPECT_EQ(t.queuedWrites(), 7u);
}

TEST_F(SoundSDLTest, MuteAndResetDropQueuedWritesButKeepTheRegisters)
{
  TestSound s(osystem);
  s.mute(true);                       // closed: nothing
  EXPECT_FALSE(s.isMuted());
  s.open();
  s.registerWrite(AUDV0, 9, 0);
  s.registerWrite(AUDC0, 4, 0);
  callback(s, 512);
  EXPECT_EQ(s.synthesiser().getRegister(AUDV0), 9);

  s.registerWrite(AUDV0, 1, 100000);
  s.mute(true);
  EXPECT_TRUE(s.isMuted());
  EXPECT_EQ(s.queuedWrites(), 0u);
  s.registerWrite(AUDV0, 2, 200000);  // still queued while muted
  s.mute(true);                       // unchanged: the queue stays
  EXPECT_EQ(s.queuedWrites(), 1u);
  s.mute(false);
  EXPECT_EQ(s.queuedWrites(), 0u);

  s.registerWrite(AUDV0, 3, 300000);
  s.mute(true);
  s.registerWrite(AUDV0, 4, 400000);
  s.reset();
  EXPECT_EQ(s.queuedWrites(), 0u);
  EXPECT_FALSE(s.isMuted());
  EXPECT_EQ(s.lastWriteCycle(), 0);
  EXPECT_EQ(s.synthesiser().getRegister(AUDV0), 9);
  EXPECT_EQ(s.synthesiser().getRegister(AUDC0), 4);
}

TEST_F(SoundSDLTest, FrontendSwitchAndVolumeShapeTheStream)
{
  TestSound s(osystem);
  s.setLevelSource(testLevel);
  s.open();
  s.registerWrite(AUDC0, 4, 0);
  s.registerWrite(AUDV0, 15, 0);
  TIASound ref(kRate, 31400, 1);
  ref.setRegister(AUDC0, 4);
  ref.setRegister(AUDV0, 15);

  struct Case { int volume; int sdlVolume; };
  // A source's volume outside 0..100 is cut to the range.
  for(const Case c: { Case{ 100, 89 }, Case{ 50, 44 }, Case{ 1, 0 }, Case{ 0, 0 }, Case{ 150, 89 },
                      Case{ -5, 0 } })
  {
    gVolume = c.volume;
    EXPECT_EQ(callback(s, 512), mixed(frames(ref, 512), c.sdlVolume)) << c.volume;
  }

  // Switched off: the granted format's silence, not zero bytes; the queue drains.
  gVolume = 100;
  gSoundOn = false;
  s.registerWrite(AUDV0, 10, 100);
  EXPECT_EQ(callback(s, 512), std::vector<uInt8>(512, 0x80));
  EXPECT_EQ(s.queuedWrites(), 0u);
  EXPECT_EQ(s.synthesiser().getRegister(AUDV0), 10);
}

TEST_F(SoundSDLTest, StereoFramesAndFragmentsLongerThan2048Bytes)
{
  settings.setInt("fragsize", 4096);  // 8192 bytes per stereo fragment
  TestSound s(osystem);
  s.setChannels(3);
  EXPECT_EQ(s.channels(), 1u);
  s.setChannels(2);
  EXPECT_EQ(settings.getInt("channels"), 2);
  s.open();
  ASSERT_TRUE(s.isOpen());
  ASSERT_EQ(s.grantedFormat().channels, 2);
  ASSERT_EQ(s.grantedFormat().size, 8192u);

  const Int32 c = cycleAt(3000.5);
  s.registerWrite(AUDC0, 4, 0);
  s.registerWrite(AUDV0, 15, 0);
  s.registerWrite(AUDC1, 12, 0);
  s.registerWrite(AUDV1, 5, 0);
  s.registerWrite(AUDV1, 9, c);
  TIASound ref(kRate, 31400, 2);
  ref.setRegister(AUDC0, 4); ref.setRegister(AUDV0, 15);
  ref.setRegister(AUDC1, 12); ref.setRegister(AUDV1, 5);
  std::vector<uInt8> expected = frames(ref, 3000);
  ref.setRegister(AUDV1, 9);
  append(expected, frames(ref, 4096 - 3000));

  const std::vector<uInt8> got = callback(s, 8192);
  EXPECT_EQ(got, mixed(expected));
  // Channel 0 (square, amplitude 60) first, channel 1 (amplitude 20, then 36) second.
  EXPECT_EQ(ref.getRegister(AUDV1), 9);
  bool left60 = false, right20 = false;
  for(size_t i = 0; i + 1 < 2 * 3000; i += 2)
  {
    left60 |= expected[i] == 188;
    right20 |= expected[i + 1] == 148;
  }
  EXPECT_TRUE(left60 && right20);
}

TEST_F(SoundSDLTest, ZeroTickRateGivesSilence)
{
  settings.setInt("tiafreq", 0);
  TestSound s(osystem);
  s.open();
  ASSERT_TRUE(s.isOpen());
  s.registerWrite(AUDC0, 0, 0);
  s.registerWrite(AUDV0, 15, 0);
  EXPECT_EQ(callback(s, 512), std::vector<uInt8>(512, 0x80));
}

TEST_F(SoundSDLTest, OpenRefusesDisabledSoundAndFragmentsTooLongForRealTime)
{
  settings.setBool("showinfo", true);
  {
    TestSound s(osystem);
    s.setEnabled(false);
    EXPECT_FALSE(settings.getBool("sound"));
    testing::internal::CaptureStdout();
    s.open();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sound disabled.\n\n");
    EXPECT_FALSE(s.isOpen());
    s.setEnabled(true);
  }

  settings.setInt("fragsize", 16384);  // 0.37 s per fragment
  {
    TestSound s(osystem);
    testing::internal::CaptureStderr();
    s.open();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: Sound device doesn't support realtime audio! Make sure a sound\n"
              "         server isn't running.  Audio is disabled.\n");
    EXPECT_FALSE(s.isOpen());
    s.registerWrite(AUDV0, 1, 10);
    EXPECT_EQ(s.queuedWrites(), 0u);
  }

  // No fragment size at all falls back to 512 samples instead of asking SDL for 0.
  for(int fragsize: { 0, -4 })
  {
    settings.setInt("fragsize", fragsize);
    TestSound s(osystem);
    s.open();
    ASSERT_TRUE(s.isOpen()) << fragsize;
    EXPECT_EQ(s.grantedFormat().samples, 512) << fragsize;
  }

  // After a refused device the next open starts cleanly.
  settings.setInt("fragsize", 512);
  settings.setInt("volume", 70);
  TestSound s(osystem);
  testing::internal::CaptureStdout();
  s.open();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Sound enabled:\n  Volume     : 70\n  Frag size  : 512\n  Frequency  : 44100\n"
            "  TIA Freq.  : 31400\n  Channels   : 1\n  Clip volume: 1\n\n");
  EXPECT_TRUE(s.isOpen());
  EXPECT_EQ(s.volume(), 70u);
  EXPECT_EQ(s.synthesiser().volume(), 70u);
  s.close();
  EXPECT_FALSE(s.isOpen());
}

// From game to game the device stays open (the console opens the output for each one):
// it is reopened only when the channel count or fragment size changes, and an open that
// failed is not tried again with the same parameters, its warning one line once a run.
TEST_F(SoundSDLTest, DeviceIsReopenedOnlyWhenItsParametersChange)
{
  settings.setInt("fragsize", 512);
  // A device opened anew starts playing; one kept open stays as it was left (paused).
  TestSound s(osystem, true);
  s.setChannels(1);
  s.open();
  ASSERT_TRUE(s.isOpen());
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
  SDL_PauseAudio(1);
  s.registerWrite(AUDV0, 5, 100);
  s.mute(true);
  s.open();   // the next game, mono too
  EXPECT_TRUE(s.isOpen());
  EXPECT_EQ(s.queuedWrites(), 0u);
  EXPECT_FALSE(s.isMuted());
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED) << "closed and opened again";
  s.setChannels(2);
  s.open();   // a stereo game
  ASSERT_TRUE(s.isOpen());
  EXPECT_EQ(s.grantedFormat().channels, 2);
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
  s.close();

  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  {
    TestSound failing(osystem);
    failing.open();
    EXPECT_FALSE(failing.isOpen());
    failing.open();
    failing.open();
    EXPECT_FALSE(failing.isOpen());
  }
  {
    TestSound another(osystem);
    another.open();
    another.setChannels(2);
    another.open();   // tried again (other parameters), but not said again
  }
  const std::string err = testing::internal::GetCapturedStderr();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.compare(0, 9, "WARNING: "), 0) << err;
  EXPECT_NE(err.find("playing without sound"), std::string::npos) << err;
}

TEST_F(SoundSDLTest, VolumeOnlyWhileOpenAndUpToHundred)
{
  TestSound s(osystem);
  s.setVolume(40);                    // closed: ignored
  EXPECT_EQ(s.volume(), 100u);
  EXPECT_EQ(settings.getInt("volume"), 100);
  s.open();
  s.setVolume(101);
  EXPECT_EQ(s.volume(), 100u);
  s.setVolume(30);
  EXPECT_EQ(s.volume(), 30u);
  EXPECT_EQ(s.synthesiser().volume(), 30u);
  EXPECT_EQ(settings.getInt("volume"), 30);
}

TEST_F(SoundSDLTest, StateRecordRoundTripsAndRefusesBadRecords)
{
  TestSound s(osystem);
  s.open();
  const uInt8 values[6] = { 4, 12, 31, 7, 15, 3 };
  for(int i = 0; i < 6; ++i)
    s.registerWrite(uInt16(AUDC0 + i), values[i], 0);
  callback(s, 512);
  s.registerWrite(AUDV0, 15, 5000);

  Serializer out;
  out.openMemory();
  ASSERT_TRUE(s.save(out));
  const string record = out.data();

  TestSound t(osystem);
  t.open();
  t.registerWrite(AUDV1, 1, 99);
  Deserializer in;
  in.openMemory(record);
  ASSERT_TRUE(t.load(in));
  for(int i = 0; i < 6; ++i)
    EXPECT_EQ(t.synthesiser().getRegister(uInt16(AUDC0 + i)), values[i]) << i;
  EXPECT_EQ(t.lastWriteCycle(), 5000);
  EXPECT_EQ(t.queuedWrites(), 0u);

  // Bad records change nothing.
  auto record_of = [](const string& tag, std::vector<int> ints) {
    Serializer o;
    o.openMemory();
    o.putString(tag);
    for(int v: ints)
      o.putInt(v);
    return o.data();
  };
  struct Bad { const char* what; string bytes; };
  const Bad bad[] = {
    { "wrong tag", record_of("TIA", { 1, 1, 1, 1, 1, 1, 7 }) },
    { "AUDC out of range", record_of("TIASound", { 16, 1, 1, 1, 1, 1, 7 }) },
    { "AUDF out of range", record_of("TIASound", { 1, 1, 32, 1, 1, 1, 7 }) },
    { "negative AUDV", record_of("TIASound", { 1, 1, 1, 1, 1, -1, 7 }) },
    { "truncated", record_of("TIASound", { 1, 1, 1 }) },
    { "write cycle before any rebase could leave it",
      record_of("TIASound", { 1, 1, 1, 1, 1, 1, int(0x80000000u) }) },
    { "write cycle beyond any frame", record_of("TIASound", { 1, 1, 1, 1, 1, 1, 1 << 30 }) },
  };
  for(const Bad& b: bad)
  {
    Deserializer d;
    d.openMemory(b.bytes);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(t.load(d)) << b.what;
    const string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, string(b.what) == "truncated"
                       ? "Unknown error in load state for 'TIASound'\n" : "") << b.what;
    for(int i = 0; i < 6; ++i)
      EXPECT_EQ(t.synthesiser().getRegister(uInt16(AUDC0 + i)), values[i]) << b.what;
    EXPECT_EQ(t.lastWriteCycle(), 5000) << b.what;
  }

  // Closed: six zeros are saved; a load restores only the last write cycle.
  TestSound closed(osystem);
  Serializer zero;
  zero.openMemory();
  ASSERT_TRUE(closed.save(zero));
  EXPECT_EQ(zero.data(), record_of("TIASound", { 0, 0, 0, 0, 0, 0, 0 }));
  Deserializer again;
  again.openMemory(record);
  ASSERT_TRUE(closed.load(again));
  EXPECT_EQ(closed.lastWriteCycle(), 5000);
  EXPECT_EQ(closed.synthesiser().getRegister(AUDF0), 0);
}

// With playback running, SDL's thread runs the callback while the main thread uses
// every operation; under ThreadSanitizer this shows the locking is complete.
TEST_F(SoundSDLTest, MainThreadOperationsRaceFreeWithPlayback)
{
  TestSound s(osystem, true);
  s.open();
  ASSERT_TRUE(s.isOpen());

  Serializer saved;
  saved.openMemory();
  ASSERT_TRUE(s.save(saved));
  const string record = saved.data();

  // One operation per round, then a pause in which the callback can run: a
  // missing lock leaves no ordering between that operation and the callback, which
  // ThreadSanitizer reports. Writes close together keep the callback emptying the
  // queue (and so restarting the cycle base) while the main thread works.
  const Uint32 start = SDL_GetTicks();
  for(int round = 0; SDL_GetTicks() - start < 400; ++round)
  {
    switch(round % 8)
    {
      case 0:
        for(int i = 0; i < 3; ++i)
          s.registerWrite(uInt16(AUDC0 + (round + i) % 6), uInt8(round + i), 100 * i);
        break;
      case 1: s.shiftCycleBase(-200); break;
      case 2: s.setFrameRate(60); break;
      case 3: s.setVolume(uInt32(round % 101)); break;
      case 4:
      {
        Serializer out;
        out.openMemory();
        ASSERT_TRUE(s.save(out));
        break;
      }
      case 5: s.mute(round % 16 < 8); break;
      case 6: s.reset(); break;
      default:
      {
        Deserializer in;
        in.openMemory(record);
        ASSERT_TRUE(s.load(in));
        break;
      }
    }
    SDL_Delay(1);
  }

  // The device's own thread drains what is queued.
  s.mute(false);
  s.reset();
  s.registerWrite(AUDV0, 5, 10);
  uInt32 left = 1;
  for(int i = 0; i < 200 && left != 0; ++i)
  {
    SDL_Delay(10);
    SDL_LockAudio();
    left = s.queuedWrites();
    SDL_UnlockAudio();
  }
  EXPECT_EQ(left, 0u);
  s.close();
}


// ---- real output: SDL's "disk" driver writes every callback's stream to a file ----

// A tone found in one channel of a captured stream.
struct Tone
{
  size_t first = 0, last = 0;     // first and last non-silent frame
  size_t frames = 0;              // frames in the channel
  double frequency = 0.0;         // from rising edges between first and last
  bool twoLevels = true;          // only silence and one high level inside the tone
};

Tone findTone(const std::vector<uInt8>& stream, size_t channels, size_t channel)
{
  Tone t;
  t.frames = stream.size() / channels;
  auto at = [&](size_t i) { return stream[i * channels + channel]; };
  size_t i = 0;
  while(i < t.frames && at(i) == 0x80)
    ++i;
  if(i == t.frames)
    return t;
  t.first = i;
  t.last = t.frames - 1;
  while(at(t.last) == 0x80)
    --t.last;
  const uInt8 high = at(t.first);
  size_t edges = 0, firstEdge = 0, lastEdge = 0;
  for(size_t k = t.first; k <= t.last; ++k)
  {
    if(at(k) != 0x80 && at(k) != high)
      t.twoLevels = false;
    if(at(k) == high && (k == t.first || at(k - 1) == 0x80))
    {
      if(edges++ == 0)
        firstEdge = k;
      lastEdge = k;
    }
  }
  if(edges > 1)
    t.frequency = double(edges - 1) * kRate / double(lastEdge - firstEdge);
  return t;
}

// Runs `frames` emulated frames paced at 60 per second with the disk driver
// capturing the device's output, and returns the captured bytes. `start` opens the
// sound output, `frame` emulates one frame, `stop` closes it (the file is complete
// once the device is closed).
std::vector<uInt8> captureThroughDisk(const std::function<void()>& start,
                                      const std::function<void(int)>& frame,
                                      const std::function<void()>& stop, int frames)
{
  const std::string dir = testpaths::makeTempDir("sound_disk");
  const std::string file = dir + "/capture.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "10", 1);  // close to a 512-sample fragment (11.6 ms)
  start();
  const Uint32 begin = SDL_GetTicks();
  for(int f = 0; f < frames; ++f)
  {
    frame(f);
    const Uint32 due = begin + Uint32((f + 1) * 1000 / 60);
    const Uint32 now = SDL_GetTicks();
    if(due > now)
      SDL_Delay(due - now);
  }
  stop();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::vector<uint8_t> bytes = testpaths::readFile(file);
  testpaths::removeTree(dir);
  return std::vector<uInt8>(bytes.begin(), bytes.end());
}

// Register writes at chosen cycles of 262-line frames, the cycle counter rewound
// after every frame as the TIA does: frames 0-19 silent, 20-79 channel 0 AUDC 12
// AUDF 3 and channel 1 AUDC 4 AUDF 7, then silent.
TEST_F(SoundSDLTest, DiskDriverCapturesStereoTonesAtTheirPitch)
{
  constexpr Int32 kCyclesPerFrame = 262 * 76;
  settings.setInt("fragsize", 512);
  std::unique_ptr<SoundSDL> s;
  const std::vector<uInt8> stream = captureThroughDisk(
    [&] {
      s.reset(new TestSound(osystem, true));
      s->setChannels(2);
      s->setFrameRate(60);
      s->open();
      ASSERT_TRUE(s->isOpen());
      ASSERT_EQ(s->grantedFormat().channels, 2);
    },
    [&](int f) {
      if(f == 0)
        for(uInt16 a = AUDC0; a <= AUDV1; ++a)
          s->registerWrite(a, 0, 40);
      if(f == 20)
      {
        s->registerWrite(AUDC0, 12, 3000);
        s->registerWrite(AUDF0, 3, 3000);
        s->registerWrite(AUDV0, 15, 3000);
        s->registerWrite(AUDC1, 4, 3100);
        s->registerWrite(AUDF1, 7, 3100);
        s->registerWrite(AUDV1, 10, 3100);
      }
      if(f == 80)
      {
        s->registerWrite(AUDV0, 0, 5000);
        s->registerWrite(AUDV1, 0, 5000);
      }
      s->shiftCycleBase(-kCyclesPerFrame);
    },
    [&] { s.reset(); }, 110);

  ASSERT_GT(stream.size(), 2u * kRate);
  struct Case { size_t channel; double expected; };
  for(const Case c: { Case{ 0, 31400.0 / ((3 + 1) * 6) }, Case{ 1, 31400.0 / ((7 + 1) * 2) } })
  {
    const Tone t = findTone(stream, 2, c.channel);
    ASSERT_GT(t.last, t.first) << "no tone in channel " << c.channel;
    EXPECT_TRUE(t.twoLevels) << c.channel;
    EXPECT_NEAR(t.frequency, c.expected, c.expected * 0.01) << c.channel;
    // 1 s of tone; its captured length follows the driver's pace, so only roughly.
    EXPECT_GT(t.last - t.first, size_t(0.5 * kRate)) << c.channel;
    EXPECT_GT(t.first, size_t(0.2 * kRate)) << c.channel;          // silent start
    EXPECT_GT(t.frames - t.last, size_t(0.3 * kRate)) << c.channel; // silent end
  }
}

// The whole machine: the steady-tone cartridge (silent, 981.25 Hz square wave on
// channel 0 for 120 frames, silent) played through the console's own sound output.
TEST_F(SoundSDLTest, ToneCartridgePlaysItsPitchThroughTheDevice)
{
  settings.setInt("fragsize", 512);
  osystem.createSound();
  const std::vector<uInt8> stream = captureThroughDisk(
    [&] {
      ASSERT_TRUE(osystem.createConsole(testpaths::rom("sound_tone")));
      ASSERT_TRUE(osystem.sound().isOpen());
    },
    [&](int) { osystem.console().mediaSource().emulateFrame(); },
    [&] { session.close(); }, 220);

  const Tone t = findTone(stream, 1, 0);
  ASSERT_GT(t.last, t.first) << "no tone captured";
  EXPECT_TRUE(t.twoLevels);
  const double expected = 31400.0 / ((15 + 1) * 2);
  EXPECT_NEAR(t.frequency, expected, expected * 0.01);
  EXPECT_GT(t.last - t.first, size_t(1.0 * kRate));   // 120 frames = 2 s, roughly
  EXPECT_GT(t.first, size_t(0.2 * kRate));            // 30 silent frames first
  EXPECT_GT(t.frames - t.last, size_t(0.5 * kRate));  // 70 silent frames after
}
}  // namespace
