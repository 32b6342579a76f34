#include "HostFixture.hpp"

#include "Cartridge.hpp"
#include "MediaSource.hpp"
#include "RandomSource.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

using hostfixture::Host;

// Every scheme with an image size it accepts, running the synthetic program of
// hostfixture::bankedImage or, where named, a test cartridge of tools/roms.
const struct { const char* type; uInt32 size; const char* rom; } kTypes[] = {
  { "2K", 2048, nullptr },     { "3E", 8192, "cart_3e" },    { "3F", 8192, "cart_3f" },
  { "4K", 4096, nullptr },     { "AR", 8448, nullptr },      { "DPC", 10240, nullptr },
  { "E0", 8192, "cart_e0" },   { "E7", 16384, "cart_e7" },   { "F4", 32768, nullptr },
  { "F4SC", 32768, nullptr },  { "F6", 16384, nullptr },     { "F6SC", 16384, nullptr },
  { "F8", 8192, nullptr },     { "F8SC", 8192, nullptr },    { "FASC", 12288, nullptr },
  { "FE", 8192, "cart_fe" },   { "MC", 131072, "cart_mc" },  { "MB", 65536, "cart_mb" },
  { "CV", 4096, "cart_cv" },   { "UA", 8192, "cart_ua" },
  { "EF", 65536, nullptr },    { "EFSC", 65536, nullptr },   { "DF", 131072, nullptr },
  { "DFSC", 131072, nullptr }, { "BF", 262144, nullptr },    { "BFSC", 262144, nullptr },
  { "DPC+", 32768, nullptr },  { "SB", 131072, nullptr },    { "SB", 262144, nullptr },
  { "3E+", 8192, nullptr },
};

string frameDigest(MediaSource& m)
{
  return md5Hex(m.currentFrame(), std::size_t(m.width()) * m.height());
}

// Save after a few frames, run on, load, run on again: the frames after the load are
// the frames that followed the save, through the host's state-file operations.
TEST(ConsoleStateTest, LoadedStateContinuesLikeTheSavedMachine)
{
  const string dir = testpaths::makeTempDir("state");
  int checked = 0;
  for(const auto& t : kTypes)
  {
    const std::vector<uInt8> image =
        t.rom ? testpaths::readFile(testpaths::rom(t.rom)) : hostfixture::bankedImage(t.size);
    ASSERT_EQ(image.size(), t.size) << t.type;
    Properties probe;
    probe.set("Cartridge.Type", t.type);
    std::unique_ptr<Cartridge> cart;
    {
      testing::internal::CaptureStderr();
      cart.reset(Cartridge::build(image.data(), t.size, probe));
      testing::internal::GetCapturedStderr();
    }
    if(!cart)
    {
      std::cout << "[ note ] scheme " << t.type << " not built yet: skipped\n";
      continue;
    }
    cart.reset();

    const string rom = dir + "/" + t.type + ".bin";
    hostfixture::writeFile(rom, image);
    for(const char* cpu : { "high", "low" })
    {
      SCOPED_TRACE(string(t.type) + " / " + cpu);
      RandomSource::setSeed(1234);
      Host host;
      host.settings->setString("type", t.type);
      host.settings->setString("cpu", cpu);
      OSystem& os = host.os();
      ASSERT_TRUE(os.createConsole(rom));

      auto run = [&](int frames) {
        MediaSource& m = os.console().mediaSource();
        std::vector<string> digests;
        for(int i = 0; i < frames; ++i)
        {
          m.emulateFrame();
          digests.push_back(frameDigest(m));
        }
        return digests;
      };
      run(7);
      const string state = dir + "/" + t.type + "-" + cpu + ".sta";
      ASSERT_TRUE(os.saveState(state));
      const std::vector<string> after = run(5);
      run(3);
      ASSERT_TRUE(os.loadState(state));
      EXPECT_EQ(run(5), after);
      if(string(t.type) != "AR")  // the Supercharger does not run the program directly
      {
        EXPECT_NE(std::count(after.begin(), after.end(), after.front()), long(after.size()))
            << "the picture should change between frames";
      }

      // A fresh console of the same game takes the state as well, and saves it again
      // to the same bytes.
      ASSERT_TRUE(os.createConsole(rom));
      ASSERT_TRUE(os.loadState(state));
      const string again = dir + "/" + t.type + "-" + cpu + "-again.sta";
      ASSERT_TRUE(os.saveState(again));
      EXPECT_TRUE(testpaths::readFile(again) == testpaths::readFile(state)) << "a loaded state saves to other bytes";
      EXPECT_EQ(run(5), after);
      ++checked;
    }
  }
  EXPECT_GE(checked, 60);  // the thirty rows above, on both interpreters
  testpaths::removeTree(dir);
}

}  // namespace
