#include "SoundSDL.hpp"

#include "Console.hpp"
#include "Deserializer.hpp"
#include "HostSession.hpp"
#include "MediaSource.hpp"
#include "OSystemHeadless.hpp"
#include "Serializer.hpp"
#include "Settings.hpp"
#include "SoundAnalysis.hpp"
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
constexpr int kRate = SoundSDL::kDeviceRate;  // the dummy and disk drivers grant it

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

    // One callback as SDL makes it: lock held; the samples it wrote.
    std::vector<Int16> callback(SoundSDL& s, size_t frames)
    {
      const size_t channels = s.grantedFormat().channels;
      std::vector<Int16> stream(frames * channels, 0x5555);
      SDL_LockAudio();
      SoundSDL::callback(&s, reinterpret_cast<uInt8*>(stream.data()), int(stream.size() * 2));
      SDL_UnlockAudio();
      return stream;
    }

    // What the stream makes of the same writes and requests, for comparison.
    static std::vector<Int16> pulled(SoundStream& ref, size_t frames)
    {
      std::vector<Int16> out(frames * ref.channels());
      ref.pull(out.data(), uInt32(frames));
      return out;
    }

    // Nothing is opened until a test asks: no frame buffer, no sound output.
    HostSession session{ new OSystemHeadless(makeSdlSound) };
    OSystem& osystem = session.host();
    Settings& settings = session.settings();
};

TEST_F(SoundSDLTest, WritesAreQueuedOnlyWhileOpenAndFollowTheCycleCounter)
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
  // What the emulation wrote, before the device has played it.
  EXPECT_EQ(s.stream().writtenRegister(AUDF0), 3);
  EXPECT_EQ(s.stream().chip().getRegister(AUDF0), 0);

  // A cycle counter rewound by the TIA keeps the distance.
  s.shiftCycleBase(-35795);
  EXPECT_EQ(s.lastWriteCycle(), 0);
  s.setFrameRate(50);
  EXPECT_EQ(s.lastWriteCycle(), 0);
  EXPECT_EQ(s.frameRate(), 50u);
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

// The device plays exactly the stream (signed 16-bit at 48 kHz), at the listener's
// level, and silence while the listener has switched sound off.
TEST_F(SoundSDLTest, CallbackPlaysTheStreamAtTheListenersLevel)
{
  TestSound s(osystem);
  s.setLevelSource(testLevel);
  s.open();
  ASSERT_TRUE(s.isOpen());
  EXPECT_EQ(s.grantedFormat().freq, kRate);
  EXPECT_EQ(s.grantedFormat().format, AUDIO_S16SYS);
  EXPECT_EQ(s.grantedFormat().samples, 512);

  SoundStream ref;
  ref.configure(kRate, 1, 512);
  auto both = [&](uInt16 a, uInt8 v, Int32 c) { s.registerWrite(a, v, c); ref.registerWrite(a, v, c); };
  auto frame = [&] { s.shiftCycleBase(-19912); ref.shiftCycleBase(-19912); };

  // A level outside 0..100 is cut to the range.
  for(int volume : { 100, 50, 0, 150, -5, 73 })
  {
    gVolume = volume;
    ref.setLevel(std::max(0, std::min(100, volume)));
    both(AUDC0, 4, 100);
    both(AUDF0, 9, 100);
    both(AUDV0, 15, 200);
    both(AUDC1, 8, 5000);
    both(AUDV1, 6, 9000);
    frame();
    const std::vector<Int16> got = callback(s, 512);
    EXPECT_EQ(got, pulled(ref, 512)) << volume;
    const bool sounds = std::any_of(got.begin(), got.end(), [](Int16 v) { return v != 0; });
    EXPECT_EQ(sounds, std::max(0, std::min(100, volume)) != 0) << volume;
  }

  // Switched off: zeros, while the stream goes on taking its writes.
  gVolume = 100;
  gSoundOn = false;
  both(AUDV0, 10, 100);
  frame();
  for(int i = 0; i < 10; ++i)
    EXPECT_EQ(callback(s, 512), std::vector<Int16>(512, 0));
  EXPECT_EQ(s.queuedWrites(), 0u);
  EXPECT_EQ(s.stream().chip().getRegister(AUDV0), 10);
}

// The start delay does not hold the caller: open returns at once and the device plays
// silence for the delay (the stream still takes the writes, so the sound is in time
// with the picture when it starts), then the sound.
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
  for(int f = 0; f < 7; ++f)
    s.shiftCycleBase(-19912);
  // 100 ms at 48 kHz: 4800 frames of silence, then the tone.
  const std::vector<Int16> settle = callback(s, 4800);
  EXPECT_EQ(std::count(settle.begin(), settle.end(), Int16(0)), 4800);
  EXPECT_EQ(s.queuedWrites(), 0u);
  const std::vector<Int16> after = callback(s, 512);
  EXPECT_LT(std::count(after.begin(), after.end(), Int16(0)), 10);
}

TEST_F(SoundSDLTest, StereoKeepsTheChannelsApartInFragmentsOfAnyLength)
{
  settings.setInt("fragsize", 4096);
  TestSound s(osystem);
  s.setChannels(3);
  EXPECT_EQ(s.channels(), 1u);
  s.setChannels(2);
  EXPECT_EQ(settings.getInt("channels"), 2);
  s.open();
  ASSERT_TRUE(s.isOpen());
  ASSERT_EQ(s.grantedFormat().channels, 2);
  ASSERT_EQ(s.grantedFormat().size, 4096u * 4);

  SoundStream ref;
  ref.configure(kRate, 2, 4096);
  auto both = [&](uInt16 a, uInt8 v, Int32 c) { s.registerWrite(a, v, c); ref.registerWrite(a, v, c); };
  both(AUDC0, 4, 0);
  both(AUDV0, 15, 0);
  for(int f = 0; f < 6; ++f)
  {
    s.shiftCycleBase(-19912);
    ref.shiftCycleBase(-19912);
  }
  const std::vector<Int16> got = callback(s, 4096);
  EXPECT_EQ(got, pulled(ref, 4096));
  // Channel 0 on the left only.
  bool left = false, right = false;
  for(size_t i = 0; i + 1 < got.size(); i += 2)
  {
    left |= got[i] != 0;
    right |= got[i + 1] != 0;
  }
  EXPECT_TRUE(left);
  EXPECT_FALSE(right);
}

TEST_F(SoundSDLTest, MuteAndResetDropQueuedWritesButKeepTheRegisters)
{
  TestSound s(osystem);
  s.mute(true);                       // closed: nothing
  EXPECT_FALSE(s.isMuted());
  s.open();
  s.registerWrite(AUDV0, 9, 0);
  s.registerWrite(AUDC0, 4, 0);
  s.shiftCycleBase(-19912);
  for(int i = 0; i < 6; ++i)
    callback(s, 512);
  EXPECT_EQ(s.stream().chip().getRegister(AUDV0), 9);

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
  EXPECT_EQ(s.stream().chip().getRegister(AUDV0), 9);
  EXPECT_EQ(s.stream().chip().getRegister(AUDC0), 4);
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

  settings.setInt("fragsize", 16384);  // 0.34 s per fragment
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
            "Sound enabled:\n  Volume     : 70\n  Frag size  : 512\n  Frequency  : 48000\n"
            "  TIA Freq.  : 31399.5\n  Channels   : 1\n  Clip volume: 1\n\n");
  EXPECT_TRUE(s.isOpen());
  EXPECT_EQ(s.volume(), 70u);
  EXPECT_EQ(s.stream().volume(), 70u);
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
  EXPECT_EQ(s.stream().volume(), 30u);
  EXPECT_EQ(settings.getInt("volume"), 30);
}

TEST_F(SoundSDLTest, StateRecordRoundTripsAndRefusesBadRecords)
{
  TestSound s(osystem);
  s.open();
  const uInt8 values[6] = { 4, 12, 31, 7, 15, 3 };
  for(int i = 0; i < 6; ++i)
    s.registerWrite(uInt16(AUDC0 + i), values[i], 0);
  s.registerWrite(AUDV0, 15, 5000);
  const uInt8 saved[6] = { 4, 12, 31, 7, 15, 3 };   // AUDV0 was 15 already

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
  {
    EXPECT_EQ(t.stream().chip().getRegister(uInt16(AUDC0 + i)), saved[i]) << i;
    EXPECT_EQ(t.stream().writtenRegister(uInt16(AUDC0 + i)), saved[i]) << i;
  }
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
      EXPECT_EQ(t.stream().chip().getRegister(uInt16(AUDC0 + i)), saved[i]) << b.what;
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
  EXPECT_EQ(closed.stream().chip().getRegister(AUDF0), 0);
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
  // ThreadSanitizer reports.
  const Uint32 start = SDL_GetTicks();
  for(int round = 0; SDL_GetTicks() - start < 400; ++round)
  {
    switch(round % 10)
    {
      case 0:
        for(int i = 0; i < 3; ++i)
          s.registerWrite(uInt16(AUDC0 + (round + i) % 6), uInt8(round + i), 100 * i);
        break;
      case 1: s.shiftCycleBase(-19912); break;
      case 2: s.setFrameRate(60); break;
      case 3: s.setVolume(uInt32(round % 101)); break;
      case 4:
      {
        Serializer out;
        out.openMemory();
        ASSERT_TRUE(s.save(out));
        break;
      }
      case 5: s.mute(round % 20 < 10); break;
      case 6: s.reset(); break;
      case 7: s.setFramePace(round % 20 < 10 ? 60.0 : 50.0); break;
      case 8: s.setChipClock(round % 20 < 10 ? SoundStream::kNtscChipClock : SoundStream::kPalChipClock); break;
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

  // The device's own thread plays what is queued.
  s.mute(false);
  s.reset();
  s.registerWrite(AUDV0, 5, 10);
  s.shiftCycleBase(-19912);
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

// A tone found in one channel of a captured stream (16-bit samples).
struct Tone
{
  size_t first = 0, last = 0;     // first and last loud frame
  size_t frames = 0;              // frames in the channel
  double frequency = 0.0;
};

Tone findTone(const std::vector<uInt8>& bytes, size_t channels, size_t channel)
{
  std::vector<int16_t> mono(bytes.size() / (2 * channels));
  for(size_t i = 0; i < mono.size(); ++i)
  {
    const size_t at = 2 * (i * channels + channel);
    mono[i] = int16_t(uInt16(bytes[at]) | uInt16(bytes[at + 1]) << 8);
  }
  Tone t;
  t.frames = mono.size();
  auto loud = [&](size_t i) { return std::abs(int(mono[i])) > 500; };
  size_t i = 0;
  while(i < t.frames && !loud(i))
    ++i;
  if(i == t.frames)
    return t;
  t.first = i;
  t.last = t.frames - 1;
  while(!loud(t.last))
    --t.last;
  t.frequency = soundanalysis::pitch(mono, t.first, t.last - t.first, kRate);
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
  setenv("SDL_DISKAUDIODELAY", "10", 1);  // close to a 512-sample fragment (10.7 ms)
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

  ASSERT_GT(stream.size(), 2u * 2 * kRate);
  struct Case { size_t channel; double expected; };
  const double chip = SoundStream::kNtscChipClock;
  for(const Case c: { Case{ 0, chip / ((3 + 1) * 6) }, Case{ 1, chip / ((7 + 1) * 2) } })
  {
    const Tone t = findTone(stream, 2, c.channel);
    ASSERT_GT(t.last, t.first) << "no tone in channel " << c.channel;
    EXPECT_NEAR(t.frequency, c.expected, c.expected * 0.01) << c.channel;
    // 1 s of tone; its captured length follows the driver's pace, so only roughly.
    EXPECT_GT(t.last - t.first, size_t(0.5 * kRate)) << c.channel;
    EXPECT_GT(t.first, size_t(0.2 * kRate)) << c.channel;          // silent start
    EXPECT_GT(t.frames - t.last, size_t(0.15 * kRate)) << c.channel; // silent end (0.5 s, less on a busy machine)
  }
}

// The whole machine: the steady-tone cartridge (silent, a 981.2 Hz square wave on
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
  const double expected = SoundStream::kNtscChipClock / ((15 + 1) * 2);
  EXPECT_NEAR(t.frequency, expected, expected * 0.01);
  EXPECT_GT(t.last - t.first, size_t(1.0 * kRate));   // 120 frames = 2 s, roughly
  EXPECT_GT(t.first, size_t(0.2 * kRate));            // 30 silent frames first
  EXPECT_GT(t.frames - t.last, size_t(0.5 * kRate));  // 70 silent frames after
}
}  // namespace
