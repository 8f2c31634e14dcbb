#include "solver/plain_board.h"

#include <algorithm>

#include "play/tile_codes.h"
#include "solver/solver_layout.h"

namespace {

bool PlainGround(uint8_t folded) {
  return folded == kGroundFloor || folded == kGroundGoal || (folded >= kGroundOneWayUp && folded <= kGroundOneWayLeft);
}

}  // namespace

bool MayBePlainStage(const Stage& s) {
  if (s.moverCount != 0 || s.flyerCount != 0 || s.warpCount != 0) return false;
  for (int32_t i = 0; i < kGridCells; ++i) {
    const uint8_t g = FoldGround(s.groundTiles[i]), o = s.objectTiles[i];
    if (g == kGroundWall) {
      if (o != 0) return false;
      continue;
    }
    if (!PlainGround(g) || (o != 0 && o != kObjectBlock)) return false;
  }
  return true;
}

bool PlainBoard::Build(const SolverEngine& engine) {
  const Stage& s = engine.Work();
  const SolverLayout& l = engine.Layout();
  if (l.hasArrows || !MayBePlainStage(s)) return false;
  index.assign(kGridCells, -1);
  cellOf.clear();
  goalCells.clear();
  startBlocks.clear();
  lo = kGridSize;
  hi = -1;
  for (int32_t i = 0; i < kGridCells; ++i) {
    const uint8_t g = FoldGround(s.groundTiles[i]);
    if (g == kGroundWall) continue;
    // A step off it breaks nothing (as the engine learnt from the rules);
    // none of these grounds has a rule for a block that arrives on it, so a
    // pushed block stays where it comes to (the engine's own test of that
    // sees a goal's animation as a change, and so runs such pushes frame by
    // frame).
    if (engine.BreaksBehind(g)) return false;
    index[i] = static_cast<int16_t>(cellOf.size());
    cellOf.push_back(static_cast<uint16_t>(i));
    RowsPut(floor, i);
    for (int32_t d = 0; d < 4; ++d) {
      if (engine.MayEnter(g, d)) RowsPut(enter[d], i);
    }
    if (engine.PushesOnto(g)) RowsPut(pushOnto, i);
    if (g == kGroundGoal) {
      RowsPut(goals, i);
      goalCells.push_back(static_cast<uint16_t>(i));
    }
    if (g == kGroundFloor || g == kGroundGoal) {
      RowsPut(plain, i);
    } else {
      oneWay = true;
    }
    if (s.objectTiles[i] == kObjectBlock) startBlocks.push_back(static_cast<uint16_t>(i));
    lo = std::min(lo, i / kGridSize);
    hi = std::max(hi, i / kGridSize);
  }
  startPlayer = CellIndex(s.playerX, s.playerY);
  if (!InGrid(s.playerX, s.playerY) || Wall(startPlayer) || cellOf.empty()) return false;
  noSpare = startBlocks.size() == goalCells.size();

  // Where the character can ever stand, blocks or not: every later state's
  // reach lies within it.
  PlainRows reach = {};
  std::vector<int32_t> queue{startPlayer};
  RowsPut(reach, startPlayer);
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t c = queue[head];
    for (int32_t d = 0; d < 4; ++d) {
      const int32_t x = c % kGridSize + kPlainDx[d], y = c / kGridSize + kPlainDy[d];
      if (!InGrid(x, y) || !RowsHave(enter[d], CellIndex(x, y)) || RowsHave(reach, CellIndex(x, y))) continue;
      RowsPut(reach, CellIndex(x, y));
      queue.push_back(CellIndex(x, y));
    }
  }
  Distances(reach);
  return true;
}

void PlainBoard::Distances(const PlainRows& reach) {
  // Backwards from each goal: a block on `a` pushed in direction d comes to
  // b = a + d when the character can stand on a - d and step onto a.
  dist.assign(goalCells.size() * kGridCells, kPlainFar);
  std::vector<int32_t> queue;
  for (size_t t = 0; t < goalCells.size(); ++t) {
    uint8_t* to = dist.data() + t * kGridCells;
    to[goalCells[t]] = 0;
    queue.assign(1, goalCells[t]);
    for (size_t head = 0; head < queue.size(); ++head) {
      const int32_t b = queue[head];
      const uint8_t next = to[b] >= kPlainFar - 1 ? kPlainFar - 1 : static_cast<uint8_t>(to[b] + 1);
      for (int32_t d = 0; d < 4; ++d) {
        const int32_t bx = b % kGridSize, by = b / kGridSize;
        const int32_t ax = bx - kPlainDx[d], ay = by - kPlainDy[d];
        const int32_t px = ax - kPlainDx[d], py = ay - kPlainDy[d];
        if (!InGrid(px, py)) continue;
        const int32_t a = CellIndex(ax, ay), p = CellIndex(px, py);
        if (!RowsHave(pushOnto, b) || !RowsHave(enter[d], a) || !RowsHave(reach, p)) continue;
        if (to[a] <= next) continue;
        to[a] = next;
        queue.push_back(a);
      }
    }
  }
  // The same by floor cell, each cell's goals side by side: the bound reads
  // one cell's costs at a time, from a table small enough to stay near.
  const size_t n = goalCells.size();
  costs.assign(cellOf.size() * n, kPlainFar);
  for (size_t i = 0; i < cellOf.size(); ++i) {
    for (size_t t = 0; t < n; ++t) costs[i * n + t] = dist[t * kGridCells + cellOf[i]];
  }
  dead = {};
  for (const uint16_t c : cellOf) {
    bool reaches = false;
    for (size_t t = 0; t < goalCells.size() && !reaches; ++t) reaches = dist[t * kGridCells + c] != kPlainFar;
    if (!reaches) RowsPut(dead, c);
  }
}
