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

// Every scheme with an image size it accepts.
const struct { const char* type; uInt32 size; } kTypes[] = {
  { "2K", 2048 },    { "3E", 8192 },    { "3F", 8192 },    { "4K", 4096 },
  { "AR", 8448 },    { "DPC", 10240 },  { "E0", 8192 },    { "E7", 16384 },
  { "F4", 32768 },   { "F4SC", 32768 }, { "F6", 16384 },   { "F6SC", 16384 },
  { "F8", 8192 },    { "F8SC", 8192 },  { "FASC", 12288 }, { "FE", 8192 },
  { "MC", 32768 },   { "MB", 65536 },   { "CV", 2048 },    { "UA", 8192 },
  { "EF", 65536 },   { "EFSC", 65536 }, { "DF", 131072 },  { "DFSC", 131072 },
  { "BF", 262144 },  { "BFSC", 262144 }, { "DPC+", 32768 },
  { "SB", 131072 },  { "SB", 262144 },   { "3E+", 8192 },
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
    const std::vector<uInt8> image = hostfixture::bankedImage(t.size);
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
      // The Supercharger does not run the program directly; MC needs its slice
      // registers set, which the program does not do.
      if(string(t.type) != "AR" && string(t.type) != "MC")
      {
        EXPECT_NE(std::count(after.begin(), after.end(), after.front()), long(after.size()))
            << "the picture should change between frames";
      }

      // A fresh console of the same game takes the state as well.
      ASSERT_TRUE(os.createConsole(rom));
      ASSERT_TRUE(os.loadState(state));
      EXPECT_EQ(run(5), after);
      ++checked;
    }
  }
  EXPECT_GE(checked, 36);  // at least the eighteen bank schemes on both interpreters
  testpaths::removeTree(dir);
}

}  // namespace
