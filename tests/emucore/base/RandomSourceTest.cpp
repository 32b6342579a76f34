#include "RandomSource.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

// Runs first in this program (tests run in declaration order): nothing has fixed the
// seed yet, so the first generator takes it from the clock.
TEST(RandomSource, DefaultSeedIsTheTimeOfTheFirstGenerator)
{
  const uInt32 before = uInt32(std::time(nullptr));
  RandomSource first;
  const uInt32 after = uInt32(std::time(nullptr));
  const uInt32 seed = RandomSource::seed();
  EXPECT_GE(seed, before);
  EXPECT_LE(seed, after);
  // Later generators reuse the same seed and so the same sequence.
  RandomSource second;
  for(int i = 0; i < 10; ++i)
    EXPECT_EQ(first.next(), second.next());
  EXPECT_EQ(RandomSource::seed(), seed);
}

// The recurrence in 32-bit wrapping arithmetic; the large seeds overflow the product.
uInt32 step(uInt32 v) { return (v * 2416u + 374441u) % 1771875u; }

TEST(RandomSource, RecurrenceFromAFixedSeed)
{
  struct Case { uInt32 seed; uInt32 first; };
  const Case cases[] = {
    { 0, 374441 },
    { 1, 376857 },
    { 0xFFFFFFFFu, 372025 },   // product wraps: a 64-bit product would give 937286
    { 1771874u, step(1771874u) },
  };
  for(const Case& c : cases)
  {
    RandomSource::setSeed(c.seed);
    RandomSource r;
    EXPECT_EQ(r.next(), c.first) << c.seed;
    uInt32 v = c.first;
    for(int i = 0; i < 1000; ++i)
    {
      v = step(v);
      ASSERT_EQ(r.next(), v);
      ASSERT_LT(v, 1771875u);
    }
  }
}

TEST(RandomSource, SetSeedAppliesToLaterGeneratorsOnly)
{
  RandomSource::setSeed(7);
  RandomSource early;
  const uInt32 a = early.next();
  RandomSource::setSeed(8);
  RandomSource late;
  EXPECT_EQ(late.next(), step(8));
  EXPECT_EQ(early.next(), step(a));  // the earlier generator keeps its own sequence
  EXPECT_EQ(RandomSource::seed(), 8u);
}

TEST(RandomSource, FillStoresLowBytesInAscendingOrder)
{
  RandomSource::setSeed(99);
  std::vector<uInt8> bytes(300, 0);
  RandomSource::fill(bytes.data(), uInt32(bytes.size()));
  RandomSource reference;
  for(size_t i = 0; i < bytes.size(); ++i)
    ASSERT_EQ(bytes[i], uInt8(reference.next() & 0xFF)) << i;
}

}  // namespace
