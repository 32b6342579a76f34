// Cartridge::inspect, the debugger's look at a byte without the read's effects: for
// every address of the cartridge window that has no direct pointer (a hot-spot page, or
// every page of the schemes that see all reads), inspect gives the byte mapped there now,
// which is what a read gives when it changes nothing; only the scheme's registers stay
// unknown.
#include "HostFixture.hpp"

#include "Cartridge.hpp"
#include "Deserializer.hpp"
#include "MediaSource.hpp"
#include "RandomSource.hpp"
#include "Serializer.hpp"
#include "System.hpp"
#include "TestPaths.hpp"

#include <gtest/gtest.h>

namespace {

struct InspectCase
{
  const char* type;
  const char* rom;     // a test cartridge of tools/roms, or null: hostfixture::bankedImage
  uInt32 size;
  uInt16 base;         // where the window is read: $F000, or $D000 (FE: line 13 low)
  int unknown;         // addresses inspect may not tell (registers that move when read)
};

TEST(CartridgeInspectTest, InspectGivesTheByteMappedNowWithoutTheReadsEffects)
{
  const InspectCase kCases[] = {
    { "F8", nullptr, 8192, 0xF000, 0 },        { "F6SC", nullptr, 16384, 0xF000, 0 },
    { "E0", "cart_e0", 8192, 0xF000, 0 },      { "E7", "cart_e7", 16384, 0xF000, 0 },
    { "FE", "cart_fe", 8192, 0xF000, 0 },      { "FE", "cart_fe", 8192, 0xD000, 0 },
    { "MB", "cart_mb", 65536, 0xF000, 0 },     { "3E", "cart_3e", 8192, 0xF000, 0 },
    { "CV", "cart_cv", 4096, 0xF000, 0 },      { "MC", "cart_mc", 131072, 0xF000, 0 },
    { "WD", "cart_wd", 8192, 0xF000, 0 },      { "DPC", nullptr, 10240, 0xF000, 64 },
    { "AR", nullptr, 8448, 0xF000, 0 },        { "DPC+", nullptr, 32768, 0xF000, 128 },
    { "CDFJ+", "cart_cdfjplus", 65536, 0xF000, 4 },
  };
  const string dir = testpaths::makeTempDir("inspect");
  for(const InspectCase& c : kCases)
  {
    SCOPED_TRACE(string(c.type) + " at " + std::to_string(c.base));
    const std::vector<uInt8> image =
        c.rom ? testpaths::readFile(testpaths::rom(c.rom)) : hostfixture::bankedImage(c.size);
    ASSERT_EQ(image.size(), c.size);
    const string rom = dir + "/" + c.type + ".bin";
    hostfixture::writeFile(rom, image);
    RandomSource::setSeed(77);
    hostfixture::Host host;
    host.settings->setString("type", c.type);
    ASSERT_TRUE(host.os().createConsole(rom));
    Console& console = host.os().console();
    // Some frames in, so that banks, slices and RAM hold what the program made of them
    // (the synthetic image's Supercharger asks for loads it does not have: said, ignored).
    testing::internal::CaptureStderr();
    for(int f = 0; f < 3; ++f)
      console.mediaSource().emulateFrame();
    testing::internal::GetCapturedStderr();
    System& system = console.system();
    Cartridge& cart = console.cartridge();
    const string md5 = console.properties().get(Properties::Cartridge_MD5);
    // The addresses whose reads reach the cartridge.
    std::vector<uInt16> addresses;
    for(uInt32 offset = 0; offset < 0x1000; ++offset)
    {
      const uInt16 address = uInt16(c.base + offset);
      uInt8 direct = 0;
      if(!system.rawPeek(uInt16(address & 0x1FFF), direct) &&
         system.getPageAccess(uInt16((address & 0x1FFF) >> system.pageShift())).device == &cart)
        addresses.push_back(address);
    }
    // Each byte as mapped now made unlike the same offset of the other banks and slices
    // (test programs repeat their code in every bank), so that a byte of the wrong bank
    // shows.
    auto mark = [](uInt16 address) { return uInt8((address * 7 + 1) ^ (address >> 8)); };
    std::vector<bool> marked;
    for(uInt16 address : addresses)
      marked.push_back(cart.patchByte(address, mark(address)));
    Serializer out;
    out.openMemory();
    ASSERT_TRUE(system.saveState(md5, out));
    const string state = out.data();

    int checked = 0, unknown = 0, wrong = 0;
    for(std::size_t i = 0; i < addresses.size(); ++i)
    {
      const uInt16 address = addresses[i];
      uInt8 seen = 0;
      if(!cart.inspect(address, seen))
      {
        ++unknown;
        continue;
      }
      ++checked;
      if(marked[i] && seen != mark(address) && ++wrong <= 3)
        ADD_FAILURE() << "at $" << std::hex << address << " inspect gives $" << int(seen)
                      << ", the byte mapped there is $" << int(mark(address));
      // A read that leaves the machine as it was gives the same byte. (One that switches
      // banks gives the new bank's byte, inspect the byte mapped before the read.)
      testing::internal::CaptureStderr();
      const uInt8 read = system.peek(address);
      testing::internal::GetCapturedStderr();
      Serializer after;
      after.openMemory();
      ASSERT_TRUE(system.saveState(md5, after));
      if(after.data() == state)
      {
        if(read != seen && ++wrong <= 3)
          ADD_FAILURE() << "at $" << std::hex << address << " inspect gives $" << int(seen)
                        << ", a read $" << int(read);
        continue;
      }
      Deserializer in;
      in.openMemory(state);
      ASSERT_TRUE(system.loadState(md5, in));
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(unknown, c.unknown);
    EXPECT_GT(checked, 0) << "no address of the window reaches the cartridge";
  }
  testpaths::removeTree(dir);
}

}  // namespace
