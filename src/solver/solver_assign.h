// The assignment problem behind the push bound: every target gets a block of
// its own, at the least total cost (the Hungarian method, rows <= columns).
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

// A cost that stands for "no way": an assignment that takes it has none.
constexpr int32_t kNoWay = std::numeric_limits<int32_t>::max() / 4;

// An assignment of rows (targets) to columns (blocks) with its potentials,
// in the 1-based form of the Hungarian method: p[j] is the row column j
// serves (0: none), c[i][j] - u[i] - v[j] >= 0 everywhere, equal to 0 where
// p[j] = i, and v[j] = 0 where no row is served by column j.
struct AssignScratch {
  std::vector<int64_t> u, v, minv;
  std::vector<int32_t> p, way;  // (way: a phase's scratch)
};

// `cost` is row-major, rows x cols. One phase: the free row i gets a column
// along a shortest augmenting path, the potentials kept as above.
void AssignPhase(const std::vector<int32_t>& cost, int32_t cols, int32_t i, AssignScratch& w);
// Least total cost of giving every row a column of its own (rows <= columns);
// kNoWay when no such assignment avoids a cost of kNoWay.
int32_t Assign(const std::vector<int32_t>& cost, int32_t rows, int32_t cols, AssignScratch& w);
// The total of the first `rows` rows' columns of a square assignment (the
// rows after them stand for blocks to spare, at no cost).
int32_t RealTotal(const std::vector<int32_t>& cost, int32_t rows, int32_t cols, const AssignScratch& w);
// For a square `cost` that differs from the one the complete solution `w`
// was made for in column j (1-based) alone: the column's potential is set so
// that no reduced cost in it is negative, the row it served is freed, and
// one phase gives that row a column again. Returns RealTotal.
int32_t Reassign(const std::vector<int32_t>& cost, int32_t rows, int32_t cols, int32_t j, AssignScratch& w);
