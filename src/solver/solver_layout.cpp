/*
 * Folds ground codes and scans a stage once to fill the tables the search reads. BuildLayout works
 * on its own copy of the stage and rewrites the grounds there, so the later tests see folded
 * codes. One pass in grid order sorts the cells into lists and grows the bounding box; a second,
 * over the live cells, picks out goals and pits.
 */
#include "solver/solver_layout.h"

#include <algorithm>

#include "play/tile_codes.h"
#include "play/tile_rules.h"

uint8_t FoldGround(uint8_t g) {
  if (g >= 7 && g <= 9) return 7;
  if (g >= 10 && g <= 12) return 10;
  if (g >= 22 && g <= 29) return 22;
  if (g >= 30 && g <= 37) return 30;
  if (g >= 39 && g <= 43) return 39;
  // Four runs of eight codes each fold to their first: 61 gives 44 + 17 / 8 * 8 = 60.
  if (g >= 44 && g <= 75) return static_cast<uint8_t>(44 + (g - 44) / 8 * 8);
  if (g == 80) return 77;
  if (g >= 90 && g <= 108 && g != kGroundSunkMagnet) return 90;
  return g;
}

namespace {

// The tests for 7, 10 and 77 match only folded codes, so the ground must go through FoldGround
// first.
bool GroundCanChange(uint8_t folded) { return folded == 7 || folded == 10 || IsHoleOrPit(folded) || folded == 77; }

}  // namespace

void BuildLayout(const Stage& loaded, int32_t speed, bool fromPlay, SolverLayout* layout) {
  SolverLayout& l = *layout;
  l.speed = speed;
  l.fromPlay = fromPlay;
  // Rounding up lets a step overshoot 32 units: speed 5 gives 7 frames and 35 units.
  l.stepFrames = (32 + speed - 1) / speed;
  l.stepUnits = l.stepFrames * speed;
  const int32_t half = HalfSpeed(speed);
  l.warpUnits = 2 * ((16 + half - 1) / half) * speed;

  for (int32_t g = 0; g < 256; ++g) l.fold[g] = FoldGround(static_cast<uint8_t>(g));
  l.base = std::make_unique<Stage>(loaded);
  Stage& b = *l.base;
  l.liveCells.clear();
  l.mutableCells.clear();
  l.mutableStart.clear();
  l.clearCells.clear();
  l.goalCells.clear();
  l.mutableIndex.assign(kGridCells, -1);
  l.hasArrows = false;
  l.minX = l.minY = kGridSize;
  l.maxX = l.maxY = -1;
  for (int32_t i = 0; i < kGridCells; ++i) {
    const uint8_t g = FoldGround(b.groundTiles[i]);
    b.groundTiles[i] = g;
    const uint8_t o = b.objectTiles[i];
    if (IsArrowBlock(o)) l.hasArrows = true;
    if (g == kGroundWall && o == 0) continue;
    l.liveCells.push_back(static_cast<uint16_t>(i));
    const int32_t x = i % kGridSize, y = i / kGridSize;
    l.minX = std::min(l.minX, x);
    l.maxX = std::max(l.maxX, x);
    l.minY = std::min(l.minY, y);
    l.maxY = std::max(l.maxY, y);
    const bool changes = GroundCanChange(g);
    if (changes) {
      // Taken before the push, so the index points at this cell's entry in both mutableCells and
      // mutableStart.
      l.mutableIndex[i] = static_cast<int16_t>(l.mutableCells.size());
      l.mutableCells.push_back(static_cast<uint16_t>(i));
      l.mutableStart.push_back(g);
    }
    if (changes || IsGoalOrPit(g) || g == kGroundSpoiledPit) l.clearCells.push_back(static_cast<uint16_t>(i));
  }
  // In play, an arrow block may be in the air.
  for (int32_t i = 0; i < b.flyerCount; ++i) {
    if (IsArrowBlock(b.flyers[i].carried)) l.hasArrows = true;
  }
  // With no live cell the box is still inverted (min kGridSize, max -1); collapse it onto cell 0.
  if (l.maxX < 0) l.minX = l.minY = l.maxX = l.maxY = 0;
  l.warpFrom.assign(kGridCells, false);
  for (int32_t w = 0; w < b.warpCount; ++w) l.warpFrom[CellIndex(b.warps[w].fromX, b.warps[w].fromY)] = true;
  l.goalCells.clear();
  l.pitCells.clear();
  for (uint16_t cell : l.liveCells) {
    if (b.groundTiles[cell] == kGroundGoal) l.goalCells.push_back(cell);
    if (IsPit(b.groundTiles[cell])) l.pitCells.push_back(cell);
  }
}
