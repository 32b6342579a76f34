// Register-level cases of the homebrew schemes whose hot spots are not a run of window
// offsets: Superbanking (hot spots in the TIA/RIOT mirrors) and 3E+ (1 KB slots).
#include "CartRigs.hpp"
#include "Cartridge.hpp"
#include "Cartridge3EPlus.hpp"
#include "Deserializer.hpp"
#include "Properties.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Every byte tells its 1 KB chunk and offset apart.
std::vector<uInt8> taggedImage(uInt32 size)
{
  std::vector<uInt8> image(size);
  for(uInt32 i = 0; i < size; ++i)
    image[i] = uInt8((i >> 10) * 29 + (i & 0x3FF) * 3);
  return image;
}

using Bus = cartrigs::RecorderBus;

TEST(CartridgeSB, HotSpotsInTheMirrorsSelectBanksAndPassOn)
{
  const std::vector<uInt8> image = taggedImage(262144);
  Bus bus("SB", image);
  ASSERT_NE(bus.cart, nullptr);
  EXPECT_EQ(bus.cart->numberOfBanks(), 64);
  EXPECT_EQ(bus.cart->currentBank(), 63);
  struct Case { uInt16 address; bool write; int bank; };
  const Case cases[] = {
    { 0x0800, false, 0 }, { 0x083F, false, 63 }, { 0x0840, false, 0 }, { 0x0F7F, false, 63 },
    { 0x0805, true, 5 },  { 0x2A17, false, 23 }, { 0xE9C1, true, 1 },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.address);
    if(c.write)
    {
      bus.system.poke(c.address, 0x3C);
      EXPECT_EQ(bus.recorder->lastPoke, c.address) << "the TIA or RIOT still gets the write";
      EXPECT_EQ(bus.recorder->lastValue, 0x3C);
    }
    else
      EXPECT_EQ(bus.system.peek(c.address), uInt8(0xA0 | (c.address & 0x0F))) << "answered by the TIA or RIOT";
    EXPECT_EQ(bus.cart->currentBank(), c.bank);
    EXPECT_EQ(bus.system.peek(0x1234), image[(uInt32(c.bank) << 12) + 0x234]);
  }
  // Below $0800 (A11 = 0) nothing switches.
  bus.system.peek(0x0480);
  bus.system.poke(0x0002, 0);
  EXPECT_EQ(bus.cart->currentBank(), 1);
  // 128 KB: 32 banks, the bank from A0-A4.
  Bus small("SB", taggedImage(131072));
  small.system.peek(0x083F);
  EXPECT_EQ(small.cart->currentBank(), 31);
  small.system.peek(0x0821);
  EXPECT_EQ(small.cart->currentBank(), 1);
}

TEST(CartridgeSB, DetectedBySizeAndItsSwitchingReads)
{
  for(uInt32 size : { 131072u, 262144u })
  {
    std::vector<uInt8> image(size, 0xEA);
    EXPECT_NE(Cartridge::autodetectType(image.data(), size), "SB");
    // LDA $0800 + bank in eight of the banks: a Superbanking program.
    for(uInt32 b = 0; b < 8; ++b)
    {
      image[b * 4096 + 0xF00] = b & 1 ? 0x2C : 0xAD;
      image[b * 4096 + 0xF01] = uInt8(b * 3);
      image[b * 4096 + 0xF02] = 0x08;
    }
    EXPECT_EQ(Cartridge::autodetectType(image.data(), size), "SB") << size;
    image[7 * 4096 + 0xF02] = 0x09;  // seven are not enough
    EXPECT_NE(Cartridge::autodetectType(image.data(), size), "SB") << size;
  }
}

TEST(Cartridge3EPlus, SlotsOfRomAndRam)
{
  std::vector<uInt8> image = taggedImage(16384);
  Bus bus("3E+", image);
  ASSERT_NE(bus.cart, nullptr);
  System& s = bus.system;
  // Power-on: ROM banks 3, 2, 1, 0 in slots 0-3 (the reset vector from image $3FC).
  for(int slot = 0; slot < 4; ++slot)
    EXPECT_EQ(s.peek(uInt16(0x1000 + 0x400 * slot + 0x11)), image[1024 * (3 - slot) + 0x11]) << slot;
  EXPECT_EQ(s.peek(0x1FFC), image[0x3FC]);
  // $C7 to $3F: ROM bank 7 in slot 3; the write goes on to the TIA as well.
  s.poke(0x003F, 0xC7);
  EXPECT_EQ(s.peek(0x1C05), image[7 * 1024 + 5]);
  EXPECT_EQ(bus.recorder->lastPoke, 0x3F);
  // $41 to $3E: RAM bank 1 in slot 1, written at +$200, read at +$000.
  s.poke(0x003E, 0x41);
  s.poke(0x1600, 0x99);
  s.poke(0x17FF, 0x42);
  EXPECT_EQ(s.peek(0x1400), 0x99);
  EXPECT_EQ(s.peek(0x15FF), 0x42);
  // The read half ignores writes (the byte set first through the write half: the RAM
  // starts random, so an unset byte could already hold the value written).
  s.poke(0x1601, 0xAA);
  s.poke(0x1401, 0x55);
  EXPECT_EQ(s.peek(0x1401), 0xAA);
  // RAM bank 2 in the same slot is other memory; bank 1 comes back unchanged.
  s.poke(0x003E, 0x42);
  s.poke(0x1600, 0x11);
  s.poke(0x003E, 0x41);
  EXPECT_EQ(s.peek(0x1400), 0x99);
  // A ROM bank past the image (16 banks here) wraps; reads of the TIA page go on.
  s.poke(0x003F, 0x00 | 17);
  EXPECT_EQ(s.peek(0x1003), image[1 * 1024 + 3]);
  EXPECT_EQ(s.peek(0x0033), 0xA3);
  EXPECT_EQ(bus.recorder->lastPeek, 0x33);
  // Other TIA addresses do not switch.
  s.poke(0x003D, 0xC0);
  EXPECT_EQ(s.peek(0x1C05), image[7 * 1024 + 5]);
}

TEST(Cartridge3EPlus, StateRoundTripAndRefusedRecords)
{
  std::vector<uInt8> image = taggedImage(8192);
  std::memcpy(image.data() + 100, "TJ3E", 4);
  EXPECT_EQ(Cartridge::autodetectType(image.data(), 8192), "3E+");
  Bus bus("3E+", image);
  System& s = bus.system;
  s.poke(0x003F, 0x05);    // slot 0: ROM 5
  s.poke(0x003E, 0x83);    // slot 2: RAM 3
  s.poke(0x1A10, 0x66);
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(bus.cart->save(out));
  const std::string good = out.data();

  s.poke(0x003F, 0x01);
  s.poke(0x003E, 0x80);
  Deserializer in;
  in.openMemory(good);
  ASSERT_TRUE(bus.cart->load(in));
  auto* cart = static_cast<Cartridge3EPlus*>(bus.cart);
  EXPECT_EQ(cart->slot(0), 5);
  EXPECT_EQ(cart->slot(2), 0x43);
  EXPECT_EQ(s.peek(0x1810), 0x66);
  EXPECT_EQ(s.peek(0x1003), image[5 * 1024 + 3]);

  // Slot 1 set to ROM bank 8 of an 8-bank image, or a slot byte above $7F: refused,
  // nothing changed. The slot list follows the name (4 + 15 bytes) and its count.
  for(int bad : { 8, 0x80 })
  {
    std::string bytes = good;
    const size_t at = 4 + 15 + 4 + 4 * 1;
    for(int i = 0; i < 4; ++i)
      bytes[at + i] = char(uInt32(bad) >> (8 * i));
    Deserializer refused;
    refused.openMemory(bytes);
    s.poke(0x003F, 0x01);
    EXPECT_FALSE(bus.cart->load(refused)) << bad;
    EXPECT_EQ(cart->slot(0), 1) << bad;
  }
}

}  // namespace
