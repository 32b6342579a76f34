#include "NullSound.hpp"

#include "Deserializer.hpp"
#include "Serializer.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

string soundRecord(int lastCycle)
{
  Serializer out;
  out.openMemory();
  out.putString("TIASound");
  for(int r : { 4, 12, 31, 7, 15, 3 })
    out.putInt(r);
  out.putInt(lastCycle);
  return out.data();
}

// A game that never writes a sound register: every frame moves the last write's cycle
// back by the frame's length. Long play keeps it pinned in range (a signed overflow
// would stop a sanitizer build), and the next write is stamped normally.
TEST(NullSoundTest, RebasingWithoutWritesStaysInRange)
{
  NullSound sound(nullptr);
  sound.open();
  sound.registerWrite(0x19, 5, 250);
  for(int frame = 0; frame < 120000; ++frame)  // ~33 minutes of NTSC frames
    sound.shiftCycleBase(-19912);
  EXPECT_EQ(sound.lastWriteCycle(), Sound::kLongAgoCycle);
  sound.shiftCycleBase(INT_MIN);
  EXPECT_EQ(sound.lastWriteCycle(), Sound::kLongAgoCycle);
  sound.shiftCycleBase(INT_MAX);
  EXPECT_EQ(sound.lastWriteCycle(), Sound::kLatestCycle);
  sound.registerWrite(0x19, 6, 1000);
  EXPECT_EQ(sound.lastWriteCycle(), 1000);
}

// A record's write cycle must be one a running machine can hold; others are refused
// and leave the output as it was.
TEST(NullSoundTest, StateRecordWriteCycleIsValidated)
{
  const struct { int cycle; bool accepted; } cases[] = {
    { 0, true },
    { Sound::kLongAgoCycle, true },
    { Sound::kLatestCycle, true },
    { -5000, true },
    { INT_MIN, false },
    { Sound::kLongAgoCycle - 1, false },
    { Sound::kLatestCycle + 1, false },
    { INT_MAX, false },
  };
  for(const auto& c : cases)
  {
    NullSound sound(nullptr);
    sound.open();
    sound.registerWrite(0x15, 2, 777);
    Deserializer in;
    in.openMemory(soundRecord(c.cycle));
    EXPECT_EQ(sound.load(in), c.accepted) << c.cycle;
    EXPECT_EQ(sound.lastWriteCycle(), c.accepted ? c.cycle : 777) << c.cycle;
    EXPECT_EQ(sound.reg(0x15), c.accepted ? 4 : 2) << c.cycle;
    // An accepted stamp can be rebased by a whole frame without leaving the range.
    sound.shiftCycleBase(-30000);
    EXPECT_GE(sound.lastWriteCycle(), Sound::kLongAgoCycle);
  }
}

}  // namespace
