// The checks a stage maker wants beyond "the file loads": a start cell the
// character cannot stand on, warps that lead into walls, too few blocks for
// the goals and pits, a stage that is cleared before the first step, a shown
// extent the character can walk out of. None of them makes a file damaged
// (the game plays it as it is); the editor shows them as warnings with their
// cells, and `vatt-stage check` prints them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "play/stage.h"

enum StageProblemKind : int32_t {
  kProblemNoStart = 0,    // no start cell placed (a new stage in the editor)
  kProblemStartOutside,   // the start lies outside the shown extent
  kProblemStartBlocked,   // the start is a wall, hole, pit, magnet or rubber wall
  kProblemStartOnBlock,   // a block stands on the start cell
  kProblemNoGoal,         // no goal and no pit: cleared before the first step
  kProblemSpoiledPit,     // a spoiled pit (109) can never be cleared away
  kProblemTooFewBlocks,   // fewer blocks than the goals and pits need
  kProblemWarpIntoWall,   // a warp's exit is a wall, a magnet wall or a rubber wall
  kProblemWarpOutside,    // a warp's entry or exit lies outside the shown extent
  kProblemWarpSameEntry,  // a second warp from the same entry (only the first works)
  kProblemWarpToItself,   // entry and exit are the same cell
  kProblemOpenEdge,       // the character can walk out of the shown extent
  kProblemOutsideExtent,  // objects beyond the shown extent, which nobody sees
  kProblemKindCount
};

struct StageCell {
  int32_t x = 0, y = 0;
  bool operator==(const StageCell&) const = default;
};

struct StageProblem {
  int32_t kind = kProblemNoStart;
  std::vector<StageCell> cells;  // the cells concerned, at most kMaxProblemCells
  int32_t need = 0, have = 0;    // kProblemTooFewBlocks: blocks needed and blocks there
};
constexpr size_t kMaxProblemCells = 64;

// The problems of the stage's file fields (layers, warps, start, extent), in
// the order of the kinds. hasStart false: the stage has no start cell yet.
std::vector<StageProblem> CheckStage(const Stage& stage, bool hasStart = true);

// One line in English for the stage tool: what is wrong and where.
std::string DescribeProblem(const StageProblem& problem);
