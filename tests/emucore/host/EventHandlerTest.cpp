/*
 * Checks the path of input through the host: the handler behind the event table, and the streamer
 * that turns changes in such a table into text entries and back. The handler registers itself with
 * the host object and reaches its settings through it, so both are built first. The streamer
 * advances by one frame with each call to frame(), which either records what changed or applies
 * the entries due, so callers must call it once per frame, in step with the input.
 */
#include "HostFixture.hpp"

#include "Event.hpp"
#include "EventStreamer.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using hostfixture::Host;

TEST(EventHandlerTest, RegistersItselfAndStartsIdle)
{
  Host host;
  EXPECT_EQ(host.os().eventHandlerPtr(), host.eventHandler);
  EXPECT_FALSE(host.eventHandler->doQuit());
  EXPECT_FALSE(host.eventHandler->isPaused());
  EXPECT_FALSE(host.eventHandler->eventStreamer().isRecording());
  EXPECT_FALSE(host.eventHandler->eventStreamer().isPlaying());
  for(int t = 0; t < Event::kNumTypes; ++t)
    EXPECT_EQ(host.event().eventValue(t), 0) << t;
}

TEST(EventHandlerTest, ResetPutsInputToRest)
{
  Host host;
  // The added 7 keeps type 0 from starting at 0, where a reset that skipped it would go unnoticed.
  for(int t = 0; t < Event::kNumTypes; ++t)
    host.event().setEventValue(t, t + 7);
  host.eventHandler->pause(true);
  host.eventHandler->reset();
  for(int t = 0; t < Event::kNumTypes; ++t)
  {
    // The four paddle resistances rest at 1000000 instead of 0.
    const bool paddle = t == Event::P0_Resistance || t == Event::P1_Resistance ||
                        t == Event::P2_Resistance || t == Event::P3_Resistance;
    EXPECT_EQ(host.event().eventValue(t), paddle ? 1000000 : 0) << t;
  }
  EXPECT_FALSE(host.eventHandler->isPaused());
}

TEST(EventHandlerTest, PauseMutesTheSoundAndTellsTheHost)
{
  struct Watcher : public OSystemHeadless
  {
    std::vector<bool> changes;
    void stateChanged(bool paused) override { changes.push_back(paused); }
  };
  // The session takes ownership and destroys the host, so the test must not delete it.
  Watcher* watcher = new Watcher;
  HostSession session(watcher);
  // The host has no sound object until the outputs are opened, so this has to come before sound()
  // is used.
  ASSERT_TRUE(session.openOutputs());
  Watcher& os = *watcher;
  EventHandler& handler = session.eventHandler();
  os.sound().open();

  handler.pause(true);
  EXPECT_TRUE(handler.isPaused());
  EXPECT_TRUE(os.nullSound().isMuted());
  handler.pause(false);
  EXPECT_FALSE(os.nullSound().isMuted());
  // Comparing the whole list also proves that opening the outputs and the sound reported no state
  // change of its own.
  EXPECT_EQ(os.changes, (std::vector<bool>{ true, false }));
}

TEST(EventHandlerTest, HostSettingsAreKeptInRange)
{
  // Plain numbers come back as given, even 101 and -1. Text is rewritten as the number it starts
  // with: "50abc" becomes 50, and "x", with no digits, becomes 0.
  const struct { const char* key; const char* value; const char* after; } cases[] = {
    { "paddle", "2", "2" }, { "paddle", "7", "7" }, { "pthresh", "x", "0" },
    { "p1speed", "100", "100" }, { "p2speed", "101", "101" }, { "p3speed", "-1", "-1" },
    { "p4speed", "50abc", "50" },
  };
  for(const auto& c : cases)
  {
    OSystemHeadless os;
    Settings settings(&os);
    settings.setString(c.key, c.value);
    // Built after the value is set, because the handler gets only the host and finds the settings
    // there.
    EventHandler handler(os);
    handler.reset();
    EXPECT_EQ(settings.getString(c.key), c.after) << c.key << "=" << c.value;
  }
}

TEST(EventStreamerTest, EntryFormat)
{
  // An entry is frame:type:value, the type given as a number or a name. 116 is the last valid
  // type, and 99999999999 does not fit a 32-bit value. The last three columns count only where ok
  // is true.
  const struct { const char* text; bool ok; uInt32 frame; int type; Int32 value; } cases[] = {
    { "0:10:1", true, 0, 10, 1 },
    { "120:21:500000", true, 120, 21, 500000 },
    { "5:74:-3", true, 5, 74, -3 },
    { "5:75:1", true, 5, 75, 1 },       // the CompuMate's first key
    { "5:117:1", false, 0, 0, 0 },      // no such event
    { "5:-1:1", false, 0, 0, 0 },
    { "-1:10:1", false, 0, 0, 0 },
    { "5:10", false, 0, 0, 0 },
    { "5:10:1:2", false, 0, 0, 0 },
    { "5:10:x", false, 0, 0, 0 },
    { "5:10:99999999999", false, 0, 0, 0 },
    // Identifiers by name.
    { "7:K0_Pound:1", true, 7, 44, 1 },
    { "0:P0_Resistance:250000", true, 0, 21, 250000 },
    { "3:S1_C:1", true, 3, 66, 1 },
    { "3:M0_X:-40", true, 3, 67, -40 },
    { "3:CM_Shift:1", true, 3, 116, 1 },
    { "3:k0_pound:1", false, 0, 0, 0 },   // the exact spelling only
    { "3::1", false, 0, 0, 0 },
    { "", false, 0, 0, 0 },
  };
  for(const auto& c : cases)
  {
    // No row expects a 9, so a field the parser failed to fill would show up.
    EventStreamer::Entry e{ 9, 9, 9 };
    EXPECT_EQ(EventStreamer::parseEntry(c.text, e), c.ok) << c.text;
    if(c.ok)
    {
      EXPECT_EQ(e.frame, c.frame) << c.text;
      EXPECT_EQ(e.type, c.type) << c.text;
      EXPECT_EQ(e.value, c.value) << c.text;
    }
  }
}

TEST(EventStreamerTest, RecordingPlaysBackTheSameInput)
{
  const string dir = testpaths::makeTempDir("streamer");
  const string file = dir + "/input.txt";
  OSystemHeadless os;

  // Record a made-up session: fire held on frames 2..4, a paddle moved on frame 3.
  std::vector<std::vector<Int32>> seen;
  {
    EventStreamer rec(os);
    Event event;
    ASSERT_TRUE(rec.startRecording(file));
    for(int f = 0; f < 7; ++f)
    {
      if(f == 2) event.setEventValue(Event::J0_Fire, 1);
      if(f == 3) event.setEventValue(Event::P0_Resistance, 123);
      if(f == 5) event.setEventValue(Event::J0_Fire, 0);
      // Called after the changes above, so they are stamped with this frame's number f.
      rec.frame(event);
      seen.push_back({ event.eventValue(Event::J0_Fire), event.eventValue(Event::P0_Resistance) });
    }
    EXPECT_TRUE(rec.stopRecording());
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // Seven frames give three lines: a held value is written once, when it changes, and untouched
  // zeros are left out.
  EXPECT_EQ(text.str(), "2:15:1\n3:21:123\n5:15:0\n");

  EventStreamer play(os);
  ASSERT_TRUE(play.startPlayback(file));
  Event event;
  for(int f = 0; f < 7; ++f)
  {
    play.frame(event);
    EXPECT_EQ(event.eventValue(Event::J0_Fire), seen[f][0]) << "frame " << f;
    EXPECT_EQ(event.eventValue(Event::P0_Resistance), seen[f][1]) << "frame " << f;
  }
  // The last entry is for frame 5, so playback has ended by itself within the seven calls.
  EXPECT_FALSE(play.isPlaying());

  // A malformed file is refused and changes nothing.
  std::ofstream(dir + "/bad.txt") << "1:15:1\nnonsense\n";
  EventStreamer refused(os);
  // Queuing an entry is enough to start playback. It must survive both refused files, including
  // the one whose first line is valid, and still apply on frame 0.
  refused.addPlayback({ 0, Event::Select, 1 });
  EXPECT_FALSE(refused.startPlayback(dir + "/bad.txt"));
  EXPECT_FALSE(refused.startPlayback(dir + "/missing.txt"));
  EXPECT_TRUE(refused.isPlaying());
  Event e2;
  refused.frame(e2);
  EXPECT_EQ(e2.eventValue(Event::Select), 1);
  testpaths::removeTree(dir);
}

TEST(EventStreamerTest, EntriesAddedOutOfOrderApplyAtTheirFrame)
{
  OSystemHeadless os;
  EventStreamer s(os);
  // Select goes on at frame 1 and off at frame 2. Both Reset entries land on frame 3, so the later
  // 0 wins; applied the other way round, Reset would read 1 on frames 3 and 4.
  s.addPlayback({ 3, Event::Reset, 1 });
  s.addPlayback({ 1, Event::Select, 1 });
  s.addPlayback({ 3, Event::Reset, 0 });   // same frame: applied after the first
  s.addPlayback({ 2, Event::Select, 0 });
  Event e;
  std::vector<std::pair<Int32, Int32>> got;
  for(int f = 0; f < 5; ++f)
  {
    s.frame(e);
    got.push_back({ e.eventValue(Event::Select), e.eventValue(Event::Reset) });
  }
  EXPECT_EQ(got, (std::vector<std::pair<Int32, Int32>>{ { 0, 0 }, { 1, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } }));
  // The count goes on after the last entry: five calls, frames 0 to 4, leave it at 5.
  EXPECT_EQ(s.frameNumber(), 5u);
}

}  // namespace
