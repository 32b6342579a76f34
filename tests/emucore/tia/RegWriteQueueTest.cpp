/*
 * Drives the ring buffer through wrap-around, growth and emptying, with running counters that
 * predict the address and time of each entry leaving it.
 */
#include "RegWriteQueue.hpp"

#include <gtest/gtest.h>

TEST(RegWriteQueueTest, KeepsOrderAcrossWrapAroundAndGrowth)
{
  RegWriteQueue q;
  EXPECT_EQ(q.capacity(), 512u);
  uInt32 pushed = 0, popped = 0;
  auto push = [&](uInt32 n) {
    for(uInt32 i = 0; i < n; ++i, ++pushed)
      q.push(RegWrite{ uInt16(pushed), uInt8(pushed), pushed * 0.5 });
  };
  auto pop = [&](uInt32 n) {
    for(uInt32 i = 0; i < n; ++i, ++popped)
    {
      ASSERT_EQ(q.front().addr, uInt16(popped));
      ASSERT_EQ(q.front().time, popped * 0.5);
      q.pop();
    }
  };
  push(400);
  pop(300);
  push(300);           // wraps around the end of the ring
  EXPECT_EQ(q.capacity(), 512u);
  // 400 entries are waiting, so this makes 1000, more than 512. Growth has to keep the oldest
  // entry first even though the contents are split across the ring's end.
  push(600);           // grows twice while wrapped
  EXPECT_EQ(q.capacity(), 1024u);
  EXPECT_EQ(q.count(), 1000u);
  pop(1000);
  EXPECT_EQ(q.count(), 0u);

  q.pop();             // empty: nothing happens
  EXPECT_EQ(q.count(), 0u);
  push(3);
  q.clear();
  EXPECT_EQ(q.count(), 0u);
  push(1);
  EXPECT_EQ(q.front().addr, uInt16(pushed - 1));
}

TEST(RegWriteQueueDeathTest, FrontOfEmptyQueueStops)
{
  RegWriteQueue q;
  EXPECT_DEATH(q.front(), "mySize != 0");
}
