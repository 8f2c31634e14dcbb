// The mouse queue keeps a drag's every point and only the last of the moves
// made with no button down, and never grows past its capacity.
#include "input/mouse_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

PlatformEvent Move(int32_t x, int32_t y) { return PlatformEvent{kEventMouseMove, 0, x, y, 0, 0}; }
PlatformEvent Button(PlatformEventType type, int32_t button, int32_t x, int32_t y) {
  return PlatformEvent{type, 0, x, y, button, 0};
}

std::vector<PlatformEvent> Drain(MouseInput& m) {
  std::vector<PlatformEvent> out;
  PlatformEvent e;
  while (m.Take(&e)) out.push_back(e);
  return out;
}

}  // namespace

TEST(MouseInputTest, HoverMovesMergeDragMovesStay) {
  MouseInput m;
  EXPECT_FALSE(m.Seen());
  m.Push(Move(1, 1));
  m.Push(Move(2, 2));
  m.Push(Move(3, 3));  // hovering: only the last counts
  m.Push(Button(kEventMouseDown, kMouseLeft, 3, 3));
  m.Push(Move(4, 3));
  m.Push(Move(5, 4));  // dragging: both stay
  m.Push(Button(kEventMouseUp, kMouseLeft, 5, 4));
  m.Push(Move(6, 6));
  m.Push(Move(7, 7));
  m.Push(PlatformEvent{kEventKeyDown, 65, 0, 0, 0, 0});  // not a mouse event: ignored
  const std::vector<PlatformEvent> got = Drain(m);
  const struct {
    PlatformEventType type;
    int32_t x;
  } want[] = {{kEventMouseMove, 3}, {kEventMouseDown, 3}, {kEventMouseMove, 4},
              {kEventMouseMove, 5}, {kEventMouseUp, 5},   {kEventMouseMove, 7}};
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_EQ(got[i].x, want[i].x) << i;
  }
  EXPECT_TRUE(m.Seen());
  EXPECT_EQ(m.X(), 7);
  EXPECT_EQ(m.Y(), 7);
}

TEST(MouseInputTest, OldestGoPastCapacity) {
  MouseInput m;
  m.Push(Button(kEventMouseDown, kMouseRight, 0, 0));
  for (int32_t i = 0; i < 1000; ++i) m.Push(Move(i, 0));
  EXPECT_EQ(m.Waiting(), MouseInput::kCapacity);
  PlatformEvent e;
  ASSERT_TRUE(m.Take(&e));
  EXPECT_EQ(e.x, 1000 - static_cast<int32_t>(MouseInput::kCapacity));
  m.Clear();
  EXPECT_FALSE(m.Take(&e));
}
