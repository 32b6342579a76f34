// Hostile ARM code in both coprocessor cartridges (DPC+ and CDFJ): images built here
// from a few ARM instructions that write into the PC, run for ever or run long, on a
// 6507 program that calls them in a loop; and the ARM registers in the state records.
#include "HostFixture.hpp"

#include "Cartridge.hpp"
#include "CartridgeArm.hpp"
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
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Scheme
{
  const char* type;
  uInt32 entry;       // flash address of the game's ARM code (ARM state)
  uInt32 bank;        // flash address of the bank the 6507 starts in
  uInt16 call;        // the register whose write runs the code
};
const Scheme kDpcPlus = { "DPC+", 0x0C00, 0x5C00, 0x105A };
const Scheme kCdfj = { "CDFJ", 0x0800, 0x7000, 0x1FF3 };
void PrintTo(const Scheme& s, std::ostream* os) { *os << s.type; }

void put32(std::vector<uInt8>& image, uInt32 at, uInt32 v)
{
  for(int i = 0; i < 4; ++i)
    image[at + i] = uInt8(v >> (8 * i));
}

// A 32 KB image of the scheme (with its marker) whose ARM code is `arm` (ARM-state
// words, then `thumb` halfwords after them) and whose 6507 program at $F080 is:
//   loop: LDA #$FF / STA <call> / INC $80 / JMP loop
std::vector<uInt8> image(const Scheme& s, std::initializer_list<uInt32> arm,
                         std::initializer_list<uInt16> thumb = {})
{
  std::vector<uInt8> image(32768, 0);
  if(s.entry == kDpcPlus.entry)
    std::memcpy(image.data() + 0x031C, "DPC+", 4);
  else
    std::memcpy(image.data() + 0x0174, "CDFJCDFJCDFJ", 12);
  uInt32 at = s.entry;
  for(uInt32 w : arm) { put32(image, at, w); at += 4; }
  for(uInt16 h : thumb) { image[at] = uInt8(h); image[at + 1] = uInt8(h >> 8); at += 2; }
  const uInt8 program[] = { 0xA9, 0xFF, 0x8D, uInt8(s.call), uInt8(s.call >> 8), 0xE6, 0x80,
                            0x4C, 0x80, 0xF0 };
  std::memcpy(image.data() + s.bank + 0x080, program, sizeof(program));
  image[s.bank + 0xFFC] = 0x80;
  image[s.bank + 0xFFD] = 0xF0;
  return image;
}

// ARM state: ADD r0, pc, #1 / BX r0 into the Thumb code that follows.
const std::initializer_list<uInt32> kToThumb = { 0xE28F0001, 0xE12FFF10 };

struct Machine
{
  Machine(const Scheme& s, const std::vector<uInt8>& image, bool high = true)
  {
    RandomSource::setSeed(1);
    Properties props;
    props.set("Cartridge.Type", s.type);
    cpu = high ? static_cast<M6502*>(new M6502High(1)) : new M6502Low(1);
    system.attach(cpu);
    system.attach(new M6532(console));
    cart = dynamic_cast<CartridgeArm*>(Cartridge::build(image.data(), uInt32(image.size()), props));
    system.attach(cart);
    system.reset();
    system.poke(0x80, 0);  // the call counter
  }
  // Runs until the program has finished `calls` calls (its counter at $80), at most
  // `cycles` 6507 cycles; true when it got there.
  bool runCalls(int calls, uInt32 cycles = 400000)
  {
    const uInt32 end = system.cycles() + cycles;
    while(system.peek(0x80) != calls && int32_t(system.cycles() - end) < 0)
      cpu->execute(1);
    return system.peek(0x80) == calls;
  }
  Event event;
  Console console{ nullptr, event, Properties() };
  System system{ 13, 6 };
  M6502* cpu = nullptr;
  CartridgeArm* cart = nullptr;
};

size_t count(const std::string& text, const std::string& part)
{
  size_t n = 0;
  for(size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

class HostileArm : public ::testing::TestWithParam<Scheme> {};

// LDR r1, [pc, #4] (the literal: entry + 13), then the post-indexed LDR r0, [pc], -r1,
// whose write-back would leave 0xFFFFFFFF in the PC: the next fetch once read far
// outside the flash. The ARM7TDMI does not define it; here it faults, the program goes
// on, and loading the image (which runs it to find the TV format) is safe.
TEST_P(HostileArm, WriteBackIntoThePcFaultsAndTheProgramGoesOn)
{
  const Scheme& s = GetParam();
  const std::vector<uInt8> rom = image(s, { 0xE59F1004, 0xE61F0001, 0xE12FFF1E, s.entry + 13 });
  testing::internal::CaptureStderr();
  Machine m(s, rom);
  ASSERT_TRUE(m.runCalls(3));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(m.cart->lastArmStop(), ArmThumb::Stop::Fault);
  EXPECT_NE(m.cart->arm().message().find("write-back into the PC"), std::string::npos) << m.cart->arm().message();
  EXPECT_EQ(count(err, "WARNING:"), 1u) << "one warning for three faults: " << err;
  EXPECT_NE(err.find("write-back into the PC"), std::string::npos) << err;

  hostfixture::Host host;
  testing::internal::CaptureStderr();
  Console console(rom.data(), uInt32(rom.size()), "hostile", host.os());
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(console.isAssembled());
}

// B . for ever: each call is cut when it has used the ARM's allowance, the first with
// the full frame's worth, the rest with what the 6507's time since has earned; the
// program is told nothing and one warning is printed.
TEST_P(HostileArm, EndlessCodeIsCutAtTheFramesAllowance)
{
  const Scheme& s = GetParam();
  testing::internal::CaptureStderr();
  Machine m(s, image(s, { 0xEAFFFFFE }));
  ASSERT_TRUE(m.runCalls(1));
  const uInt64 first = m.cart->lastArmClocks();
  EXPECT_EQ(m.cart->lastArmStop(), ArmThumb::Stop::Limit);
  EXPECT_GE(first, CartridgeArm::kFrameClocks);
  EXPECT_LE(first, CartridgeArm::kFrameClocks + 8);
  // The NOPs last the call's time: the next call gets what that time earned, about the
  // same again.
  EXPECT_NEAR(double(m.cart->lastCallCycles()), double(first) * 1193182 / 70000000, 2.0);
  const uInt32 before = m.system.cycles();
  ASSERT_TRUE(m.runCalls(5, 10 * 19912));
  const uInt32 elapsed = m.system.cycles() - before;
  EXPECT_LE(m.cart->lastArmClocks(), CartridgeArm::kFrameClocks + 8);
  // Over four calls the ARM ran no more than the time that passed (and the full
  // allowance it started with).
  EXPECT_LE(double(elapsed), 5.0 * 19912 + 200) << "each call takes about a frame";
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(err, "WARNING:"), 1u) << err;
  EXPECT_NE(err.find("cut short"), std::string::npos) << err;

  // A quarter of the ARM's time (as the TV-format check gives it a 64th): a quarter of
  // the frame's allowance, earned at a quarter of the rate.
  testing::internal::CaptureStderr();
  Machine slow(s, image(s, { 0xEAFFFFFE }));
  slow.cart->limitArm(4);
  ASSERT_TRUE(slow.runCalls(1));
  EXPECT_GE(slow.cart->lastArmClocks(), CartridgeArm::kFrameClocks / 4);
  EXPECT_LE(slow.cart->lastArmClocks(), CartridgeArm::kFrameClocks / 4 + 8);
  ASSERT_TRUE(slow.runCalls(2));
  EXPECT_NEAR(double(slow.cart->lastArmClocks()), double(CartridgeArm::kFrameClocks) / 16, 400.0)
    << "earned in the first call's time (and the loop's few cycles), at a quarter of the rate";
  testing::internal::GetCapturedStderr();
}

// Thumb: a count-down loop of 250,000 rounds, about 17,000 6507 cycles, called from
// $F082: the NOPs' addresses would pass $FFFF after about 7,900 cycles; the 6507 is led
// back and ends where it left off, and the program's loop goes on.
TEST_P(HostileArm, LongCallsEndWhereTheCpuLeftOff)
{
  const Scheme& s = GetParam();
  for(bool high : { true, false })
  {
    SCOPED_TRACE(high ? "M6502High" : "M6502Low");
    std::vector<uInt8> rom = image(s, kToThumb, {
      0x4902,   // LDR r1, [pc, #8] -> the count
      0x3901,   // loop: SUBS r1, #1
      0xD1FD,   // BNE loop
      0x4770,   // BX LR
      0x0000,
      0x0000,
    });
    put32(rom, s.entry + 8 + 12, 250000);
    Machine m(s, rom, high);
    const uInt8 sp = m.cpu->sp();
    // Every step of three calls stays in the cartridge's window.
    for(int i = 0; i < 200000 && m.system.peek(0x80) != 3; ++i)
    {
      m.cpu->execute(1);
      ASSERT_NE(m.cpu->pc() & 0x1000, 0) << std::hex << m.cpu->pc() << " after " << std::dec << i;
    }
    ASSERT_EQ(m.system.peek(0x80), 3);
    EXPECT_EQ(m.cart->lastArmStop(), ArmThumb::Stop::Returned) << m.cart->arm().message();
    EXPECT_GT(m.cart->lastCallCycles(), 15000u);
    EXPECT_EQ(m.cpu->sp(), sp) << "the stack as the program left it";
  }
}

// Thumb: ADDS r5, #1 / LDR r0 = SRAM display data / STRB r5, [r0] / BX LR: r5 counts the
// calls across them. A state saved between calls carries r5; an older record without
// the ARM registers is refused with a message.
TEST_P(HostileArm, ArmRegistersAreInTheSavedState)
{
  const Scheme& s = GetParam();
  std::vector<uInt8> rom = image(s, kToThumb, {
    0x3501,   // ADDS r5, #1
    0x4801,   // LDR r0, [pc, #4]
    0x7005,   // STRB r5, [r0]
    0x4770,   // BX LR
    0x0000,
    0x0000,
  });
  const uInt32 display = s.entry == kDpcPlus.entry ? 0x40000C00 : 0x40000800;
  put32(rom, s.entry + 8 + 8, display);
  Machine m(s, rom);
  ASSERT_TRUE(m.runCalls(3));
  Serializer out;
  out.openMemory();
  ASSERT_TRUE(m.system.saveState("md5", out));
  ASSERT_TRUE(m.runCalls(4));
  EXPECT_EQ(m.cart->arm().reg(5), 4u);

  Machine other(s, rom);
  Deserializer in;
  in.openMemory(out.data());
  ASSERT_TRUE(other.system.loadState("md5", in));
  EXPECT_EQ(other.cart->arm().reg(5), 3u);
  ASSERT_TRUE(other.runCalls(4));
  EXPECT_EQ(other.cart->arm().reg(5), 4u);
  EXPECT_EQ(other.system.cycles(), m.system.cycles());
  int size = 0;
  EXPECT_EQ(other.cart->accessRam(size)[0], 4);

  // The record as the version before wrote it: the scheme's fields right after the
  // name (here: the tag taken out).
  std::string bytes = out.data();
  const std::string name = other.cart->name();
  const size_t at = bytes.find(name);
  ASSERT_NE(at, std::string::npos);
  bytes.erase(at + name.size(), 4);
  Deserializer old;
  old.openMemory(bytes.substr(at - 4));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(other.cart->load(old));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ERROR: " + name + " state of an older version"), std::string::npos) << err;
  EXPECT_EQ(other.cart->arm().reg(5), 4u) << "nothing changed";
}

INSTANTIATE_TEST_SUITE_P(BothSchemes, HostileArm, ::testing::Values(kDpcPlus, kCdfj),
                         [](const ::testing::TestParamInfo<Scheme>& info) {
                           return std::string(info.param.entry == kDpcPlus.entry ? "DPCPlus" : "CDFJ");
                         });

}  // namespace
