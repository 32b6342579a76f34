#include "HostFixture.hpp"

#include "Cartridge.hpp"
#include "Controller.hpp"
#include "Deserializer.hpp"
#include "Event.hpp"
#include "M6502.hpp"
#include "M6532.hpp"
#include "SaveKey.hpp"
#include "SaveKeyStore.hpp"
#include "Serializer.hpp"
#include "MediaSource.hpp"
#include "System.hpp"
#include "TIA.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

namespace {

using hostfixture::Host;

const std::vector<uInt8>& image4K()
{
  static const std::vector<uInt8> image = hostfixture::bankedImage(4096);
  return image;
}

// Builds a console straight from the image (as createConsole does after reading it).
std::unique_ptr<Console> build(Host& host, const std::vector<uInt8>& image = image4K())
{
  const string md5 = md5Hex(image.data(), image.size());
  return std::unique_ptr<Console>(new Console(image.data(), uInt32(image.size()), md5, host.os()));
}

TEST(ConsoleTest, AssemblesTheMachineInAttachOrder)
{
  Host host;
  std::unique_ptr<Console> console = build(host);
  ASSERT_TRUE(console->isAssembled());

  System& system = console->system();
  EXPECT_EQ(system.numberOfPages(), 8192 / 64);
  EXPECT_STREQ(system.m6502().name(), "M6502High");
  EXPECT_EQ(&console->mediaSource(), static_cast<MediaSource*>(&system.tia()));
  EXPECT_STREQ(console->cartridge().name(), "Cartridge4K");
  EXPECT_STREQ(console->riot().name(), "M6532");
  EXPECT_EQ(console->properties().get("Cartridge.MD5"), md5Hex(image4K().data(), image4K().size()));

  // The state record lists the devices in attach order after the CPU.
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(system.saveState("x", out));
  const string state = out.data();
  auto at = [&](const char* tag) { return state.find(tag); };
  ASSERT_NE(at("M6502High"), string::npos);
  EXPECT_LT(at("M6502High"), at("M6532"));
  EXPECT_LT(at("M6532"), at("TIA"));
  EXPECT_LT(at("TIA"), at("Cartridge4K"));

  // Frame rate, video and sound were set up for the game.
  EXPECT_EQ(host.os().frameRate(), 60u);
  EXPECT_EQ(host.osystem->nullFrameBuffer().baseDimensions().w, 2 * console->mediaSource().width());
  EXPECT_EQ(host.osystem->nullFrameBuffer().baseDimensions().h, console->mediaSource().height());
  EXPECT_TRUE(host.osystem->nullSound().isOpen());
  EXPECT_EQ(host.osystem->nullSound().channels(), 1u);
  EXPECT_EQ(host.osystem->nullSound().frameRate(), 60u);
}

TEST(ConsoleTest, CpuSettingChoosesTheInterpreter)
{
  const struct { const char* setting; const char* cpu; } cases[] = {
    { "low", "M6502Low" }, { "high", "M6502High" }, { "", "M6502High" }, { "LOW", "M6502High" },
  };
  for(const auto& c : cases)
  {
    Host host;
    host.settings->setString("cpu", c.setting);
    std::unique_ptr<Console> console = build(host);
    ASSERT_TRUE(console->isAssembled());
    EXPECT_STREQ(console->system().m6502().name(), c.cpu) << '"' << c.setting << '"';
  }
}

TEST(ConsoleTest, PalHeightRule)
{
  const struct { const char* format; const char* height; const char* expect; } cases[] = {
    { "PAL", "", "250" },       // default 210 becomes 250
    { "pal", "", "250" },       // the override is upper-cased on store
    { "PAL", "230", "230" },
    { "PAL", "210", "250" },    // an explicit 210 cannot be told from the default
    { "NTSC", "", "210" },
    { "SECAM", "", "210" },
  };
  for(const auto& c : cases)
  {
    Host host;
    host.settings->setString("format", c.format);
    host.settings->setString("height", c.height);
    std::unique_ptr<Console> console = build(host);
    EXPECT_TRUE(console->isAssembled()) << c.format << "/" << c.height;
    EXPECT_EQ(console->properties().get("Display.Height"), c.expect) << c.format << "/" << c.height;
  }
}

TEST(ConsoleTest, PalHeightRuleFromADatabaseRow)
{
  Host host;
  Properties row;
  const string md5 = md5Hex(image4K().data(), image4K().size());
  row.set("Cartridge.MD5", md5);
  row.set("Display.Format", "Pal");
  host.propSet->insertRecord(row, false);
  std::unique_ptr<Console> console = build(host);
  ASSERT_TRUE(console->isAssembled());
  EXPECT_EQ(console->properties().get("Display.Height"), "250");
  EXPECT_EQ(host.os().frameRate(), 50u);
}

// The kernels tv_pal (312-line frames), tv_ntsc (280) and tia_novsync (no VSYNC at all),
// which no game table knows.
TEST(ConsoleTest, TvFormatFoundFromTheProgramsFrames)
{
  struct Case
  {
    const char* kernel;
    const char* setting;      // value of the setting named in `key`, "" for none
    const char* key;
    const char* userFormat;   // "Display.Format" of a user record, "" for none
    const char* format;
    uInt32 framerate;
    const char* height;
  };
  const Case cases[] = {
    { "tv_pal", "", "", "", "PAL", 50, "250" },
    { "tv_ntsc", "", "", "", "NTSC", 60, "210" },
    { "tia_novsync", "", "", "", "NTSC", 60, "210" },    // its limit-length frames do not count
    { "tv_pal", "ntsc", "format", "", "NTSC", 60, "210" },
    { "tv_pal", "NTSC", "Display.Format", "", "NTSC", 60, "210" },
    { "tv_ntsc", "", "", "PAL", "PAL", 50, "250" },       // the game's record wins
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.kernel) + " " + c.key + "=" + c.setting + " user " + c.userFormat);
    Host host;
    const std::vector<uInt8> image = testpaths::readFile(testpaths::rom(c.kernel));
    if(*c.key)
      host.settings->setString(c.key, c.setting);
    if(*c.userFormat)
    {
      Properties row;
      row.set("Cartridge.MD5", md5Hex(image.data(), image.size()));
      row.set("Display.Format", c.userFormat);
      host.propSet->insertRecord(row, false);
    }
    std::unique_ptr<Console> console = build(host, image);
    ASSERT_TRUE(console->isAssembled());
    EXPECT_EQ(console->properties().get("Display.Format"), c.format);
    EXPECT_EQ(console->properties().get("Display.Height"), c.height);
    EXPECT_EQ(host.os().frameRate(), c.framerate);
    TIA& tia = console->system().tia();
    EXPECT_EQ(tia.lineLimit(), string(c.format) == "PAL" ? TIA::kPalLineLimit : TIA::kNtscLineLimit);

    // The machine itself was not run to find out: it starts at its first frame, and
    // then shows the program's frames whole.
    EXPECT_EQ(tia.frameCount(), 0);
    for(int i = 0; i < 10; ++i)
      console->mediaSource().emulateFrame();
    // A set locks to 312-line frames under either format: they stay whole.
    if(string(c.kernel) == "tv_pal")
    {
      EXPECT_EQ(tia.lastFrameLines(), 312);
    }
  }
}

// Tall frames a set still locks to are shown whole, each with its band of colour; a
// frame longer than that is cut at the limit, the rest of it up to its VSYNC is no frame
// of its own, and the colour loss of PAL follows the program's frame, not the cut piece.
// A program that never writes VSYNC is cut at the limit and keeps running.
TEST(ConsoleTest, TallFramesStayWholeAndCutFramesKeepTheirStart)
{
  struct Case { const char* kernel; const char* format; Int32 lines; uInt8 band; };
  const Case cases[] = {
    { "tv_pal358", "PAL", 358, 0x56 },
    { "tv_pal400", "PAL", 400, 0x56 },
    { "tv_ntsc", "NTSC", 280, 0x84 },
    { "tv_pal528", "PAL", TIA::kPalLineLimit + 2, 0x56 },   // cut at the first write past it
    { "tia_novsync", "NTSC", TIA::kNtscLineLimit + 1, 0 },
  };
  for(const char* cpu : { "high", "low" })
    for(const Case& c : cases)
    {
      SCOPED_TRACE(std::string(c.kernel) + " cpu " + cpu);
      Host host;
      host.settings->setString("cpu", cpu);
      const std::vector<uInt8> image = testpaths::readFile(testpaths::rom(c.kernel));
      std::unique_ptr<Console> console = build(host, image);
      ASSERT_TRUE(console->isAssembled());
      EXPECT_EQ(console->properties().get("Display.Format"), c.format);
      MediaSource& media = console->mediaSource();
      TIA& tia = console->system().tia();
      media.emulateFrame();   // from power-on to the first VSYNC
      for(int frame = 1; frame <= 12; ++frame)
      {
        media.emulateFrame();
        ASSERT_FALSE(tia.frameInProgress());
        EXPECT_EQ(tia.frameCount(), frame + 1) << "one frame shown a call";
        EXPECT_EQ(tia.lastFrameLines(), c.lines) << "frame " << frame;
        if(!c.band)
          continue;
        // The band's 80 lines, in the colour written (an odd value would be a PAL
        // colour loss).
        uInt32 bandRows = 0, lostRows = 0;
        for(uInt32 row = 0; row < media.height(); ++row)
        {
          const uInt8 pixel = media.currentFrame()[row * media.width()];
          bandRows += pixel == c.band;
          lostRows += pixel == (c.band | 1);
        }
        EXPECT_EQ(bandRows, 80u) << "frame " << frame;
        EXPECT_EQ(lostRows, 0u) << "frame " << frame;
      }
    }
}

TEST(ConsoleTest, ScreenTooSmallLeavesTheConsoleUnassembled)
{
  const struct { const char* width; const char* height; bool fits; } cases[] = {
    { "240", "272", true },
    { "241", "210", false },    // 2 x 241 = 482 > 480
    { "160", "273", false },
    { "abc", "", true },        // not a number reads as 0
  };
  for(const auto& c : cases)
  {
    Host host;
    host.settings->setString("width", c.width);
    host.settings->setString("height", c.height);
    std::unique_ptr<Console> console = build(host);
    EXPECT_EQ(console->isAssembled(), c.fits) << c.width << " x " << c.height;
    if(!c.fits)
    {
      // Nothing was created and nothing of the host was touched.
      EXPECT_FALSE(host.osystem->nullSound().isOpen());
      EXPECT_EQ(host.os().frameRate(), 0u);
    }
  }

  // The limits come from the host.
  Host small;
  small.osystem->setScreenDimensions(300, 272);
  EXPECT_FALSE(build(small)->isAssembled());
}

TEST(ConsoleTest, UnknownCartridgeTypeFreesWhatWasBuilt)
{
  Host host;
  host.settings->setString("type", "XYZ");
  testing::internal::CaptureStderr();
  std::unique_ptr<Console> console = build(host);
  const string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(console->isAssembled());
  EXPECT_NE(err.find("ERROR: Invalid cartridge type XYZ ..."), string::npos) << err;
  // The CPU, RIOT and TIA made before the factory failed are freed with the console
  // (the sanitizer build reports a leak otherwise); the host was not set up for it.
  EXPECT_EQ(host.os().frameRate(), 0u);
  EXPECT_FALSE(host.osystem->nullSound().isOpen());
}

TEST(ConsoleTest, ControllerKinds)
{
  const struct { const char* value; Controller::Type type; } cases[] = {
    { "BOOSTER-GRIP", Controller::BoosterGrip },
    { "Driving", Controller::Driving },
    { "keyboard", Controller::Keyboard },
    { "KEYPAD", Controller::Keyboard },
    { "Paddles", Controller::Paddles },
    { "JOYSTICK", Controller::Joystick },
    { "None", Controller::Joystick },
    { "Lightgun", Controller::Joystick },
    { "Mindlink", Controller::Joystick },
    { "", Controller::Joystick },
    { "Genesis", Controller::Genesis },
    { "SAVEKEY", Controller::SaveKey },
    { "AtariVox", Controller::AtariVox },
    { "TRAKBALL", Controller::TrakBall },
    { "AtariMouse", Controller::AtariMouse },
    { "AMIGAMOUSE", Controller::AmigaMouse },
  };
  for(const auto& c : cases)
  {
    Host host;
    host.settings->setString("rc", c.value);
    std::unique_ptr<Console> console = build(host);
    ASSERT_TRUE(console->isAssembled());
    EXPECT_EQ(console->controller(Controller::Right).type(), c.type) << '"' << c.value << '"';
    EXPECT_EQ(console->controller(Controller::Left).type(), Controller::Joystick);
  }
}

// Every kind's name builds that kind again (the frontend and the game records use it).
TEST(ConsoleTest, KindNamesBuildTheirKinds)
{
  Event event;
  for(int t = Controller::BoosterGrip; t <= Controller::CompuMate; ++t)
  {
    std::unique_ptr<Controller> c(Console::makeController(Console::kindName(Controller::Type(t)),
                                                          Controller::Right, event));
    EXPECT_EQ(c->type(), t) << Console::kindName(Controller::Type(t));
    EXPECT_EQ(c->jack(), Controller::Right);
  }
}

// A port's controller replaced while the game runs (the run-time detection and the
// player's choice): the RIOT reads the new one at once, the swap still holds, and a
// SaveKey put in this way gets the machine's clock (its write time) and the host's store.
TEST(ConsoleTest, SetControllerReplacesAPortsController)
{
  Host host;
  host.settings->setString("sp", "YES");
  std::unique_ptr<Console> console = build(host);
  ASSERT_TRUE(console->isAssembled());
  console->setController(Controller::Left, "GENESIS");
  EXPECT_EQ(console->controller(Controller::Left).type(), Controller::Genesis);
  EXPECT_EQ(console->controller(Controller::Left).jack(), Controller::Right);
  host.event().setEventValue(Event::J1_Up, 1);
  EXPECT_EQ(console->system().peek(0x280), 0xEF);
  EXPECT_EQ(console->properties().get("Controller.Left"), "JOYSTICK");  // the record stays

  console->setController(Controller::Right, "SAVEKEY");
  SaveKey& key = dynamic_cast<SaveKey&>(console->controller(Controller::Right));
  EXPECT_FALSE(key.eeprom().busy());
  EXPECT_EQ(host.os().saveKeyStore()->read(0), 0xFF);
}

// Controllers that hold state add their records after the devices'; the others add
// nothing, so a joystick game's state is as it always was.
TEST(ConsoleTest, ControllerRecordsEndTheMachineState)
{
  auto state = [](Console& console) {
    Serializer out;
    out.openMemory();
    EXPECT_TRUE(console.system().saveState("md5", out));
    return out.data();
  };
  Host host;
  std::unique_ptr<Console> console = build(host);
  const string joysticks = state(*console);
  console->setController(Controller::Left, "TRAKBALL");
  console->setController(Controller::Right, "ATARIVOX");
  const string records = state(*console);
  ASSERT_GT(records.size(), joysticks.size());
  EXPECT_EQ(records.compare(0, joysticks.size(), joysticks), 0);
  EXPECT_NE(records.find("TrakBall", joysticks.size()), string::npos);
  EXPECT_NE(records.find("AtariVox", joysticks.size()), string::npos);

  Deserializer in;
  in.openMemory(records);
  EXPECT_TRUE(console->system().loadState("md5", in));
  // The joysticks' state has no records for a trak-ball: refused, nothing changed.
  Deserializer joystickState;
  joystickState.openMemory(joysticks);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(console->system().loadState("md5", joystickState));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(state(*console), records);
}

TEST(ConsoleTest, BothControllersOverrideWins)
{
  Host host;
  host.settings->setString("lc", "keyboard");
  host.settings->setString("rc", "driving");
  host.settings->setString("bc", "paddles");
  std::unique_ptr<Console> console = build(host);
  ASSERT_TRUE(console->isAssembled());
  EXPECT_EQ(console->properties().get("Controller.Left"), "PADDLES");
  EXPECT_EQ(console->properties().get("Controller.Right"), "PADDLES");
  EXPECT_EQ(console->controller(Controller::Left).type(), Controller::Paddles);
  EXPECT_EQ(console->controller(Controller::Right).type(), Controller::Paddles);
}

TEST(ConsoleTest, SwappedPortsPlugTheLeftControllerIntoTheRightJack)
{
  Host host;
  host.settings->setString("sp", "YES");
  host.settings->setString("lc", "PADDLES");
  host.settings->setString("rc", "JOYSTICK");
  std::unique_ptr<Console> console = build(host);
  ASSERT_TRUE(console->isAssembled());

  Controller& left = console->controller(Controller::Left);
  Controller& right = console->controller(Controller::Right);
  EXPECT_EQ(left.type(), Controller::Paddles);
  EXPECT_EQ(left.jack(), Controller::Right);
  EXPECT_EQ(right.type(), Controller::Joystick);
  EXPECT_EQ(right.jack(), Controller::Left);

  // The paddles on the left port answer to paddles 2 and 3.
  Event& event = host.event();
  event.setEventValue(Event::P0_Fire, 1);
  EXPECT_TRUE(left.readDigital(Controller::Pin4));
  event.setEventValue(Event::P2_Fire, 1);
  EXPECT_FALSE(left.readDigital(Controller::Pin4));
  event.setEventValue(Event::P2_Resistance, 12345);
  EXPECT_EQ(left.readAnalog(Controller::Pin9), 12345);
  // The joystick on the right port answers to player 0's events.
  event.setEventValue(Event::J0_Up, 1);
  EXPECT_FALSE(right.readDigital(Controller::Pin1));

  // Anything but exactly "NO" swaps.
  Host other;
  other.settings->setString("sp", "maybe");
  EXPECT_EQ(build(other)->controller(Controller::Left).jack(), Controller::Right);
}

TEST(ConsoleTest, FrameRate)
{
  const struct { const char* format; const char* framerate; uInt32 expect; } cases[] = {
    { "NTSC", "", 60 }, { "PAL", "", 50 }, { "SECAM", "0", 60 }, { "PAL", "55", 55 },
    { "NTSC", "abc", 60 },
  };
  for(const auto& c : cases)
  {
    Host host;
    host.settings->setString("format", c.format);
    host.settings->setString("framerate", c.framerate);
    std::unique_ptr<Console> console = build(host);
    ASSERT_TRUE(console->isAssembled());
    EXPECT_EQ(host.os().frameRate(), c.expect) << c.format << " " << c.framerate;
    EXPECT_EQ(host.osystem->nullSound().frameRate(), c.expect) << c.format << " " << c.framerate;
  }
}

TEST(ConsoleTest, StereoAsksForTwoChannels)
{
  const struct { const char* sound; uInt32 channels; } cases[] = {
    { "STEREO", 2 }, { "Stereo", 2 }, { "MONO", 1 }, { "STEREO ", 1 },
  };
  for(const auto& c : cases)
  {
    Host host;
    Properties row;
    row.set("Cartridge.MD5", md5Hex(image4K().data(), image4K().size()));
    row.set("Cartridge.Sound", c.sound);
    host.propSet->insertRecord(row, false);
    std::unique_ptr<Console> console = build(host);
    ASSERT_TRUE(console->isAssembled());
    EXPECT_EQ(host.osystem->nullSound().channels(), c.channels) << '"' << c.sound << '"';
  }
}

TEST(ConsoleTest, OverridesReachTheProperties)
{
  Host host;
  const struct { const char* setting; const char* value; const char* key; const char* stored; } cases[] = {
    { "type", "f8", "Cartridge.Type", "F8" },
    { "ld", "a", "Console.LeftDifficulty", "A" },
    { "rd", "A", "Console.RightDifficulty", "A" },
    { "tv", "bw", "Console.TelevisionType", "BW" },
    { "xstart", "8", "Display.XStart", "8" },
    { "ystart", "40", "Display.YStart", "40" },
    { "width", "152", "Display.Width", "152" },
    { "pp", "yes", "Display.Phosphor", "YES" },
    { "hmove", "no", "Emulation.HmoveBlanks", "NO" },
    // Any property through a setting of its name.
    { "Cartridge.Sound", "stereo", "Cartridge.Sound", "STEREO" },
    { "Cartridge.Name", "Mine", "Cartridge.Name", "Mine" },
  };
  for(const auto& c : cases)
    host.settings->setString(c.setting, c.value);
  std::unique_ptr<Console> console = build(host, hostfixture::bankedImage(8192));
  ASSERT_TRUE(console->isAssembled());
  for(const auto& c : cases)
    EXPECT_EQ(console->properties().get(c.key), c.stored) << c.setting;
  EXPECT_STREQ(console->cartridge().name(), "CartridgeF8");
  EXPECT_TRUE(host.osystem->nullFrameBuffer().phosphorEnabled());
  // Switches follow the properties: difficulties A, black and white.
  EXPECT_EQ(console->switches().readState(), 0xF7);
}

TEST(ConsoleTest, PartsConsoleHasControllersAndSwitchesOnly)
{
  Event event;
  Properties props;
  props.set("Controller.Left", "Driving");
  props.set("Console.SwapPorts", "Yes");
  props.set("Console.LeftDifficulty", "A");
  Console console(nullptr, event, props);
  EXPECT_FALSE(console.isAssembled());
  EXPECT_EQ(console.controller(Controller::Left).type(), Controller::Driving);
  EXPECT_EQ(console.controller(Controller::Left).jack(), Controller::Right);
  EXPECT_EQ(console.controller(Controller::Right).type(), Controller::Joystick);
  EXPECT_EQ(console.switches().readState(), 0x7F);
  EXPECT_EQ(&console.event(), &event);
}

}  // namespace
