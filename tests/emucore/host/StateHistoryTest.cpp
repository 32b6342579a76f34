// The state history: every kept state comes back byte for byte (whole, as a difference,
// after pops and after the budget dropped the oldest), and on a running game going back
// through it shows exactly the frames that were shown.
#include "HostFixture.hpp"

#include "MediaSource.hpp"
#include "RandomSource.hpp"
#include "StateHistory.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

// States like a machine's: mostly the same bytes, a few changing every step, now and
// then one of another size.
std::vector<string> madeUpStates(int count, std::size_t size, unsigned seed)
{
  std::mt19937 rng(seed);
  std::vector<string> states;
  string s(size, '\0');
  for(std::size_t i = 0; i < size; ++i)
    s[i] = char(rng() & 0xFF);
  for(int n = 0; n < count; ++n)
  {
    for(int k = 0; k < 12; ++k)
      s[rng() % s.size()] = char(rng() & 0xFF);
    if(n % 37 == 36)
      s.resize(s.size() + 5, 'x');   // a record of another length
    states.push_back(s);
  }
  return states;
}

TEST(StateHistoryTest, EveryKeptStateComesBackExactly)
{
  const std::vector<string> states = madeUpStates(300, 3000, 7);
  for(uInt32 interval : { 1u, 7u, 60u })
  {
    SCOPED_TRACE(interval);
    StateHistory h(std::size_t(64) << 20, interval);
    for(const string& s : states)
      h.push(s);
    ASSERT_EQ(h.size(), states.size());
    string got;
    for(std::size_t i = 0; i < states.size(); i += 13)
    {
      ASSERT_TRUE(h.at(i, got));
      EXPECT_EQ(got, states[i]) << i;
    }
    EXPECT_FALSE(h.at(states.size(), got));
    // Differences take far less than whole states.
    if(interval == 60)
    {
      EXPECT_LT(h.bytes(), states.size() * 3000 / 10);
    }
    // Popping walks back one state at a time.
    for(std::size_t n = states.size(); n-- > 200;)
    {
      ASSERT_TRUE(h.newest(got));
      ASSERT_EQ(got, states[n]) << n;
      ASSERT_TRUE(h.pop());
    }
    // And the history goes on from there.
    h.push(states[299]);
    ASSERT_TRUE(h.at(200, got));
    EXPECT_EQ(got, states[299]);
    ASSERT_TRUE(h.at(199, got));
    EXPECT_EQ(got, states[199]);
  }
  StateHistory empty;
  string none;
  EXPECT_FALSE(empty.pop());
  EXPECT_FALSE(empty.newest(none));
}

TEST(StateHistoryTest, BudgetDropsTheOldestAndKeepsTheRestExact)
{
  const std::vector<string> states = madeUpStates(400, 2000, 11);
  StateHistory h(40000, 30);
  for(const string& s : states)
    h.push(s);
  EXPECT_LE(h.bytes(), 40000u);
  EXPECT_GT(h.dropped(), 0u);
  EXPECT_EQ(h.size() + h.dropped(), states.size());
  const std::size_t first = h.dropped();
  string got;
  for(std::size_t i = 0; i < h.size(); ++i)
  {
    ASSERT_TRUE(h.at(i, got));
    ASSERT_EQ(got, states[first + i]) << i;
  }
  h.setByteBudget(10000);
  EXPECT_LE(h.bytes(), 10000u);
  ASSERT_TRUE(h.newest(got));
  EXPECT_EQ(got, states.back());
  h.clear();
  EXPECT_TRUE(h.empty());
  EXPECT_EQ(h.bytes(), 0u);
}

// A real game: states captured before each frame bring back that frame exactly, on
// both interpreters; a state of another game is refused and leaves the machine alone.
TEST(StateHistoryTest, RestoredStatesReplayTheFramesTheyPreceded)
{
  for(const char* cpu : { "high", "low" })
  {
    SCOPED_TRACE(cpu);
    RandomSource::setSeed(99);
    hostfixture::Host host;
    host.settings->setString("cpu", cpu);
    OSystem& os = host.os();
    ASSERT_TRUE(os.createConsole(testpaths::testdata("homebrew/flappy/flappy.bin")));
    Console& console = os.console();
    MediaSource& m = console.mediaSource();
    StateHistory h;
    std::vector<string> shown;
    for(int i = 0; i < 120; ++i)
    {
      string state;
      ASSERT_TRUE(StateHistory::capture(console, state));
      h.push(state);
      m.emulateFrame();
      shown.push_back(md5Hex(m.currentFrame(), std::size_t(m.width()) * m.height()));
    }
    // Down to the second frame: the first one after power-on draws over a picture
    // buffer the reset cleared, which is not part of a machine state.
    for(int i = 119; i >= 1; i -= 6)
    {
      string state;
      ASSERT_TRUE(h.at(std::size_t(i), state));
      ASSERT_TRUE(StateHistory::restore(console, state));
      m.emulateFrame();
      EXPECT_EQ(md5Hex(m.currentFrame(), std::size_t(m.width()) * m.height()), shown[std::size_t(i)]) << i;
    }
    string state;
    ASSERT_TRUE(h.at(10, state));
    ASSERT_TRUE(os.createConsole(testpaths::testdata("homebrew/boing26/boing26.bin")));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(StateHistory::restore(os.console(), state));
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace
