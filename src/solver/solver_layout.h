// What the search learns about a stage once, before it starts: the cells that
// can ever hold a block or change their ground, the ground codes with the
// animation phases folded together (the rules never tell the phases apart),
// and the cells the clear test has to look at.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "play/stage.h"

// Slow animation: the arrow blocks turn once every kSlowPeriod units of the
// slow timer; four turns bring them back.
constexpr int32_t kSlowPeriod = 350;
constexpr int32_t kSlowCycle = 4 * kSlowPeriod;

// A ground code with its animation phase folded into the first code of its
// kind: ice, cracked ice, pits, goals, jump pads, conveyors, bridges and the
// filled grounds that behave alike (all but the sunk magnet and the spoiled
// pit).
uint8_t FoldGround(uint8_t g);

struct SolverLayout {
  // FoldGround of every code.
  uint8_t fold[256] = {};
  int32_t speed = 4;
  int32_t stepFrames = 8;  // frames of one step: 32 / speed, rounded up
  int32_t stepUnits = 32;  // slow-timer units of one step
  // Slow-timer units of one warp effect (its shrink and grow loops).
  int32_t warpUnits = 0;
  // Arrow blocks turn with the slow timer, so the time matters to pushes.
  bool hasArrows = false;
  // The search starts from a stage in play (at an idle frame's direction
  // read, blocks perhaps moving) rather than from the stage as loaded.
  bool fromPlay = false;

  // The loaded stage with every ground code folded: the start of every
  // working stage.
  std::unique_ptr<Stage> base;
  // Cells that are not plain wall with nothing on it, in grid order. Blocks
  // never enter a plain wall, so objects are only ever found here.
  std::vector<uint16_t> liveCells;
  // Cells whose ground a rule can change (ice, cracked ice, holes, pits,
  // bridges), their folded ground at the start, and each cell's index here
  // (-1 for cells whose ground never changes).
  std::vector<uint16_t> mutableCells;
  std::vector<uint8_t> mutableStart;
  std::vector<int16_t> mutableIndex;
  // Cells that can ever be a goal, a pit or a spoiled pit.
  std::vector<uint16_t> clearCells;
  // Cells a warp starts from.
  std::vector<bool> warpFrom;
  // Goal cells, and pit cells (the pits among the changeable cells).
  std::vector<uint16_t> goalCells, pitCells;
  // The stage's bounding box of live cells (inclusive).
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Builds the layout of a stage record as loaded from its file.
// With `fromPlay`, `loaded` is a stage in play at an idle frame's read.
void BuildLayout(const Stage& loaded, int32_t speed, bool fromPlay, SolverLayout* layout);
