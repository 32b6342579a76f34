// The CDFJ cartridge on images built here: its registers, bank hot spots, and a program
// that fills the display data, has its ARM code set up streams and a music voice, and
// reads the streams through fast fetch and fast jump, on both interpreters.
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

std::vector<uInt8> cdfjImage()
{
  std::vector<uInt8> image(32768, 0);
  std::memcpy(image.data() + 0x0174, "CDFJCDFJCDFJ", 12);
  for(int bank = 0; bank < 7; ++bank)
    image[0x1000 + 0x1000 * bank + 0x123] = uInt8(0xB0 + bank);  // tells the banks apart
  return image;
}

Cartridge* build(const std::vector<uInt8>& image)
{
  Properties props;
  props.set("Cartridge.Type", "CDFJ");
  return Cartridge::build(image.data(), uInt32(image.size()), props);
}

TEST(CartridgeCDFJ, DetectionBankHotSpotsAndTheCommStream)
{
  std::vector<uInt8> image = cdfjImage();
  EXPECT_EQ(Cartridge::autodetectType(image.data(), 32768), "CDFJ");
  std::vector<uInt8> plus = image;
  std::memcpy(plus.data() + 0x0184, "PLUSCDFJ", 8);
  EXPECT_NE(Cartridge::autodetectType(plus.data(), 32768), "CDFJ");

  System system(13, 6);
  Cartridge* cart = build(image);
  ASSERT_NE(cart, nullptr);
  system.attach(cart);
  EXPECT_EQ(cart->currentBank(), 6);
  struct Case { uInt16 address; bool write; int bank; };
  const Case cases[] = { { 0x1FF5, false, 0 }, { 0x1FF4, false, 6 }, { 0x1FF7, true, 2 },
                         { 0x1FFB, false, 6 }, { 0xFFF6, true, 1 } };
  for(const Case& c : cases)
  {
    if(c.write)
      system.poke(c.address, 0);
    else
      system.peek(c.address);
    EXPECT_EQ(cart->currentBank(), c.bank) << std::hex << c.address;
    EXPECT_EQ(system.peek(0x1123), 0xB0 + c.bank) << "image $1000 + $1000 * bank";
  }
  // DSPTR $01, $23 then DSWRITE $AA: display data $123 = $AA, stream 32 at $124.
  auto* cdfj = static_cast<CartridgeCDFJ*>(cart);
  system.poke(0x1FF1, 0x01);
  system.poke(0x1FF1, 0x23);
  system.poke(0x1FF0, 0xAA);
  EXPECT_EQ(cdfj->displayData(0x123), 0xAA);
  EXPECT_EQ(cdfj->streamPointer(32) >> 20, 0x124u);
  EXPECT_EQ(cdfj->streamPointer(32) & 0xFFFFF, 0u) << "fraction cleared";
  system.poke(0x1FF2, 0x00);
  EXPECT_EQ(cdfj->mode(), 0x00);
}

struct Machine : cartrigs::CpuMachine<CartridgeCDFJ>
{
  Machine(bool high, const std::vector<uInt8>& image) : CpuMachine(high, image, "CDFJ") {}
};

// Bank 6 (image $7000): the 6507 program. Flash $0800: the ARM code.
std::vector<uInt8> programImage()
{
  std::vector<uInt8> image = cdfjImage();
  cartrigs::putCdfProgram(image, 0x7000, {
    0xA9, 0x00, 0x85, 0x80, 0xA9, 0x00, 0x85, 0x81,              // LDA #0 twice: stream 0
    0xA9, 0x00, 0x85, 0x82,
    0xA9, 0x01, 0x85, 0x83, 0xA9, 0x01, 0x85, 0x84,              // LDA #1 twice: stream 1
    0xA2, 0x05, 0x86, 0x85,                                      // LDX # is never replaced
    0xA9, 0x30, 0x85, 0x86,                                      // LDA #$30 is a constant
    0x4C, 0x00, 0x00,                                            // JMP $0000: fast jump
  });

  // ARM: ADD r0, pc, #1 / BX r0, then Thumb at $0808.
  const uInt8 stub[] = { 0x01, 0x00, 0x8F, 0xE2, 0x10, 0xFF, 0x2F, 0xE1 };
  std::memcpy(image.data() + 0x0800, stub, sizeof(stub));
  cartrigs::putThumb(image, 0x0808, {
    0x4809,  // $0808 LDR r0, [pc, #36] -> $0830: stream pointers
    0x490A,  // $080A LDR r1, [pc, #40] -> $0834: $010 << 20
    0x6001,  // $080C STR r1, [r0, #0]      stream 0 at $010
    0x490A,  // $080E LDR r1, [pc, #40] -> $0838: $020 << 20
    0x6041,  // $0810 STR r1, [r0, #4]      stream 1 at $020
    0x490A,  // $0812 LDR r1, [pc, #40] -> $083C: $030 << 20
    0x3080,  // $0814 ADDS r0, #128
    0x6041,  // $0816 STR r1, [r0, #4]      stream 33 (fast jump 1) at $030
    0x4809,  // $0818 LDR r0, [pc, #36] -> $0840: stream increments
    0x2180,  // $081A MOVS r1, #$80
    0x6001,  // $081C STR r1, [r0, #0]      stream 0: one byte per two reads
    0x0089,  // $081E LSLS r1, r1, #2
    0x6041,  // $0820 STR r1, [r0, #4]      stream 1: $200, every other byte
    0x2201,  // $0822 MOVS r2, #1           voice 1
    0x4B07,  // $0824 LDR r3, [pc, #28] -> $0844: the frequency
    0x4677,  // $0826 MOV r7, lr
    0xF7FF,  // $0828 BL setNote at $0750 (the driver's helper)
    0xFF92,  // $082A
    0x46BE,  // $082C MOV lr, r7
    0x4770,  // $082E BX lr: back into the driver
  });
  const uInt32 literals[] = { 0x40000098, 0x01000000, 0x02000000, 0x03000000, 0x40000124, 0x12345678 };
  for(uInt32 i = 0; i < 6; ++i)
    cartrigs::put32(image, 0x0830 + 4 * i, literals[i]);
  return image;
}

class CDFJProgram : public ::testing::TestWithParam<bool> {};

TEST_P(CDFJProgram, StreamsFastFetchFastJumpAndTheMusicHelper)
{
  Machine m(GetParam(), programImage());
  ASSERT_TRUE(m.runToEnd()) << "the fast jump reached $F100";
  const struct { uInt16 address; uInt8 value; const char* what; } want[] = {
    { 0x80, 0x11, "stream 0, first read" }, { 0x81, 0x11, "increment $080: the same byte" },
    { 0x82, 0x22, "then the next" },        { 0x83, 0x33, "stream 1" },
    { 0x84, 0x55, "increment $200: every other byte" }, { 0x85, 0x05, "LDX # is a constant" },
    { 0x86, 0x30, "operands from $24 up are constants" },
  };
  for(const auto& w : want)
    EXPECT_EQ(m.system.peek(w.address), w.value) << w.what;
  EXPECT_EQ(m.cart->streamPointer(33) >> 20, 0x032u) << "the fast jump took two bytes";
  EXPECT_EQ(m.cart->frequency(1), 0x12345678u) << "setNote from the ARM code";
  EXPECT_GT(m.cart->lastArmClocks(), 0u);
}

TEST_P(CDFJProgram, StateSavedAfterTheCallResumes)
{
  // Saved a little after the ARM code has run (the comm stream set).
  cartrigs::expectResumeAfterTheCall<CartridgeCDFJ>(GetParam(), programImage(), "CDFJ", 6,
      [](cartrigs::CpuMachine<CartridgeCDFJ>&, cartrigs::CpuMachine<CartridgeCDFJ>& other,
         const std::string& state) {
    // A record with a bank of 7 is refused with nothing changed.
    std::string bytes = state;
    const std::string tag = "CartridgeCDFJ";
    const size_t at = bytes.find(tag);
    ASSERT_NE(at, std::string::npos);
    bytes[at + tag.size() + 4] = 7;  // after the record's version
    Deserializer bad;
    bad.openMemory(bytes.substr(at - 4));
    const uInt16 bank = other.cart->currentBank();
    EXPECT_FALSE(other.cart->load(bad));
    EXPECT_EQ(other.cart->currentBank(), bank);
  });
}

INSTANTIATE_TEST_SUITE_P(BothInterpreters, CDFJProgram, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "High" : "Low");
                         });

}  // namespace
