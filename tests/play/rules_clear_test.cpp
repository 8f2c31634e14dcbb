// The clear test: every goal and pit covered by a covering block, no spoiled
// pit, wherever on the grid the cell lies.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "play/stage.h"
#include "play/tile_rules.h"

namespace {

TEST(RulesClear, CoveringBlocksAndSpoiledPits) {
  struct Case {
    uint8_t ground, object;
    bool cleared;
  };
  const Case cases[] = {
      {30, 1, true},  {37, 3, true},  {22, 4, true},   {29, 5, true},   {33, 6, true},  {30, 7, true},
      {30, 11, true}, {30, 0, false}, {30, 2, false},  {25, 8, false},  {30, 9, false}, {30, 10, false},
      {21, 0, true},  {38, 0, true},  {109, 0, false}, {109, 1, false}, {108, 0, true}, {100, 0, true},
  };
  // At the first cell, the last cell, and a row's end.
  for (int cell : {0, kGridCells - 1, 64 * 20 + 63}) {
    for (const Case& c : cases) {
      auto s = std::make_unique<Stage>();
      std::memset(s->groundTiles, 0, kGridCells);
      std::memset(s->objectTiles, 0, kGridCells);
      s->groundTiles[cell] = c.ground;
      s->objectTiles[cell] = c.object;
      EXPECT_EQ(StageCleared(*s), c.cleared) << int(c.ground) << "/" << int(c.object) << " at " << cell;
    }
  }
}

}  // namespace
