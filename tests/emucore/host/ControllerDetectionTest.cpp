// A game that no record gives controllers gets the ones its first frames read; any
// record or setting that names a controller turns detection off.
#include "HostFixture.hpp"
#include "TestPaths.hpp"

#include "ControllerPorts.hpp"
#include "MD5.hpp"
#include "MediaSource.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <random>

namespace {

using hostfixture::Host;

std::unique_ptr<Console> build(Host& host, const std::vector<uInt8>& image)
{
  std::unique_ptr<Console> console(
    new Console(image.data(), uInt32(image.size()), md5Hex(image.data(), uInt32(image.size())),
                host.os()));
  return console;
}

string kinds(const Console& console)
{
  return string(ControllerPorts::kindName(console.controller(Controller::Left).type())) + " " +
         ControllerPorts::kindName(console.controller(Controller::Right).type());
}

void run(Console& console, int frames)
{
  for(int f = 0; f < frames; ++f)
    console.mediaSource().emulateFrame();
}

}  // namespace

// Each fixture reads its ports as a game for one controller does; the last column is
// what the program then sees (RAM $80 after a few frames), -1 where nothing is checked.
TEST(ControllerDetectionTest, EachKindIsChosenFromHowTheProgramReadsItsPorts)
{
  const struct { const char* rom; const char* kinds; int ram80; const char* why; } cases[] = {
    { "det_paddle", "PADDLES JOYSTICK", 1, "paddle 0 (resistance 0) charged on line 1" },
    { "det_keypad", "JOYSTICK KEYBOARD", 0, "no key down" },
    { "det_genesis", "GENESIS JOYSTICK", 1, "the pad was there at power-on" },
    { "det_driving", "DRIVING DRIVING", 0, "the wheel at rest: no step" },
    { "det_joystick", "JOYSTICK JOYSTICK", 0, "nothing pushed" },
    // The controller test programs: two paddles, a keypad in the left port.
    { "ctl_paddles", "PADDLES JOYSTICK", -1, "" },
    { "ctl_keypad", "KEYBOARD JOYSTICK", -1, "" },
    { "tia_paddle", "PADDLES JOYSTICK", -1, "" },
  };
  for(const auto& c : cases)
  {
    SCOPED_TRACE(c.rom);
    Host host;
    std::unique_ptr<Console> console = build(host, testpaths::readFile(testpaths::rom(c.rom)));
    ASSERT_TRUE(console->isAssembled());
    EXPECT_EQ(kinds(*console), c.kinds);
    // The properties say the same: the frontend's "Auto" choice plugs them back.
    EXPECT_EQ(console->properties().get(Properties::Controller_Left) + " " +
              console->properties().get(Properties::Controller_Right), c.kinds);
    if(c.ram80 >= 0)
    {
      run(*console, 5);
      EXPECT_EQ(console->system().peek(0x80), c.ram80) << c.why;
    }
  }
}

// The Genesis fixture looks for its pad once, before its first frame: only a console
// built with the pad from the start lets it find one. Its button C then reads on INPT1.
TEST(ControllerDetectionTest, GenesisPadIsThereFromTheFirstInstruction)
{
  Host host;
  std::unique_ptr<Console> console = build(host, testpaths::readFile(testpaths::rom("det_genesis")));
  run(*console, 3);
  ASSERT_EQ(console->system().peek(0x80), 1);
  EXPECT_EQ(console->system().peek(0x83) & 0x80, 0x80) << "C released";
  host.event().setEventValue(Event::S0_C, 1);
  run(*console, 2);
  EXPECT_EQ(console->system().peek(0x83) & 0x80, 0) << "C pressed";
}

TEST(ControllerDetectionTest, ARecordOrSettingThatNamesAControllerTurnsItOff)
{
  const std::vector<uInt8> paddle = testpaths::readFile(testpaths::rom("det_paddle"));
  const string md5 = md5Hex(paddle.data(), uInt32(paddle.size()));
  const struct { const char* setting; const char* value; const char* recordKey; const char* recordValue;
                 const char* kinds; } cases[] = {
    { "lc", "JOYSTICK", nullptr, nullptr, "JOYSTICK JOYSTICK" },
    { "rc", "KEYBOARD", nullptr, nullptr, "JOYSTICK KEYBOARD" },
    { "bc", "DRIVING", nullptr, nullptr, "DRIVING DRIVING" },
    // A user record stating a controller, even the default one or only the other port's.
    { nullptr, nullptr, "Controller.Left", "JOYSTICK", "JOYSTICK JOYSTICK" },
    { nullptr, nullptr, "Controller.Right", "JOYSTICK", "JOYSTICK JOYSTICK" },
    // A record that names no controller leaves detection on.
    { nullptr, nullptr, "Display.Format", "NTSC", "PADDLES JOYSTICK" },
    { nullptr, nullptr, nullptr, nullptr, "PADDLES JOYSTICK" },
  };
  for(const auto& c : cases)
  {
    SCOPED_TRACE(string(c.setting ? c.setting : "") + (c.recordKey ? c.recordKey : ""));
    Host host;
    if(c.setting)
      host.settings->setString(c.setting, c.value);
    if(c.recordKey)
    {
      Properties record;
      record.set(Properties::Cartridge_MD5, md5);
      const Properties::PropertyType key = Properties::PropertyType(Properties::findKey(c.recordKey));
      record.set(key, c.recordValue);
      host.propSet->insertRecord(record, false, 1u << key);
    }
    std::unique_ptr<Console> console = build(host, paddle);
    EXPECT_EQ(kinds(*console), c.kinds);
  }
}

// Joystick programs stay joystick programs: every homebrew game of the test data and
// every test cartridge built here but the fixtures that read other controllers (and the
// CompuMate's, whose cartridge brings its keyboard).
TEST(ControllerDetectionTest, KnownJoystickProgramsKeepTheirJoysticks)
{
  std::vector<string> images;
  for(const char* name : { "flappy/flappy.bin", "boing26/boing26.bin" })
    images.push_back(testpaths::testdata(string("homebrew/") + name));
  if(DIR* dir = opendir(testpaths::testdata("homebrew/batari").c_str()))
  {
    while(dirent* entry = readdir(dir))
      if(string(entry->d_name).find(".bin") != string::npos)
        images.push_back(testpaths::testdata("homebrew/batari/") + entry->d_name);
    closedir(dir);
  }
  const string roms = testpaths::rom("x").substr(0, testpaths::rom("x").size() - 5);
  const std::vector<string> others = { "det_paddle", "det_keypad", "det_genesis", "det_driving",
                                       "ctl_paddles", "ctl_keypad", "tia_paddle",
                                       "cart_cm" };   // the CompuMate's keyboard
  if(DIR* dir = opendir(roms.c_str()))
  {
    while(dirent* entry = readdir(dir))
    {
      const string name = entry->d_name;
      if(name.size() < 5 || name.compare(name.size() - 4, 4, ".bin") != 0)
        continue;
      if(std::find(others.begin(), others.end(), name.substr(0, name.size() - 4)) == others.end())
        images.push_back(roms + name);
    }
    closedir(dir);
  }
  ASSERT_GT(images.size(), 50u);
  for(const string& path : images)
  {
    Host host;
    std::unique_ptr<Console> console = build(host, testpaths::readFile(path));
    EXPECT_EQ(kinds(*console), "JOYSTICK JOYSTICK") << path;
  }
}

// Random bytes run into their data at once and read the ports anyhow: none of them is
// taken for a controller.
TEST(ControllerDetectionTest, ProgramsRunningThroughDataAreNotTakenForControllers)
{
  std::mt19937 random(29);
  for(uInt32 size : { 4096u, 8192u })
    for(int i = 0; i < 150; ++i)
    {
      std::vector<uInt8> image(size);
      for(uInt8& byte : image)
        byte = uInt8(random());
      Host host;
      std::unique_ptr<Console> console = build(host, image);
      if(console->isAssembled())
      {
        EXPECT_EQ(kinds(*console), "JOYSTICK JOYSTICK") << "image " << i << " of " << size << " bytes";
      }
    }
}
