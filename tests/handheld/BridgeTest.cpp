/*
 * Exercises the vcs_* functions that stand between a frontend and the emulation core, mostly by
 * calling them and then looking at the objects reached through gOSystem. The fixture gives a test
 * a started session with open outputs but no ROM, so a test that needs a running game loads one
 * first, and frame() works only after that. ROMs, states and archives go into a temporary
 * directory that is removed afterwards. Two result conventions meet here: vcs_load_rom, vcs_peek
 * and vcs_poke return true on success, while the state functions and load_rom return 0 on success.
 */
#include "../emucore/HostFixture.hpp"

#include "Cartridge.hpp"
#include "Event.hpp"
#include "EventHandler.hpp"
#include "HostSession.hpp"
#include "MediaSource.hpp"
#include "OSystemPSP.hpp"
#include "Serializer.hpp"
#include "SettingsPSP.hpp"
#include "SoundSDL.hpp"
#include "System.hpp"
#include "TestPaths.hpp"
#include "bridge.hpp"
#include "core_port.hpp"
#include "frontend.hpp"
#include "zipload.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The core as core_main sets it up, without entering the main loop.
class BridgeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
      myDir = testpaths::makeTempDir("bridge");
      HostSession& session = vcs_start_session();
      // gOSystem can be used only once the session has started. The delay is cleared before the
      // outputs open, because the sound test expects audio to be playing right after a load.
      gOSystem->setSoundStartDelay(0);
      mySettings = &session.settings();
      myEventHandler = &session.eventHandler();
      ASSERT_TRUE(session.openOutputs());
    }
    // Runs even if SetUp or the test body stopped at a failed ASSERT. It also runs after a test
    // that has already called vcs_shutdown itself, so a second shutdown has to be harmless.
    void TearDown() override
    {
      vcs_shutdown();
      EXPECT_EQ(gOSystem, nullptr);
      testpaths::removeTree(myDir);
    }

    string writeRom(const string& name, uInt32 size)
    {
      const string path = myDir + "/" + name;
      hostfixture::writeFile(path, hostfixture::bankedImage(size));
      return path;
    }
    // Advances the machine by one frame and returns a hash of the picture, read as one byte per
    // pixel. Each call moves the game on, so two calls in a row hash different moments; some tests
    // call it only to let the game run.
    string frame()
    {
      MediaSource& m = gOSystem->console().mediaSource();
      m.emulateFrame();
      return md5Hex(m.currentFrame(), std::size_t(m.width()) * m.height());
    }

    string myDir;
    Settings* mySettings = nullptr;
    EventHandler* myEventHandler = nullptr;
};

TEST_F(BridgeTest, WithoutAConsoleEveryCallFailsSafely)
{
  // Starts at a non-zero value so that the zero expected below proves the failed peek wrote to it.
  uInt8 value = 0x55;
  EXPECT_FALSE(vcs_peek(0x80, &value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(vcs_poke(0x80, 1));
  EXPECT_FALSE(vcs_peek(0x80, nullptr));
  vcs_reset();
  vcs_render_to_surface();
  const string state = myDir + "/none.sta";
  EXPECT_EQ(vcs_save_state(state.c_str()), 1);
  EXPECT_FALSE(std::ifstream(state).good());
  EXPECT_EQ(vcs_load_state(state.c_str()), 1);
  EXPECT_FALSE(vcs_load_rom(nullptr));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(vcs_load_rom(""));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Rom file not specified ...\n");
}

// The handheld's session: its settings, an SDL sound output, and a frame buffer that
// reads input, picture options and the screen from the frontend (without that a frame
// would only be emulated, never shown).
TEST_F(BridgeTest, TheSessionIsTheHandhelds)
{
  EXPECT_NE(dynamic_cast<SettingsPSP*>(mySettings), nullptr);
  EXPECT_EQ(&gOSystem->settings(), mySettings);
  EXPECT_NE(dynamic_cast<SoundSDL*>(gOSystem->soundPtr()), nullptr);
  EXPECT_EQ(gOSystem->frameBuffer().host(), &frontend_frame_host());
}

TEST_F(BridgeTest, EventsAreRangeChecked)
{
  Event& event = myEventHandler->event();
  vcs_set_event(Event::J0_Fire, 1);
  vcs_set_paddle_event(Event::P2_Resistance, 777);
  EXPECT_EQ(event.eventValue(Event::J0_Fire), 1);
  EXPECT_EQ(event.eventValue(Event::P2_Resistance), 777);
  // Values below and above the accepted range. The loop that follows reads back the other event
  // types, so a bad index that landed on a neighbouring entry would show up as a 5.
  for(int bad : { -1, 117, 1000 })
  {
    vcs_set_event(bad, 5);
    vcs_set_paddle_event(bad, 5);
  }
  for(int t = 0; t < Event::kNumTypes; ++t)
  {
    if(t != Event::J0_Fire && t != Event::P2_Resistance)
    {
      EXPECT_EQ(event.eventValue(t), 0) << t;
    }
  }
}

TEST_F(BridgeTest, MemoryAccessAndReset)
{
  ASSERT_TRUE(vcs_load_rom(writeRom("game.bin", 4096).c_str()));
  frame();
  uInt8 v = 0;
  EXPECT_TRUE(vcs_poke(0x80, 0x42));
  EXPECT_TRUE(vcs_peek(0x80, &v));
  EXPECT_EQ(v, 0x42);
  EXPECT_TRUE(vcs_peek(0x1C00, &v));   // ROM is readable...
  EXPECT_EQ(v, 0x78);
  EXPECT_TRUE(vcs_poke(0x1C00, 0xEA));  // ...and patchable through the cheat path
  EXPECT_TRUE(vcs_peek(0x1C00, &v));
  EXPECT_EQ(v, 0xEA);
  // Preset again, since a refused peek must clear the output and not leave the 0xEA from the
  // previous read.
  v = 0x99;
  EXPECT_FALSE(vcs_peek(0x0002, &v));   // TIA registers have no direct-read pointer
  EXPECT_EQ(v, 0);

  EXPECT_GT(gOSystem->console().system().cycles(), 0u);
  vcs_reset();
  EXPECT_EQ(gOSystem->console().system().cycles(), 0u);
}

TEST_F(BridgeTest, FailedLoadKeepsTheRunningGame)
{
  ASSERT_TRUE(vcs_load_rom(writeRom("game.bin", 4096).c_str()));
  // This byte in RAM marks the running console. Reading 0x33 after both failed loads shows that
  // the old machine is still there, not a fresh one.
  vcs_poke(0x80, 0x33);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(vcs_load_rom((myDir + "/missing.bin").c_str()));
  // The second failure comes later than a missing file: the image exists and can be read, but the
  // forced cartridge type is one the core doesn't accept.
  mySettings->setString("type", "NOPE");
  EXPECT_FALSE(vcs_load_rom(writeRom("other.bin", 8192).c_str()));
  testing::internal::GetCapturedStderr();
  uInt8 v = 0;
  EXPECT_TRUE(vcs_peek(0x80, &v));
  EXPECT_EQ(v, 0x33);
  frame();
}

// The ROM loader the browser uses, on images of a few bytes up to just under 2 KB, plain
// and zipped: each runs as a 2K cartridge with the image repeated; an empty one is
// refused as such (the browser then says "Can't load file !") and the game running
// before keeps running under its name.
TEST_F(BridgeTest, TinyImagesRunMirroredAndEmptyOnesAreRefused)
{
  // frontend_settings is global and outlives the fixture, so the whole struct is copied here and
  // put back at the end.
  const FrontendSettings saved = frontend_settings;
  copy_field(frontend_settings.home_dir, myDir.c_str());
  ASSERT_EQ(load_rom(writeRom("game.bin", 4096).c_str(), false), 0);
  ASSERT_STREQ(frontend_settings.game_name, "game");

  // Size 0 has to stay first. Its checks expect the 4K "game" to be still running, and the first
  // non-empty image replaces it with a 2K cartridge.
  for(uInt32 size : { 0u, 1u, 3u, 512u, 1024u, 2047u })
  {
    for(bool zipped : { false, true })
    {
      SCOPED_TRACE(testing::Message() << size << " bytes" << (zipped ? ", zipped" : ""));
      // Multiplying by 5 and then XORing gives 256 different bytes for any 256 consecutive
      // offsets, so a wrongly placed copy is likely to be noticed.
      std::vector<uInt8> image(size);
      for(uInt32 i = 0; i < size; ++i)
        image[i] = uInt8(0xEA ^ (i * 5));
      const string name = "tiny" + std::to_string(size);
      string path = myDir + "/" + name + ".bin";
      hostfixture::writeFile(path, image);
      if(zipped)
      {
        const string zip = myDir + "/" + name + ".zip";
        // Changing into the directory first makes the archive entry a bare file name without the
        // temporary path.
        const string cmd = "cd '" + myDir + "' && zip -q '" + zip + "' '" + name + ".bin'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        path = zip;
      }
      testing::internal::CaptureStderr();
      const int rc = load_rom(path.c_str(), zipped);
      const string err = testing::internal::GetCapturedStderr();
      if(size == 0)
      {
        EXPECT_EQ(rc, 1);
        EXPECT_NE(err.find("empty file"), string::npos) << err;
        EXPECT_STREQ(frontend_settings.game_name, "game");
        EXPECT_STREQ(gOSystem->console().cartridge().name(), "Cartridge4K");
        // Leaves before the mirror check, where a size of 0 would be a division by zero.
        continue;
      }
      ASSERT_EQ(rc, 0) << err;
      EXPECT_STREQ(frontend_settings.game_name, name.c_str());
      EXPECT_STREQ(gOSystem->console().cartridge().name(), "Cartridge2K");
      for(uInt16 a : { 0x1000, 0x1001, 0x1002, 0x1200, 0x1400, 0x17FF, 0x1FFC, 0x1FFD })
      {
        uInt8 v = 0;
        ASSERT_TRUE(vcs_peek(a, &v));
        // The low 11 bits select a byte in the 2 KB window, and the remainder finds it in the
        // repeated image. For size 3, address 0x1FFC gives 0x7FC = 2044, and 2044 % 3 = 1, so
        // image[1] = 0xEF is expected.
        EXPECT_EQ(v, image[(a & 0x7FF) % size]) << std::hex << a;
      }
      frame();
    }
  }
  frontend_settings = saved;
}

// A state with the sound record's last-write-cycle field zeroed.
static string withoutSoundCycle(string state)
{
  // A four-byte length of 8, low byte first, followed by the eight letters. The explicit 12 is
  // needed because the string constructor would otherwise stop at the first zero byte.
  const string tag = string("\x08\0\0\0TIASound", 12);
  const size_t at = state.find(tag);
  EXPECT_NE(at, string::npos);
  // Skips the tag and six four-byte values, so the field starts 36 bytes after the start of the
  // tag. If the tag wasn't found this sum is meaningless, which is why the replacement tests `at`
  // again.
  const size_t field = at + tag.size() + 6 * 4;
  if(at != string::npos && field + 4 <= state.size())
    state.replace(field, 4, 4, '\0');
  return state;
}

TEST_F(BridgeTest, SaveRunLoadRunAgain)
{
  for(const char* cpu : { "high", "low" })
    for(uInt32 size : { 4096u, 8192u, 16384u })
    {
      SCOPED_TRACE(string(cpu) + " " + std::to_string(size));
      mySettings->setString("cpu", cpu);
      ASSERT_TRUE(vcs_load_rom(writeRom("g" + std::to_string(size) + ".bin", size).c_str()));
      for(int i = 0; i < 6; ++i)
        frame();
      const string state = myDir + "/slot.sta";
      ASSERT_EQ(vcs_save_state(state.c_str()), 0);
      std::vector<string> after;
      for(int i = 0; i < 4; ++i)
        after.push_back(frame());
      // One more frame, so the machine is five frames past the save when the state is loaded. The
      // four hashes can then match only if the load really took it back.
      frame();
      ASSERT_EQ(vcs_load_state(state.c_str()), 0);
      for(int i = 0; i < 4; ++i)
        EXPECT_EQ(frame(), after[i]) << "frame " << i;

      // A missing or damaged file changes nothing.
      Serializer before;
      // Takes the complete machine state in memory, to be compared byte for byte after the two
      // failed loads. Both snapshots use the same name, so the name can't cause a difference.
      before.openMemory();
      gOSystem->console().system().saveState("x", before);
      EXPECT_EQ(vcs_load_state((myDir + "/missing.sta").c_str()), 1);
      std::ofstream(myDir + "/bad.sta") << "garbage";
      EXPECT_EQ(vcs_load_state((myDir + "/bad.sta").c_str()), 1);
      Serializer now;
      now.openMemory();
      gOSystem->console().system().saveState("x", now);
      // The audio thread zeroes the sound record's last write cycle whenever it drains
      // the queue, so that one field may change between two saves on its own.
      EXPECT_EQ(withoutSoundCycle(now.data()), withoutSoundCycle(before.data()));
    }
}

TEST_F(BridgeTest, WorkingDirectoryOfAnyLength)
{
  string deep = myDir;
  while(deep.size() < 600)
  {
    // mkdir creates a single level, so the path is built and made one component at a time.
    deep += "/a-rather-long-directory-name";
    ASSERT_EQ(mkdir(deep.c_str(), 0777), 0);
  }
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  // With a null buffer getcwd allocates one of the needed size, which the caller must free. Its
  // answer is used instead of `deep` because it has symbolic links resolved.
  char* real = getcwd(nullptr, 0);
  EXPECT_EQ(OSystemPSP::currentDirectory(), real);
  OSystemPSP other;
  EXPECT_EQ(other.baseDir(), real);
  EXPECT_EQ(other.stateDir(), string(real) + "/state");
  // Goes back before TearDown removes the tree that holds the current directory.
  ASSERT_EQ(chdir(old), 0);
  std::free(real);
  std::free(old);
}

TEST_F(BridgeTest, ShutdownThenNoHost)
{
  ASSERT_TRUE(vcs_load_rom(writeRom("game.bin", 4096).c_str()));
  // From here there is no session at all, not just no console. The calls that return a result must
  // report failure and the others must simply return.
  vcs_shutdown();
  EXPECT_EQ(gOSystem, nullptr);
  uInt8 v = 1;
  EXPECT_FALSE(vcs_peek(0x80, &v));
  EXPECT_FALSE(vcs_poke(0x80, 1));
  EXPECT_FALSE(vcs_load_rom("x"));
  EXPECT_EQ(vcs_load_state("x"), 1);
  EXPECT_EQ(vcs_save_state("x"), 1);
  vcs_set_event(1, 1);
  vcs_reset();
  vcs_render_to_surface();
  vcs_pause_sound(true);
}

// The menus hold the sound back through the CorePort, and what plays follows the
// frontend's sound switch and volume.
TEST_F(BridgeTest, SoundIsPausedThroughThePortAndFollowsTheFrontendLevel)
{
  ASSERT_TRUE(vcs_load_rom(writeRom("game.bin", 4096).c_str()));
  SoundSDL* sound = dynamic_cast<SoundSDL*>(&gOSystem->sound());
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->isOpen()) << "no sound device (SDL_AUDIODRIVER=dummy gives one)";
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
  core_port().pause_sound(true);
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
  core_port().pause_sound(false);
  EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
  // Paused again so that SDL's own thread doesn't run the callback while the test makes fragments
  // by hand.
  core_port().pause_sound(true);

  // A loud square wave on channel 0; each fragment is made as SDL's thread would.
  sound->registerWrite(0x15, 4, 0);
  sound->registerWrite(0x19, 15, 0);
  const int saved_on = frontend_settings.atari_snd_enable, saved_volume = frontend_volume;
  auto fragment = [&] {
    // The buffer starts at the device's silence value, which isn't zero for every sample format.
    std::vector<uInt8> stream(512, sound->grantedFormat().silence);
    SDL_LockAudio();
    SoundSDL::callback(sound, stream.data(), int(stream.size()));
    SDL_UnlockAudio();
    return stream;
  };
  const std::vector<uInt8> silence(512, sound->grantedFormat().silence);
  frontend_settings.atari_snd_enable = 0;
  frontend_volume = 100;
  EXPECT_EQ(fragment(), silence);
  frontend_settings.atari_snd_enable = 1;
  // Also proves that the silence before it came from the switch: the registers and the volume are
  // the same in both cases.
  EXPECT_NE(fragment(), silence);
  frontend_volume = 0;
  EXPECT_EQ(fragment(), silence);
  frontend_settings.atari_snd_enable = saved_on;
  frontend_volume = saved_volume;
}

}  // namespace
