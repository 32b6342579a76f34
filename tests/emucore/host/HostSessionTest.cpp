// The host session: what it builds and registers with the host object, the outputs on
// request, and a teardown in which the host object (with its console and outputs) goes
// while the settings, event handler and database it uses still exist.
#include "HostSession.hpp"

#include "Event.hpp"
#include "EventHandler.hpp"
#include "HostFixture.hpp"
#include "MediaSource.hpp"
#include "NullFrameBuffer.hpp"
#include "NullSound.hpp"
#include "OSystemHeadless.hpp"
#include "PropertiesSet.hpp"
#include "Settings.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<string> gGone;   // what was destroyed, in order

class LoggedSettings : public Settings
{
  public:
    explicit LoggedSettings(OSystem* host) : Settings(host) {}
    ~LoggedSettings() override { gGone.push_back("settings"); }
};

// A host that, as it goes, reads what the session built beside it (as a console's
// devices and a real sound output do when they close).
class LoggedHost : public OSystemHeadless
{
  public:
    bool noFrameBuffer = false;
    ~LoggedHost() override
    {
      gGone.push_back("host " + settings().getString("marker") + " " +
                      std::to_string(eventHandler().event().eventValue(Event::J0_Fire)));
    }
    Settings* makeSettings() override { return new LoggedSettings(this); }

  protected:
    FrameBuffer* makeFrameBuffer() override
    {
      return noFrameBuffer ? nullptr : OSystemHeadless::makeFrameBuffer();
    }
};

TEST(HostSessionTest, BuildsAndRegistersTheServicesOutputsOnRequest)
{
  LoggedHost* host = new LoggedHost;
  HostSession session(host);
  EXPECT_EQ(&session.host(), host);
  EXPECT_EQ(host->settingsPtr(), &session.settings());
  EXPECT_NE(dynamic_cast<LoggedSettings*>(&session.settings()), nullptr);
  EXPECT_EQ(host->eventHandlerPtr(), &session.eventHandler());
  EXPECT_EQ(host->propSetPtr(), &session.propertiesSet());
  EXPECT_EQ(host->features(), "Sound ");   // the host's own set-up ran
  EXPECT_EQ(host->frameBufferPtr(), nullptr);
  EXPECT_EQ(host->soundPtr(), nullptr);

  ASSERT_TRUE(session.openOutputs(false));
  EXPECT_NE(host->frameBufferPtr(), nullptr);
  EXPECT_EQ(host->soundPtr(), nullptr);
  ASSERT_TRUE(session.openOutputs());
  EXPECT_NE(host->frameBufferPtr(), nullptr);
  EXPECT_NE(host->soundPtr(), nullptr);
}

TEST(HostSessionTest, WithoutAFrameBufferNoSound)
{
  LoggedHost* host = new LoggedHost;
  host->noFrameBuffer = true;
  HostSession session(host);
  EXPECT_FALSE(session.openOutputs());
  EXPECT_EQ(host->frameBufferPtr(), nullptr);
  EXPECT_EQ(host->soundPtr(), nullptr);
}

TEST(HostSessionTest, TheHostGoesFirstWithAGameRunning)
{
  const string dir = testpaths::makeTempDir("session");
  const string rom = dir + "/game.bin";
  hostfixture::writeFile(rom, hostfixture::bankedImage(4096));
  gGone.clear();
  {
    HostSession session(new LoggedHost);
    ASSERT_TRUE(session.openOutputs());
    session.settings().setString("marker", "alive");
    ASSERT_TRUE(session.host().createConsole(rom));
    session.host().console().mediaSource().emulateFrame();
    session.eventHandler().event().setEventValue(Event::J0_Fire, 1);
    session.close();
    EXPECT_EQ(gGone, (std::vector<string>{ "host alive 1", "settings" }));
    session.close();   // again, then the destructor: nothing more
  }
  EXPECT_EQ(gGone.size(), 2u);
  testpaths::removeTree(dir);
}

}  // namespace
