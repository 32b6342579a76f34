// The core through its libretro API, driven by a small host of our own: pictures equal
// to the runner's, states that replay identically, input per device type, cheats, the
// memory map, sound and options.
#include "LibretroHost.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

constexpr unsigned kPaddles = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_ANALOG, 0);
constexpr unsigned kJoystick = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 0);
constexpr unsigned kGenesis = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 4);
constexpr unsigned kSaveKey = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 5);

bool exists(const std::string& path)
{
  std::ifstream in(path);
  return bool(in);
}

// The runner's last frame as 0x00RRGGBB per TIA pixel (its PNG is two pixels wide per
// TIA pixel). Empty when the runner failed.
std::vector<uint32_t> runnerFrame(const std::string& rom, int frames, unsigned& width, unsigned& height)
{
  const std::string dir = testpaths::makeTempDir("lrrunner");
  const std::string png = dir + "/frame.png";
  const std::string cmd = "'" + testpaths::binary("tools/runner/vcsplay-run") + "' --frames " +
                          std::to_string(frames) + " --png '" + png + "' '" + rom + "' > /dev/null";
  std::vector<uint32_t> out;
  if(std::system(cmd.c_str()) == 0)
  {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if(png_image_begin_read_from_file(&image, png.c_str()))
    {
      image.format = PNG_FORMAT_RGB;
      std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
      if(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
      {
        width = image.width / 2;
        height = image.height;
        for(unsigned y = 0; y < height; ++y)
          for(unsigned x = 0; x < width; ++x)
          {
            const uint8_t* p = &rgb[3 * (y * image.width + 2 * x)];
            out.push_back((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
          }
      }
    }
  }
  testpaths::removeTree(dir);
  return out;
}

// Keeps only the bits RGB565 keeps.
uint32_t as565(uint32_t p)
{
  return p & 0xF8FCF8;
}

// The core has one instance per process: one host at a time.
class LibretroCoreTest : public ::testing::Test
{
  protected:
    void SetUp() override { restart(); }
    void TearDown() override { myHost.reset(); }
    // A new host (the old one unloads and deinitialises the core first).
    void restart()
    {
      myHost.reset();
      myHost.reset(new LibretroHost);
      host = myHost.get();
      ASSERT_TRUE(host->ok()) << host->error();
    }
    std::vector<uint8_t> read(const std::string& path) { return testpaths::readFile(path); }

    std::unique_ptr<LibretroHost> myHost;
    LibretroHost* host = nullptr;
};

// ---------------------------------------------------------------------------------------
// Pictures and AV info

struct PictureCase
{
  const char* name;
  std::string rom;
  bool xrgb;
  double fps;
  unsigned height;
};

TEST_F(LibretroCoreTest, PictureAfter300FramesIsTheRunnersFrame)
{
  const PictureCase cases[] = {
    { "4K from the test material", testpaths::testdata("homebrew/flappy/flappy.bin"), true, 59.92, 210 },
    { "F8SC with cartridge RAM", testpaths::testdata("homebrew/batari/zombie_chase_8kSC.bas.bin"), true, 59.92, 210 },
    { "PAL frames, RGB565", testpaths::rom("tv_pal"), false, 49.86, 250 },
    { "test card, RGB565", testpaths::rom("tia_testcard"), false, 59.92, 210 },
  };
  for(const PictureCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    if(!exists(c.rom))
    {
      std::printf("SKIPPED %s: %s is missing\n", c.name, c.rom.c_str());
      continue;
    }
    restart();
    LibretroHost& h = *host;
    h.acceptXrgb(c.xrgb);
    ASSERT_TRUE(h.loadData(read(c.rom), c.rom));
    EXPECT_EQ(h.format(), c.xrgb ? RETRO_PIXEL_FORMAT_XRGB8888 : RETRO_PIXEL_FORMAT_RGB565);
    retro_system_av_info av;
    h.retro_get_system_av_info(&av);
    EXPECT_NEAR(av.timing.fps, c.fps, 0.01);
    EXPECT_EQ(av.timing.sample_rate, 48000.0);
    EXPECT_EQ(av.geometry.base_width, 160u);
    EXPECT_EQ(av.geometry.base_height, c.height);
    // A TIA pixel is about 12/7 (NTSC) or 2.08 (PAL) as wide as high.
    EXPECT_NEAR(av.geometry.aspect_ratio, (c.height == 250 ? 2.079 : 1.714) * 160 / c.height, 0.01);
    EXPECT_EQ(h.retro_get_region(), c.height == 250 ? unsigned(RETRO_REGION_PAL) : unsigned(RETRO_REGION_NTSC));

    h.run(300);
    unsigned w = 0, hgt = 0;
    const std::vector<uint32_t> expected = runnerFrame(c.rom, 300, w, hgt);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(h.width(), w);
    ASSERT_EQ(h.height(), hgt);
    const std::vector<uint32_t> got = h.picture();
    std::size_t differing = 0;
    for(std::size_t i = 0; i < got.size(); ++i)
      if(got[i] != (c.xrgb ? expected[i] : as565(expected[i])))
        ++differing;
    EXPECT_EQ(differing, 0u);
  }
}

TEST_F(LibretroCoreTest, ContentFromAZipInMemoryOrByPathIsTheGame)
{
  const std::string rom = testpaths::testdata("homebrew/flappy/flappy.bin");
  if(!exists(rom))
    GTEST_SKIP() << rom << " is missing";
  const std::string dir = testpaths::makeTempDir("lrzip");
  const std::string zip = dir + "/flappy.zip";
  // A text member first: the game is the member with a ROM's name.
  ASSERT_EQ(std::system(("cd '" + dir + "' && echo readme > README.txt && cp '" + rom +
                         "' flappy.a26 && zip -q flappy.zip README.txt flappy.a26").c_str()), 0);
  host->loadData(read(rom));
  host->run(120);
  const std::string plain = host->pictureMd5();

  restart();
  ASSERT_TRUE(host->loadData(read(zip), zip));
  host->run(120);
  EXPECT_EQ(host->pictureMd5(), plain);

  restart();
  ASSERT_TRUE(host->loadPath(zip));
  host->run(120);
  EXPECT_EQ(host->pictureMd5(), plain);

  testpaths::removeTree(dir);
}

TEST_F(LibretroCoreTest, BadContentIsRefused)
{
  const std::vector<uint8_t> empty;
  EXPECT_FALSE(host->loadData(empty));
  std::vector<uint8_t> brokenZip = { 'P', 'K', 3, 4, 0, 0, 0, 0 };
  brokenZip.resize(200, 0);
  EXPECT_FALSE(host->loadData(brokenZip, "broken.zip"));
  EXPECT_FALSE(host->loadPath("/nonexistent/game.bin"));
  // A good game still loads after the refusals.
  EXPECT_TRUE(host->loadData(read(testpaths::rom("tia_testcard"))));
}

// ---------------------------------------------------------------------------------------
// States

TEST_F(LibretroCoreTest, UnserializeReplaysTheSameFramesAndStatesKeepTheirSize)
{
  const std::string rom = testpaths::testdata("homebrew/batari/zombie_chase_8kSC.bas.bin");
  if(!exists(rom))
    GTEST_SKIP() << rom << " is missing";
  ASSERT_TRUE(host->loadData(read(rom)));
  const std::size_t size = host->retro_serialize_size();
  ASSERT_GT(size, 0u);
  host->run(100);
  std::vector<uint8_t> state(size);
  ASSERT_TRUE(host->retro_serialize(state.data(), state.size()));

  // Input after the save point, so the replay must also restore the input record.
  std::vector<std::string> first;
  for(int f = 0; f < 60; ++f)
  {
    host->press(0, RETRO_DEVICE_ID_JOYPAD_RIGHT, f < 30);
    host->press(0, RETRO_DEVICE_ID_JOYPAD_B, f % 10 == 0);
    host->press(0, RETRO_DEVICE_ID_JOYPAD_L2, f == 5);
    host->run();
    first.push_back(host->pictureMd5());
    EXPECT_EQ(host->retro_serialize_size(), size) << "frame " << f;
  }
  ASSERT_TRUE(host->retro_unserialize(state.data(), state.size()));
  for(int f = 0; f < 60; ++f)
  {
    host->press(0, RETRO_DEVICE_ID_JOYPAD_RIGHT, f < 30);
    host->press(0, RETRO_DEVICE_ID_JOYPAD_B, f % 10 == 0);
    host->press(0, RETRO_DEVICE_ID_JOYPAD_L2, f == 5);
    host->run();
    ASSERT_EQ(host->pictureMd5(), first[f]) << "frame " << f << " after unserialize";
  }
  // The same state again gives the same bytes (no stale padding).
  ASSERT_TRUE(host->retro_unserialize(state.data(), state.size()));
  std::vector<uint8_t> again(size);
  ASSERT_TRUE(host->retro_serialize(again.data(), again.size()));
  EXPECT_EQ(again, state);
}

// The machine inside a core's state is the runner's state file of the same moment:
// states move between the core, the runner and the program.
TEST_F(LibretroCoreTest, TheMachineInAStateIsTheRunnersStateFile)
{
  const std::string rom = testpaths::rom("sound_tone");
  ASSERT_TRUE(host->loadPath(rom));
  host->run(50);
  std::vector<uint8_t> state(host->retro_serialize_size());
  ASSERT_TRUE(host->retro_serialize(state.data(), state.size()));
  const uint32_t length = uint32_t(state[4]) | (uint32_t(state[5]) << 8) | (uint32_t(state[6]) << 16) |
                          (uint32_t(state[7]) << 24);
  ASSERT_LE(length + 8, state.size());

  const std::string dir = testpaths::makeTempDir("lrstate");
  const std::string file = dir + "/runner.sta";
  ASSERT_EQ(std::system(("'" + testpaths::binary("tools/runner/vcsplay-run") + "' --frames 50 --save-state '" +
                         file + "' '" + rom + "' > /dev/null").c_str()), 0);
  const std::vector<uint8_t> runner = read(file);
  testpaths::removeTree(dir);
  EXPECT_EQ(std::vector<uint8_t>(state.begin() + 8, state.begin() + 8 + length), runner);
}

TEST_F(LibretroCoreTest, DamagedOrForeignStatesAreRefusedAndChangeNothing)
{
  const std::string rom = testpaths::testdata("homebrew/flappy/flappy.bin");
  if(!exists(rom))
    GTEST_SKIP() << rom << " is missing";
  // A state of another game.
  std::vector<uint8_t> foreign;
  ASSERT_TRUE(host->loadData(read(testpaths::rom("tia_testcard"))));
  host->run(5);
  foreign.resize(host->retro_serialize_size());
  ASSERT_TRUE(host->retro_serialize(foreign.data(), foreign.size()));
  restart();
  ASSERT_TRUE(host->loadData(read(rom)));
  host->run(50);
  std::vector<uint8_t> good(host->retro_serialize_size());
  ASSERT_TRUE(host->retro_serialize(good.data(), good.size()));
  EXPECT_FALSE(host->retro_serialize(good.data(), good.size() - 1)) << "a short buffer";

  std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  std::vector<uint8_t> badMagic = good;
  badMagic[0] ^= 0xFF;
  std::vector<uint8_t> badLength = good;
  badLength[7] = 0x7F;
  for(const std::vector<uint8_t>* bad : { &foreign, &truncated, &badMagic, &badLength })
  {
    EXPECT_FALSE(host->retro_unserialize(bad->data(), bad->size()));
    std::vector<uint8_t> now(good.size());
    ASSERT_TRUE(host->retro_serialize(now.data(), now.size()));
    EXPECT_EQ(now, good) << "a refused state changed the machine";
  }
  EXPECT_FALSE(host->retro_unserialize(nullptr, good.size()));
}

// ---------------------------------------------------------------------------------------
// Input

// tia_paddle: RAM $81 = the first line (1..200) at which paddle 0's capacitor reads
// charged, $FF when it never does.
TEST_F(LibretroCoreTest, PortDeviceTypesPlugTheirControllerAndPaddlesFollowStickAndMouse)
{
  ASSERT_TRUE(host->loadData(read(testpaths::rom("tia_paddle"))));
  const uint8_t* ram = static_cast<const uint8_t*>(host->retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
  ASSERT_NE(ram, nullptr);
  ASSERT_EQ(host->retro_get_memory_size(RETRO_MEMORY_SYSTEM_RAM), 128u);
  EXPECT_EQ(host->portTypes(0), 8u);
  EXPECT_EQ(host->portTypes(1), 8u);

  host->run(3);
  EXPECT_EQ(ram[1], 0xFF) << "auto: the paddles the program is seen to read, at rest fully left";

  host->retro_set_controller_port_device(0, kPaddles);
  ram = static_cast<const uint8_t*>(host->retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
  host->run(3);
  EXPECT_EQ(ram[1], 0xFF) << "paddles at rest are turned fully left: beyond the 200 lines";

  // Full right on the left stick for 20 frames (20/45 of the travel), then the mouse 50
  // pixels back left (an eighth).
  host->stick(0, 0, 0x7FFF);
  host->run(20);
  host->stick(0, 0, 0);
  host->run(2);
  const int right = ram[1];
  EXPECT_LT(right, 160);
  for(int i = 0; i < 5; ++i)
  {
    host->mouse(0, -10);
    host->run();
  }
  host->mouse(0, 0);
  host->run(2);
  const int back = ram[1];
  EXPECT_GT(back, right + 10);
  EXPECT_LT(back, 0xFF);

  // Sensitivity halves the turn.
  host->setOption("vcsplay_paddle_sensitivity", "50");
  host->stick(0, 0, 0x7FFF);
  host->run(4);
  host->stick(0, 0, 0);
  host->run(2);
  const int halfTurn = back - ram[1];
  host->setOption("vcsplay_paddle_sensitivity", "100");
  host->stick(0, 0, 0x7FFF);
  host->run(4);
  host->stick(0, 0, 0);
  host->run(2);
  const int fullTurn = (back - halfTurn) - ram[1];
  EXPECT_GT(halfTurn, 4);
  EXPECT_NEAR(fullTurn, 2 * halfTurn, 2);

  // Back to a joystick: the paddle line is dead whatever the stick does.
  host->retro_set_controller_port_device(0, kJoystick);
  ram = static_cast<const uint8_t*>(host->retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
  host->stick(0, 0, 0x7FFF);
  host->run(3);
  EXPECT_EQ(ram[1], 0xFF);
}

TEST_F(LibretroCoreTest, AnUnknownDeviceTypeKeepsTheGamesController)
{
  ASSERT_TRUE(host->loadData(read(testpaths::rom("tia_paddle"))));
  host->retro_set_controller_port_device(0, kJoystick);
  host->retro_set_controller_port_device(0, RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 40));
  const uint8_t* ram = static_cast<const uint8_t*>(host->retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
  host->stick(0, 0, 0x7FFF);  // turns paddles well into the window
  host->run(20);
  EXPECT_LT(ram[1], 0xFF) << "auto: the paddles the program is seen to read, not the joystick";
}

// ctl_buttons shows the left port in $80: bits 0-3 up, down, left, right; bit 4 fire
// (INPT4 low); bit 6 INPT1 high (a Genesis pad's C released).
TEST_F(LibretroCoreTest, AGenesisPadHasBOnFireAndCOnTheRetroPadsA)
{
  ASSERT_TRUE(host->loadData(read(testpaths::rom("ctl_buttons"))));
  const struct { unsigned device; std::vector<unsigned> held; uint8_t shown; const char* what; } kCases[] = {
    { kGenesis, {}, 0x40, "Genesis at rest: C released holds INPT1 high" },
    { kGenesis, { RETRO_DEVICE_ID_JOYPAD_B }, 0x50, "B is the fire button" },
    { kGenesis, { RETRO_DEVICE_ID_JOYPAD_A }, 0x00, "A is C: INPT1 low, no fire" },
    { kGenesis, { RETRO_DEVICE_ID_JOYPAD_UP, RETRO_DEVICE_ID_JOYPAD_RIGHT, RETRO_DEVICE_ID_JOYPAD_B,
                  RETRO_DEVICE_ID_JOYPAD_A }, 0x19, "directions with both buttons" },
    { kJoystick, { RETRO_DEVICE_ID_JOYPAD_A }, 0x10, "a joystick fires on A too" },
  };
  for(const auto& c : kCases)
  {
    host->retro_set_controller_port_device(0, c.device);
    const uint8_t* ram = static_cast<const uint8_t*>(host->retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
    host->releaseAll();
    for(unsigned id : c.held)
      host->press(0, id);
    host->run(2);
    EXPECT_EQ(ram[0] & 0x5F, c.shown) << c.what;
  }
  // The right port's pad drives the right jack only.
  host->retro_set_controller_port_device(0, kGenesis);
  host->retro_set_controller_port_device(1, kGenesis);
  host->releaseAll();
  host->press(1, RETRO_DEVICE_ID_JOYPAD_A);
  host->press(1, RETRO_DEVICE_ID_JOYPAD_B);
  host->run(2);
  EXPECT_EQ(static_cast<const uint8_t*>(host->retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM))[0] & 0x5F, 0x40);
}

// ctl_savekey reads the SaveKey's byte at $3000 at power-on and writes it back plus one:
// $80 shows the value read back, $81 bit 0 that every byte was acknowledged, bit 1 that
// the read-back equals what was written.
TEST_F(LibretroCoreTest, TheSaveKeysEepromIsTheSaveRamTheFrontendKeeps)
{
  const std::vector<uint8_t> rom = read(testpaths::rom("ctl_savekey"));
  ASSERT_TRUE(host->loadData(rom));
  ASSERT_EQ(host->retro_get_memory_size(RETRO_MEMORY_SAVE_RAM), 32768u);
  uint8_t* sram = static_cast<uint8_t*>(host->retro_get_memory_data(RETRO_MEMORY_SAVE_RAM));
  ASSERT_NE(sram, nullptr);
  EXPECT_TRUE(std::all_of(sram, sram + 32768, [](uint8_t b) { return b == 0xFF; })) << "a new device";

  // A frontend loads its save file into the bytes after loading the game; the player
  // then plugs the SaveKey in: the rebuilt machine keeps the same bytes at the same place.
  std::vector<uint8_t> saved(32768, 0xFF);
  saved[0x3000] = 0x41;
  saved[0x7FFF] = 0x5A;
  std::copy(saved.begin(), saved.end(), sram);
  host->retro_set_controller_port_device(1, kSaveKey);
  ASSERT_EQ(host->retro_get_memory_data(RETRO_MEMORY_SAVE_RAM), sram);
  host->retro_reset();
  host->run(5);
  const uint8_t* ram = static_cast<const uint8_t*>(host->retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
  EXPECT_EQ(ram[0], 0x42) << "the game read the frontend's byte and counted on";
  EXPECT_EQ(ram[1] & 3, 3) << "acknowledged, read back as written";
  saved[0x3000] = 0x42;
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), sram)) << "only the written byte changed";

  // The next session starts from what the frontend wrote to its save file.
  restart();
  ASSERT_TRUE(host->loadData(rom));
  sram = static_cast<uint8_t*>(host->retro_get_memory_data(RETRO_MEMORY_SAVE_RAM));
  std::copy(saved.begin(), saved.end(), sram);
  host->retro_set_controller_port_device(1, kSaveKey);
  host->retro_reset();
  host->run(5);
  ram = static_cast<const uint8_t*>(host->retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
  EXPECT_EQ(ram[0], 0x43);
  EXPECT_EQ(sram[0x3000], 0x43);

  // Without a SaveKey plugged in the game finds no device and the bytes stay.
  host->retro_set_controller_port_device(1, kJoystick);
  host->retro_reset();
  host->run(5);
  ram = static_cast<const uint8_t*>(host->retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
  EXPECT_EQ(ram[1] & 3, 0);
  EXPECT_EQ(sram[0x3000], 0x43);
}

// ---------------------------------------------------------------------------------------
// Cheats and memory

// cheat_counter: $80 counts lives down from 5, one every 32 frames.
TEST_F(LibretroCoreTest, CheatsHoldTheirBytesUntilDisabledOrReset)
{
  ASSERT_TRUE(host->loadData(read(testpaths::rom("cheat_counter"))));
  const uint8_t* ram = static_cast<const uint8_t*>(host->retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
  host->retro_cheat_set(0, true, "0080-09");
  host->retro_cheat_set(1, true, "00FE:12+0xx-1");  // a bad code is refused whole
  host->retro_cheat_set(2, true, "00fd-34 00FC-56");
  host->run(100);
  EXPECT_EQ(ram[0], 9) << "the lives stay, though 3 were lost";
  EXPECT_NE(ram[0x7E], 0x12);
  EXPECT_EQ(ram[0x7D], 0x34);
  EXPECT_EQ(ram[0x7C], 0x56);

  host->retro_cheat_set(0, false, "0080-09");
  host->run(40);
  EXPECT_LT(ram[0], 9) << "a disabled cheat lets the game count again";
  // Reset drops the rest; an address beyond the 13-bit bus is no code.
  host->retro_cheat_reset();
  host->retro_cheat_set(3, true, "2000-01");
  host->retro_cheat_set(4, true, "0080-07");
  host->run(1);
  EXPECT_EQ(ram[0], 7);
  host->retro_cheat_reset();
  host->run(40);
  EXPECT_NE(ram[0], 7);
}

TEST_F(LibretroCoreTest, MemoryMapShowsRiotRamAndCartridgeRam)
{
  const std::string rom = testpaths::testdata("homebrew/batari/zombie_chase_8kSC.bas.bin");
  if(!exists(rom))
    GTEST_SKIP() << rom << " is missing";
  ASSERT_TRUE(host->loadData(read(rom)));
  host->run(10);
  const auto& map = host->memoryMap();
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[0].start, 0x80u);
  EXPECT_EQ(map[0].len, 128u);
  EXPECT_EQ(map[0].ptr, host->retro_get_memory_data(RETRO_MEMORY_SYSTEM_RAM));
  EXPECT_TRUE(map[0].flags & RETRO_MEMDESC_SYSTEM_RAM);
  EXPECT_EQ(map[1].len, 128u) << "F8SC's 128 bytes";
  EXPECT_GE(map[1].start, 0x10000u) << "beside the bus, not on it";
  // A byte poked through the map is the byte the machine reads.
  host->retro_cheat_set(0, true, "0085-A5");
  host->run(1);
  EXPECT_EQ(static_cast<const uint8_t*>(map[0].ptr)[5], 0xA5);
}

// ---------------------------------------------------------------------------------------
// Sound

// sound_tone: frames 30..149 play AUDC 4 / AUDF 15: a square wave of 32 chip clocks,
// 31399.5 / 32 = 981.2 Hz; silence before and after.
TEST_F(LibretroCoreTest, SoundIsTheChipsToneAt48kHzAFrameAtATime)
{
  ASSERT_TRUE(host->loadData(read(testpaths::rom("sound_tone"))));
  retro_system_av_info av;
  host->retro_get_system_av_info(&av);
  host->run(30);
  const std::vector<int16_t> silent = host->takeAudio();
  // 48000 / 59.92 samples a frame, the fraction carried on.
  EXPECT_NEAR(double(silent.size()) / 2, 30 * 48000 / av.timing.fps, 1.0);
  for(int16_t s : silent)
    ASSERT_LE(std::abs(s), 1);

  host->run(110);
  const std::vector<int16_t> tone = host->takeAudio();
  // Mono on both sides; count rising zero crossings over frames 40..130 (well inside the
  // tone, away from its start and end).
  const std::size_t first = std::size_t(10 * 48000 / av.timing.fps), last = std::size_t(100 * 48000 / av.timing.fps);
  ASSERT_LT(2 * last + 1, tone.size());
  int crossings = 0;
  int16_t lo = 0, hi = 0;
  for(std::size_t i = first; i < last; ++i)
  {
    ASSERT_EQ(tone[2 * i], tone[2 * i + 1]) << "sample " << i;
    if(tone[2 * i] < 0 && tone[2 * i + 2] >= 0)
      ++crossings;
    lo = std::min(lo, tone[2 * i]);
    hi = std::max(hi, tone[2 * i]);
  }
  const double seconds = double(last - first) / 48000;
  EXPECT_NEAR(crossings / seconds, 31399.5 / 32, 2.0);
  EXPECT_GT(hi - lo, 10000) << "a loud tone";

  host->run(60);
  const std::vector<int16_t> after = host->takeAudio();
  int16_t tail = 0;
  for(std::size_t i = after.size() / 2; i < after.size(); ++i)
    tail = std::max<int16_t>(tail, int16_t(std::abs(after[i])));
  EXPECT_LT(tail, 200) << "silent again";
}

// ---------------------------------------------------------------------------------------
// Options

TEST_F(LibretroCoreTest, OptionsChangeTheTvFormatThePaletteAndTheFlickerMode)
{
  ASSERT_TRUE(host->loadData(read(testpaths::rom("tia_testcard"))));
  EXPECT_EQ(host->optionDefaults().at("vcsplay_tv_format"), "auto");
  EXPECT_EQ(host->optionDefaults().size(), 6u);
  host->run(5);
  const std::string standard = host->pictureMd5();

  host->setOption("vcsplay_palette", "z26");
  host->run(1);
  EXPECT_NE(host->pictureMd5(), standard);
  host->setOption("vcsplay_palette", "standard");
  host->run(1);
  EXPECT_EQ(host->pictureMd5(), standard);

  host->setOption("vcsplay_flicker", "average");
  host->run(1);
  EXPECT_EQ(host->pictureMd5(), standard) << "a still picture averages to itself";

  EXPECT_FALSE(host->avInfoChanged());
  host->setOption("vcsplay_tv_format", "PAL");
  host->run(1);
  ASSERT_TRUE(host->avInfoChanged());
  EXPECT_NEAR(host->announcedAvInfo().timing.fps, 49.86, 0.01);
  EXPECT_EQ(host->announcedAvInfo().geometry.base_height, 250u);
  EXPECT_EQ(host->retro_get_region(), unsigned(RETRO_REGION_PAL));
  host->run(2);
  EXPECT_EQ(host->height(), 250u);
}

TEST_F(LibretroCoreTest, SystemInfoNamesTheCoreAndItsContent)
{
  retro_system_info info;
  host->retro_get_system_info(&info);
  EXPECT_STREQ(info.library_name, "vcsplay");
  EXPECT_STREQ(info.valid_extensions, "a26|bin|rom|zip");
  EXPECT_TRUE(info.need_fullpath) << "the core reads files and archives itself";
  EXPECT_TRUE(info.block_extract);
}

}  // namespace
