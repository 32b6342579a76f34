// The frame driver's play controls on a real game, through a frame host with a clock
// that moves only when asked: pause and frame advance, fast-forward with and without
// pacing, rewinding through the exact frames that were shown, and run-ahead showing the
// same frames as without it, earlier.
#include "HostFixture.hpp"

#include "FrameBuffer.hpp"
#include "FrameHost.hpp"
#include "NullSound.hpp"
#include "MediaSource.hpp"
#include "RandomSource.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// A frame host with the player's controls set by the test, and the shown frames' hashes.
class PlayHost : public FrameHost
{
  public:
    PlayHost() : FrameHost(nullptr) {}
    PlayControl playControl() override
    {
      PlayControl p = play;
      play.advance = false;   // a press: one frame
      return p;
    }
    void inputFrame() override
    {
      FrameHost::inputFrame();
      if(onInput)
        onInput(inputs - 1);
    }
    void flip() override
    {
      FrameHost::flip();
      shown.push_back(md5Hex(source->currentFrame(), std::size_t(source->width()) * source->height()));
    }
    PlayControl play;
    std::function<void(int)> onInput;   // with the number of the update
    MediaSource* source = nullptr;
    std::vector<string> shown;
};

class FrameDriverPlay : public ::testing::Test
{
  protected:
    void SetUp() override
    {
      RandomSource::setSeed(4321);
      ASSERT_TRUE(host.os().createConsole(testpaths::testdata("homebrew/flappy/flappy.bin")));
      play.source = &host.os().console().mediaSource();
      play.limit = 60;
      fb().setHost(&play);
    }
    void TearDown() override { fb().setHost(nullptr); }
    FrameBuffer& fb() { return host.os().frameBuffer(); }
    void updates(int n)
    {
      for(int i = 0; i < n; ++i)
        fb().update();
    }
    // The frames of a plain run of n updates (fire held over updates 30..34), from a new
    // console of the same game and seed.
    std::vector<string> reference(int n, bool flap = true)
    {
      RandomSource::setSeed(4321);
      EXPECT_TRUE(host.os().createConsole(testpaths::testdata("homebrew/flappy/flappy.bin")));
      play = PlayHost();
      play.source = &host.os().console().mediaSource();
      play.limit = 60;
      if(flap)
        play.onInput = flapAt30(host);
      updates(n);
      std::vector<string> frames = play.shown;
      RandomSource::setSeed(4321);
      EXPECT_TRUE(host.os().createConsole(testpaths::testdata("homebrew/flappy/flappy.bin")));
      play = PlayHost();
      play.source = &host.os().console().mediaSource();
      play.limit = 60;
      return frames;
    }
    static std::function<void(int)> flapAt30(hostfixture::Host& h)
    {
      return [&h](int update) {
        if(update == 30 || update == 35)
          h.event().setEventValue(Event::J0_Fire, update == 30);
      };
    }

    hostfixture::Host host;
    PlayHost play;
};

TEST_F(FrameDriverPlay, PauseHoldsTheFrameAdvanceStepsOneAndFastForwardRunsAhead)
{
  const std::vector<string> ref = reference(60, false);
  updates(10);
  ASSERT_EQ(play.shown.back(), ref[9]);

  // Paused: the frame stays, shown at the paced rate (the clock sleeps between flips).
  play.play.paused = true;
  const int sleeps = play.sleeps;
  updates(5);
  EXPECT_EQ(play.shown.back(), ref[9]);
  EXPECT_EQ(fb().lastFramesEmulated(), 0);
  EXPECT_GE(play.sleeps - sleeps, 4);
  // Frame advance: exactly one frame per press.
  play.play.advance = true;
  updates(1);
  EXPECT_EQ(play.shown.back(), ref[10]);
  updates(3);
  EXPECT_EQ(play.shown.back(), ref[10]);
  play.play.advance = true;
  updates(1);
  EXPECT_EQ(play.shown.back(), ref[11]);

  // Fast-forward at 4: four frames a shown frame, still paced to 60 shown frames a second.
  play.play.paused = false;
  play.play.speed = 4;
  const uInt32 before = play.now;
  updates(3);
  EXPECT_EQ(fb().lastFramesEmulated(), 4);
  EXPECT_EQ(play.shown.back(), ref[23]);
  EXPECT_NEAR(double(play.now - before), 3 * 1000000.0 / 60, 1000000.0 / 60 + 100);
  // Unlimited: ten frames a shown frame and no wait (from the frame after the one that
  // asked for it, which was paced already).
  play.play.unlimited = true;
  updates(1);
  const int waits = play.sleeps;
  updates(1);
  EXPECT_EQ(play.sleeps, waits);
  EXPECT_EQ(play.shown.back(), ref[43]);
  // Back to normal speed, the game goes on where it was.
  play.play.unlimited = false;
  play.play.speed = 1;
  updates(5);
  EXPECT_EQ(play.shown.back(), ref[48]);
}

TEST_F(FrameDriverPlay, RewindShowsTheFramesThatWereShownInReverse)
{
  play.onInput = flapAt30(host);
  updates(100);
  const std::vector<string> forward = play.shown;
  // The input of the moment does not change what the history replays.
  host.event().setEventValue(Event::J0_Fire, 1);
  play.play.rewind = true;
  for(int j = 1; j <= 80; ++j)
  {
    fb().update();
    ASSERT_EQ(play.shown.back(), forward[std::size_t(99 - j)]) << "rewind step " << j;
  }
  EXPECT_EQ(host.event().eventValue(Event::J0_Fire), 1);
  host.event().setEventValue(Event::J0_Fire, 0);
  // Played on from there, the game runs as it did the first time (no input now).
  play.play.rewind = false;
  play.onInput = nullptr;
  updates(10);
  EXPECT_EQ(play.shown.back(), forward[29]);
  // At the oldest state the rewind stops on the oldest frame.
  fb().history().setByteBudget(fb().history().bytes() / 4);
  play.play.rewind = true;
  updates(200);
  const string oldest = play.shown.back();
  updates(3);
  EXPECT_EQ(play.shown.back(), oldest);
}

TEST_F(FrameDriverPlay, RunAheadShowsTheSameFramesEarlier)
{
  const std::vector<string> ref = reference(70);
  for(int ahead : { 1, 2 })
  {
    SCOPED_TRACE(ahead);
    RandomSource::setSeed(4321);
    ASSERT_TRUE(host.os().createConsole(testpaths::testdata("homebrew/flappy/flappy.bin")));
    play = PlayHost();
    play.source = &host.os().console().mediaSource();
    play.limit = 60;
    play.play.runAhead = ahead;
    play.onInput = flapAt30(host);
    updates(60);
    // The frame shown is the one `ahead` frames later with the input held on; only the
    // frames just before the input changed (at updates 30 and 35) showed the guess.
    for(int i = 0; i < 60; ++i)
    {
      const bool guessed = (i >= 30 - ahead && i < 30) || (i >= 35 - ahead && i < 35);
      if(!guessed)
      {
        ASSERT_EQ(play.shown[std::size_t(i)], ref[std::size_t(i + ahead)]) << "update " << i;
      }
    }
    // The flap shows at once: at update 30 the picture is already the one the plain run
    // shows `ahead` frames later.
    EXPECT_NE(play.shown[30], ref[30]);
    EXPECT_EQ(play.shown[30], ref[std::size_t(30 + ahead)]);
    // The machine itself stays on the real frame: without run-ahead the next frame is
    // the one after the 60th.
    play.play.runAhead = 0;
    updates(1);
    EXPECT_EQ(play.shown.back(), ref[60]);
  }
}

// The sound is held while the game stands still or runs backwards, asked again at every
// frame (leaving a menu lets it go), and let go once play goes on.
class CountingSound : public NullSound
{
  public:
    explicit CountingSound(OSystem* os) : NullSound(os) { last = this; }
    void pause(bool paused) override { calls.push_back(paused); }
    void setFramePace(double framesPerSecond) override { pace = framesPerSecond; }
    std::array<uInt8, 6> regs() const
    {
      std::array<uInt8, 6> r;
      for(int i = 0; i < 6; ++i)
        r[std::size_t(i)] = reg(uInt16(0x15 + i));
      return r;
    }
    static std::vector<bool> calls;
    static CountingSound* last;
    double pace = 0;
};
std::vector<bool> CountingSound::calls;
CountingSound* CountingSound::last = nullptr;
Sound* makeCountingSound(OSystem& os) { return new CountingSound(&os); }

TEST(FrameDriverSound, HeldWhilePausedOrRewindingAndLetGoAfter)
{
  CountingSound::calls.clear();
  HostSession session{ new OSystemHeadless(makeCountingSound) };
  ASSERT_TRUE(session.openOutputs());
  ASSERT_TRUE(session.host().createConsole(testpaths::testdata("homebrew/flappy/flappy.bin")));
  PlayHost play;
  play.source = &session.host().console().mediaSource();
  FrameBuffer& fb = session.host().frameBuffer();
  fb.setHost(&play);
  for(int i = 0; i < 5; ++i)
    fb.update();
  EXPECT_TRUE(CountingSound::calls.empty());
  play.play.paused = true;
  fb.update();
  fb.update();
  EXPECT_EQ(CountingSound::calls, (std::vector<bool>{ true, true }));
  play.play.paused = false;
  fb.update();
  fb.update();
  EXPECT_EQ(CountingSound::calls, (std::vector<bool>{ true, true, false }));
  play.play.rewind = true;
  fb.update();
  play.play.rewind = false;
  fb.update();
  EXPECT_EQ(CountingSound::calls, (std::vector<bool>{ true, true, false, true, false }));
  fb.setHost(nullptr);
}

// Fast-forward at a set speed is heard sped up: the frames reach the sound, each taking
// its share of the shown frame's time (the pace times the speed); flat out the sound is
// held and hears none of them. After frames it did not hear (rewinding, flat out), the
// sound has the machine's registers, not those it heard last.
TEST(FrameDriverSound, FastForwardIsHeardSpedUpAndUnheardFramesLeaveNoStaleRegisters)
{
  CountingSound::calls.clear();
  HostSession session{ new OSystemHeadless(makeCountingSound) };
  ASSERT_TRUE(session.openOutputs());
  RandomSource::setSeed(4321);
  ASSERT_TRUE(session.host().createConsole(testpaths::testdata("homebrew/flappy/flappy.bin")));
  CountingSound& sound = *CountingSound::last;
  PlayHost play;
  play.source = &session.host().console().mediaSource();
  play.limit = 60;
  FrameBuffer& fb = session.host().frameBuffer();
  fb.setHost(&play);
  // A flap now and then, so the sound registers change.
  play.onInput = [&session](int update) {
    session.host().eventHandler().event().setEventValue(Event::J0_Fire, update % 40 >= 20 && update % 40 < 24);
  };
  std::vector<std::array<uInt8, 6>> heard;
  std::size_t changes = 0;
  for(int i = 0; i < 120; ++i)
  {
    fb.update();
    heard.push_back(sound.regs());
    changes += i > 0 && heard[std::size_t(i)] != heard[std::size_t(i) - 1];
  }
  ASSERT_GE(changes, 2u) << "the game's sound should change in 120 frames";
  EXPECT_DOUBLE_EQ(sound.pace, 60.0);

  // Rewound to a frame, the sound has the registers it had after that frame.
  play.play.rewind = true;
  for(int back = 1; back <= 110; ++back)
  {
    fb.update();
    // The history holds the states before the frames 0 .. n-1; frame n-1 is shown.
    const std::size_t shown = fb.history().size() - 1;
    ASSERT_EQ(sound.regs(), heard[shown]) << "rewound to frame " << shown;
  }
  play.play.rewind = false;
  fb.update();

  struct Speed { Int32 speed; bool unlimited; double pace; bool held; };
  const Speed speeds[] = { { 2, false, 120.0, false }, { 10, false, 600.0, false }, { 1, true, 0.0, true } };
  for(const Speed& sp : speeds)
  {
    SCOPED_TRACE(sp.speed);
    play.play.speed = sp.speed;
    play.play.unlimited = sp.unlimited;
    CountingSound::calls.clear();
    sound.pace = 0;
    const uInt32 writes = sound.writes();
    fb.update();
    fb.update();
    EXPECT_DOUBLE_EQ(sound.pace, sp.pace);
    EXPECT_EQ(CountingSound::calls, (sp.held ? std::vector<bool>{ true, true } : std::vector<bool>()));
    // Heard, every frame's writes reach the sound (the game writes each frame).
    if(sp.held)
      EXPECT_EQ(sound.writes(), writes);
    else
      EXPECT_GE(sound.writes(), writes + uInt32(2 * sp.speed));
  }
  fb.setHost(nullptr);
}

// The first frames after power-on draw over buffers the reset cleared: rewound to them,
// the same pictures show again, not what later frames left in the rows they skip.
TEST_F(FrameDriverPlay, RewindReachesThePowerOnFramesWithTheirOwnPictures)
{
  updates(40);
  const std::vector<string> forward = play.shown;
  play.play.rewind = true;
  for(int j = 1; j <= 39; ++j)
  {
    fb().update();
    ASSERT_EQ(play.shown.back(), forward[std::size_t(39 - j)]) << "rewind step " << j;
  }
  // Played on from the first frame, the second and third show as they did.
  play.play.rewind = false;
  updates(2);
  EXPECT_EQ(play.shown.back(), forward[2]);
}

}  // namespace
