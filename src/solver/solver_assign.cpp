#include "solver/solver_assign.h"

#include <algorithm>

namespace {

// The total of an assignment; kNoWay when it takes a pair that has no way.
int32_t AssignTotal(const std::vector<int32_t>& cost, int32_t cols, const AssignScratch& w) {
  int64_t total = 0;
  for (int32_t j = 1; j <= cols; ++j) {
    if (w.p[j] == 0) continue;
    const int32_t c = cost[static_cast<size_t>(w.p[j] - 1) * cols + (j - 1)];
    if (c >= kNoWay) return kNoWay;
    total += c;
  }
  return static_cast<int32_t>(std::min<int64_t>(total, kNoWay));
}

}  // namespace

void AssignPhase(const std::vector<int32_t>& cost, int32_t cols, int32_t i, AssignScratch& w) {
  const int64_t inf = std::numeric_limits<int64_t>::max() / 4;
  const size_t n = static_cast<size_t>(cols) + 1;
  if (w.minv.size() < n) {
    w.minv.resize(n);
    w.way.resize(3 * n);
  }
  int64_t* u = w.u.data();
  int64_t* v = w.v.data();
  int64_t* minv = w.minv.data();
  int32_t* p = w.p.data();
  int32_t* way = w.way.data();
  // The columns not yet on the tree, and those on it, as lists: the loops
  // run over each without a test per column. (`way` holds all three.)
  int32_t* open = way + n;
  int32_t* onTree = way + 2 * n;
  int32_t treeSize = 0;
  int32_t openCount = cols;
  for (int32_t j = 1; j <= cols; ++j) {
    open[j - 1] = j;
    minv[j] = inf;
  }
  p[0] = i;
  int32_t j0 = 0;
  do {
    onTree[treeSize++] = j0;
    const int32_t i0 = p[j0];
    const int32_t* row = cost.data() + static_cast<size_t>(i0 - 1) * cols - 1;
    const int64_t ui = u[i0];
    int64_t delta = inf;
    int32_t at = 0;
    for (int32_t k = 0; k < openCount; ++k) {
      const int32_t j = open[k];
      const int64_t cur = row[j] - ui - v[j];
      if (cur < minv[j]) {
        minv[j] = cur;
        way[j] = j0;
      }
      if (minv[j] < delta) {
        delta = minv[j];
        at = k;
      }
    }
    const int32_t j1 = open[at];
    for (int32_t t = 0; t < treeSize; ++t) {
      const int32_t j = onTree[t];
      u[p[j]] += delta;
      v[j] -= delta;
    }
    for (int32_t k = 0; k < openCount; ++k) minv[open[k]] -= delta;
    open[at] = open[--openCount];
    j0 = j1;
  } while (p[j0] != 0);
  do {
    const int32_t j1 = way[j0];
    p[j0] = p[j1];
    j0 = j1;
  } while (j0 != 0);
}

int32_t Assign(const std::vector<int32_t>& cost, int32_t rows, int32_t cols, AssignScratch& w) {
  if (rows == 0) return 0;
  if (rows > cols) return kNoWay;
  w.u.assign(rows + 1, 0);
  w.v.assign(cols + 1, 0);
  w.p.assign(cols + 1, 0);
  for (int32_t i = 1; i <= rows; ++i) AssignPhase(cost, cols, i, w);
  return AssignTotal(cost, cols, w);
}

int32_t RealTotal(const std::vector<int32_t>& cost, int32_t rows, int32_t cols, const AssignScratch& w) {
  int64_t total = 0;
  for (int32_t j = 1; j <= cols; ++j) {
    if (w.p[j] == 0 || w.p[j] > rows) continue;
    const int32_t c = cost[static_cast<size_t>(w.p[j] - 1) * cols + (j - 1)];
    if (c >= kNoWay) return kNoWay;
    total += c;
  }
  return static_cast<int32_t>(std::min<int64_t>(total, kNoWay));
}

int32_t Reassign(const std::vector<int32_t>& cost, int32_t rows, int32_t cols, int32_t j, AssignScratch& w) {
  int64_t least = std::numeric_limits<int64_t>::max();
  for (int32_t i = 1; i <= cols; ++i)
    least = std::min(least, cost[static_cast<size_t>(i - 1) * cols + (j - 1)] - w.u[i]);
  w.v[j] = least;
  const int32_t row = w.p[j];
  w.p[j] = 0;
  if (row != 0) AssignPhase(cost, cols, row, w);
  return RealTotal(cost, rows, cols, w);
}
