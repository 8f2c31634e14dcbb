#include "stage/stage_check.h"

#include <algorithm>
#include <cstdio>

#include "play/tile_codes.h"

namespace {

// Grounds the character may not enter.
bool StopsCharacter(int32_t g) {
  return g == kGroundWall || g == kGroundHole || IsPit(g) || g == kGroundMagnetWall || g == kGroundRubber;
}

bool IsWallLike(int32_t g) { return g == kGroundWall || g == kGroundMagnetWall || g == kGroundRubber; }

bool InExtent(const Stage& s, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < s.stageWidth && y < s.stageHeight;
}

void AddCell(StageProblem& p, int32_t x, int32_t y) {
  const StageCell c{x, y};
  if (p.cells.size() < kMaxProblemCells && std::find(p.cells.begin(), p.cells.end(), c) == p.cells.end())
    p.cells.push_back(c);
}

std::string At(const StageCell& c) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d, %d)", static_cast<int>(c.x), static_cast<int>(c.y));
  return text;
}

// The first cell and, when there are more, how many more.
std::string AtAndMore(const StageProblem& p) {
  if (p.cells.empty()) return std::string();
  std::string text = " at " + At(p.cells[0]);
  if (p.cells.size() > 1) text += " and " + std::to_string(p.cells.size() - 1) + " more";
  return text;
}

}  // namespace

std::vector<StageProblem> CheckStage(const Stage& s, bool hasStart) {
  std::vector<StageProblem> found(kProblemKindCount);
  for (int32_t k = 0; k < kProblemKindCount; ++k) found[k].kind = k;
  std::vector<bool> raised(kProblemKindCount, false);
  auto raise = [&raised](int32_t kind) { raised[kind] = true; };
  // A cell that belongs to a problem (without raising it: the cells of the
  // goals and pits count only when the blocks run short).
  auto flag = [&found](int32_t kind, int32_t x, int32_t y) { AddCell(found[kind], x, y); };
  auto note = [&](int32_t kind, int32_t x, int32_t y) {
    raise(kind);
    flag(kind, x, y);
  };

  // The start cell.
  if (!hasStart) {
    raise(kProblemNoStart);
  } else if (InGrid(s.playerX, s.playerY)) {
    const int32_t i = CellIndex(s.playerX, s.playerY);
    if (!InExtent(s, s.playerX, s.playerY)) note(kProblemStartOutside, s.playerX, s.playerY);
    if (StopsCharacter(s.groundTiles[i])) note(kProblemStartBlocked, s.playerX, s.playerY);
    if (s.objectTiles[i] != kObjectNone) note(kProblemStartOnBlock, s.playerX, s.playerY);
  }

  // Goals, pits and the blocks that can serve them. A block already covering
  // a goal or pit stays where it is; every other block may go to one. Bombs
  // cover goals but break in pits; the blocks that cover nothing fill pits;
  // heavy blocks spoil a pit and serve neither.
  int32_t goals = 0, pits = 0, targets = 0;
  int32_t both = 0, bombs = 0, pitOnly = 0;
  for (int32_t y = 0; y < kGridSize; ++y) {
    for (int32_t x = 0; x < kGridSize; ++x) {
      const int32_t i = CellIndex(x, y);
      const int32_t g = s.groundTiles[i], o = s.objectTiles[i];
      if (IsGoalOrPit(g)) ++targets;
      if (g == kGroundSpoiledPit) note(kProblemSpoiledPit, x, y);
      if (o != kObjectNone && !InExtent(s, x, y)) note(kProblemOutsideExtent, x, y);
      if (IsGoalOrPit(g) && IsCovering(o)) continue;
      if (IsGoalOrPit(g)) {
        (IsPit(g) ? pits : goals) += 1;
        flag(kProblemTooFewBlocks, x, y);
      }
      if (o == kObjectBomb) {
        ++bombs;
      } else if (o == 2 || o == 8 || o == 9) {
        ++pitOnly;
      } else if (o != kObjectNone && o != kObjectHeavy && o <= kMaxObjectCode) {
        ++both;
      }
    }
  }
  if (targets == 0 && found[kProblemSpoiledPit].cells.empty()) raise(kProblemNoGoal);
  const int32_t need = goals + pits;
  const int32_t servable =
      std::min(both + bombs + pitOnly, std::min(goals, both + bombs) + std::min(pits, both + pitOnly));
  if (servable < need) {
    raise(kProblemTooFewBlocks);
    found[kProblemTooFewBlocks].need = need;
    found[kProblemTooFewBlocks].have = servable;
  }

  // Warps, in order: the first warp from a cell is the one play uses.
  const int32_t warps = std::min<int32_t>(s.warpCount, kMaxWarps);
  for (int32_t i = 0; i < warps; ++i) {
    const Warp& w = s.warps[i];
    if (IsWallLike(s.groundTiles[CellIndex(w.toX, w.toY)])) note(kProblemWarpIntoWall, w.toX, w.toY);
    if (!InExtent(s, w.fromX, w.fromY)) note(kProblemWarpOutside, w.fromX, w.fromY);
    if (!InExtent(s, w.toX, w.toY)) note(kProblemWarpOutside, w.toX, w.toY);
    if (w.fromX == w.toX && w.fromY == w.toY) note(kProblemWarpToItself, w.fromX, w.fromY);
    for (int32_t j = 0; j < i; ++j) {
      if (s.warps[j].fromX == w.fromX && s.warps[j].fromY == w.fromY) {
        raise(kProblemWarpSameEntry);
        flag(kProblemWarpSameEntry, w.fromX, w.fromY);
        break;
      }
    }
  }

  // The extent's right and bottom edges (its left and top are the grid's):
  // a cell the character may stand on beside one beyond the extent that it
  // may enter.
  auto edge = [&](int32_t x, int32_t y, int32_t ox, int32_t oy) {
    if (!InGrid(ox, oy)) return;
    if (StopsCharacter(s.groundTiles[CellIndex(x, y)]) || StopsCharacter(s.groundTiles[CellIndex(ox, oy)])) return;
    raise(kProblemOpenEdge);
    flag(kProblemOpenEdge, x, y);
  };
  const int32_t w = std::clamp(s.stageWidth, 0, kGridSize), h = std::clamp(s.stageHeight, 0, kGridSize);
  for (int32_t y = 0; y < h && w > 0; ++y) edge(w - 1, y, w, y);
  for (int32_t x = 0; x < w && h > 0; ++x) edge(x, h - 1, x, h);

  std::vector<StageProblem> out;
  for (int32_t k = 0; k < kProblemKindCount; ++k)
    if (raised[k]) out.push_back(std::move(found[k]));
  return out;
}

std::string DescribeProblem(const StageProblem& p) {
  const StageCell first = p.cells.empty() ? StageCell{} : p.cells[0];
  switch (p.kind) {
    case kProblemNoStart: return "no start cell";
    case kProblemStartOutside: return "the start cell " + At(first) + " lies outside the stage's extent";
    case kProblemStartBlocked: return "the start cell " + At(first) + " is a cell the character cannot stand on";
    case kProblemStartOnBlock: return "a block stands on the start cell " + At(first);
    case kProblemNoGoal: return "no goal and no pit: the stage is cleared before the first step";
    case kProblemSpoiledPit: return "a spoiled pit" + AtAndMore(p) + ": the stage can never be cleared";
    case kProblemTooFewBlocks:
      return std::to_string(p.need) + " goals and pits need a block each, but the blocks there can serve only " +
             std::to_string(p.have);
    case kProblemWarpIntoWall: return "a warp leads into a wall" + AtAndMore(p);
    case kProblemWarpOutside: return "a warp" + AtAndMore(p) + " lies outside the stage's extent";
    case kProblemWarpSameEntry: return "a second warp from the same cell" + AtAndMore(p) + ": only the first is used";
    case kProblemWarpToItself: return "a warp leads to its own cell" + AtAndMore(p);
    case kProblemOpenEdge: return "the character can walk out of the stage's extent" + AtAndMore(p);
    case kProblemOutsideExtent: return "a block lies outside the stage's extent" + AtAndMore(p);
    default: return "unknown problem";
  }
}
