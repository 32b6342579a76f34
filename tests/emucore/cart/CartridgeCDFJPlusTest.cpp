// The CDFJ+ and early-CDF versions of the CDF cartridge on images built here: the
// layout and hot spots, the 16.16 stream pointers, fast fetch with the driver's patched
// opcodes and operand offset, the lagging audio sample, fast jump, CALLFN with and
// without NOPs, faults of the game's code, and a 64 KB program whose ARM code lies past
// the first 32 KB, on both interpreters, saved and resumed half-way.
#include "CartRigs.hpp"
#include "Cartridge.hpp"
#include "CartridgeCDFJ.hpp"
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
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using cartrigs::put32;

// A CDFJ+ image: the driver's marks, LDX # patched in (LDY # not), operand offset 200,
// bank k telling itself apart at its offset $123.
std::vector<uInt8> plusImage(uInt32 size = 32768, uInt8 ldx = 0xA2, uInt8 ldy = 0xA9)
{
  std::vector<uInt8> image(size, 0);
  put32(image, 0x0020, 0x10ADAB1E);
  std::memcpy(image.data() + 0x0184, "PLUSCDFJ", 8);
  put32(image, 0x018C, 1);
  image[0x034C] = ldx;
  image[0x0350] = ldy;
  image[0x03E0] = 200;
  for(int bank = 0; bank < 7; ++bank)
    image[0x0800 + 0x1000 * bank + 0x123] = uInt8(0xB0 + bank);
  return image;
}

Cartridge* build(const std::vector<uInt8>& image, const char* type = "CDFJ+")
{
  Properties props;
  props.set("Cartridge.Type", type);
  return Cartridge::build(image.data(), uInt32(image.size()), props);
}

struct Bus
{
  explicit Bus(const std::vector<uInt8>& image, const char* type = "CDFJ+")
  {
    cart = static_cast<CartridgeCDFJ*>(build(image, type));
    if(cart)
      system.attach(cart);
  }
  // A ROM instruction fetched at `at` and its operand right after: the operand's value.
  uInt8 operandAfter(uInt16 at)
  {
    system.peek(at);
    return system.peek(uInt16(at + 1));
  }
  System system{ 13, 6 };
  CartridgeCDFJ* cart = nullptr;
};

TEST(CartridgeCDFJPlus, DetectionSizesAndRefusals)
{
  for(uInt32 size : { 32768u, 65536u, 524288u })
  {
    const std::vector<uInt8> image = plusImage(size);
    EXPECT_EQ(Cartridge::autodetectType(image.data(), size), "CDFJ+") << size;
    Bus bus(image, "AUTO-DETECT");
    ASSERT_NE(bus.cart, nullptr) << size;
    EXPECT_STREQ(bus.cart->name(), "CartridgeCDFJPlus");
  }
  for(uInt32 size : { 16384u, 49152u, 1048576u })
  {
    std::vector<uInt8> image = plusImage(size < 32768 ? 32768 : size);
    image.resize(size);
    testing::internal::CaptureStderr();
    Cartridge* cart = build(image);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cart, nullptr) << size;
    EXPECT_NE(err.find("ERROR: a CDFJ+ cartridge image has"), std::string::npos) << err;
  }
}

TEST(CartridgeCDFJPlus, BanksFromImage0800AndTheirHotSpots)
{
  Bus bus(plusImage());
  ASSERT_NE(bus.cart, nullptr);
  EXPECT_EQ(bus.cart->currentBank(), 0);
  EXPECT_EQ(bus.system.peek(0x1123), 0xB0);
  struct Case { uInt16 address; bool write; int bank; };
  const Case cases[] = { { 0x1FFA, false, 6 }, { 0x1FF4, false, 0 }, { 0x1FF7, true, 3 },
                         { 0x1FFB, false, 0 }, { 0xFFF5, true, 1 } };
  for(const Case& c : cases)
  {
    if(c.write)
      bus.system.poke(c.address, 0);
    else
      bus.system.peek(c.address);
    EXPECT_EQ(bus.cart->currentBank(), c.bank) << std::hex << c.address;
    EXPECT_EQ(bus.system.peek(0x1123), 0xB0 + c.bank) << "image $0800 + $1000 * bank";
  }
}

TEST(CartridgeCDFJPlus, SixteenDotSixteenPointersAndDswrite)
{
  Bus bus(plusImage());
  bus.system.poke(0x1FF1, 0x12);
  bus.system.poke(0x1FF1, 0x34);
  bus.system.poke(0x1FF0, 0xAA);
  EXPECT_EQ(bus.cart->displayData(0x1234), 0xAA);
  EXPECT_EQ(bus.cart->streamPointer(32), 0x12350000u);
  // Past the end of the SRAM a write goes nowhere and a read gives 0.
  bus.system.poke(0x1FF1, 0xFF);
  bus.system.poke(0x1FF1, 0xF0);
  bus.system.poke(0x1FF0, 0x55);
  EXPECT_EQ(bus.cart->displayData(0xFFF0), 0);
}

// Bank 0 at $1000: a fast-fetch operand `op` after opcode `code` at window offset `at`.
void putInstruction(std::vector<uInt8>& image, uInt16 at, uInt8 code, uInt8 op)
{
  image[0x0800 + at] = code;
  image[0x0801 + at] = op;
}

TEST(CartridgeCDFJPlus, FastFetchOpcodesOperandWindowAndIncrements)
{
  struct Case { uInt8 ldxPatch; uInt8 code; uInt8 operand; int expected; const char* what; };
  // Stream 0 reads $11 $22 ..., stream 1 $33 $44 $55 (set below); -1: the constant.
  const Case cases[] = {
    { 0xA2, 0xA9, 0xC8, 0x11, "LDA # at the window's start reads stream 0" },
    { 0xA2, 0xA2, 0xC8, 0x11, "LDX # patched in reads it too" },
    { 0xA2, 0xA0, 0xC8, -1, "LDY # left out is a constant" },
    { 0xA2, 0xA2, 0xC7, -1, "below the window: a constant" },
    { 0xA2, 0xA2, 0xEC, -1, "past the window (36 operands): a constant" },
    { 0xA9, 0xA2, 0xC8, -1, "LDX # not patched in: a constant" },
    { 0xA2, 0xA9, 0xC9, 0x33, "operand 201: stream 1" },
  };
  for(const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<uInt8> image = plusImage(32768, c.ldxPatch);
    putInstruction(image, 0x200, c.code, c.operand);
    Bus bus(image);
    // Display data $10: $11 $22 and $20: $33 $44 $55, streams 0 and 1 pointed there.
    bus.system.poke(0x1FF1, 0x00);
    bus.system.poke(0x1FF1, 0x10);
    bus.system.poke(0x1FF0, 0x11);
    bus.system.poke(0x1FF0, 0x22);
    bus.system.poke(0x1FF1, 0x00);
    bus.system.poke(0x1FF1, 0x20);
    for(uInt8 v : { 0x33, 0x44, 0x55 })
      bus.system.poke(0x1FF0, v);
    bus.cart->setStream(0, 0x00100000, 0x100);
    bus.cart->setStream(1, 0x00200000, 0x100);
    bus.system.poke(0x1FF2, 0x00);  // fast fetch on
    const uInt8 got = bus.operandAfter(0x1200);
    EXPECT_EQ(got, c.expected < 0 ? c.operand : c.expected);
  }

  // Increments 1.0 and 0.5: successive bytes, each byte twice.
  std::vector<uInt8> image = plusImage();
  for(uInt16 i = 0; i < 4; ++i)
    putInstruction(image, uInt16(0x200 + 2 * i), 0xA9, 0xC8);
  for(uInt16 i = 0; i < 4; ++i)
    putInstruction(image, uInt16(0x300 + 2 * i), 0xA9, 0xC9);
  Bus bus(image);
  bus.system.poke(0x1FF1, 0x00);
  bus.system.poke(0x1FF1, 0x40);
  for(uInt8 v : { 1, 2, 3, 4 })
    bus.system.poke(0x1FF0, v);
  bus.cart->setStream(0, 0x00400000, 0x100);
  bus.cart->setStream(1, 0x00400000, 0x080);
  bus.system.poke(0x1FF2, 0x00);
  std::vector<int> whole, half;
  for(uInt16 i = 0; i < 4; ++i)
    whole.push_back(bus.operandAfter(uInt16(0x1200 + 2 * i)));
  for(uInt16 i = 0; i < 4; ++i)
    half.push_back(bus.operandAfter(uInt16(0x1300 + 2 * i)));
  EXPECT_EQ(whole, (std::vector<int>{ 1, 2, 3, 4 }));
  EXPECT_EQ(half, (std::vector<int>{ 1, 1, 2, 2 }));
}

TEST(CartridgeCDFJPlus, AmplitudeLagsOneReadBehind)
{
  std::vector<uInt8> image = plusImage();
  put32(image, CartridgeCDFJ::kWaveforms, 0x40000840);   // voice 0's wave: display data $40
  for(uInt16 i = 0; i < 4; ++i)
    putInstruction(image, uInt16(0x200 + 2 * i), 0xA9, 200 + 35);
  Bus bus(image);
  auto setSample = [&](uInt8 v) {
    bus.system.poke(0x1FF1, 0x00);
    bus.system.poke(0x1FF1, 0x40);
    bus.system.poke(0x1FF0, v);
  };
  setSample(0x07);
  bus.system.poke(0x1FF2, 0xF0);  // fast fetch on, music; the voices stand still at phase 0
  // Voices 1 and 2 read flash byte 0 (their waves point at 0): 0.
  EXPECT_EQ(bus.operandAfter(0x1200), 0x00) << "nothing computed before the first read";
  EXPECT_EQ(bus.operandAfter(0x1202), 0x07);
  setSample(0x09);
  EXPECT_EQ(bus.operandAfter(0x1204), 0x07) << "computed at the read before";
  EXPECT_EQ(bus.operandAfter(0x1206), 0x09);
}

TEST(CartridgeCDFJPlus, FastJumpThroughStreams33And34Only)
{
  std::vector<uInt8> image = plusImage();
  const uInt8 jumps[][3] = { { 0x4C, 0x00, 0x00 }, { 0x4C, 0x01, 0x00 }, { 0x4C, 0x02, 0x00 } };
  for(int j = 0; j < 3; ++j)
    std::memcpy(image.data() + 0x0800 + 0x200 + 3 * j, jumps[j], 3);
  Bus bus(image);
  bus.system.poke(0x1FF1, 0x00);
  bus.system.poke(0x1FF1, 0x50);
  for(uInt8 v : { 0x10, 0xF1, 0x20, 0xF2 })
    bus.system.poke(0x1FF0, v);
  bus.cart->setStream(33, 0x00500000, 0);
  bus.cart->setStream(34, 0x00520000, 0);
  bus.system.poke(0x1FF2, 0x00);
  for(int j = 0; j < 3; ++j)
  {
    SCOPED_TRACE(j);
    const uInt16 at = uInt16(0x1200 + 3 * j);
    EXPECT_EQ(bus.system.peek(at), 0x4C);
    const uInt8 low = bus.system.peek(uInt16(at + 1)), high = bus.system.peek(uInt16(at + 2));
    if(j == 2)
    {
      EXPECT_EQ(low, 0x02);   // an ordinary JMP $0002
      EXPECT_EQ(high, 0x00);
    }
    else
    {
      EXPECT_EQ(low, j == 0 ? 0x10 : 0x20);
      EXPECT_EQ(high, j == 0 ? 0xF1 : 0xF2);
      EXPECT_EQ(bus.cart->streamPointer(33 + j), (j == 0 ? 0x00500000u : 0x00520000u) + 0x20000u);
    }
  }
}

// A CALLFN write at $1FF3, then the bytes read from $1300 on: what the 6507 is fed.
std::vector<int> callAndFeed(Bus& bus, uInt8 value, int reads)
{
  bus.system.poke(0x1FF3, value);
  std::vector<int> fed;
  for(int i = 0; i < reads; ++i)
  {
    fed.push_back(bus.system.peek(uInt16(0x1300 + i)));
    bus.system.incrementCycles(1000);   // the 6507's time passes: the call may end
  }
  return fed;
}

std::vector<uInt8> callImage(uInt32 entry)
{
  std::vector<uInt8> image = plusImage();
  for(uInt16 i = 0; i < 8; ++i)
    image[0x0800 + 0x300 + i] = uInt8(0x60 + i);
  put32(image, 0x17F8, entry);
  put32(image, 0x17F4, 0x40001FDC);
  // Thumb at $1800: MOVS r1, #$5A / BX lr.
  image[0x1800] = 0x5A; image[0x1801] = 0x21;
  image[0x1802] = 0x70; image[0x1803] = 0x47;
  return image;
}

TEST(CartridgeCDFJPlus, CallfnRunsTheEntryWordsCodeWithOrWithoutNops)
{
  {
    Bus bus(callImage(0x1801));
    EXPECT_EQ(callAndFeed(bus, 0xFF, 5), (std::vector<int>{ 0xEA, 0x4C, 0x00, 0x13, 0x64 }))
      << "a NOP, then JMP back to where the 6507 was, then the program";
    EXPECT_EQ(bus.cart->arm().reg(1), 0x5Au);
    EXPECT_EQ(bus.cart->lastArmStop(), ArmThumb::Stop::Returned);
  }
  {
    Bus bus(callImage(0x1801));
    EXPECT_EQ(callAndFeed(bus, 0x00, 3), (std::vector<int>{ 0x60, 0x61, 0x62 }))
      << "value 0: the bus is left alone";
    EXPECT_EQ(bus.cart->arm().reg(1), 0x5Au) << "the code ran all the same";
  }
  {
    // An entry outside flash and SRAM faults: one warning, and the 6507 gets back.
    Bus bus(callImage(0x00F00001));
    testing::internal::CaptureStderr();
    const std::vector<int> fed = callAndFeed(bus, 0xFF, 4);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(bus.cart->lastArmStop(), ArmThumb::Stop::Fault);
    EXPECT_NE(err.find("WARNING: "), std::string::npos) << err;
    EXPECT_EQ(std::vector<int>(fed.end() - 3, fed.end()), (std::vector<int>{ 0x4C, 0x00, 0x13 }));
  }
}

TEST(CartridgeCDFJPlus, Timer1CountsTheArmClockThroughTheDividers)
{
  std::vector<uInt8> image = callImage(0x1801);
  const uInt16 thumb[] = {
    0x4803,  // $1800 LDR r0, [pc, #12] -> $1810: Timer1
    0x2101,  // $1802 MOVS r1, #1
    0x6041,  // $1804 STR r1, [r0, #4]     T1TCR = 1: count
    0x6882,  // $1806 LDR r2, [r0, #8]     T1TC
    0x46C0,  // $1808 NOP
    0x46C0,  // $180A NOP
    0x6883,  // $180C LDR r3, [r0, #8]     T1TC again
    0x4770,  // $180E BX lr
  };
  for(size_t i = 0; i < sizeof(thumb) / 2; ++i)
  {
    image[0x1800 + 2 * i] = uInt8(thumb[i]);
    image[0x1801 + 2 * i] = uInt8(thumb[i] >> 8);
  }
  put32(image, 0x1810, 0xE0008000);
  Bus bus(image);
  bus.system.poke(0x1FF3, 0x00);
  const uInt32 first = bus.cart->arm().reg(2), second = bus.cart->arm().reg(3);
  EXPECT_EQ(bus.cart->lastArmStop(), ArmThumb::Stop::Returned) << bus.cart->arm().message();
  EXPECT_GE(second, first);
  EXPECT_LE(second - first, 4u) << "a few ARM clocks, a quarter of them counted";
  // A second of the 6507's time: 70 MHz / 4 counts (less what the first call took).
  bus.system.incrementCycles(1193182);
  bus.system.poke(0x1FF3, 0x00);
  const uInt32 later = bus.cart->arm().reg(2);
  EXPECT_GT(later - second, 17490000u);
  EXPECT_LT(later - second, 17510000u);

  // Without a model of the register the code reads, it faults as any unmapped access.
  put32(image, 0x1810, 0xE0004000);  // Timer0: the driver's
  Bus other(image);
  testing::internal::CaptureStderr();
  other.system.poke(0x1FF3, 0x00);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(other.cart->lastArmStop(), ArmThumb::Stop::Fault);
}

TEST(CartridgeCDF, AmplitudeAtOperand22AndOneJumpStream)
{
  std::vector<uInt8> image(32768, 0);
  for(int k = 0; k < 3; ++k)
    std::memcpy(image.data() + 0x100 + 8 * k, "CDF\x01", 4);
  EXPECT_EQ(Cartridge::autodetectType(image.data(), 32768), "CDF");
  put32(image, CartridgeCDFJ::kWaveforms, 0x40000840);
  // Bank 6 (image $7000): LDA #$22, LDA #$23, JMP $0001.
  const uInt8 code[] = { 0xA9, 0x22, 0xA9, 0x23, 0x4C, 0x01, 0x00 };
  std::memcpy(image.data() + 0x7200, code, sizeof(code));
  Bus bus(image, "AUTO-DETECT");
  ASSERT_NE(bus.cart, nullptr);
  EXPECT_STREQ(bus.cart->name(), "CartridgeCDF");
  EXPECT_EQ(bus.cart->currentBank(), 6);
  bus.system.poke(0x1FF1, 0x00);
  bus.system.poke(0x1FF1, 0x40);     // 12-bit offsets: $040
  bus.system.poke(0x1FF0, 0x0C);
  bus.system.poke(0x1FF2, 0xF0);
  EXPECT_EQ(bus.operandAfter(0x1200), 0x0C) << "$22: the sample, without lag";
  EXPECT_EQ(bus.operandAfter(0x1202), 0x23) << "$23: a constant";
  EXPECT_EQ(bus.system.peek(0x1204), 0x4C);
  EXPECT_EQ(bus.system.peek(0x1205), 0x01) << "JMP $0001 is no fast jump";

  image.resize(16384);
  testing::internal::CaptureStderr();
  EXPECT_EQ(build(image, "CDF"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ERROR: "), std::string::npos);
}

struct Machine : cartrigs::CpuMachine<CartridgeCDFJ>
{
  Machine(bool high, const std::vector<uInt8>& image) : CpuMachine(high, image, "CDFJ+") {}
};

// 64 KB. Bank 0 (image $0800): the 6507 program. Flash $8008, past the 6507's banks and
// the first 32 KB: the Thumb code, named by the entry word at $17F8.
std::vector<uInt8> programImage()
{
  std::vector<uInt8> image = plusImage(65536);
  cartrigs::putCdfProgram(image, 0x0800, {
    0xA9, 0xC8, 0x85, 0x80,                                      // LDA #200: stream 0
    0xA2, 0xC8, 0x86, 0x81,                                      // LDX #200: stream 0 too
    0xA9, 0xC8, 0x85, 0x82,
    0xA9, 0xC9, 0x85, 0x83, 0xA9, 0xC9, 0x85, 0x84,              // LDA #201 twice: stream 1
    0xA0, 0xC8, 0x84, 0x85,                                      // LDY # is not patched in
    0xA9, 0xC7, 0x85, 0x86,                                      // below the window
    0x4C, 0x01, 0x00,                                            // JMP $0001: stream 34
  });
  put32(image, 0x17F4, 0x40001FDC);
  put32(image, 0x17F8, 0x8009);

  cartrigs::putThumb(image, 0x8008, {
    0x4809,  // $8008 LDR r0, [pc, #36] -> $8030: stream pointers
    0x490A,  // $800A LDR r1, [pc, #40] -> $8034: $0010 << 16
    0x6001,  // $800C STR r1, [r0, #0]      stream 0 at $0010
    0x490A,  // $800E LDR r1, [pc, #40] -> $8038: $0020 << 16
    0x6041,  // $8010 STR r1, [r0, #4]      stream 1 at $0020
    0x490A,  // $8012 LDR r1, [pc, #40] -> $803C: $0030 << 16
    0x3080,  // $8014 ADDS r0, #128
    0x6081,  // $8016 STR r1, [r0, #8]      stream 34 (fast jump 2) at $0030
    0x4809,  // $8018 LDR r0, [pc, #36] -> $8040: stream increments
    0x2180,  // $801A MOVS r1, #$80
    0x6001,  // $801C STR r1, [r0, #0]      stream 0: half a byte a read
    0x0089,  // $801E LSLS r1, r1, #2
    0x6041,  // $8020 STR r1, [r0, #4]      stream 1: two bytes a read
    0x2201,  // $8022 MOVS r2, #1           voice 1
    0x4B07,  // $8024 LDR r3, [pc, #28] -> $8044: the frequency
    0x4677,  // $8026 MOV r7, lr
    0xF7F8,  // $8028 BL setNote at $0750 (the driver's helper)
    0xFB92,  // $802A
    0x46BE,  // $802C MOV lr, r7
    0x4770,  // $802E BX lr: back into the driver
  });
  const uInt32 literals[] = { 0x40000098, 0x00100000, 0x00200000, 0x00300000, 0x40000124, 0x12345678 };
  for(size_t i = 0; i < 6; ++i)
    put32(image, uInt32(0x8030 + 4 * i), literals[i]);
  return image;
}

class CDFJPlusProgram : public ::testing::TestWithParam<bool> {};

TEST_P(CDFJPlusProgram, StreamsLdxFastJumpAndCodePast32K)
{
  Machine m(GetParam(), programImage());
  ASSERT_NE(m.cart, nullptr);
  ASSERT_TRUE(m.runToEnd()) << "the fast jump reached $F100";
  const struct { uInt16 address; uInt8 value; const char* what; } want[] = {
    { 0x80, 0x11, "stream 0, first read" }, { 0x81, 0x11, "LDX #, increment 0.5: the same byte" },
    { 0x82, 0x22, "then the next" },        { 0x83, 0x33, "stream 1" },
    { 0x84, 0x55, "increment 2: every other byte" }, { 0x85, 0xC8, "LDY # is a constant" },
    { 0x86, 0xC7, "operands below the window are constants" },
  };
  for(const auto& w : want)
    EXPECT_EQ(m.system.peek(w.address), w.value) << w.what;
  EXPECT_EQ(m.cart->streamPointer(34), 0x00320000u) << "the fast jump took two bytes";
  EXPECT_EQ(m.cart->frequency(1), 0x12345678u) << "setNote from the ARM code";
  EXPECT_GT(m.cart->lastArmClocks(), 0u);
}

TEST_P(CDFJPlusProgram, StateSavedAfterTheCallResumes)
{
  cartrigs::expectResumeAfterTheCall<CartridgeCDFJ>(GetParam(), programImage(), "CDFJ+", 9,
      [](cartrigs::CpuMachine<CartridgeCDFJ>& whole, cartrigs::CpuMachine<CartridgeCDFJ>& resumed,
         const std::string&) {
    EXPECT_EQ(resumed.cart->streamPointer(34), whole.cart->streamPointer(34));
  });
}

INSTANTIATE_TEST_SUITE_P(BothInterpreters, CDFJPlusProgram, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "High" : "Low");
                         });

}  // namespace
