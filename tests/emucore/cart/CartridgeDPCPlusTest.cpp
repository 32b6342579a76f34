// The DPC+ cartridge's registers on the bus, its fast fetch, and its custom-code calls
// run by the CPU, on images built here; the batari Basic programs are run by the
// runner tests.
#include "Cartridge.hpp"
#include "CartridgeDPCPlus.hpp"
#include "Console.hpp"
#include "Deserializer.hpp"
#include "Event.hpp"
#include "M6502High.hpp"
#include "M6502Low.hpp"
#include "M6532.hpp"
#include "Properties.hpp"
#include "RandomSource.hpp"
#include "Serializer.hpp"
#include "System.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A 32 KB image with the driver's marker, display data 0, 1, 2, ... (mod 256) and a
// frequency table of word i = i * 0x01000000.
std::vector<uInt8> dpcPlusImage()
{
  std::vector<uInt8> image(32768, 0);
  std::memcpy(image.data() + 0x031C, "DPC+", 4);
  for(uInt32 i = 0; i < 4096; ++i)
    image[0x6C00 + i] = uInt8(i);
  for(uInt32 i = 0; i < 256; ++i)
    image[0x7C00 + 4 * i + 3] = uInt8(i);
  return image;
}

// Bank b's byte at window offset o.
uInt8& bankByte(std::vector<uInt8>& image, int bank, uInt16 offset)
{
  return image[0x0C00 + 0x1000 * bank + (offset & 0x0FFF)];
}

struct Bus
{
  explicit Bus(const std::vector<uInt8>& image)
  {
    Properties props;
    props.set("Cartridge.Type", "DPC+");
    cart = static_cast<CartridgeDPCPlus*>(Cartridge::build(image.data(), uInt32(image.size()), props));
    system.attach(cart);
  }
  System system{ 13, 6 };
  CartridgeDPCPlus* cart = nullptr;
};

TEST(CartridgeDPCPlus, DetectedByTheDriversMarkerAndStartsInBankFive)
{
  std::vector<uInt8> image = dpcPlusImage();
  EXPECT_EQ(Cartridge::autodetectType(image.data(), 32768), "DPC+");
  std::vector<uInt8> other(32768, 0x11);
  EXPECT_NE(Cartridge::autodetectType(other.data(), 32768), "DPC+");
  bankByte(image, 5, 0xFFC) = 0x34;
  bankByte(image, 2, 0xFFC) = 0x56;
  Bus bus(image);
  ASSERT_NE(bus.cart, nullptr);
  EXPECT_STREQ(bus.cart->name(), "CartridgeDPCPlus");
  EXPECT_EQ(bus.cart->currentBank(), 5);
  EXPECT_EQ(bus.system.peek(0x1FFC), 0x34);
  // Hot spots $1FF6-$1FFB select banks 0-5 by read or write; the read is already
  // answered from the new bank.
  bankByte(image, 2, 0xFF8) = 0x77;
  Bus b2(image);
  EXPECT_EQ(b2.system.peek(0x1FF8), 0x77);
  EXPECT_EQ(b2.cart->currentBank(), 2);
  EXPECT_EQ(b2.system.peek(0x1FFC), 0x56);
  b2.system.poke(0x1FFB, 0);
  EXPECT_EQ(b2.cart->currentBank(), 5);
  b2.system.peek(0x1FF5);
  EXPECT_EQ(b2.cart->currentBank(), 5) << "$1FF5 is plain ROM";
}

TEST(CartridgeDPCPlus, RandomNumberStepsBothWays)
{
  Bus bus(dpcPlusImage());
  const uInt8 forward[] = { 0x6A, 0xAD, 0x22, 0x35, 0x48, 0xA4 };
  for(uInt8 want : forward)
    EXPECT_EQ(bus.system.peek(0x1000), want);
  EXPECT_EQ(bus.cart->random(), 0x6912C1A4u);
  EXPECT_EQ(bus.system.peek(0x1002), 0xC1) << "byte 1, no step";
  EXPECT_EQ(bus.system.peek(0x1004), 0x69);
  for(int i = 0; i < 5; ++i)
    bus.system.peek(0x1001);
  EXPECT_EQ(bus.cart->random(), 0x0885686Au);
  bus.system.peek(0x1001);
  EXPECT_EQ(bus.cart->random(), 0x2B435044u);
  bus.system.poke(0x1071, 0x12);  // RWRITE0..3
  bus.system.poke(0x1074, 0x34);
  EXPECT_EQ(bus.cart->random(), 0x34435012u);
  bus.system.poke(0x1070, 0);     // RRESET
  EXPECT_EQ(bus.cart->random(), 0x2B435044u);
}

TEST(CartridgeDPCPlus, DataFetchersWindowsAndFractions)
{
  Bus bus(dpcPlusImage());
  System& s = bus.system;
  // Fetcher 1 at $123: DF1DATA reads and counts up; DF1HI/DF1LOW set the pointer.
  s.poke(0x1069, 0x01);
  s.poke(0x1051, 0x23);
  EXPECT_EQ(s.peek(0x1009), 0x23);
  EXPECT_EQ(s.peek(0x1009), 0x24);
  EXPECT_EQ(bus.cart->pointer(1), 0x125);
  // Window TOP $0F, BOTTOM $18: pointer low bytes $10..$17 inside.
  s.poke(0x1042, 0x0F);
  s.poke(0x104A, 0x18);
  s.poke(0x106A, 0x00);
  for(int p = 0x0E; p <= 0x19; ++p)
  {
    s.poke(0x1052, uInt8(p));
    const bool inside = p >= 0x10 && p <= 0x17;
    EXPECT_EQ(s.peek(0x1022), inside ? 0xFF : 0x00) << "flag at " << p;
    EXPECT_EQ(bus.cart->pointer(2), p) << "a flag read does not count";
    EXPECT_EQ(s.peek(0x1012), inside ? p : 0) << "windowed data at " << p;
    EXPECT_EQ(bus.cart->pointer(2), p + 1) << "windowed data counts inside and out";
  }
  // Fractional fetcher 3 at 100 with increment $80: every byte twice; FRACLOW clears
  // the fraction.
  s.poke(0x102B, 100);
  s.poke(0x1033, 0);
  s.poke(0x103B, 0x80);
  const uInt8 twice[] = { 100, 100, 101, 101, 102 };
  for(uInt8 want : twice)
    EXPECT_EQ(s.peek(0x101B), want);
  s.poke(0x102B, 50);
  EXPECT_EQ(s.peek(0x101B), 50);
  EXPECT_EQ(s.peek(0x101B), 50) << "fraction restarted at 0";
  // PUSH decrements before storing; WRITE stores, then counts up.
  s.poke(0x106C, 0x02);
  s.poke(0x1054, 0x00);
  s.poke(0x1064, 0xAB);
  EXPECT_EQ(bus.cart->pointer(4), 0x1FF);
  EXPECT_EQ(bus.cart->displayData(0x1FF), 0xAB);
  s.poke(0x107C, 0xCD);
  EXPECT_EQ(bus.cart->displayData(0x1FF), 0xCD);
  EXPECT_EQ(bus.cart->pointer(4), 0x200);
  // A write to a read register has the read's side effect.
  s.poke(0x1009, 0);
  EXPECT_EQ(bus.cart->pointer(1), 0x126);
}

TEST(CartridgeDPCPlus, CopyAndFillFunctionsAndTheParameterBuffer)
{
  std::vector<uInt8> image = dpcPlusImage();
  for(int i = 0; i < 8; ++i)
    image[0x0C00 + 0x0300 + i] = uInt8(0xA0 + i);  // flash $0F00 = bank 0 + $300
  Bus bus(image);
  System& s = bus.system;
  s.poke(0x1065, 0x10);  // DF5 pointer $010 (PUSH from 0: $FFF, then set)
  s.poke(0x106D, 0x00);
  s.poke(0x1055, 0x10);
  struct Case { uInt8 function; uInt8 count; int bytes; };
  const Case cases[] = { { 1, 4, 4 }, { 1, 0, 1 }, { 2, 3, 3 }, { 2, 0, 1 } };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(int(c.function) * 10 + c.count);
    for(int i = 0; i < 8; ++i)
      s.poke(uInt16(0x107D), 0);  // DF5WRITE: clear $010.. (pointer moves)
    s.poke(0x106D, 0x00);
    s.poke(0x1055, 0x10);
    // P0, P1 = source $0300 (from bank 0's start) or the fill value; P2 = fetcher 5;
    // P3 = count.
    s.poke(0x1059, c.function == 1 ? 0x00 : 0x5A);
    s.poke(0x1059, 0x03);
    s.poke(0x1059, 5);
    s.poke(0x1059, c.count);
    s.poke(0x105A, c.function);
    for(int i = 0; i < 6; ++i)
    {
      const uInt8 want = i >= c.bytes ? 0 : c.function == 1 ? uInt8(0xA0 + i) : 0x5A;
      EXPECT_EQ(bus.cart->displayData(uInt16(0x10 + i)), want) << i;
    }
    EXPECT_EQ(bus.cart->pointer(5), 0x10) << "the fetcher's pointer is left alone";
    // The 6507 is fed a NOP and a JMP back (function 1 and 2 take no modelled time).
    // The byte changes only when the address does.
    const uInt8 fed[] = { s.peek(0x1123), s.peek(0x1124), s.peek(0x1124), s.peek(0x1125), s.peek(0x1126) };
    EXPECT_EQ(fed[0], 0xEA);
    EXPECT_EQ(fed[1], 0x4C);
    EXPECT_EQ(fed[2], 0x4C) << "same address: same byte";
    EXPECT_EQ(fed[3], 0x23);
    EXPECT_EQ(fed[4], 0x11);
    EXPECT_EQ(s.peek(0x1FFC), bankByte(image, 5, 0xFFC)) << "then the program's ROM again";
  }
}

// CPU-driven: a CPU, the RIOT (RAM at $80) and the cartridge; the program in bank 5 at
// $F080.
struct Machine
{
  Machine(bool high, const std::vector<uInt8>& image)
  {
    RandomSource::setSeed(1);
    Properties props;
    props.set("Cartridge.Type", "DPC+");
    cpu = high ? static_cast<M6502*>(new M6502High(1)) : new M6502Low(1);
    system.attach(cpu);
    system.attach(new M6532(console));
    cart = static_cast<CartridgeDPCPlus*>(Cartridge::build(image.data(), uInt32(image.size()), props));
    system.attach(cart);
    system.reset();
  }
  // Runs until the PC is at `pc` on the 13-bit bus (the JMP that ends a call goes to the
  // $1xxx mirror of the return address).
  bool runTo(uInt16 pc, int limit = 100000)
  {
    for(int i = 0; i < limit && ((cpu->pc() ^ pc) & 0x1FFF) != 0; ++i)
      cpu->execute(1);
    return ((cpu->pc() ^ pc) & 0x1FFF) == 0;
  }
  Event event;
  Console console{ nullptr, event, Properties() };
  System system{ 13, 6 };
  M6502* cpu = nullptr;
  CartridgeDPCPlus* cart = nullptr;
};

class DPCPlusProgram : public ::testing::TestWithParam<bool> {};

std::vector<uInt8> programImage(std::initializer_list<uInt8> code)
{
  std::vector<uInt8> image = dpcPlusImage();
  uInt16 at = 0x080;
  for(uInt8 b : code)
    bankByte(image, 5, at++) = b;
  bankByte(image, 5, 0xFFC) = 0x80;
  bankByte(image, 5, 0xFFD) = 0xF0;
  return image;
}

TEST_P(DPCPlusProgram, FastFetchReadsRegistersThroughLdaImmediate)
{
  Machine m(GetParam(), programImage({
    0xA9, 0x08, 0x85, 0x80,   // $F080 LDA #<DF0DATA  (a constant: fast fetch is off)
    0xA9, 0x00, 0x8D, 0x58, 0x10,  // $F084 STA FASTFETCH (0: on)
    0xA9, 0x08, 0x85, 0x81,   // $F089 LDA #<DF0DATA: reads the fetcher
    0xA9, 0x08, 0x85, 0x82,   // $F08D again: the next byte
    0xA9, 0x28, 0x85, 0x83,   // $F091 LDA #$28: operands from $28 up are constants
    0xA9, 0x00, 0x85, 0x84,   // $F095 LDA #0: RANDOM0NEXT while fast fetch is on
    0x4C, 0x99, 0xF0,         // $F099 JMP *
  }));
  ASSERT_TRUE(m.runTo(0xF099));
  EXPECT_EQ(m.system.peek(0x80), 0x08);
  EXPECT_EQ(m.system.peek(0x81), 0x00) << "display data 0";
  EXPECT_EQ(m.system.peek(0x82), 0x01) << "display data 1";
  EXPECT_EQ(m.system.peek(0x83), 0x28);
  EXPECT_EQ(m.system.peek(0x84), 0x6A) << "the random number's first step";
  EXPECT_EQ(m.cart->pointer(0), 2);
  EXPECT_TRUE(m.cart->fastFetch());
}

// Custom code at flash $0C00: the ARM entry stub, then Thumb code that stores $5A in
// display data byte 3, runs a loop of `loops` iterations and returns to the driver.
std::vector<uInt8> customCodeImage(uInt8 loops)
{
  std::vector<uInt8> image = programImage({
    0xA9, 0xFF, 0x8D, 0x5A, 0x10,  // $F080 LDA #255 / STA CALLFUNCTION
    0xA9, 0x42, 0x85, 0x80,        // $F085 LDA #$42 / STA $80
    0x4C, 0x89, 0xF0,              // $F089 JMP *
  });
  const uInt8 stub[] = { 0x01, 0x00, 0x8F, 0xE2, 0x10, 0xFF, 0x2F, 0xE1 };  // ADD r0, pc, #1 / BX r0
  std::memcpy(image.data() + 0x0C00, stub, sizeof(stub));
  const uInt16 thumb[] = {
    0x4903,                  // $0C08 LDR r1, [pc, #12] -> $0C18
    0x225A,                  // $0C0A MOVS r2, #$5A
    0x70CA,                  // $0C0C STRB r2, [r1, #3]
    uInt16(0x2300 | loops),  // $0C0E MOVS r3, #loops
    0x3B01,                  // $0C10 loop: SUBS r3, #1
    0xD1FD,                  // $0C12 BNE loop
    0x4770,                  // $0C14 BX LR (into the driver, ARM state)
    0x0000,                  // $0C16
  };
  for(size_t i = 0; i < sizeof(thumb) / 2; ++i)
  {
    image[0x0C08 + 2 * i] = uInt8(thumb[i]);
    image[0x0C09 + 2 * i] = uInt8(thumb[i] >> 8);
  }
  const uInt8 displayData[] = { 0x00, 0x0C, 0x00, 0x40 };  // 0x40000C00
  std::memcpy(image.data() + 0x0C18, displayData, 4);
  return image;
}

TEST_P(DPCPlusProgram, CustomCodeRunsAndTheCpuWaitsForIt)
{
  uInt32 previous = 0;
  for(uInt8 loops : { 1, 200 })
  {
    SCOPED_TRACE(int(loops));
    Machine m(GetParam(), customCodeImage(loops));
    ASSERT_TRUE(m.runTo(0xF082));   // at the STA
    m.cpu->execute(1);
    const uInt32 afterStore = m.system.cycles();
    // The NOPs walk the PC on from $F085 until the JMP brings it back there.
    ASSERT_EQ(m.cpu->pc(), 0xF085);
    m.cpu->execute(1);
    ASSERT_NE(m.cpu->pc(), 0xF085);
    ASSERT_TRUE(m.runTo(0xF085));
    const uInt32 elapsed = m.system.cycles() - afterStore;
    ASSERT_TRUE(m.runTo(0xF089));
    EXPECT_EQ(m.cart->displayData(3), 0x5A) << "the custom code ran";
    EXPECT_EQ(m.system.peek(0x80), 0x42) << "the program went on after the call";
    EXPECT_GT(m.cart->lastArmClocks(), 0u);
    // NOPs for the ARM time (rounded up to whole NOPs), then the JMP back.
    const uInt32 call = m.cart->lastCallCycles();
    EXPECT_EQ(call % 2, 0u);
    EXPECT_GE(elapsed, call + 3);
    EXPECT_LE(elapsed, call + 5);
    EXPECT_GT(call, previous) << "a longer routine keeps the CPU longer";
    previous = call;
  }
}

TEST_P(DPCPlusProgram, StateSavedDuringACallResumesIt)
{
  Machine m(GetParam(), customCodeImage(250));
  ASSERT_TRUE(m.runTo(0xF082));
  m.cpu->execute(1);
  m.cpu->execute(5);                 // a few of the NOPs
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(m.system.saveState("md5", out));
  ASSERT_TRUE(m.runTo(0xF085));
  ASSERT_TRUE(m.runTo(0xF089));
  const uInt32 endCycles = m.system.cycles();

  // A fresh machine takes the state and finishes the call the same way.
  Machine other(GetParam(), customCodeImage(250));
  Deserializer in;
  in.openMemory(out.data());
  ASSERT_TRUE(other.system.loadState("md5", in));
  ASSERT_TRUE(other.runTo(0xF085));
  ASSERT_TRUE(other.runTo(0xF089));
  EXPECT_EQ(other.system.cycles(), endCycles);
  EXPECT_EQ(other.system.peek(0x80), 0x42);
}

TEST(CartridgeDPCPlus, CorruptStateIsRefusedWithNothingChanged)
{
  Bus bus(dpcPlusImage());
  bus.system.poke(0x1FF7, 0);  // bank 1
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(bus.cart->save(out));
  const std::string good = out.data();
  bus.system.poke(0x1FF9, 0);  // bank 3
  struct Bad { const char* what; size_t at; int value; };
  // Field positions: name (4 + 16 bytes), the version at 20, bank at 24, then bools, ...
  const Bad bad[] = { { "bank 6", 24, 6 }, { "negative bank", 24, -1 }, { "version 3", 20, 0x41524D03 } };
  for(const Bad& b : bad)
  {
    std::string bytes = good;
    for(int i = 0; i < 4; ++i)
      bytes[b.at + i] = char(uInt32(b.value) >> (8 * i));
    Deserializer in;
    in.openMemory(bytes);
    EXPECT_FALSE(bus.cart->load(in)) << b.what;
    EXPECT_EQ(bus.cart->currentBank(), 3) << b.what;
  }
  Deserializer cut;
  cut.openMemory(good.substr(0, good.size() - 10));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(bus.cart->load(cut));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown error in load state"), std::string::npos);
  EXPECT_EQ(bus.cart->currentBank(), 3);
  Deserializer whole;
  whole.openMemory(good);
  EXPECT_TRUE(bus.cart->load(whole));
  EXPECT_EQ(bus.cart->currentBank(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothInterpreters, DPCPlusProgram, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "High" : "Low");
                         });

}  // namespace
