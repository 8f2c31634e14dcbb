// The stage record's own operations: tile animation and camera placement.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "play/stage.h"

namespace {

std::unique_ptr<Stage> Empty() {
  auto s = std::make_unique<Stage>();
  std::memset(s->groundTiles, 0, sizeof s->groundTiles);
  std::memset(s->objectTiles, 0, sizeof s->objectTiles);
  return s;
}

TEST(StageRecord, AnimationTicksAtMostOncePerCall) {
  auto s = Empty();
  s->groundTiles[0] = 7;
  s->objectTiles[0] = 3;
  // With 2 per call: fast ticks on calls 16, 31, 46; slow ticks on 176, 351.
  int fastTicks = 0, slowTicks = 0;
  int firstFast = 0, secondFast = 0, firstSlow = 0, secondSlow = 0;
  for (int call = 1; call <= 351; ++call) {
    const int phase = s->animPhase;
    const uint8_t object = s->objectTiles[0];
    s->AnimateTiles(2);
    if (s->animPhase != phase) {
      ++fastTicks;
      if (fastTicks == 1) firstFast = call;
      if (fastTicks == 2) secondFast = call;
    }
    if (s->objectTiles[0] != object) {
      ++slowTicks;
      if (slowTicks == 1) firstSlow = call;
      if (slowTicks == 2) secondSlow = call;
    }
  }
  EXPECT_EQ(firstFast, 16);
  EXPECT_EQ(secondFast, 31);
  EXPECT_EQ(firstSlow, 176);
  EXPECT_EQ(secondSlow, 351);

  // A huge amount still gives one tick per call.
  auto t = Empty();
  t->groundTiles[0] = 7;
  t->AnimateTiles(1000);
  EXPECT_EQ(t->groundTiles[0], 8);
  EXPECT_EQ(t->animPhase, 1);
}

TEST(StageRecord, FastAndSlowCycles) {
  struct Case {
    uint8_t ground;
    uint8_t afterFast[5];
  };
  const Case cases[] = {
      {7, {8, 9, 7, 8, 9}},       {10, {11, 12, 10, 11, 12}},       {29, {22, 23, 24, 25, 26}},
      {37, {30, 31, 32, 33, 34}}, {40, {41, 42, 43, 39, 39}},       {39, {39, 39, 39, 39, 39}},
      {51, {44, 45, 46, 47, 48}}, {59, {52, 53, 54, 55, 56}},       {67, {60, 61, 62, 63, 64}},
      {75, {68, 69, 70, 71, 72}}, {92, {92, 92, 92, 92, 92}},       {102, {102, 102, 102, 102, 102}},
      {1, {1, 1, 1, 1, 1}},       {109, {109, 109, 109, 109, 109}},
  };
  for (const Case& c : cases) {
    auto s = Empty();
    s->groundTiles[100] = c.ground;
    for (int tick = 0; tick < 5; ++tick) {
      s->AnimateTiles(31);
      s->slowTimer = 0;  // fast ticks only
      EXPECT_EQ(s->groundTiles[100], c.afterFast[tick]) << "ground " << int(c.ground) << " tick " << tick;
    }
  }
  // Slow: arrow blocks turn clockwise, also on a goal; grounds filled by them turn.
  auto s = Empty();
  s->groundTiles[1] = 30;
  s->objectTiles[1] = 6;
  s->groundTiles[2] = 95;
  s->groundTiles[3] = 102;
  s->objectTiles[4] = 1;
  s->AnimateTiles(351);
  EXPECT_EQ(s->objectTiles[1], 3);
  EXPECT_EQ(s->groundTiles[2], 92);
  EXPECT_EQ(s->groundTiles[3], 102);
  EXPECT_EQ(s->objectTiles[4], 1);
}

TEST(StageRecord, CameraPlacement) {
  struct Case {
    int32_t startX, startY, playerX, playerY, width, height, wantX, wantY;
  };
  const Case cases[] = {
      {0, 0, 3, 3, 64, 64, 0, 0},    // character already well inside
      {0, 0, 40, 12, 64, 64, 5, 2},  // five passes move at most five cells
      {0, 0, 40, 40, 15, 15, 0, 0},  // a stage no wider than the view never moves it
      {20, 20, 22, 22, 64, 64, 17, 17}, {63, 63, 60, 60, 64, 64, 63, 63},  // beyond the extent: no move is allowed
      {10, 0, 0, 5, 30, 30, 5, 0},
  };
  for (const Case& c : cases) {
    auto s = Empty();
    s->SetView(15, 15, 0, 0);
    s->viewStartX = c.startX;
    s->viewStartY = c.startY;
    s->playerX = c.playerX;
    s->playerY = c.playerY;
    s->stageWidth = c.width;
    s->stageHeight = c.height;
    s->PlaceCamera();
    EXPECT_EQ(s->viewX, c.wantX) << c.startX << " " << c.playerX << " " << c.width;
    EXPECT_EQ(s->viewY, c.wantY) << c.startY << " " << c.playerY << " " << c.height;
  }
}

}  // namespace
