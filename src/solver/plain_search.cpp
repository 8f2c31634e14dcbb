#include "solver/plain_search.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "solver/plain_board.h"
#include "solver/plain_macros.h"
#include "solver/plain_table.h"
#include "solver/search_limits.h"
#include "solver/solver_assign.h"
#include "solver/solver_bits.h"
#include "solver/solver_bounds.h"
#include "solver/solver_corrals.h"
#include "solver/solver_engine.h"
#include "solver/solver_layout.h"
#include "system/platform_thread.h"

namespace {

constexpr char kLetters[4] = {'U', 'D', 'L', 'R'};
// Below this many goals a whole assignment is as quick as changing one.
constexpr int32_t kReuseRows = 6;
constexpr size_t kQuickWeight = 2;

uint64_t NextRandom(uint64_t* x) {
  uint64_t z = (*x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int32_t LeastCell(const PlainRows& r, int32_t lo, int32_t hi) {
  for (int32_t y = lo; y <= hi; ++y) {
    if (RowOf(r, y) != 0) return y * kGridSize + std::countr_zero(RowOf(r, y));
  }
  return -1;
}

}  // namespace

class PlainSearch {
 public:
  // `macros`: PI-corrals for a quick line and the fewest pushes; tunnels
  // and goal rooms for a quick line.
  PlainSearch(const SolveOptions& options, bool macros) : options_(options), macros_(macros) {
    start_ = std::chrono::steady_clock::now();
  }
  // Learns the stage; false when it is not plain.
  bool Prepare(const Stage& loaded, bool fromPlay);
  int32_t Run(SolveResult* result);
  // Whether a tunnel or a goal room made a move of many pushes (a search
  // that found nothing then proves nothing).
  bool UsedMoves() const { return usedMoves_; }

 private:
  enum Mode { kSteps, kPushes, kQuick };
  struct Candidate {
    int32_t cell, dir, dist;
  };

  // Keys: the character's cell, then the blocks' cells in grid order, each
  // as its place among the floor cells (or with bits_, a bit per cell a
  // block may stand on, set where one stands).
  void PutKey(uint8_t* key, int32_t slot, int32_t cell) const;
  int32_t GetKey(const uint8_t* key, int32_t slot) const;
  // With bits_: the bit of a block on `cell`, after the character's cell.
  void PutBit(uint8_t* key, int32_t cell, bool block) const;
  uint64_t BlockHash(int32_t cell) const { return zBlock_[board_.index[cell]]; }
  uint64_t PlayerHash(int32_t cell) const { return zPlayer_[board_.index[cell]]; }
  // The state of a record into player_, cells_, rows_, blockHash_, onGoal_.
  void Decode(uint32_t id);
  void FreeRows();

  void Expand(uint32_t id);
  // The walk's pushes: by distance (fewest steps), or from the whole region.
  void WalkSteps();
  template <bool kOneWay>
  void WalkStepsOn();
  void WalkRegion();
  void Origins();
  void PushesFrom(int32_t y, uint64_t row, int32_t dist);
  // A child about to be looked up: the push (from `cell` in direction
  // `dir`, `runs` times), the block's cells before and after, the
  // character's cell after, its cost and hash.
  struct Pending {
    int32_t cell, dir, runs, from, to, player, g;
    uint64_t hash;
    uint8_t macro;  // 0, or 1 + the goal room the move fills a goal of
  };
  // The key and the rest of the child of a push; false when it makes no
  // state at all.
  bool MakeChild(const Candidate& c, Pending* out, uint8_t* key);
  void VisitChild(const Pending& c, const uint8_t* key);
  // rows_ and open_ with one block moved.
  void MoveBlock(int32_t from, int32_t to);
  // The goals of `room` filled in its order, when they are all the blocks in
  // it (else room.order.size()), on rows_.
  size_t RoomFill(const GoalRoom& room) const;
  // In a child's key, the pushed block (the k-th) moved to its place for
  // its new cell `to` among the others.
  template <int32_t kWidth>
  int32_t ShiftSlot(uint8_t* key, int32_t k, int32_t to) const;
  // The least cell of the character's region on rows_ from `cell`.
  int32_t RegionOf(int32_t cell);
  // The same after the block on `from` was pushed to `to` (rows_ and open_
  // the child's, region_ the parent's region), the character on `stands`
  // beside it (`from` but after a tunnel).
  int32_t ChildRegion(int32_t from, int32_t to, int32_t stands);
  // Whether the state on rows_ (character on `player`, the block just moved
  // to `moved`, -1 for the start) is dead, counting the pruning that says
  // so; else its bound in *h.
  bool Dead(int32_t player, int32_t moved, int32_t movedFrom, int32_t* h);
  // A state met lazily, now taken from the queue: its pruning and bound,
  // the state left decoded for its expansion. False when it is dead.
  bool Evaluate(uint32_t id);
  // Whether an area beside the block just pushed to `moved`, shut off from
  // the character on `player` (beside it), is a corral that can never be
  // opened (on rows_ and open_ of the state).
  bool CorralDead(int32_t player, int32_t moved);
  void Push(uint32_t id);
  // Among equals, the nearer a clear the sooner.
  size_t Second(const PlainNode& n) const { return n.h; }
  // A* on the cost and the bound; for a quick line, weighted A* (the bound
  // counted twice), which grows toward a clear far sooner, and finds lines
  // of few pushes all the same.
  size_t Priority(const PlainNode& n) const {
    return static_cast<size_t>(n.g) + (mode_ == kQuick ? kQuickWeight : 1) * static_cast<size_t>(n.h);
  }

  // The bound: the assignment of the state being expanded, kept, and a
  // child's by changing one column.
  int32_t CostOf(int32_t goal, int32_t cell) const {
    const uint8_t d = board_.costs[static_cast<size_t>(board_.index[cell]) * goals_ + goal];
    return d == kPlainFar ? kNoWay : d;
  }
  void SetReference();
  int32_t ChildBound(int32_t movedFrom, int32_t moved);
  int32_t WholeBound(int32_t movedFrom, int32_t moved);

  // Freeze deadlocks (on rows_).
  bool FreezeBlock(int32_t cell) const { return RowsHave(rows_, cell) && RowsHave(board_.plain, cell); }
  bool BlockedOnAxis(int32_t cell, int32_t axis);
  bool Frozen(int32_t cell);
  bool FrozenDead(int32_t cell);

  bool LimitsReached(bool inExpansion);
  size_t MemoryAhead() const;
  bool Reconstruct(uint32_t goal, std::string* line);
  bool WalkLine(int32_t from, int32_t to, const PlainRows& blocks, std::string* letters);
  bool Replay(const std::string& line, uint32_t goal, SolveResult* result);

  const SolveOptions& options_;
  std::chrono::steady_clock::time_point start_;
  SolverLayout layout_;
  std::unique_ptr<SolverEngine> engine_;
  std::unique_ptr<CorralCheck> corrals_;
  PlainBoard board_;
  std::unique_ptr<PlainTable> table_;
  Mode mode_ = kSteps;
  bool regionKeys_ = false;  // the key holds the least cell of the character's region
  bool lazy_ = false;        // new states are bounded when taken from the queue
  bool macros_ = false, piCorrals_ = false, usedMoves_ = false;

  std::vector<PlainPush> piPushes_;
  std::vector<GoalRoom> rooms_;
  std::vector<int16_t> roomAt_;           // per cell: the goal room it is the entrance of, or -1
  uint32_t decoded_ = PlainTable::kNone;  // the state Evaluate left decoded
  bool wide_ = false;                     // two bytes a cell in the key
  bool bits_ = false;                     // the key's blocks as bits (bitOf_)
  std::vector<int16_t> bitOf_;            // per cell: its bit (-1: none)
  std::vector<uint16_t> bitCells_;        // per bit: its cell, in grid order
  int32_t blocks_ = 0, goals_ = 0;
  std::vector<uint64_t> zBlock_, zPlayer_;

  // The state being expanded.
  uint32_t id_ = 0;
  int32_t g_ = 0, player_ = 0, onGoal_ = 0;
  uint64_t blockHash_ = 0;
  std::vector<int32_t> cells_;
  PlainRows rows_ = {}, open_ = {}, pushFree_ = {}, free_[4] = {};
  PlainRows cur_ = {}, next_ = {}, visited_ = {}, region_ = {};
  std::vector<Candidate> candidates_;
  PlainRows origins_[4] = {}, anyOrigin_ = {};
  std::vector<Pending> pending_;
  std::vector<uint8_t> key_, keys_, parentKey_;
  std::vector<int32_t> slotOf_;  // per cell: its block's place in cells_

  // The bound.
  std::vector<int32_t> cost_, column_, refCells_, wholeCells_;
  std::vector<int32_t> columnOf_;  // per cell: the reference's column, or -1
  AssignScratch ref_, work_;
  enum RefState { kRefUnset, kRefValid, kRefNone };
  RefState refState_ = kRefNone;
  bool refKept_ = false;  // refCells_, cost_ and ref_ hold a whole assignment
  std::vector<int32_t> come_;
  std::vector<uint32_t> columnSeen_;
  uint32_t columnMark_ = 0;
  int32_t refTotal_ = 0;

  PlainRows freezeWall_ = {}, stopRows_ = {}, area_ = {}, pocketOpen_ = {};
  PlainRows cut_ = {}, runStop_ = {}, cutArea_ = {}, nearOpen_ = {};  // ChildRegion's
  std::vector<int32_t> frozenFound_;
  PruneStats stats_;

  PlainQueue queue_;
  int64_t expanded_ = 0;
  size_t mostChildren_ = 64, childrenNow_ = 0;
  bool stop_ = false;
  int32_t stopCode_ = kSolveUnsolvable;
  std::string stopLimit_;
};

bool PlainSearch::Prepare(const Stage& loaded, bool fromPlay) {
  BuildLayout(loaded, options_.speed, fromPlay, &layout_);
  engine_ = std::make_unique<SolverEngine>(layout_);
  engine_->Start();
  if (!board_.Build(*engine_)) return false;
  corrals_ = std::make_unique<CorralCheck>(layout_);
  mode_ = options_.any ? kQuick : options_.pushes ? kPushes : kSteps;
  // Where one-way floors are, a region is not one cell's reach both ways:
  // the character's own cell is kept.
  regionKeys_ = mode_ != kSteps && !board_.oneWay;
  // A child waits for its bound until it is taken where the walk to its
  // push raises its priority above its parent's, so that many never are.
  // Counting pushes alone, every child starts at its parent's priority and
  // is taken at once: its bound is best made as it is met, from its
  // parent's assignment.
  lazy_ = mode_ == kSteps;
  // PI-corrals keep the fewest pushes too; tunnels and goal rooms keep
  // only a clear.
  piCorrals_ = macros_ && mode_ != kSteps && regionKeys_ && corrals_->Applies();
  macros_ = piCorrals_ && mode_ == kQuick;
  roomAt_.assign(kGridCells, -1);
  if (macros_) FindGoalRooms(board_, &rooms_);
  for (size_t r = 0; r < rooms_.size(); ++r) roomAt_[rooms_[r].entrance] = static_cast<int16_t>(r);
  wide_ = board_.cellOf.size() > 256;
  blocks_ = static_cast<int32_t>(board_.startBlocks.size());
  goals_ = static_cast<int32_t>(board_.goalCells.size());
  // The blocks as a list of cells, or as one bit per cell a block may stand
  // on, whichever is the shorter (the bits where they are as short).
  const size_t cellBytes = wide_ ? 2 : 1;
  const size_t listBytes = static_cast<size_t>(blocks_ + 1) * cellBytes;
  // Where no block is to spare, none ever stands on a cell from which it
  // reaches no goal (such a state is dead): those cells have no bit.
  bitOf_.assign(kGridCells, -1);
  int32_t bitCount = 0;
  for (const uint16_t c : board_.cellOf) {
    if (!(board_.noSpare && board_.IsDead(c))) bitOf_[c] = static_cast<int16_t>(bitCount++);
  }
  bitCells_.assign(static_cast<size_t>(bitCount), 0);
  for (const uint16_t c : board_.cellOf) {
    if (bitOf_[c] >= 0) bitCells_[bitOf_[c]] = c;
  }
  const size_t bitBytes = cellBytes + (static_cast<size_t>(bitCount) + 7) / 8;
  bits_ = (bitBytes + 7) / 8 <= (listBytes + 7) / 8;
  table_ = std::make_unique<PlainTable>(bits_ ? bitBytes : listBytes);
  key_.assign(table_->KeyStride(), 0);
  uint64_t seed = 0x5EED5EED12345678ULL;
  zBlock_.resize(board_.cellOf.size());
  zPlayer_.resize(board_.cellOf.size());
  for (uint64_t& z : zBlock_) z = NextRandom(&seed);
  for (uint64_t& z : zPlayer_) z = NextRandom(&seed);
  columnOf_.assign(kGridCells, -1);
  slotOf_.assign(kGridCells, 0);
  cells_.reserve(blocks_);
  return true;
}

void PlainSearch::PutKey(uint8_t* key, int32_t slot, int32_t cell) const {
  const int32_t i = board_.index[cell];
  if (wide_) {
    key[2 * slot] = static_cast<uint8_t>(i >> 8);
    key[2 * slot + 1] = static_cast<uint8_t>(i & 0xFF);
  } else {
    key[slot] = static_cast<uint8_t>(i);
  }
}

void PlainSearch::PutBit(uint8_t* key, int32_t cell, bool block) const {
  const int32_t i = bitOf_[cell];
  if (i < 0) return;  // (a state found dead before it is kept)
  uint8_t& byte = key[(wide_ ? 2 : 1) + i / 8];
  const auto bit = static_cast<uint8_t>(1u << (i % 8));
  byte = block ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
}

int32_t PlainSearch::GetKey(const uint8_t* key, int32_t slot) const {
  const int32_t i = wide_ ? (key[2 * slot] << 8) | key[2 * slot + 1] : key[slot];
  return board_.cellOf[i];
}

void PlainSearch::Decode(uint32_t id) {
  const uint8_t* key = table_->Key(id);
  id_ = id;
  g_ = table_->Node(id).g;
  player_ = GetKey(key, 0);
  for (int32_t y = board_.lo; y <= board_.hi; ++y) RowOf(rows_, y) = 0;
  cells_.clear();
  blockHash_ = 0;
  onGoal_ = 0;
  parentKey_.assign(key, key + table_->KeyStride());
  if (bits_) {
    // The bits in the floor cells' order, which is the grid's.
    const uint8_t* b = key + (wide_ ? 2 : 1);
    for (size_t i = 0; i < table_->KeyBytes() - (wide_ ? 2 : 1); ++i) {
      for (uint32_t v = b[i]; v != 0; v &= v - 1) {
        const int32_t c = bitCells_[i * 8 + static_cast<size_t>(std::countr_zero(v))];
        slotOf_[c] = static_cast<int32_t>(cells_.size());
        cells_.push_back(c);
        RowsPut(rows_, c);
        blockHash_ ^= BlockHash(c);
        if (board_.IsGoal(c)) ++onGoal_;
      }
    }
    return;
  }
  for (int32_t k = 0; k < blocks_; ++k) {
    const int32_t c = GetKey(key, k + 1);
    slotOf_[c] = k;
    cells_.push_back(c);
    RowsPut(rows_, c);
    blockHash_ ^= BlockHash(c);
    if (board_.IsGoal(c)) ++onGoal_;
  }
}

void PlainSearch::FreeRows() {
  for (int32_t y = board_.lo; y <= board_.hi; ++y) {
    const uint64_t blocks = RowOf(rows_, y);
    RowOf(open_, y) = RowOf(board_.floor, y) & ~blocks;
    RowOf(pushFree_, y) = RowOf(board_.pushOnto, y) & ~blocks;
    for (int32_t d = 0; d < 4; ++d) RowOf(free_[d], y) = RowOf(board_.enter[d], y) & ~blocks;
  }
}

void PlainSearch::Origins() {
  // The cells the character may push a block from, each way: the block
  // beside, its cell one the character may step onto, the cell beyond one
  // it may be pushed onto.
  for (int32_t y = board_.lo; y <= board_.hi; ++y) {
    const uint64_t here = RowOf(rows_, y);
    const uint64_t o[4] = {
        RowOf(rows_, y - 1) & RowOf(board_.enter[0], y - 1) & RowOf(pushFree_, y - 2),
        RowOf(rows_, y + 1) & RowOf(board_.enter[1], y + 1) & RowOf(pushFree_, y + 2),
        (here << 1) & (RowOf(board_.enter[2], y) << 1) & (RowOf(pushFree_, y) << 2),
        (here >> 1) & (RowOf(board_.enter[3], y) >> 1) & (RowOf(pushFree_, y) >> 2),
    };
    for (int32_t d = 0; d < 4; ++d) RowOf(origins_[d], y) = o[d];
    RowOf(anyOrigin_, y) = o[0] | o[1] | o[2] | o[3];
  }
}

void PlainSearch::PushesFrom(int32_t y, uint64_t row, int32_t dist) {
  for (int32_t d = 0; d < 4; ++d) {
    for (uint64_t m = row & RowOf(origins_[d], y); m != 0; m &= m - 1) {
      candidates_.push_back({y * kGridSize + std::countr_zero(m), d, dist});
    }
  }
}

void PlainSearch::WalkSteps() {
  if (board_.oneWay) {
    WalkStepsOn<true>();
  } else {
    WalkStepsOn<false>();
  }
}

template <bool kOneWay>
void PlainSearch::WalkStepsOn() {
  // Breadth-first a whole distance at a time over the rows' words; the
  // pushes from each distance's cells as they are reached. Without one-way
  // floors every free cell may be entered every way: one mask serves.
  const int32_t lo = board_.lo, hi = board_.hi;
  // Rows by index, the two padding rows included: the frontier and the next
  // one take turns.
  uint64_t* cur = cur_.data() + kPlainPad;
  uint64_t* nxt = next_.data() + kPlainPad;
  uint64_t* seen = visited_.data() + kPlainPad;
  const uint64_t* open = open_.data() + kPlainPad;
  const uint64_t* f0 = free_[0].data() + kPlainPad;
  const uint64_t* f1 = free_[1].data() + kPlainPad;
  const uint64_t* f2 = free_[2].data() + kPlainPad;
  const uint64_t* f3 = free_[3].data() + kPlainPad;
  for (int32_t y = lo - 1; y <= hi + 1; ++y) cur[y] = nxt[y] = seen[y] = 0;
  const int32_t fy = player_ / kGridSize;
  cur[fy] = uint64_t{1} << (player_ % kGridSize);
  seen[fy] = cur[fy];
  const uint64_t* any = anyOrigin_.data() + kPlainPad;
  if ((cur[fy] & any[fy]) != 0) PushesFrom(fy, cur[fy], 0);
  int32_t fLo = fy, fHi = fy;
  for (int32_t dist = 1;; ++dist) {
    const int32_t nLo = std::max(lo, fLo - 1), nHi = std::min(hi, fHi + 1);
    int32_t newLo = hi + 1, newHi = lo - 1;
    for (int32_t y = nLo; y <= nHi; ++y) {
      const uint64_t here = cur[y];
      uint64_t n;
      if constexpr (kOneWay) {
        n = ((here >> 1) & f2[y]) | ((here << 1) & f3[y]) | (cur[y + 1] & f0[y]) | (cur[y - 1] & f1[y]);
      } else {
        n = ((here >> 1) | (here << 1) | cur[y + 1] | cur[y - 1]) & open[y];
      }
      n &= ~seen[y];
      nxt[y] = n;
      if (n == 0) continue;
      seen[y] |= n;
      newLo = std::min(newLo, y);
      newHi = std::max(newHi, y);
      if ((n & any[y]) != 0) PushesFrom(y, n, dist);
    }
    // (The rows of the next distance outside newLo..newHi are zero too.)
    for (int32_t y = fLo; y <= fHi; ++y) cur[y] = 0;
    if (newHi < newLo) break;
    std::swap(cur, nxt);
    fLo = newLo;
    fHi = newHi;
  }
}

void PlainSearch::WalkRegion() {
  for (int32_t y = board_.lo - 1; y <= board_.hi + 1; ++y) RowOf(region_, y) = 0;
  RowsPut(region_, player_);
  FloodRows(region_.data() + kPlainPad, open_.data() + kPlainPad, board_.lo, board_.hi);
  for (int32_t y = board_.lo; y <= board_.hi; ++y) {
    if (RowOf(region_, y) != 0) PushesFrom(y, RowOf(region_, y), 0);
  }
}

int32_t PlainSearch::RegionOf(int32_t cell) {
  // On rows_ and open_ as they are.
  PlainRows& r = next_;
  for (int32_t y = board_.lo - 1; y <= board_.hi + 1; ++y) RowOf(r, y) = 0;
  RowsPut(r, cell);
  FloodRows(r.data() + kPlainPad, open_.data() + kPlainPad, board_.lo, board_.hi);
  return LeastCell(r, board_.lo, board_.hi);
}

int32_t PlainSearch::ChildRegion(int32_t from, int32_t to, int32_t stands) {
  // The parent's region with the block's old cell in and its new one out:
  // the cells beside the new one still join round it, or through the rest
  // of the region; those that no longer join the character's side are
  // taken out with all they reach. The old cell adds what it opens onto.
  static constexpr int32_t kRingX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr int32_t kRingY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  auto ringCell = [](int32_t cell, int32_t k) {
    const int32_t x = cell % kGridSize + kRingX[k], y = cell / kGridSize + kRingY[k];
    return InGrid(x, y) ? CellIndex(x, y) : -1;
  };
  auto isFree = [&](int32_t cell, int32_t k) {
    const int32_t c = ringCell(cell, k);
    return c >= 0 && RowsHave(open_, c);
  };
  bool cuts = false;
  if (RowsHave(region_, to)) {
    // The free cells round the new cell in runs: each run joins up round it.
    int32_t run[8], runs = 0;
    for (int32_t k = 0; k < 8; ++k) {
      run[k] = -1;
      if (!isFree(to, k)) continue;
      run[k] = k > 0 && run[k - 1] >= 0 ? run[k - 1] : runs++;
    }
    if (run[0] >= 0 && run[7] >= 0) {
      for (int32_t k = 7; k >= 0 && run[k] >= 0 && run[k] != run[0]; --k) run[k] = run[0];
    }
    int32_t own = -1;
    for (int32_t k = 0; k < 8; k += 2) {
      if (ringCell(to, k) == stands) own = run[k];
    }
    bool others = false;
    for (int32_t k = 0; k < 8; k += 2) others = others || (run[k] >= 0 && run[k] != own);
    if (others) {
      // Every other run beside it is walked from until it meets the
      // character's run; one that does not is cut off, and what it reaches
      // with it (all of the parent's region).
      for (int32_t y = board_.lo - 1; y <= board_.hi + 1; ++y) RowOf(runStop_, y) = RowOf(cut_, y) = 0;
      for (int32_t k = 0; k < 8; ++k) {
        if (run[k] >= 0 && run[k] == own) RowsPut(runStop_, ringCell(to, k));
      }
      RowsPut(runStop_, stands);
      bool joined[8] = {};
      for (int32_t k = 0; k < 8; k += 2) {
        const int32_t seed = ringCell(to, k);
        if (run[k] < 0 || run[k] == own || joined[run[k]] || RowsHave(cut_, seed)) continue;
        PlainRows& area = cutArea_;
        for (int32_t y = board_.lo - 1; y <= board_.hi + 1; ++y) RowOf(area, y) = 0;
        RowsPut(area, seed);
        // Most runs join round a block or two beside it: first within the
        // cells two or fewer away, then (from what that reached) anywhere.
        const int32_t tx = to % kGridSize, ty = to / kGridSize;
        const int32_t wLo = std::max(board_.lo, ty - 2), wHi = std::min(board_.hi, ty + 2);
        const uint64_t columns = (uint64_t{0x1F} << 2 << tx) >> 4;
        for (int32_t y = wLo - 1; y <= wHi + 1; ++y) RowOf(nearOpen_, y) = 0;
        for (int32_t y = wLo; y <= wHi; ++y) RowOf(nearOpen_, y) = RowOf(open_, y) & columns;
        if (FloodRowsUntil(area.data() + kPlainPad, nearOpen_.data() + kPlainPad, runStop_.data() + kPlainPad, wLo,
                           wHi) ||
            FloodRowsUntil(area.data() + kPlainPad, open_.data() + kPlainPad, runStop_.data() + kPlainPad, board_.lo,
                           board_.hi)) {
          joined[run[k]] = true;
          continue;
        }
        for (int32_t y = board_.lo; y <= board_.hi; ++y) RowOf(cut_, y) |= RowOf(area, y);
        cuts = true;
      }
      if (cuts) {
        for (int32_t y = board_.lo; y <= board_.hi; ++y) RowOf(region_, y) &= ~RowOf(cut_, y);
      }
    }
  }
  const bool had = RowsHave(region_, to);
  RowsTake(region_, to);
  RowsPut(region_, from);
  int32_t least = LeastCell(region_, board_.lo, board_.hi);
  RowsTake(region_, from);
  // The areas the old cell opens onto, walked alone (the rest of the
  // region taken out of their way).
  bool pockets = false;
  for (int32_t k = 0; k < 8; k += 2) {
    const int32_t x = from % kGridSize + kRingX[k], y = from / kGridSize + kRingY[k];
    if (!isFree(from, k) || RowsHave(region_, CellIndex(x, y))) continue;
    if (!pockets) {
      for (int32_t r = board_.lo; r <= board_.hi; ++r) {
        RowOf(pocketOpen_, r) = RowOf(open_, r) & ~RowOf(region_, r) & ~(cuts ? RowOf(cut_, r) : 0);
      }
      RowsTake(pocketOpen_, from);
      pockets = true;
    }
    PlainRows& area = next_;
    for (int32_t r = board_.lo - 1; r <= board_.hi + 1; ++r) RowOf(area, r) = 0;
    RowsPut(area, CellIndex(x, y));
    FloodRows(area.data() + kPlainPad, pocketOpen_.data() + kPlainPad, board_.lo, board_.hi);
    least = std::min(least, LeastCell(area, board_.lo, board_.hi));
  }
  if (cuts) {
    for (int32_t y = board_.lo; y <= board_.hi; ++y) RowOf(region_, y) |= RowOf(cut_, y);
  }
  if (had) RowsPut(region_, to);
  return least;
}

void PlainSearch::Expand(uint32_t id) {
  table_->Node(id).flags |= kPlainExpanded;
  ++expanded_;
  if (decoded_ != id) {
    Decode(id);
    FreeRows();
    refState_ = kRefUnset;
  }
  decoded_ = PlainTable::kNone;
  Origins();
  candidates_.clear();
  if (mode_ == kSteps || !regionKeys_) {
    WalkSteps();
  } else {
    WalkRegion();
    // Where a PI-corral is, only the pushes into it.
    if (piCorrals_ && PiCorralPushes(board_, rows_, open_, region_, &piPushes_)) {
      size_t kept = 0;
      for (const Candidate& c : candidates_) {
        for (const PlainPush& p : piPushes_) {
          if (p.cell == c.cell && p.dir == c.dir) candidates_[kept++] = c;
        }
      }
      candidates_.resize(kept);
    }
  }
  // Every child's key first, and its slot and record asked of the memory,
  // so that the look-ups after find them near.
  const size_t stride = table_->KeyStride();
  pending_.clear();
  if (keys_.size() < candidates_.size() * stride) keys_.resize(candidates_.size() * stride);
  for (const Candidate& c : candidates_) {
    Pending p;
    if (!MakeChild(c, &p, keys_.data() + pending_.size() * stride)) continue;
    table_->PrefetchSlot(p.hash);
    pending_.push_back(p);
  }
  for (const Pending& p : pending_) table_->PrefetchRecord(p.hash);
  for (size_t k = 0; k < pending_.size() && !stop_; ++k) VisitChild(pending_[k], keys_.data() + k * stride);
}

bool PlainSearch::MakeChild(const Candidate& c, Pending* out, uint8_t* key) {
  const int32_t step = kPlainStep[c.dir];
  const int32_t from = c.cell + step;
  int32_t to = from + step, runs = 1;
  // Onto a cell from which it reaches no goal, with no block to spare: no
  // state to make.
  if (board_.noSpare && board_.IsDead(to)) {
    ++stats_.deadCells;
    return false;
  }
  int32_t player = to - step;
  uint8_t macro = 0;
  if (macros_ && roomAt_[to] >= 0) {
    // Onto a goal room's entrance, the room filled so far in its order:
    // on to the next goal.
    const GoalRoom& room = rooms_[roomAt_[to]];
    const size_t k = RoomFill(room);
    if (k < room.order.size() && !room.paths[c.dir][k].empty()) {
      const PlainPush& last = room.paths[c.dir][k].back();
      runs += static_cast<int32_t>(room.paths[c.dir][k].size());
      to = room.order[k];
      player = last.cell + kPlainStep[last.dir];
      macro = static_cast<uint8_t>(roomAt_[room.entrance] + 1);
      usedMoves_ = true;
    }
  } else if (macros_) {
    // Through a tunnel in one move.
    const int32_t more = TunnelRun(board_, rows_, to, c.dir);
    to += more * step;
    player = to - step;
    runs += more;
    usedMoves_ = usedMoves_ || more > 0;
  }
  if (bits_ && bitOf_[to] < 0) {
    ++stats_.deadCells;
    return false;
  }
  // The child's blocks: the parent's, the pushed one moved along the list
  // to its new place in cell order.
  std::memcpy(key, parentKey_.data(), parentKey_.size());
  if (bits_) {
    PutBit(key, from, false);
    PutBit(key, to, true);
  } else {
    int32_t k = slotOf_[from];
    if (wide_) {
      k = ShiftSlot<2>(key, k, to);
    } else {
      k = ShiftSlot<1>(key, k, to);
    }
    PutKey(key, k + 1, to);
  }
  const int32_t stands = player;
  if (regionKeys_) {
    MoveBlock(from, to);
    player = macro != 0 ? RegionOf(stands) : ChildRegion(from, to, stands);
    MoveBlock(to, from);
  }
  PutKey(key, 0, player);
  *out = Pending{c.cell,
                 c.dir,
                 runs,
                 from,
                 to,
                 stands,
                 g_ + (mode_ == kSteps ? c.dist + runs : runs),
                 blockHash_ ^ BlockHash(from) ^ BlockHash(to) ^ PlayerHash(player),
                 macro};
  return true;
}

template <int32_t kWidth>
int32_t PlainSearch::ShiftSlot(uint8_t* key, int32_t k, int32_t to) const {
  // The blocks between the pushed one's place and its new one move up or
  // down the list by one; the place it ends at is returned.
  auto copy = [key](int32_t into, int32_t from) {
    for (int32_t b = 0; b < kWidth; ++b) key[into * kWidth + b] = key[from * kWidth + b];
  };
  while (k + 1 < blocks_ && cells_[k + 1] < to) {
    copy(k + 1, k + 2);
    ++k;
  }
  while (k > 0 && cells_[k - 1] > to) {
    copy(k + 1, k);
    --k;
  }
  return k;
}

size_t PlainSearch::RoomFill(const GoalRoom& room) const {
  // How many of the room's goals, in its order, hold its only blocks.
  size_t k = 0;
  for (int32_t y = board_.lo; y <= board_.hi; ++y) {
    k += static_cast<size_t>(std::popcount(RowOf(rows_, y) & RowOf(room.cells, y)));
  }
  if (k >= room.order.size()) return room.order.size();
  for (int32_t y = board_.lo; y <= board_.hi; ++y) {
    if ((RowOf(rows_, y) & RowOf(room.cells, y)) != RowOf(room.filled[k], y)) return room.order.size();
  }
  return k;
}

void PlainSearch::MoveBlock(int32_t from, int32_t to) {
  RowsTake(rows_, from);
  RowsPut(rows_, to);
  RowsPut(open_, from);
  RowsTake(open_, to);
}

void PlainSearch::VisitChild(const Pending& c, const uint8_t* key) {
  if (++childrenNow_ % 8 == 0 && blocks_ > 32 && LimitsReached(true)) return;
  uint32_t id = table_->Find(key, c.hash);
  if (id != PlainTable::kNone) {
    const PlainNode& n = table_->Node(id);
    if (n.g <= c.g || (n.flags & (kPlainExpanded | kPlainDead)) != 0) return;
  } else {
    const bool goal = onGoal_ - (board_.IsGoal(c.from) ? 1 : 0) + (board_.IsGoal(c.to) ? 1 : 0) == goals_;
    int32_t h = 0;
    uint8_t flags = goal ? kPlainGoal : 0;
    if (goal) {
    } else if (lazy_) {
      // Most states met are never taken from the queue: the pruning and the
      // bound wait until one is. One push changes the bound by one at most.
      h = std::max(0, table_->Node(id_).h - c.runs);
      flags = kPlainLazy;
    } else {
      MoveBlock(c.from, c.to);
      const bool dead = Dead(c.player, c.to, c.from, &h);
      MoveBlock(c.to, c.from);
      if (dead) return;
    }
    id = table_->Insert(key, c.hash);
    PlainNode& n = table_->Node(id);
    n.h = static_cast<uint16_t>(std::min(h, 65535));
    n.flags = flags;
  }
  PlainNode& n = table_->Node(id);
  n.parent = id_;
  n.g = c.g;
  n.from = static_cast<uint16_t>(c.cell);
  n.dir = static_cast<uint8_t>(c.dir);
  n.run = static_cast<uint8_t>(std::min(c.runs, 255));
  n.macro = c.macro;
  Push(id);
}

bool PlainSearch::Evaluate(uint32_t id) {
  PlainNode& n = table_->Node(id);
  n.flags &= static_cast<uint8_t>(~kPlainLazy);
  Decode(id);
  FreeRows();
  decoded_ = id;
  const int32_t moved = n.from + (n.run + 1) * kPlainStep[n.dir];
  const int32_t player = moved - kPlainStep[n.dir];
  bool dead = false;
  if (FrozenDead(moved)) {
    ++stats_.freeze;
    dead = true;
  } else if (CorralDead(player, moved)) {
    ++stats_.corral;
    dead = true;
  } else {
    // This state's own assignment, from the last one kept (often its
    // parent's or a sibling's): its children's bounds start from it.
    SetReference();
    const int32_t h = refState_ == kRefValid ? refTotal_ : WholeBound(-1, -1);
    if (h >= kNoWay) {
      ++stats_.bipartite;
      dead = true;
    } else {
      n.h = static_cast<uint16_t>(std::min(h, 65535));
    }
  }
  if (dead) {
    n.flags |= kPlainDead;
    decoded_ = PlainTable::kNone;
  }
  return !dead;
}

bool PlainSearch::Dead(int32_t player, int32_t moved, int32_t movedFrom, int32_t* h) {
  if (goals_ == 0) {
    *h = 0;
    return false;
  }
  if (moved < 0 && board_.noSpare) {
    for (const int32_t c : cells_) {
      if (board_.IsDead(c)) {
        ++stats_.deadCells;
        return true;
      }
    }
  }
  if (moved >= 0 && FrozenDead(moved)) {
    ++stats_.freeze;
    return true;
  }
  if (moved < 0) {
    for (const int32_t c : cells_) {
      if (FrozenDead(c)) {
        ++stats_.freeze;
        return true;
      }
    }
  }
  if (moved < 0 ? corrals_->DeadRows(rows_.data() + (kPlainPad - 1), player, moved, board_.noSpare)
                : CorralDead(player, moved)) {
    ++stats_.corral;
    return true;
  }
  // The expanded state's assignment is made when its first new child needs
  // it (many expansions make none).
  if (moved >= 0 && refState_ == kRefUnset) SetReference();
  *h = refState_ == kRefValid && moved >= 0 ? ChildBound(movedFrom, moved) : WholeBound(movedFrom, moved);
  if (*h >= kNoWay) {
    ++stats_.bipartite;
    return true;
  }
  return false;
}

bool PlainSearch::CorralDead(int32_t player, int32_t moved) {
  if (!corrals_->Applies()) return false;
  // Round the pushed block's eight neighbours from the character's cell
  // beside it, both ways, over free cells: the free cells beside the block
  // met so are in the character's reach. Each one not met may lie in an
  // area shut off from the character, a corral.
  static constexpr int32_t kRingX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr int32_t kRingY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  const int32_t mx = moved % kGridSize, my = moved / kGridSize;
  auto at = [&](int32_t k) {
    const int32_t x = mx + kRingX[k % 8], y = my + kRingY[k % 8];
    return InGrid(x, y) ? CellIndex(x, y) : -1;
  };
  auto isFree = [&](int32_t k) {
    const int32_t cell = at(k);
    return cell >= 0 && RowsHave(open_, cell);
  };
  int32_t start = 0;
  while (start < 8 && at(start) != player) start += 2;
  if (start >= 8) return corrals_->DeadRows(rows_.data() + (kPlainPad - 1), player, moved, board_.noSpare);
  bool met[8] = {};
  met[start] = true;
  for (int32_t k = 1; k < 8 && isFree(start + k); ++k) met[(start + k) % 8] = true;
  for (int32_t k = 1; k < 8 && isFree(start + 8 - k); ++k) met[(start + 8 - k) % 8] = true;
  bool unmet = false;
  for (int32_t k = 0; k < 8; k += 2) unmet = unmet || (!met[k] && isFree(k));
  if (!unmet) return false;
  // The cells known to be in the character's reach, where a walk from a
  // seed that meets them stops: it is no corral.
  for (int32_t y = board_.lo - 1; y <= board_.hi + 1; ++y) RowOf(stopRows_, y) = 0;
  for (int32_t k = 0; k < 8; ++k) {
    if (met[k]) RowsPut(stopRows_, at(k));
  }
  for (int32_t k = 0; k < 8; k += 2) {
    if (met[k] || !isFree(k)) continue;
    const int32_t seed = at(k);
    for (int32_t y = board_.lo - 1; y <= board_.hi + 1; ++y) RowOf(area_, y) = 0;
    RowsPut(area_, seed);
    if (FloodRowsUntil(area_.data() + kPlainPad, open_.data() + kPlainPad, stopRows_.data() + kPlainPad, board_.lo,
                       board_.hi)) {
      // Joined to the character: so is every other seed the walk passed.
      for (int32_t j = k + 2; j < 8; j += 2) {
        if (isFree(j) && RowsHave(area_, at(j))) met[j] = true;
      }
      continue;
    }
    if (corrals_->AreaDead(rows_.data() + (kPlainPad - 1), player, area_.data() + (kPlainPad - 1), board_.noSpare)) {
      return true;
    }
    for (int32_t j = k + 2; j < 8; j += 2) {
      if (isFree(j) && RowsHave(area_, at(j))) met[j] = true;  // the same corral
    }
  }
  return false;
}

void PlainSearch::Push(uint32_t id) {
  const PlainNode& n = table_->Node(id);
  queue_.Push(id, Priority(n), Second(n));
}

void PlainSearch::SetReference() {
  // Square: a row of no cost for each block to spare, so that a change of
  // one column needs one phase.
  refState_ = kRefNone;
  if (options_.noReuse || goals_ < kReuseRows || goals_ > blocks_) return;
  const int32_t n = blocks_;
  // States expanded one after the other are often near: the last
  // reference, its differing columns changed one at a time.
  if (refKept_) {
    come_.clear();
    for (const int32_t c : cells_) {
      if (columnOf_[c] < 0) come_.push_back(c);
    }
    if (come_.size() <= static_cast<size_t>(std::max(2, goals_ / 8))) {
      if (++columnMark_ == 0) {
        std::fill(columnSeen_.begin(), columnSeen_.end(), 0);
        columnMark_ = 1;
      }
      for (const int32_t c : cells_) {
        if (columnOf_[c] >= 0) columnSeen_[columnOf_[c]] = columnMark_;
      }
      size_t next = 0;
      for (int32_t j = 0; j < n && next < come_.size(); ++j) {
        if (columnSeen_[j] == columnMark_) continue;
        const int32_t c = come_[next++];
        columnOf_[refCells_[j]] = -1;
        refCells_[j] = c;
        columnOf_[c] = j;
        for (int32_t r = 0; r < goals_; ++r) cost_[static_cast<size_t>(r) * n + j] = CostOf(r, c);
        Reassign(cost_, goals_, n, j + 1, ref_);
      }
      refTotal_ = RealTotal(cost_, goals_, n, ref_);
      refKept_ = refTotal_ < kNoWay;
      refState_ = refKept_ ? kRefValid : kRefNone;
      return;
    }
  }
  for (const int32_t c : refCells_) columnOf_[c] = -1;
  refCells_ = cells_;
  columnSeen_.assign(n, 0);
  columnMark_ = 0;
  cost_.assign(static_cast<size_t>(n) * n, 0);
  for (int32_t j = 0; j < n; ++j) {
    columnOf_[cells_[j]] = j;
    for (int32_t r = 0; r < goals_; ++r) cost_[static_cast<size_t>(r) * n + j] = CostOf(r, cells_[j]);
  }
  Assign(cost_, n, n, ref_);
  refTotal_ = RealTotal(cost_, goals_, n, ref_);
  refKept_ = refTotal_ < kNoWay;
  refState_ = refKept_ ? kRefValid : kRefNone;
}

int32_t PlainSearch::ChildBound(int32_t movedFrom, int32_t moved) {
  const int32_t n = blocks_;
  const int32_t j = columnOf_[movedFrom];
  column_.assign(n, 0);
  for (int32_t r = 0; r < goals_; ++r) column_[r] = CostOf(r, moved);
  for (int32_t r = 0; r < n; ++r) std::swap(cost_[static_cast<size_t>(r) * n + j], column_[r]);
  // (The rest of the scratch is made anew by the phase.)
  work_.u = ref_.u;
  work_.v = ref_.v;
  work_.p = ref_.p;
  const int32_t total = Reassign(cost_, goals_, n, j + 1, work_);
  for (int32_t r = 0; r < n; ++r) std::swap(cost_[static_cast<size_t>(r) * n + j], column_[r]);
  return total;
}

int32_t PlainSearch::WholeBound(int32_t movedFrom, int32_t moved) {
  // The blocks as they are after the move.
  wholeCells_ = cells_;
  for (int32_t& c : wholeCells_) {
    if (c == movedFrom) c = moved;
  }
  const int32_t rows = goals_, cols = static_cast<int32_t>(wholeCells_.size());
  if (rows > cols) return kNoWay;
  std::vector<int32_t>& cost = column_;
  cost.assign(static_cast<size_t>(rows) * cols, 0);
  for (int32_t r = 0; r < rows; ++r) {
    bool any = false;
    for (int32_t c = 0; c < cols; ++c) {
      const int32_t v = CostOf(r, wholeCells_[c]);
      cost[static_cast<size_t>(r) * cols + c] = v;
      any = any || v < kNoWay;
    }
    if (!any) return kNoWay;  // a goal no block can ever reach
  }
  return Assign(cost, rows, cols, work_);
}

bool PlainSearch::BlockedOnAxis(int32_t cell, int32_t axis) {
  // axis 0: left and right; 1: up and down.
  const int32_t x = cell % kGridSize, y = cell / kGridSize;
  const int32_t dx = axis == 0 ? 1 : 0, dy = axis == 0 ? 0 : 1;
  if (!InGrid(x - dx, y - dy) || !InGrid(x + dx, y + dy)) return false;
  const int32_t a = CellIndex(x - dx, y - dy), b = CellIndex(x + dx, y + dy);
  auto wall = [&](int32_t c) { return RowsHave(freezeWall_, c) || board_.Wall(c); };
  if (wall(a) || wall(b)) return true;
  // With no block to spare, a block pushed onto a cell from which it can
  // reach no goal makes the state dead: as good as a wall.
  if (board_.noSpare && RowsHave(board_.plain, a) && RowsHave(board_.plain, b) && board_.IsDead(a) &&
      board_.IsDead(b)) {
    return true;
  }
  if (FreezeBlock(a) && Frozen(a)) return true;
  if (FreezeBlock(b) && Frozen(b)) return true;
  return false;
}

bool PlainSearch::Frozen(int32_t cell) {
  // While its neighbours are looked at, the block counts as a wall: a set of
  // blocks each held on both axes by walls and the others can never move,
  // since none of them can move first.
  RowsPut(freezeWall_, cell);
  const bool frozen = BlockedOnAxis(cell, 0) && BlockedOnAxis(cell, 1);
  RowsTake(freezeWall_, cell);
  if (frozen) frozenFound_.push_back(cell);
  return frozen;
}

bool PlainSearch::FrozenDead(int32_t cell) {
  if (!FreezeBlock(cell)) return false;
  frozenFound_.clear();
  if (!Frozen(cell)) return false;
  // A frozen block on a goal keeps it covered; off a goal it serves nothing.
  std::sort(frozenFound_.begin(), frozenFound_.end());
  frozenFound_.erase(std::unique(frozenFound_.begin(), frozenFound_.end()), frozenFound_.end());
  int32_t lost = 0;
  for (const int32_t c : frozenFound_) {
    if (!board_.IsGoal(c)) ++lost;
  }
  return blocks_ - lost < goals_;
}

size_t PlainSearch::MemoryAhead() const {
  const size_t more = mostChildren_ + childrenNow_;
  // The queue's lists grow by doubling and leave the old ones to the heap:
  // counted twice. What the heap keeps besides (the corrals' findings,
  // scratch) is under a sixty-fourth of the table and a few megabytes.
  const size_t table = table_->MemoryAfter(more);
  return table + table / 64 + (size_t{4} << 20) + 2 * (more * 8 + queue_.MemoryBytes()) + board_.MemoryBytes() +
         (cost_.capacity() + column_.capacity() + columnOf_.capacity()) * sizeof(int32_t) +
         (candidates_.capacity() * sizeof(Candidate) + pending_.capacity() * sizeof(Pending) + keys_.capacity());
}

bool PlainSearch::LimitsReached(bool inExpansion) {
  auto stop = [this](int32_t code, const char* limit) {
    stop_ = true;
    stopCode_ = code;
    stopLimit_ = limit;
    return true;
  };
  const char* limit = "";
  if (const int32_t code = CommonLimitReached(options_, start_, expanded_, inExpansion, &limit)) {
    return stop(code, limit);
  }
  if (options_.maxMemory > 0 && MemoryAhead() > static_cast<size_t>(options_.maxMemory)) {
    // No room for a doubled index: the one there is fills further first.
    if (!table_->HoldIndex() || MemoryAhead() > static_cast<size_t>(options_.maxMemory)) {
      return stop(kSolveGaveUp, "--max-memory");
    }
  }
  return false;
}

bool PlainSearch::WalkLine(int32_t from, int32_t to, const PlainRows& blocks, std::string* letters) {
  // The shortest walk, breadth-first over the cells with the way back kept.
  std::vector<int32_t> back(kGridCells, -1);
  std::vector<int32_t> queue{from};
  back[from] = from;
  for (size_t head = 0; head < queue.size() && back[to] < 0; ++head) {
    const int32_t c = queue[head];
    for (int32_t d = 0; d < 4; ++d) {
      const int32_t x = c % kGridSize + kPlainDx[d], y = c / kGridSize + kPlainDy[d];
      if (!InGrid(x, y)) continue;
      const int32_t n = CellIndex(x, y);
      if (back[n] >= 0 || RowsHave(blocks, n) || !RowsHave(board_.enter[d], n)) continue;
      back[n] = c;
      queue.push_back(n);
    }
  }
  if (back[to] < 0) return false;
  std::string reversed;
  int32_t at = to;
  while (at != from) {
    const int32_t before = back[at];
    for (int32_t d = 0; d < 4; ++d) {
      if (kPlainStep[d] == at - before) reversed.push_back(kLetters[d]);
    }
    at = before;
  }
  letters->append(reversed.rbegin(), reversed.rend());
  return true;
}

bool PlainSearch::Reconstruct(uint32_t goal, std::string* line) {
  std::vector<uint32_t> path;
  for (uint32_t id = goal; table_->Node(id).run != 0; id = table_->Node(id).parent) path.push_back(id);
  std::reverse(path.begin(), path.end());
  PlainRows blocks = {};
  for (const uint16_t c : board_.startBlocks) RowsPut(blocks, c);
  int32_t player = board_.startPlayer;
  line->clear();
  auto push = [&](int32_t from, int32_t dir) {
    if (!WalkLine(player, from, blocks, line)) return false;
    const int32_t step = kPlainStep[dir];
    line->push_back(kLetters[dir]);
    RowsTake(blocks, from + step);
    RowsPut(blocks, from + 2 * step);
    player = from + step;
    return true;
  };
  for (const uint32_t id : path) {
    const PlainNode& n = table_->Node(id);
    if (n.macro != 0) {
      // Onto the goal room's entrance, then its path to the next goal,
      // the room filled as the move began.
      const GoalRoom& room = rooms_[n.macro - 1];
      size_t k = 0;
      for (const int32_t g : room.order) k += RowsHave(blocks, g) ? 1 : 0;
      if (!push(n.from, n.dir) || k >= room.order.size()) return false;
      for (const PlainPush& p : room.paths[n.dir][k]) {
        if (!push(p.cell, p.dir)) return false;
      }
      continue;
    }
    if (!push(n.from, n.dir)) return false;
    for (int32_t k = 1; k < n.run; ++k) {
      if (!push(player, n.dir)) return false;
    }
  }
  return true;
}

bool PlainSearch::Replay(const std::string& line, uint32_t goal, SolveResult* result) {
  // Through the rules, as play will take it.
  engine_->Start();
  int32_t steps = 0, pushes = 0;
  for (const char c : line) {
    int32_t d = 0;
    while (kLetters[d] != c) ++d;
    const int32_t took = engine_->RunLetter(kPlainDx[d], kPlainDy[d]);
    if (took != 1) return false;
    steps += took;
    pushes += engine_->Pushes();
  }
  if (!engine_->Cleared()) return false;
  result->moves = line;
  result->stepLetters = line;
  result->steps = steps;
  result->pushes = pushes;
  const int32_t counted = table_->Node(goal).g;
  if (mode_ == kSteps && steps != counted) return false;
  if (mode_ == kPushes && pushes != counted) return false;
  return true;
}

int32_t PlainSearch::Run(SolveResult* result) {
  result->setupSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // The start.
  for (int32_t y = board_.lo; y <= board_.hi; ++y) RowOf(rows_, y) = 0;
  cells_.assign(board_.startBlocks.begin(), board_.startBlocks.end());
  for (const int32_t c : cells_) RowsPut(rows_, c);
  FreeRows();
  player_ = regionKeys_ ? RegionOf(board_.startPlayer) : board_.startPlayer;
  PutKey(key_.data(), 0, player_);
  uint64_t hash = PlayerHash(player_);
  onGoal_ = 0;
  for (int32_t k = 0; k < blocks_; ++k) {
    if (bits_) {
      PutBit(key_.data(), cells_[k], true);
    } else {
      PutKey(key_.data(), k + 1, cells_[k]);
    }
    hash ^= BlockHash(cells_[k]);
    if (board_.IsGoal(cells_[k])) ++onGoal_;
  }
  result->code = kSolveUnsolvable;
  uint32_t found = PlainTable::kNone;
  int32_t h = 0;
  if (onGoal_ == goals_ || !Dead(player_, -1, -1, &h)) {
    const uint32_t root = table_->Insert(key_.data(), hash);
    PlainNode& n = table_->Node(root);
    n.parent = PlainTable::kNone;
    n.h = static_cast<uint16_t>(std::min(h, 65535));
    if (onGoal_ == goals_) n.flags |= kPlainGoal;
    Push(root);
  }
  while (true) {
    uint32_t id = 0;
    size_t first = 0, second = 0;
    if (!queue_.Pop(&id, &first, &second)) break;
    // The next one's record is asked for while this one is expanded.
    if (const uint32_t next = queue_.Next(); next != PlainTable::kNone) table_->PrefetchNode(next);
    const PlainNode& n = table_->Node(id);
    if ((n.flags & kPlainExpanded) != 0 || Priority(n) != first || Second(n) != second) continue;
    if ((n.flags & kPlainGoal) != 0) {
      found = id;
      break;
    }
    if (LimitsReached(false)) break;
    if ((n.flags & kPlainLazy) != 0) {
      if (!Evaluate(id)) continue;
      if (Priority(n) != first || Second(n) != second) {
        decoded_ = PlainTable::kNone;
        Push(id);
        continue;
      }
    }
    childrenNow_ = 0;
    // Where threads share one processor, the search runs in short slices.
    if ((expanded_ & 15) == 0) PlatformThreadSlice();
    Expand(id);
    mostChildren_ = std::max(mostChildren_, childrenNow_);
    childrenNow_ = 0;
    if (stop_) break;
    if (options_.progress != nullptr) options_.progress->store(expanded_);
  }
  if (stop_) {
    result->code = stopCode_;
    result->limit = stopLimit_;
  }
  result->states = expanded_;
  result->settledStates = expanded_;
  result->storedStates = static_cast<int64_t>(table_->Size());
  result->memoryBytes = static_cast<int64_t>(table_->MemoryBytes());
  result->prunedDeadCells = stats_.deadCells;
  result->prunedFreeze = stats_.freeze;
  result->prunedCorral = stats_.corral;
  result->prunedBipartite = stats_.bipartite;
  if (found != PlainTable::kNone) {
    std::string line;
    if (!Reconstruct(found, &line) || !Replay(line, found, result)) {
      result->code = kSolveInternalError;
      result->message = "the line found does not replay as it was searched";
    } else {
      result->code = kSolveSolved;
      result->optimal = mode_ != kQuick;
    }
  }
  result->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  return result->code;
}

int32_t RunPlainSearch(const Stage& loaded, const SolveOptions& options, bool fromPlay, SolveResult* result) {
  if (options.noBounds || options.noShortcuts || !MayBePlainStage(loaded)) return kPlainNotPlain;
  try {
    auto search = std::make_unique<PlainSearch>(options, !options.noMacros);
    if (!search->Prepare(loaded, fromPlay)) return kPlainNotPlain;
    *result = SolveResult{};
    const int32_t code = search->Run(result);
    if (code != kSolveUnsolvable || !search->UsedMoves()) return code;
    // A tunnel or a goal room may have passed by the one line there is:
    // searched again without, within what is left of the limits.
    SolveOptions again = options;
    if (again.maxSeconds > 0) again.maxSeconds = std::max(again.maxSeconds - result->seconds, 1e-3);
    if (again.maxStates > 0) again.maxStates = std::max<int64_t>(again.maxStates - result->states, 1);
    const SolveResult first = *result;
    search = std::make_unique<PlainSearch>(again, false);
    search->Prepare(loaded, fromPlay);
    *result = SolveResult{};
    search->Run(result);
    result->states += first.states;
    result->settledStates += first.settledStates;
    result->seconds += first.seconds;
    return result->code;
  } catch (const std::bad_alloc&) {
    *result = SolveResult{};
    result->code = kSolveGaveUp;
    result->limit = "--max-memory";
    result->message = "out of memory";
    return result->code;
  }
}
