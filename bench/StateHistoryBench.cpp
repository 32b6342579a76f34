// The rewind history and run-ahead through the frame driver on real games: the CPU cost
// per frame of recording (a state and its input before every frame, coded into the
// history), the memory a minute of history takes, and the cost of a shown frame with
// run-ahead of 0, 1 and 2 frames. The games run with nothing held but fire now and then.
#include "FrameBuffer.hpp"
#include "HostSession.hpp"
#include "MediaSource.hpp"
#include "OSystemHeadless.hpp"
#include "Console.hpp"
#include "EventHandler.hpp"
#include "Event.hpp"
#include "RandomSource.hpp"
#include "StateHistory.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const kGames[] = { "homebrew/flappy/flappy.bin", "homebrew/boing26/boing26.bin" };

std::string game(int i)
{
  return std::string(VCS_TESTDATA_DIR) + "/" + kGames[i];
}

// A frame host that only asks for the play controls of the benchmark.
class BenchHost : public FrameBuffer::Host
{
  public:
    void inputFrame() override {}
    SDL_Surface* screen() override { return nullptr; }
    uInt32 ticks() override { return 0; }
    void sleep(uInt32) override {}
    Int32 renderMode() override { return 0; }
    Int32 flickerMode() override { return 0; }
    Int32 speedLimiter() override { return 0; }
    Int32 skipMaxFrame() override { return 0; }
    Int32 viewFps() override { return 0; }
    Int32& skipCountdown() override { return countdown; }
    void setMeasuredFps(Int32) override {}
    Int32& screenshotCountdown() override { return shot; }
    bool keyboardShown() override { return false; }
    void drawKeyboard() override {}
    void drawFrameRate(Int32) override {}
    void flip() override {}
    void takeScreenshot() override {}
    PlayControl playControl() override { return play; }
    PlayControl play;
    Int32 countdown = 0, shot = 0;
};

struct Machine
{
  HostSession session{ new OSystemHeadless };
  BenchHost host;
  explicit Machine(int g, bool history, int runAhead)
  {
    RandomSource::setSeed(1);
    session.openOutputs(false);
    session.host().createConsole(game(g));
    host.play.history = history;
    host.play.runAhead = runAhead;
    session.host().frameBuffer().setHost(&host);
  }
  ~Machine() { session.host().frameBuffer().setHost(nullptr); }
  void frame(int n)
  {
    // Fire pressed for 4 frames in every 40: the game moves as it does in play.
    session.eventHandler().event().setEventValue(Event::J0_Fire, n % 40 < 4);
    session.host().frameBuffer().update();
  }
};

// One frame of play with the history recorded (arg 1) or not (arg 0); the counters give
// the history's size for a minute at 60 frames a second.
void BM_PlayFrame(benchmark::State& state)
{
  const int g = int(state.range(0));
  const bool history = state.range(1) != 0;
  Machine m(g, history, 0);
  StateHistory& h = m.session.host().frameBuffer().history();
  h.setByteBudget(std::size_t(1) << 40);   // no dropping while measuring
  int n = 0;
  for(auto _ : state)
    m.frame(n++);
  if(history && h.size() > 0)
  {
    state.counters["bytes_per_frame"] = double(h.bytes()) / double(h.size());
    state.counters["MiB_per_minute"] = double(h.bytes()) / double(h.size()) * 3600.0 / (1 << 20);
    std::string s;
    h.newest(s);
    state.counters["state_bytes"] = double(s.size());
  }
  state.SetLabel(kGames[g]);
}
BENCHMARK(BM_PlayFrame)->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// One rewind step (drop the newest state, put the one before back, replay its frame).
void BM_RewindFrame(benchmark::State& state)
{
  const int g = int(state.range(0));
  Machine m(g, true, 0);
  for(int n = 0; n < 3600; ++n)
    m.frame(n);
  m.host.play.rewind = true;
  StateHistory& h = m.session.host().frameBuffer().history();
  for(auto _ : state)
  {
    if(h.size() < 2)
    {
      state.PauseTiming();
      m.host.play.rewind = false;
      for(int n = 0; n < 3600; ++n)
        m.frame(n);
      m.host.play.rewind = true;
      state.ResumeTiming();
    }
    m.session.host().frameBuffer().update();
  }
  state.SetLabel(kGames[g]);
}
BENCHMARK(BM_RewindFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A shown frame with run-ahead of 0, 1 or 2 frames (history off to see run-ahead alone).
void BM_RunAheadFrame(benchmark::State& state)
{
  const int g = int(state.range(0));
  Machine m(g, false, int(state.range(1)));
  int n = 0;
  for(auto _ : state)
    m.frame(n++);
  state.SetLabel(kGames[g]);
}
BENCHMARK(BM_RunAheadFrame)->ArgsProduct({ { 0, 1 }, { 0, 1, 2 } })->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
