// What the search learns once about a plain stage: one where every cell is a
// wall, floor, a goal or a one-way floor, every object a plain block, and
// nothing moves, so that a push moves one block one cell and nothing else
// ever moves. Cells are kept as bit-boards, a 64-bit word per row (bit x for
// column x), with two rows of nothing above and below the grid so that a
// push's two cells ahead never fall off it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "play/stage.h"
#include "solver/solver_engine.h"

constexpr int32_t kPlainPad = 2;
using PlainRows = std::array<uint64_t, kGridSize + 2 * kPlainPad>;

constexpr int32_t kPlainDx[4] = {0, 0, -1, 1};
constexpr int32_t kPlainDy[4] = {-1, 1, 0, 0};
constexpr int32_t kPlainStep[4] = {-kGridSize, kGridSize, -1, 1};
// Pushes in a row that a distance table still tells apart; further counts
// as this far (a lower bound all the same).
constexpr uint8_t kPlainFar = 255;

inline uint64_t& RowOf(PlainRows& r, int32_t y) { return r[static_cast<size_t>(y) + kPlainPad]; }
inline uint64_t RowOf(const PlainRows& r, int32_t y) { return r[static_cast<size_t>(y) + kPlainPad]; }
inline bool RowsHave(const PlainRows& r, int32_t cell) {
  return ((RowOf(r, cell / kGridSize) >> (cell % kGridSize)) & 1) != 0;
}
inline void RowsPut(PlainRows& r, int32_t cell) { RowOf(r, cell / kGridSize) |= uint64_t{1} << (cell % kGridSize); }
inline void RowsTake(PlainRows& r, int32_t cell) { RowOf(r, cell / kGridSize) &= ~(uint64_t{1} << (cell % kGridSize)); }

struct PlainBoard {
  // From the engine's working stage just started (Start or a stage in
  // play); false when the stage is not plain.
  bool Build(const SolverEngine& engine);

  int32_t lo = 0, hi = 0;   // the rows with cells that are not walls
  PlainRows floor = {};     // every cell that is not a wall
  PlainRows enter[4] = {};  // cells the character may step onto going each way (up, down, left, right)
  PlainRows pushOnto = {};  // cells a block may be pushed onto (where it settles)
  PlainRows goals = {};
  // Floor and goals, no one-way floor: where freeze and corrals reason.
  PlainRows plain = {};
  // Cells from which a block can reach no goal.
  PlainRows dead = {};
  bool oneWay = false;  // some cell lets the character in one way only

  // The floor cells in grid order, and each cell's place among them (-1: a
  // wall), as the packed states number them.
  std::vector<uint16_t> cellOf;
  std::vector<int16_t> index;
  std::vector<uint16_t> goalCells;
  std::vector<uint16_t> startBlocks;  // in grid order
  int32_t startPlayer = 0;
  // As many blocks as goals: every block is needed on one.
  bool noSpare = false;
  // Pushes a block needs from each cell onto each goal, the character
  // standing wherever it can ever walk to from the start (kPlainFar: never):
  // dist[goal * kGridCells + cell].
  std::vector<uint8_t> dist;
  // The same as costs[index[cell] * goals + goal].
  std::vector<uint8_t> costs;

  bool Wall(int32_t cell) const { return !RowsHave(floor, cell); }
  bool IsGoal(int32_t cell) const { return RowsHave(goals, cell); }
  bool IsDead(int32_t cell) const { return RowsHave(dead, cell); }
  size_t MemoryBytes() const { return dist.capacity() + costs.capacity() + (cellOf.capacity() + index.capacity()) * 2; }

 private:
  void Distances(const PlainRows& reach);
};

// Whether a stage record could be a plain one (a look at its codes only,
// before anything is learnt from it).
bool MayBePlainStage(const Stage& s);
