// Register-level cases of the classic schemes of few games (X07, WD, 0840, 4KSC) and the
// power-cycle multi-game cartridges (the TV Boy among them): what the hot spots below
// the window hand on, what the power cycle does, and the image sizes each refuses.
#include "CartRigs.hpp"
#include "Cartridge.hpp"
#include "CartridgeMultiGame.hpp"
#include "Deserializer.hpp"
#include "Properties.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every 1 KB chunk of the image holds its number in every byte.
std::vector<uInt8> chunkImage(uInt32 size)
{
  std::vector<uInt8> image(size);
  for(uInt32 i = 0; i < size; ++i)
    image[i] = uInt8(i >> 10);
  return image;
}

// The recorder standing for the TIA and RIOT, the cartridge, a power-on.
struct Bus : cartrigs::RecorderBus
{
  Bus(const char* type, const std::vector<uInt8>& image) : RecorderBus(type, image)
  {
    system.reset();
  }
  // The 1 KB chunk the window shows at `address`.
  int chunkAt(uInt16 address) { return system.peek(address); }
};

TEST(CartridgeClassic, HotSpotsBelowTheWindowSwitchAndStillReachTheConsole)
{
  struct Case { const char* type; uInt32 size; uInt16 address; bool write; int bank; };
  const Case cases[] = {
    { "X07", 65536, 0x080D, false, 0 },  { "X07", 65536, 0x08FD, false, 15 },
    { "X07", 65536, 0x0F5D, true, 5 },   // a mirror (A10-A8 set), by write
    { "WD", 8192, 0x0033, false, 3 },    { "WD", 8192, 0x003E, true, 6 },
    { "WD", 8192, 0x0135, false, 5 },    // a TIA mirror
    { "0840", 8192, 0x0840, false, 1 },  { "0840", 8192, 0x0FFF, false, 1 },
    { "0840", 8192, 0x0800, true, 0 },   { "0840", 8192, 0x0A80, false, 0 },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.type) + " $" + std::to_string(c.address));
    Bus bus(c.type, chunkImage(c.size));
    ASSERT_NE(bus.cart, nullptr);
    bus.cart->selectBank(c.bank == 1 ? 0 : 1);   // start away from the bank expected
    if(c.write)
    {
      bus.system.poke(c.address, 0x77);
      EXPECT_EQ(bus.recorder->lastPoke, c.address);
      EXPECT_EQ(bus.recorder->lastValue, 0x77);
    }
    else
    {
      EXPECT_EQ(bus.system.peek(c.address), cartrigs::Recorder::tag(c.address));
      EXPECT_EQ(bus.recorder->lastPeek, c.address);
    }
    EXPECT_EQ(bus.cart->currentBank(), c.bank);
  }
}

TEST(CartridgeClassic, AccessesThatAreNoHotSpotsChangeNothing)
{
  struct Case { const char* type; uInt32 size; int bank; uInt16 address; };
  const Case cases[] = {
    { "X07", 65536, 3, 0x0000 }, { "X07", 65536, 3, 0x0040 },   // form 2 only from 14/15
    { "X07", 65536, 3, 0x080B },                                 // low nibble $B
    { "WD", 8192, 2, 0x0040 },   { "WD", 8192, 2, 0x002F },
    { "WD", 8192, 2, 0x00B0 },   // RIOT RAM address, A7 = 1
    { "0840", 8192, 1, 0x0040 }, { "0840", 8192, 1, 0x0280 },    // A11 = 0
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.type) + " $" + std::to_string(c.address));
    Bus bus(c.type, chunkImage(c.size));
    ASSERT_NE(bus.cart, nullptr);
    bus.cart->selectBank(uInt16(c.bank));
    bus.system.peek(c.address);
    bus.system.poke(c.address, 0);
    EXPECT_EQ(bus.cart->currentBank(), c.bank);
  }
}

TEST(CartridgeClassic, X07LastTwoBanksFollowTiaAccesses)
{
  Bus bus("X07", chunkImage(65536));
  bus.cart->selectBank(14);
  bus.system.poke(0x0002, 0);         // WSYNC: A6 = 0 keeps 14
  EXPECT_EQ(bus.cart->currentBank(), 14);
  bus.system.peek(0x0040);
  EXPECT_EQ(bus.cart->currentBank(), 15);
  EXPECT_EQ(bus.chunkAt(0x1000), 60);  // bank 15's first 1 KB
  bus.system.peek(0x013F);            // a mirror, A6 = 0
  EXPECT_EQ(bus.cart->currentBank(), 14);
}

TEST(CartridgeClassic, WdArrangementsAndRamPorts)
{
  Bus bus("WD", chunkImage(8192));
  ASSERT_NE(bus.cart, nullptr);
  const int expected[8][4] = { { 0, 0, 1, 3 }, { 0, 1, 2, 3 }, { 4, 5, 6, 7 }, { 7, 4, 2, 3 },
                               { 0, 0, 6, 7 }, { 0, 1, 7, 6 }, { 2, 3, 4, 5 }, { 6, 0, 5, 1 } };
  for(uInt16 a = 0; a < 8; ++a)
  {
    bus.system.peek(uInt16(0x30 + a));
    for(int s = 0; s < 4; ++s)
      EXPECT_EQ(bus.chunkAt(uInt16(0x1080 + 0x400 * s)), expected[a][s]) << a << "/" << s;
  }
  // The RAM overlays the first 128 bytes whatever segment 0 holds.
  bus.system.poke(0x1045, 0x5A);
  EXPECT_EQ(bus.system.peek(0x1005), 0x5A);
  EXPECT_EQ(bus.system.peek(0x1045), 0x5A);
  bus.system.poke(0x1005, 0x11);               // the read port takes no writes
  EXPECT_EQ(bus.system.peek(0x1005), 0x5A);
  int size = 0;
  ASSERT_NE(bus.cart->accessRam(size), nullptr);
  EXPECT_EQ(size, 64);
}

TEST(CartridgeClassic, FourKScRamPortsAndResetVector)
{
  std::vector<uInt8> image(4096, 0xEE);
  image[0x0FFC] = 0x34;
  image[0x0FFD] = 0xF2;
  Bus bus("4KSC", image);
  ASSERT_NE(bus.cart, nullptr);
  bus.system.poke(0x1010, 0xA5);
  EXPECT_EQ(bus.system.peek(0x1090), 0xA5);
  EXPECT_EQ(bus.system.peek(0x1FFC), 0x34);
  EXPECT_EQ(bus.system.peek(0x1FFD), 0xF2);
  EXPECT_EQ(bus.system.peek(0x1200), 0xEE);
}

TEST(CartridgeClassic, MultiGameAdvancesOnEachPowerCycle)
{
  for(uInt32 slice : { 2048u, 4096u })
  {
    SCOPED_TRACE(slice);
    Bus bus("4IN1", chunkImage(4 * slice));
    ASSERT_NE(bus.cart, nullptr);
    const int chunksPerGame = int(slice >> 10);
    EXPECT_EQ(bus.chunkAt(0x1000), 0);        // first power-on: game 0
    for(int cycle = 1; cycle <= 5; ++cycle)
    {
      bus.system.reset();
      EXPECT_EQ(bus.cart->currentBank(), cycle % 4);
      EXPECT_EQ(bus.chunkAt(0x1000), (cycle % 4) * chunksPerGame);
      // A 2 KB game is seen twice in the window.
      EXPECT_EQ(bus.chunkAt(0x1800), (cycle % 4) * chunksPerGame + (slice == 4096 ? 2 : 0));
    }
  }
}

TEST(CartridgeClassic, MultiGameStateKeepsTheGameAndTheCount)
{
  Bus bus("32IN1", chunkImage(65536));
  ASSERT_NE(bus.cart, nullptr);
  for(int i = 0; i < 6; ++i)
    bus.system.reset();
  ASSERT_EQ(bus.cart->currentBank(), 6);
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(bus.cart->save(out));

  Bus other("32IN1", chunkImage(65536));
  Deserializer in;
  in.openMemory(out.data());
  ASSERT_TRUE(other.cart->load(in));
  EXPECT_EQ(other.cart->currentBank(), 6);
  EXPECT_EQ(other.chunkAt(0x1000), 12);
  other.system.reset();
  EXPECT_EQ(other.cart->currentBank(), 7);
}

// The TV Boy's 512 KB, found by its size: the menu (slice 0) at the first power-on, the
// next program at each power cycle; its record is its own (not a 128-game cartridge's).
TEST(CartridgeClassic, TVBoyBootsTheMenuAndPowerCyclesStepThroughTheGames)
{
  std::vector<uInt8> image(CartridgeMultiGame::kTVBoySize);
  for(uInt32 i = 0; i < image.size(); ++i)
    image[i] = uInt8((i >> 12) | (i & 0x0800 ? 0x80 : 0));   // slice, upper half
  ASSERT_EQ(Cartridge::autodetectType(image.data(), uInt32(image.size())), "TVBOY");
  Bus bus("AUTO-DETECT", image);
  ASSERT_NE(bus.cart, nullptr);
  EXPECT_EQ(bus.cart->typeName(), "TVBOY");
  EXPECT_EQ(bus.cart->numberOfBanks(), 128);
  EXPECT_EQ(bus.system.peek(0x1000), 0);
  EXPECT_EQ(bus.system.peek(0x1FFF), 0x80);
  bus.system.reset();
  EXPECT_EQ(bus.system.peek(0x1000), 1);
  for(int cycle = 2; cycle <= 129; ++cycle)
    bus.system.reset();
  EXPECT_EQ(bus.system.peek(0x1800), 0x81) << "after the last game the menu, then game 1";

  Serializer out;
  out.openMemory();
  ASSERT_TRUE(bus.cart->save(out));
  Bus plain("128IN1", image);
  Deserializer in;
  in.openMemory(out.data());
  EXPECT_FALSE(plain.cart->load(in));
}

TEST(CartridgeClassic, ImagesOfAnotherSizeAreRefusedWithTheReason)
{
  struct Case { const char* type; uInt32 size; };
  const Case refused[] = {
    { "X07", 32768 }, { "X07", 65537 }, { "WD", 4096 }, { "WD", 8448 }, { "0840", 16384 },
    { "4KSC", 2048 }, { "4KSC", 8192 }, { "4IN1", 12288 }, { "4IN1", 4096 },
    { "8IN1", 65536 },   // eight games of 8 KB: not a power-cycle cartridge of plain games
    { "32IN1", 2048 }, { "2IN1", 0 }, { "CM", 8192 }, { "CM", 32768 }, { "TVBOY", 262144 },
    { "TVBOY", 524289 },
  };
  for(const Case& c : refused)
  {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.size));
    std::vector<uInt8> image(c.size + 1);
    Properties props;
    props.set("Cartridge.Type", c.type);
    testing::internal::CaptureStderr();
    Cartridge* cart = Cartridge::build(image.data(), c.size, props);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cart, nullptr);
    delete cart;
    EXPECT_NE(err.find("ERROR: "), std::string::npos) << err;
    EXPECT_NE(err.find(std::to_string(c.size)), std::string::npos) << err;
  }
}

TEST(CartridgeClassic, EveryListedTypeIsBuiltByItsName)
{
  const std::vector<std::string> names = Cartridge::typeNames();
  for(const char* t : { "X07", "WD", "0840", "4KSC", "CM", "2IN1", "4IN1", "32IN1", "128IN1", "TVBOY", "F8" })
    EXPECT_NE(std::find(names.begin(), names.end(), t), names.end()) << t;
  for(const std::string& name : names)
  {
    SCOPED_TRACE(name);
    uInt32 size = 32768;
    if(name == "X07" || name == "MB")
      size = 65536;
    else if(name == "WD" || name == "0840")
      size = 8192;
    else if(name == "4KSC")
      size = 4096;
    else if(name == "CM")
      size = 16384;
    else if(name == "TVBOY")
      size = 524288;
    else if(name == "AR")
      size = 8448;
    else if(name.find("IN1") != std::string::npos)
      size = uInt32(std::stoi(name)) * 4096;
    std::vector<uInt8> image(size);
    if(name == "MVC")  // one field of a movie, in the old layout
      image = { 'M', 'V', 'C', 0 }, image.resize(size = 2560);
    Properties props;
    props.set("Cartridge.Type", name);
    testing::internal::CaptureStderr();
    Cartridge* cart = Cartridge::build(image.data(), size, props);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(cart, nullptr) << err;
    EXPECT_EQ(cart->typeName(), name) << "the name the Cartridge screen shows for it";
    delete cart;
  }
}

}  // namespace
