#include <gtest/gtest.h>

#include "play/move_queue.h"

TEST(MoveQueue, DotWaitsForBlocksThenPassesInTheSameRead) {
  MoveQueue q;
  q.Append("R. # a comment with U D L R\nL");
  int32_t dx, dy;
  ASSERT_EQ(q.Take(false, &dx, &dy), 1);
  EXPECT_EQ(dx, 1);
  ASSERT_EQ(q.Take(true, &dx, &dy), 1);  // blocks still moving: nothing held
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  ASSERT_EQ(q.Take(false, &dx, &dy), 1);  // '.' passes and L is read at once
  EXPECT_EQ(dx, -1);
  EXPECT_TRUE(q.Empty());
  EXPECT_EQ(q.Take(false, &dx, &dy), 0);
}
