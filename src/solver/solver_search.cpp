// The search over states at idle frames' direction reads.
//
// A state where nothing moves (settled) is expanded by a breadth-first walk
// over the cells the character reaches without changing anything, then one
// step from such a cell that does something (a push, a step off cracked ice
// or a bridge, a push the rules might refuse). Walking costs its steps, so
// the character's cell stays in the state: only cells a push or a rule step
// ends on become states, never the cells walked over.
//
// A state where blocks still move, slide, fly, sink or ride (transient) is
// expanded letter by letter: U D L R (a refused one waits a frame and costs
// no step) and '.', which waits until nothing moves.
//
// When the stage has arrow blocks, the time of the slow animation decides
// where a pushed arrow block goes. Every state then carries the set of clocks
// it is reached at (a run of clocks one frame apart, or every clock from some
// point on where the character can stand and wait by walking into a wall),
// and a push of an arrow block splits that set by the arrow's direction.
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <new>
#include <numeric>
#include <unordered_map>

#include "play/tile_codes.h"
#include "play/tile_rules.h"
#include "solver/plain_search.h"
#include "solver/search_limits.h"
#include "solver/solver.h"
#include "solver/solver_bounds.h"
#include "solver/solver_engine.h"
#include "solver/solver_layout.h"
#include "solver/solver_search.h"
#include "solver/state_table.h"
#include "system/platform_thread.h"

namespace {

constexpr int32_t kDx[4] = {0, 0, -1, 1};
constexpr int32_t kDy[4] = {-1, 1, 0, 0};
constexpr char kLetters[5] = {'U', 'D', 'L', 'R', '.'};
constexpr uint8_t kWaitLetter = 4;
constexpr size_t kQuickWeight = 256;
constexpr uint8_t kCourseEnd = 5;  // a timed move that ends as the blocks come to rest
constexpr uint64_t kUnboundedKey = 1ULL << 40;

// What one step from a cell does in a settled state.
enum StepKind { kStepRefused, kStepInert, kStepAction };

// When one run stands for a whole set of clocks.
constexpr int32_t kHoldsAtAnyClock = 0;  // nothing in it hung on the time
constexpr int32_t kHoldsWithinTurn = 1;  // no arrow block flew (a push hangs only on the turn)

struct ClockSet {
  int64_t lo = 0;
  int64_t span = 0;  // kUnboundedTurns: every later clock too
  bool Unbounded() const { return span == kUnboundedTurns; }
};

}  // namespace

class SolverSearch {
 public:
  SolverSearch(const Stage& loaded, const SolveOptions& options, bool fromPlay) : options_(options) {
    // The limits count the set-up too.
    start_ = std::chrono::steady_clock::now();
    BuildLayout(loaded, options.speed, fromPlay, &layout_);
    engine_ = std::make_unique<SolverEngine>(layout_);
    BuildBits();
    bounds_ = std::make_unique<SolverBounds>(layout_);
    bounds_->SetReuse(!options.noReuse);
    table_.KeepClocks(layout_.hasArrows);
    // Not where arrow blocks turn: there the time the walk takes decides
    // where a pushed arrow block goes. Nor past one-way floors: there a
    // region's least cell may reach less than the character's own cell (a
    // floor let it out of a room it cannot go back to), and a walk from it
    // would miss pushes.
    bool oneWay = false;
    for (const uint16_t cell : layout_.liveCells) {
      const uint8_t g = layout_.base->groundTiles[cell];
      oneWay = oneWay || (g >= kGroundOneWayUp && g <= kGroundOneWayLeft);
    }
    regionStates_ = (options.any || options.pushes) && !layout_.hasArrows && !oneWay;
    cycleUnits_ = std::lcm(static_cast<int64_t>(layout_.speed), static_cast<int64_t>(kSlowCycle));
  }

  int32_t Run(SolveResult* result);

 private:
  // Clock sets.
  uint64_t ClockKey(const ClockSet& c) const {
    if (!layout_.hasArrows) return 0;
    if (c.Unbounded()) return kUnboundedKey;
    return static_cast<uint64_t>(c.lo % kSlowCycle) | (static_cast<uint64_t>(c.span) << 12);
  }
  int32_t WaitMask(int32_t cell);
  void AppendKey(uint64_t key) {
    for (int32_t k = 0; k < 8; ++k) packed_.push_back(static_cast<uint8_t>(key >> (8 * k)));
  }
  // The packed state of a node, without its clock key.
  size_t StateLength(uint32_t id) const { return table_.Node(id).length - (layout_.hasArrows ? 8 : 0); }
  ClockSet ClockOf(uint32_t id) {
    if (!layout_.hasArrows) return ClockSet{};
    const NodeClock& c = table_.Clock(id);
    return ClockSet{c.lo, c.span};
  }
  ClockSet Closure(const ClockSet& c, int32_t mask) const;

  StepKind KindOfStep(int32_t cell, int32_t d);
  bool LiveArrowAt(int32_t cell) const;

  // The engine's state as a child of `parent`.
  void AddChild(uint32_t parent, int32_t g, const ClockSet& clock, int64_t delta, uint8_t kind, int32_t cell,
                uint8_t letter, uint8_t layer);
  // The state in packed_ as a child of `parent`.
  void AddPacked(uint32_t parent, int32_t g, const ClockSet& arrived, uint8_t kind, int32_t cell, uint8_t letter,
                 uint8_t layer, bool settled, bool goal);
  // Whether some arrow block of the state in packed_ may still be pushed or
  // land.
  bool PackedClockMatters();
  // The child of a push that only moves the block one cell, added without
  // the engine; false when the push is not so plain.
  bool PlainPush(uint32_t parent, int32_t cell, int32_t d, int32_t walked);
  void Push(uint32_t id);
  // A*'s g + h; a quick line weighs the bound more (best-first toward the
  // nearest-looking clear, the steps so far still counted a little).
  size_t Priority(const SearchNode& n) const {
    return options_.any ? static_cast<size_t>(n.h) * kQuickWeight + std::min<size_t>(n.g, kQuickWeight - 1)
                        : static_cast<size_t>(n.g + n.h);
  }

  void Expand(uint32_t id);
  void ExpandSettled(uint32_t id);
  void ExpandTransient(uint32_t id);
  // A state where blocks move on a course of their own: the character's
  // walks and waits meanwhile searched frame by frame in one go, states made
  // only of the steps that may matter to the blocks. False when the course
  // is not the blocks' own (the character already holds or stops one) or
  // never ends.
  bool ExpandTimed(uint32_t id);
  // A step from `cell` onto `target` that the blocks' course cannot notice.
  bool Deferrable(int32_t cell, int32_t target, int32_t d);
  // `frames`: the idle frames' reads of the blocks' course; `limit`: the
  // walk goes on to there (after the course's end, the blocks at rest).
  template <typename OnStep>
  void TimedWalk(int32_t from, int64_t frames, int64_t limit, OnStep onStep);
  // The state of the blocks' course at `frame` (at rest after its end), the
  // character on `player`, the clock `shift` later than the course's.
  void LoadFrame(int64_t frame, int32_t player, int64_t shift);
  int64_t FrameClock(int64_t frame) const;
  // Nothing the character can reach before the blocks rest (`frames` on)
  // touches them: the zone the engine marked on the wait.
  bool Isolated(int32_t player, int64_t frames);
  // Runs `letter` (0..3, or kWaitLetter for '.') from `bytes` at every clock
  // of `clock`, with the character first put on `cell` (-1: where it is),
  // and adds each outcome as a child.
  void Transition(uint32_t parent, const ClockSet& clock, int32_t cell, int32_t walked, uint8_t letter, uint8_t kind,
                  uint8_t layer);
  // One run of the letter at clock `at`; its outcome is added as a child
  // reached at `at` .. `at` + span frames, unless `holds` finds that the
  // outcome may differ over those clocks (then false, nothing added).
  bool RunOnce(uint32_t parent, int64_t at, int64_t span, int32_t cell, int32_t walked, uint8_t letter, uint8_t kind,
               uint8_t layer, int32_t holds);
  void LoadNode(uint32_t id, int64_t clock) { engine_->Load(table_.Bytes(id), StateLength(id), clock); }

  // Region walk on the loaded state: distances from `from` in two layers
  // (layer 1: a cell where the character can wait was passed), each cell's
  // way back kept for the line.
  void Walk(int32_t from, bool twoLayers);
  // The same walk's steps that do something (candidates_), on bit-boards of
  // the cells, where no arrow block turns and nothing moves: StateBits first
  // takes the state's blocks and changed grounds.
  using RowBits = std::array<uint64_t, kGridSize>;
  void BuildBits();
  bool FastWalkApplies() const;
  void StateBits(const uint8_t* packed);
  void FastWalk(int32_t from);
  // The least cell of the character's region, by the fast walk.
  int32_t FastRegionOf(int32_t cell, const uint8_t* packed);

  // The line to a goal.
  bool Reconstruct(uint32_t goal, std::string* line, std::string* stepLetters);
  bool ReplayFrom(size_t index, const std::vector<uint32_t>& path, int64_t clock, int32_t player, std::string* line);
  bool PathTo(int32_t from, int32_t to, int32_t layer, std::string* letters, int32_t* waitCell, size_t* waitAt);
  // The letters of the time-indexed walk from the loaded state to `cell` at
  // `frame` (refused steps for the waits).
  bool TimedPath(int32_t from, int32_t cell, int64_t frame, std::string* letters);

  // Whether a limit ends the search (then stopCode_ and stopLimit_ say
  // which); `inExpansion`: checked between the children of one expansion,
  // where a large stage spends long on each.
  bool LimitsReached(bool inExpansion = false);
  // The bytes the search would hold at most after its next expansion.
  size_t MemoryAhead() const;
  // The least cell of the character's walking region on the loaded state.
  int32_t RegionOf(int32_t cell) {
    Walk(cell, false);
    int32_t least = cell;
    for (const auto& r : reached_) least = std::min(least, r.first);
    return least;
  }

  const SolveOptions& options_;
  SolverLayout layout_;
  std::unique_ptr<SolverEngine> engine_;
  std::unique_ptr<SolverBounds> bounds_;
  StateTable table_;
  std::vector<std::vector<uint32_t>> buckets_;
  size_t current_ = 0;
  int64_t expanded_ = 0;
  int64_t cycleUnits_ = kSlowCycle;
  std::vector<uint8_t> packed_;
  int64_t expandedSettled_ = 0;
  // For the limits: states put on the queue, the most children one expansion
  // has made and the longest state met (what the next expansion may add).
  int64_t queued_ = 0;
  size_t mostChildren_ = 64, childrenNow_ = 0, longestState_ = 0;
  bool stop_ = false;
  int32_t pushedTo_ = -1;  // the cell PlainPush moved a block to, for the next AddPacked
  int32_t stopCode_ = kSolveUnsolvable;
  std::string stopLimit_;
  int32_t lineSteps_ = 0;   // steps of the line being replayed
  int32_t linePushes_ = 0;  // and its pushes
  // A state where nothing moves keeps the least cell of the character's
  // region rather than its cell: walking costs nothing that is counted
  // (fewest pushes), or the exact count does not matter (a quick line);
  // never on arrow stages.
  bool regionStates_ = false;
  // What a move costs: its steps (walk and step), or its pushes.
  int32_t Cost(int32_t walked, int32_t steps, int32_t pushes) const {
    return options_.pushes ? pushes : walked + steps;
  }
  std::chrono::steady_clock::time_point start_;

  // Walk scratch.
  // Per layer, per cell: the walk that reached it (stamp), its distance, and
  // the cell before (-1 at the start) with that cell's layer; together, so a
  // visit touches one place.
  struct WalkCell {
    int32_t stamp = 0;
    int32_t dist = 0;
    int32_t from = -1;
    uint8_t fromLayer = 0;
  };
  std::vector<WalkCell> walk_[2];
  // Bit-boards, a word per row: cells the character may enter going each
  // way and cells a step off breaks, at the start; the same for the state
  // being walked with its blocks taken out, its blocks, and the walk's
  // distances, one set of rows minY..maxY after the other.
  RowBits enterBits_[4] = {}, breakBits_ = {};
  RowBits freeBits_[4] = {}, stateBreaks_ = {}, occBits_ = {}, visitedBits_ = {};
  // The walk's rows of one distance and of the next, beside a row of
  // nothing at each end; all zero between walks.
  std::array<uint64_t, kGridSize + 2> levelRows_[2] = {};
  int32_t stamp_ = 0;
  std::vector<std::pair<int32_t, int32_t>> reached_;  // (cell, layer) in visiting order
  std::vector<std::pair<int32_t, int32_t>> level_, nextLevel_, waits_;
  // The steps that do something from the cells the walk reached.
  struct Candidate {
    int32_t cell, dir, layer, dist;
  };
  std::vector<Candidate> candidates_, expandList_;
  // The time-indexed walk: the blocks' course, one packed state per frame,
  // and the walk's nodes (letter 0..3 a step, 4 + d a wait by a refused d).
  static constexpr int64_t kTimedFrames = 4096;
  struct TimedNode {
    int32_t cell;
    int64_t frame;
    int32_t cost, parent;
    uint8_t letter;
  };
  std::vector<uint8_t> timedStates_;
  std::vector<uint32_t> timedOffsets_;
  std::vector<int64_t> timedClocks_;
  std::function<void(int64_t)> loader_;  // when set, puts the engine where a move begins
  bool timedShortcuts_ = false;          // the walk may leave for after the wait what the blocks cannot notice
  std::vector<TimedNode> timedNodes_;
  std::vector<std::vector<int32_t>> timedRing_;
  std::vector<int32_t> timedSlot_;
  uint32_t childFrame_ = 0;  // the frame AddChild gives the next child
};

bool SolverSearch::LiveArrowAt(int32_t cell) const {
  const Stage& s = engine_->Work();
  return IsArrowBlock(s.objectTiles[cell]) && !IsGoalOrPit(s.groundTiles[cell]);
}

StepKind SolverSearch::KindOfStep(int32_t cell, int32_t d) {
  const Stage& s = engine_->Work();
  const int32_t tx = cell % kGridSize + kDx[d], ty = cell / kGridSize + kDy[d];
  if (!InGrid(tx, ty)) return kStepRefused;
  const int32_t target = CellIndex(tx, ty);
  if (s.objectTiles[target] == 0) {
    // An empty cell: the ground alone decides, as the rules taught the engine.
    if (!engine_->MayEnter(s.groundTiles[target], d)) return kStepRefused;
    return engine_->BreaksBehind(s.groundTiles[cell]) ? kStepAction : kStepInert;
  }
  const uint8_t o = s.objectTiles[target];
  if (s.moverCount == 0 && o != kObjectMagnet && !IsArrowBlock(o)) {
    // A plain push with nothing moving: the grounds decide, and the cell
    // beyond.
    if (!engine_->MayEnter(s.groundTiles[target], d)) return kStepRefused;
    const int32_t bx = tx + kDx[d], by = ty + kDy[d];
    if (!InGrid(bx, by)) return kStepRefused;
    const int32_t beyond = CellIndex(bx, by);
    if (s.objectTiles[beyond] != 0 || !engine_->PushesOnto(s.groundTiles[beyond])) return kStepRefused;
    return kStepAction;
  }
  if (engine_->Refused(cell, kDx[d], kDy[d])) {
    // A refusal against an arrow block depends on the arrow's turn: the
    // push is tried by the simulation.
    if (layout_.hasArrows && LiveArrowAt(target)) return kStepAction;
    return kStepRefused;
  }
  return kStepAction;
}

int32_t SolverSearch::WaitMask(int32_t cell) {
  // Bit r: with the arrows turned r times from the start, some step from the
  // cell is refused, so the character can stand there and let a frame pass.
  Stage& s = const_cast<Stage&>(engine_->Work());
  const int32_t turnsNow = ArrowTurnsAt(engine_->Clock());
  const int32_t x = cell % kGridSize, y = cell / kGridSize;
  int32_t mask = 0;
  for (int32_t d = 0; d < 4; ++d) {
    const int32_t tx = x + kDx[d], ty = y + kDy[d];
    const bool arrow = layout_.hasArrows && InGrid(tx, ty) && LiveArrowAt(CellIndex(tx, ty));
    if (!arrow) {
      if (engine_->Refused(cell, kDx[d], kDy[d])) return 15;
      continue;
    }
    const int32_t t = CellIndex(tx, ty);
    const uint8_t actual = s.objectTiles[t];
    for (int32_t r = 0; r < 4; ++r) {
      s.objectTiles[t] = TurnArrow(actual, r - turnsNow);
      if (engine_->Refused(cell, kDx[d], kDy[d])) mask |= 1 << r;
    }
    s.objectTiles[t] = actual;
  }
  return mask;
}

ClockSet SolverSearch::Closure(const ClockSet& c, int32_t mask) const {
  if (!layout_.hasArrows || c.Unbounded() || mask == 0) return c;
  if (mask == 15) return ClockSet{c.lo, kUnboundedTurns};
  int64_t u = c.lo + c.span * layout_.speed;
  while ((mask & (1 << ArrowTurnsAt(u))) != 0) u += layout_.speed;
  return ClockSet{c.lo, (u - c.lo) / layout_.speed};
}

void SolverSearch::Push(uint32_t id) {
  const SearchNode& n = table_.Node(id);
  const size_t f = Priority(n);
  if (f >= buckets_.size()) buckets_.resize(f + 1);
  buckets_[f].push_back(id);
  ++queued_;
  if (f < current_) current_ = f;
}

void SolverSearch::AddChild(uint32_t parent, int32_t g, const ClockSet& arrived, int64_t delta, uint8_t kind,
                            int32_t cell, uint8_t letter, uint8_t layer) {
  (void)delta;
  const bool goal = engine_->Cleared();
  const bool settled = engine_->Settled();
  ClockSet clock = arrived;
  // While nothing moves but the clock (the character holding a block on a
  // belt, too), standing there and refusing steps lets any time pass that
  // the refusals allow.
  if (layout_.hasArrows && (settled || engine_->StandsStill())) {
    const Stage& s = engine_->Work();
    clock = Closure(arrived, WaitMask(CellIndex(s.playerX, s.playerY)));
  }
  engine_->Pack(&packed_);
  if (regionStates_ && settled) {
    // A quick line needs no exact character cell: any cell of the same region
    // leads on alike.
    const int32_t region = RegionOf(CellIndex(engine_->Work().playerX, engine_->Work().playerY));
    packed_[0] = static_cast<uint8_t>(region & 0xFF);
    packed_[1] = static_cast<uint8_t>(region >> 8);
  }
  AddPacked(parent, g, clock, kind, cell, letter, layer, settled, goal);
}

bool SolverSearch::PackedClockMatters() {
  // An arrow block on a goal can be pushed off it and turn with the time
  // again, so only one that no rule can ever reach again (where nothing
  // moves) leaves the time out; while blocks move, any arrow block keeps it.
  const uint8_t* p = packed_.data();
  const bool settled = PackedMovers(p) == 0 && PackedFlyers(p) == 0;
  const std::vector<uint8_t>* relevant = settled ? &bounds_->RelevantCells(PackedPlayer(p)) : nullptr;
  const uint8_t* q = p + kPackedHeader;
  for (int32_t i = 0; i < PackedObjects(p); ++i, q += kPackedObject) {
    const int32_t cell = q[0] | (q[1] << 8);
    if (IsArrowBlock(q[2]) && (relevant == nullptr || (*relevant)[cell] != 0)) return true;
  }
  q += static_cast<size_t>(PackedGrounds(p)) * kPackedGround + static_cast<size_t>(PackedMovers(p)) * kPackedMover;
  for (int32_t i = 0; i < PackedFlyers(p); ++i, q += kPackedFlyer) {
    if (IsArrowBlock(q[11])) return true;
  }
  return false;
}

void SolverSearch::AddPacked(uint32_t parent, int32_t g, const ClockSet& arrived, uint8_t kind, int32_t cell,
                             uint8_t letter, uint8_t layer, bool settled, bool goal) {
  const int32_t moved = pushedTo_;
  pushedTo_ = -1;
  if (stop_) return;
  // On a large stage each bound takes long: the limits are looked at
  // between the children too.
  if (++childrenNow_ % 8 == 0 && PackedObjects(packed_.data()) > 32 && LimitsReached(true)) return;
  if (settled && !options_.noBounds) bounds_->Canonicalize(&packed_);
  longestState_ = std::max(longestState_, packed_.size() + 8);
  const size_t stateLength = packed_.size();
  // Once no arrow block is left that a rule could still push or land, the
  // time no longer changes anything: every clock leads on alike.
  const ClockSet clock = layout_.hasArrows && !PackedClockMatters() ? ClockSet{arrived.lo, kUnboundedTurns} : arrived;
  if (layout_.hasArrows) {
    // The clock key goes with the bytes.
    if (!clock.Unbounded()) {
      // Reached at every clock already for no more steps: nothing new.
      AppendKey(kUnboundedKey);
      const uint32_t other = table_.Find(packed_.data(), packed_.size(), HashState(packed_.data(), packed_.size()));
      if (other != StateTable::kNone && table_.Node(other).g <= g) return;
      packed_.resize(stateLength);
    }
    AppendKey(ClockKey(clock));
  }
  const uint64_t hash = HashState(packed_.data(), packed_.size());
  uint32_t id = table_.Find(packed_.data(), packed_.size(), hash);
  if (id != StateTable::kNone && table_.Node(id).g <= g) return;
  // A state met before keeps its bound; a new one gets one (or none at all).
  int32_t h = 0;
  if (id != StateTable::kNone) {
    h = table_.Node(id).h;
  } else if (!goal) {
    h = options_.noBounds ? bounds_->Quick(packed_.data()) : bounds_->Estimate(packed_.data(), settled, moved);
    if (h == kBoundDead) return;
  }
  if (!goal && !settled && parent != StateTable::kNone) {
    // The parent's bound less the steps since still holds.
    const SearchNode& p = table_.Node(parent);
    h = std::max(h, p.h - (g - p.g));
  }
  if (id == StateTable::kNone) id = table_.Insert(packed_.data(), packed_.size(), hash);
  (void)stateLength;
  SearchNode& n = table_.Node(id);
  n.parent = parent;
  n.g = g;
  n.h = static_cast<uint16_t>(std::min(h, 65535));
  if (layout_.hasArrows) table_.Clock(id) = NodeClock{clock.lo, clock.span};
  n.kind = kind;
  n.cell = static_cast<uint16_t>(cell < 0 ? 0 : cell);
  n.letter = letter;
  n.layer = layer;
  n.settled = settled;
  n.goal = goal;
  n.expanded = false;
  n.frame = childFrame_;
  Push(id);
}

bool SolverSearch::PlainPush(uint32_t parent, int32_t cell, int32_t d, int32_t walked) {
  // A block pushed from plain footing onto a cell where it simply settles,
  // with nothing else moving: the step ends with the block one cell on and
  // the character in its place, as the rules would have it after the step's
  // frames. Worked out here without running them.
  const Stage& s = engine_->Work();
  if (layout_.hasArrows || options_.noShortcuts || s.moverCount != 0 || s.flyerCount != 0) {
    return false;
  }
  if (engine_->BreaksBehind(s.groundTiles[cell])) return false;
  const int32_t tx = cell % kGridSize + kDx[d], ty = cell / kGridSize + kDy[d];
  const int32_t dx = tx + kDx[d], dy = ty + kDy[d];
  if (!InGrid(dx, dy)) return false;
  const int32_t from = CellIndex(tx, ty), to = CellIndex(dx, dy);
  if (s.objectTiles[to] != 0 || !engine_->SettlesOn(s.groundTiles[to]) || layout_.warpFrom[to]) return false;
  const uint8_t o = s.objectTiles[from];
  if (IsArrowBlock(o) && !IsGoalOrPit(s.groundTiles[from])) return false;
  // Onto a cell from which it reaches no target, with no block to spare:
  // no state to make.
  if (!options_.noBounds && bounds_->DeadPush(to, o, from)) return true;
  const uint8_t* p = table_.Bytes(parent);
  const size_t length = StateLength(parent);
  packed_.assign(p, p + length);
  packed_[0] = static_cast<uint8_t>(from & 0xFF);
  packed_[1] = static_cast<uint8_t>(from >> 8);
  // The object list stays in cell order: take the block out, put it in at
  // its new cell.
  const int32_t objects = PackedObjects(p);
  uint8_t* list = packed_.data() + kPackedHeader;
  int32_t at = -1;
  for (int32_t i = 0; i < objects; ++i) {
    if ((list[i * kPackedObject] | (list[i * kPackedObject + 1] << 8)) == from) at = i;
  }
  if (at < 0) return false;
  const uint8_t code = list[at * kPackedObject + 2];
  std::memmove(list + at * kPackedObject, list + (at + 1) * kPackedObject,
               static_cast<size_t>(objects - 1 - at) * kPackedObject);
  int32_t put = 0;
  while (put < objects - 1 && (list[put * kPackedObject] | (list[put * kPackedObject + 1] << 8)) < to) ++put;
  std::memmove(list + (put + 1) * kPackedObject, list + put * kPackedObject,
               static_cast<size_t>(objects - 1 - put) * kPackedObject);
  list[put * kPackedObject] = static_cast<uint8_t>(to & 0xFF);
  list[put * kPackedObject + 1] = static_cast<uint8_t>(to >> 8);
  list[put * kPackedObject + 2] = code;
  if (regionStates_) {
    const int32_t region = FastRegionOf(from, packed_.data());
    packed_[0] = static_cast<uint8_t>(region & 0xFF);
    packed_[1] = static_cast<uint8_t>(region >> 8);
  }
  const int32_t g = table_.Node(parent).g + Cost(walked, 1, 1);
  pushedTo_ = to;
  AddPacked(parent, g, ClockSet{}, kMoveWalkAndStep, cell, static_cast<uint8_t>(d), 0, true,
            bounds_->PackedCleared(packed_.data()));
  return true;
}

bool SolverSearch::RunOnce(uint32_t parent, int64_t at, int64_t span, int32_t cell, int32_t walked, uint8_t letter,
                           uint8_t kind, uint8_t layer, int32_t holds) {
  const int32_t pg = table_.Node(parent).g;
  if (loader_) {
    loader_(at);
  } else {
    LoadNode(parent, at - static_cast<int64_t>(walked) * layout_.stepUnits);
    if (cell >= 0) engine_->SetPlayer(cell, at);
  }
  int32_t steps = 0, pushes = 0;
  if (letter == kWaitLetter) {
    if (engine_->RunWait() == SolverEngine::kWaitEndless) return true;
  } else {
    steps = engine_->RunLetter(kDx[letter], kDy[letter]);
    pushes = engine_->Pushes();
  }
  if (span != 0) {
    if (holds == kHoldsAtAnyClock && engine_->TimeSensitive()) return false;
    if (holds == kHoldsWithinTurn && engine_->FlyerSensitive()) return false;
  }
  // A refused step from a settled state only lets time pass, which the
  // state's clocks already hold (a refused step while blocks move is a wait
  // of one frame, a move of its own).
  if (steps == 0 && kind == kMoveWalkAndStep) return true;
  AddChild(parent, pg + Cost(walked, steps, pushes), ClockSet{engine_->Clock(), span}, engine_->Clock() - at, kind,
           cell, letter, layer);
  return true;
}

void SolverSearch::Transition(uint32_t parent, const ClockSet& clock, int32_t cell, int32_t walked, uint8_t letter,
                              uint8_t kind, uint8_t layer) {
  if (!layout_.hasArrows) {
    RunOnce(parent, clock.lo, 0, cell, walked, letter, kind, layer, kHoldsAtAnyClock);
    return;
  }
  const int64_t n = layout_.speed;
  if (!clock.Unbounded() &&
      RunOnce(parent, clock.lo, clock.span, cell, walked, letter, kind, layer, kHoldsAtAnyClock)) {
    return;
  }
  if (clock.Unbounded()) {
    // Probe: when the clock does not matter, one run stands for them all.
    if (RunOnce(parent, clock.lo, kUnboundedTurns, cell, walked, letter, kind, layer, kHoldsAtAnyClock)) return;
  }
  // The clocks to try: the set's own, or for an open set every clock over a
  // whole cycle of turns from the next turn on (the turn under way comes
  // round again in full).
  int64_t first = clock.lo, last = clock.lo + clock.span * n;
  if (clock.Unbounded()) {
    const int64_t turnEnd = ((clock.lo - 1) / kSlowPeriod + 1) * kSlowPeriod;
    first = clock.lo + ((turnEnd + 1 - clock.lo + n - 1) / n) * n;
    last = first + cycleUnits_ - n;
  }
  int64_t u = first;
  while (u <= last) {
    // Only the arrow's direction at the push matters while no arrow block
    // flies: one run per turn, else clock by clock.
    const int32_t turn = ArrowTurnsAt(u);
    int64_t end = u;
    while (end + n <= last && ArrowTurnsAt(end + n) == turn) end += n;
    if (!RunOnce(parent, u, (end - u) / n, cell, walked, letter, kind, layer, kHoldsWithinTurn)) {
      for (int64_t v = u; v <= end; v += n) RunOnce(parent, v, 0, cell, walked, letter, kind, layer, kHoldsAtAnyClock);
    }
    u = end + n;
  }
}

void SolverSearch::Walk(int32_t from, bool twoLayers) {
  ++stamp_;
  reached_.clear();
  candidates_.clear();
  const int32_t layers = twoLayers ? 2 : 1;
  for (int32_t l = 0; l < layers; ++l) {
    if (walk_[l].empty()) walk_[l].assign(kGridCells, WalkCell{});
  }
  // Breadth-first, one distance after the other; the free layer change
  // (waiting costs no step) joins the distance it is made at.
  std::vector<std::pair<int32_t, int32_t>>& level = level_;
  std::vector<std::pair<int32_t, int32_t>>& next = nextLevel_;
  level.clear();
  next.clear();
  auto visit = [&](std::vector<std::pair<int32_t, int32_t>>& into, int32_t cell, int32_t layer, int32_t d, int32_t prev,
                   int32_t prevLayer) {
    WalkCell& w = walk_[layer][cell];
    if (w.stamp == stamp_) return;
    w = WalkCell{stamp_, d, prev, static_cast<uint8_t>(prevLayer)};
    into.emplace_back(cell, layer);
  };
  visit(level, from, 0, 0, -1, 0);
  const Stage& s = engine_->Work();
  for (int32_t d = 0; !level.empty(); ++d) {
    for (size_t i = 0; i < level.size(); ++i) {
      const auto [cell, layer] = level[i];
      reached_.emplace_back(cell, layer);
      if (twoLayers && layer == 0 && WaitMask(cell) == 15) visit(level, cell, 1, d, cell, 0);
      const bool breaks = engine_->BreaksBehind(s.groundTiles[cell]);
      const int32_t x = cell % kGridSize, y = cell / kGridSize;
      for (int32_t k = 0; k < 4; ++k) {
        // Onto an empty cell the grounds alone decide (as KindOfStep would);
        // anything else asks KindOfStep.
        const int32_t tx = x + kDx[k], ty = y + kDy[k];
        if (!InGrid(tx, ty)) continue;
        const int32_t target = CellIndex(tx, ty);
        StepKind kind;
        if (s.objectTiles[target] == 0) {
          if (!engine_->MayEnter(s.groundTiles[target], k)) continue;
          kind = breaks ? kStepAction : kStepInert;
        } else {
          kind = KindOfStep(cell, k);
        }
        if (kind == kStepAction) {
          candidates_.push_back({cell, k, layer, d});
        } else if (kind == kStepInert && !breaks) {
          visit(next, target, layer, d + 1, cell, layer);
        }
      }
    }
    level.swap(next);
    next.clear();
  }
}

void SolverSearch::BuildBits() {
  // The grounds as they are at the start; a state's changed grounds are
  // patched in by StateBits.
  for (auto& rows : enterBits_) rows.fill(0);
  breakBits_.fill(0);
  const Stage& b = *layout_.base;
  for (const uint16_t cell : layout_.liveCells) {
    const int32_t x = cell % kGridSize, y = cell / kGridSize;
    const uint64_t bit = uint64_t{1} << x;
    for (int32_t d = 0; d < 4; ++d) {
      if (engine_->MayEnter(b.groundTiles[cell], d)) enterBits_[d][y] |= bit;
    }
    if (engine_->BreaksBehind(b.groundTiles[cell])) breakBits_[y] |= bit;
  }
}

bool SolverSearch::FastWalkApplies() const {
  const Stage& s = engine_->Work();
  return !layout_.hasArrows && s.moverCount == 0 && s.flyerCount == 0;
}

void SolverSearch::StateBits(const uint8_t* packed) {
  const int32_t lo = layout_.minY, hi = layout_.maxY;
  for (int32_t y = lo; y <= hi; ++y) occBits_[y] = 0;
  const uint8_t* q = packed + kPackedHeader;
  for (int32_t i = 0; i < PackedObjects(packed); ++i, q += kPackedObject) {
    const int32_t cell = q[0] | (q[1] << 8);
    occBits_[cell / kGridSize] |= uint64_t{1} << (cell % kGridSize);
  }
  const Stage& s = engine_->Work();
  for (int32_t d = 0; d < 4; ++d) {
    for (int32_t y = lo; y <= hi; ++y) freeBits_[d][y] = enterBits_[d][y];
  }
  for (int32_t y = lo; y <= hi; ++y) stateBreaks_[y] = breakBits_[y];
  // Grounds a rule has changed (cracked ice broken, holes filled...).
  for (const uint16_t cell : layout_.mutableCells) {
    const int32_t x = cell % kGridSize, y = cell / kGridSize;
    const uint64_t bit = uint64_t{1} << x;
    const uint8_t g = s.groundTiles[cell];
    for (int32_t d = 0; d < 4; ++d) {
      freeBits_[d][y] = engine_->MayEnter(g, d) ? freeBits_[d][y] | bit : freeBits_[d][y] & ~bit;
    }
    stateBreaks_[y] = engine_->BreaksBehind(g) ? stateBreaks_[y] | bit : stateBreaks_[y] & ~bit;
  }
  for (int32_t d = 0; d < 4; ++d) {
    for (int32_t y = lo; y <= hi; ++y) freeBits_[d][y] &= ~occBits_[y];
  }
}

void SolverSearch::FastWalk(int32_t from) {
  // Breadth-first a whole distance at a time over the rows' words: first the
  // steps that do something from this distance's cells, in cell order, then
  // the cells a step onto a free cell reaches from them (not from those a
  // step off breaks). Only the rows the distance holds and those beside are
  // looked at.
  candidates_.clear();
  const int32_t lo = layout_.minY, hi = layout_.maxY;
  for (int32_t y = lo; y <= hi; ++y) visitedBits_[y] = 0;
  // Rows shifted by one, so that the rows beside the stage read as empty.
  uint64_t* cur = levelRows_[0].data() + 1;
  uint64_t* nxt = levelRows_[1].data() + 1;
  const int32_t fy = from / kGridSize;
  cur[fy] = uint64_t{1} << (from % kGridSize);
  visitedBits_[fy] = cur[fy];
  int32_t fLo = fy, fHi = fy;
  for (int32_t level = 0;; ++level) {
    for (int32_t y = fLo; y <= fHi; ++y) {
      const uint64_t row = cur[y];
      if (row == 0) continue;
      // A block beside the cell, or a step off a breaking cell onto one
      // that may be entered.
      const uint64_t occ = occBits_[y], up = y > lo ? occBits_[y - 1] : 0, down = y < hi ? occBits_[y + 1] : 0;
      const uint64_t near = (occ << 1) | (occ >> 1) | up | down;
      const uint64_t breaks = stateBreaks_[y];
      uint64_t stepOff = 0;
      if ((row & breaks) != 0) {
        stepOff = (freeBits_[2][y] << 1) | (freeBits_[3][y] >> 1);
        if (y > lo) stepOff |= freeBits_[0][y - 1];
        if (y < hi) stepOff |= freeBits_[1][y + 1];
        stepOff &= breaks;
      }
      for (uint64_t m = row & (near | stepOff); m != 0; m &= m - 1) {
        const int32_t x = std::countr_zero(m);
        const int32_t cell = y * kGridSize + x;
        for (int32_t d = 0; d < 4; ++d) {
          const int32_t tx = x + kDx[d], ty = y + kDy[d];
          if (tx < 0 || tx >= kGridSize || ty < lo || ty > hi) continue;
          const uint64_t tbit = uint64_t{1} << tx;
          if ((occBits_[ty] & tbit) != 0) {
            if (KindOfStep(cell, d) == kStepAction) candidates_.push_back({cell, d, 0, level});
          } else if (((breaks >> x) & 1) != 0 && (freeBits_[d][ty] & tbit) != 0) {
            candidates_.push_back({cell, d, 0, level});
          }
        }
      }
    }
    const int32_t nLo = std::max(lo, fLo - 1), nHi = std::min(hi, fHi + 1);
    int32_t newLo = hi + 1, newHi = lo - 1;
    for (int32_t y = nLo; y <= nHi; ++y) {
      const uint64_t here = cur[y] & ~stateBreaks_[y];
      const uint64_t above = cur[y - 1] & ~stateBreaks_[y - 1 < 0 ? 0 : y - 1];
      const uint64_t below = cur[y + 1] & ~stateBreaks_[y + 1 >= kGridSize ? kGridSize - 1 : y + 1];
      uint64_t n = ((here >> 1) & freeBits_[2][y]) | ((here << 1) & freeBits_[3][y]) | (above & freeBits_[1][y]) |
                   (below & freeBits_[0][y]);
      n &= ~visitedBits_[y];
      nxt[y] = n;
      if (n != 0) {
        visitedBits_[y] |= n;
        newLo = std::min(newLo, y);
        newHi = std::max(newHi, y);
      }
    }
    for (int32_t y = fLo; y <= fHi; ++y) cur[y] = 0;
    if (newHi < newLo) {
      for (int32_t y = nLo; y <= nHi; ++y) nxt[y] = 0;
      break;
    }
    for (int32_t y = nLo; y <= nHi; ++y) {
      if (y < newLo || y > newHi) nxt[y] = 0;
    }
    std::swap(cur, nxt);
    fLo = newLo;
    fHi = newHi;
  }
}

int32_t SolverSearch::FastRegionOf(int32_t cell, const uint8_t* packed) {
  StateBits(packed);
  FastWalk(cell);
  for (int32_t y = layout_.minY; y <= layout_.maxY; ++y) {
    if (visitedBits_[y] != 0) return y * kGridSize + std::countr_zero(visitedBits_[y]);
  }
  return cell;
}

void SolverSearch::ExpandSettled(uint32_t id) {
  const SearchNode node = table_.Node(id);
  const ClockSet clock = ClockOf(id);
  LoadNode(id, clock.lo);
  if (!options_.noBounds) bounds_->SetReference(table_.Bytes(id));
  const int32_t player = CellIndex(engine_->Work().playerX, engine_->Work().playerY);
  const bool twoLayers = layout_.hasArrows && !clock.Unbounded();
  if (FastWalkApplies()) {
    StateBits(table_.Bytes(id));
    FastWalk(player);
  } else {
    Walk(player, twoLayers);
  }
  std::vector<std::pair<int32_t, int32_t>>& waits = waits_;  // (cell, dist) where time passes differently
  waits.clear();
  if (layout_.hasArrows) {
    for (const auto& [cell, layer] : reached_) {
      if (layer == 0 && cell != player) {
        const int32_t mask = WaitMask(cell);
        if (mask != 0 && mask != 15) waits.emplace_back(cell, walk_[0][cell].dist);
      }
    }
  }
  bool loaded = true;  // the engine holds this state (the walk only reads it)
  // (Walks made while the children are added, to find a region, must not
  // disturb the list.)
  expandList_.swap(candidates_);
  for (const Candidate& c : expandList_) {
    // A walk that could wait on the way does better than one that could not.
    if (c.layer == 0 && twoLayers && walk_[1][c.cell].stamp == stamp_ && walk_[1][c.cell].dist == c.dist) continue;
    if (!loaded) LoadNode(id, clock.lo);
    loaded = true;
    if (PlainPush(id, c.cell, c.dir, c.dist)) continue;
    loaded = false;
    ClockSet at{clock.lo + static_cast<int64_t>(c.dist) * layout_.stepUnits, clock.span};
    if (c.layer == 1) at.span = kUnboundedTurns;
    Transition(id, at, c.cell, c.dist, static_cast<uint8_t>(c.dir), kMoveWalkAndStep, static_cast<uint8_t>(c.layer));
  }
  for (const auto& [cell, d] : waits) {
    // A cell where the character can wait only while an arrow beside it
    // points a certain way: a state of its own, so that the wait is searched.
    const ClockSet at{clock.lo + static_cast<int64_t>(d) * layout_.stepUnits, clock.span};
    LoadNode(id, clock.lo);
    engine_->SetPlayer(cell, at.lo);
    const ClockSet longer = Closure(at, WaitMask(cell));
    if (longer.Unbounded() == at.Unbounded() && longer.span == at.span) continue;
    AddChild(id, node.g + Cost(d, 0, 0), at, at.lo - clock.lo, kMoveWaitAt, cell, 0, 0);
  }
}

bool SolverSearch::Isolated(int32_t player, int64_t frames) {
  (void)player;
  return !bounds_->MayInterfere(*engine_, frames, 0);
}

int64_t SolverSearch::FrameClock(int64_t frame) const {
  const int64_t last = static_cast<int64_t>(timedClocks_.size()) - 1;
  if (frame <= last) return timedClocks_[frame];
  return timedClocks_[last] + (frame - last) * layout_.speed;  // nothing moves after the end
}

void SolverSearch::LoadFrame(int64_t frame, int32_t player, int64_t shift) {
  const int64_t last = static_cast<int64_t>(timedOffsets_.size()) - 1;
  const int64_t at = std::min(frame, last);
  const uint8_t* state = timedStates_.data() + timedOffsets_[at];
  const size_t length =
      (at < last ? timedOffsets_[at + 1] : timedStates_.size()) - static_cast<size_t>(timedOffsets_[at]);
  const int64_t clock = FrameClock(frame) + shift;
  engine_->Load(state, length, clock);
  engine_->SetPlayer(player, clock);
}

template <typename OnStep>
void SolverSearch::TimedWalk(int32_t from, int64_t frames, int64_t limit, OnStep onStep) {
  // Frame by frame, since the blocks' course is fixed while the character
  // does not touch them: cost[cell, frame] is the fewest steps to be on the
  // cell at that frame's read. A refused step waits a frame; an inert step
  // reaches its cell stepFrames later, unless a block heads for that cell
  // (or one beside it) then or later, which makes the step one that may
  // matter. Steps that may matter go to `onStep` (the state is loaded, the
  // character on its cell); walks that end after the blocks rest are walks
  // after the wait.
  timedNodes_.clear();
  const int32_t ring = layout_.stepFrames + 1;
  if (static_cast<int32_t>(timedRing_.size()) < ring) timedRing_.resize(ring);
  if (timedSlot_.size() < static_cast<size_t>(ring) * kGridCells)
    timedSlot_.assign(static_cast<size_t>(ring) * kGridCells, -1);
  for (auto& list : timedRing_) list.clear();
  auto add = [&](int32_t cell, int64_t frame, int32_t cost, int32_t parent, uint8_t letter) {
    const int32_t slot = static_cast<int32_t>(frame % ring);
    int32_t& at = timedSlot_[static_cast<size_t>(slot) * kGridCells + cell];
    if (at >= 0 && timedNodes_[at].frame == frame) {
      TimedNode& old = timedNodes_[at];
      if (old.cost <= cost) return;
      old.cost = cost;
      old.parent = parent;
      old.letter = letter;
      return;
    }
    at = static_cast<int32_t>(timedNodes_.size());
    timedNodes_.push_back(TimedNode{cell, frame, cost, parent, letter});
    timedRing_[slot].push_back(at);
  };
  add(from, 0, 0, -1, 0);
  for (int64_t t = 0; t < limit; ++t) {
    std::vector<int32_t>& list = timedRing_[t % ring];
    if (list.empty()) continue;
    LoadFrame(t, from, 0);
    for (size_t i = 0; i < list.size(); ++i) {
      const int32_t index = list[i];
      const TimedNode node = timedNodes_[index];
      if (t >= frames) {
        // On the cell as the blocks come to rest (or a step after): where the
        // line goes on from, when time matters.
        onStep(index, -1);
        continue;
      }
      int32_t refused = -1;
      for (int32_t d = 0; d < 4; ++d) {
        const StepKind kind = KindOfStep(node.cell, d);
        if (kind == kStepRefused) {
          if (refused < 0) refused = d;
          continue;
        }
        const int32_t target = node.cell + kDx[d] + kDy[d] * kGridSize;
        const int64_t arrive = t + layout_.stepFrames;
        if (kind == kStepInert && engine_->HotUntil(target) < arrive) {
          if (arrive < limit) add(target, arrive, node.cost + 1, index, static_cast<uint8_t>(d));
          continue;
        }
        if (timedShortcuts_ && kind == kStepAction && engine_->HotUntil(target) < arrive &&
            Deferrable(node.cell, target, d)) {
          continue;
        }
        engine_->SetPlayer(node.cell, FrameClock(t));
        if (onStep(index, d)) LoadFrame(t, from, 0);
      }
      if (refused >= 0 && t + 1 < limit) add(node.cell, t + 1, node.cost, index, static_cast<uint8_t>(4 + refused));
    }
    // The slots of this frame are free again.
    for (const int32_t index : list)
      timedSlot_[static_cast<size_t>(t % ring) * kGridCells + timedNodes_[index].cell] = -1;
    list.clear();
  }
}

bool SolverSearch::Deferrable(int32_t cell, int32_t target, int32_t d) {
  // A step that changes something only away from the blocks' course does the
  // same after they rest: breaking cracked ice or a bridge off their way, or
  // pushing a block still at rest whose every way keeps clear of them.
  const Stage& s = engine_->Work();
  if (engine_->BreaksBehind(s.groundTiles[cell]) && engine_->InZone(cell)) return false;
  const uint8_t o = s.objectTiles[target];
  if (o == 0) return true;
  for (int32_t i = 0; i < s.moverCount; ++i) {
    if (InGrid(s.movers[i].fromX, s.movers[i].fromY) && CellIndex(s.movers[i].fromX, s.movers[i].fromY) == target) {
      return false;
    }
  }
  return !bounds_->PushMayTouchZone(*engine_, o, target, d);
}

bool SolverSearch::ExpandTimed(uint32_t id) {
  const SearchNode node = table_.Node(id);
  const ClockSet clock = ClockOf(id);
  LoadNode(id, clock.lo);
  const Stage& s = engine_->Work();
  const int32_t player = CellIndex(s.playerX, s.playerY);
  const SolverEngine::WaitEnd end = engine_->RunAbsent(kTimedFrames, &timedStates_, &timedOffsets_, &timedClocks_);
  // The character standing here already changes what the blocks do, the
  // blocks never rest, or an arrow block flies (its landing turns hang on
  // the clock): frame by frame as play goes.
  if (end == SolverEngine::kWaitEndless || engine_->HotUntil(player) >= 1 || engine_->FlyerSensitive()) return false;
  const int64_t frames = static_cast<int64_t>(timedOffsets_.size()) - 1;
  const int64_t base = timedClocks_[0];
  auto clockAt = [&](int64_t frame) { return ClockSet{clock.lo + FrameClock(frame) - base, clock.span}; };
  if (end == SolverEngine::kWaitCleared) {
    // A '.' ends on the first clear: nothing does better for no step.
    LoadFrame(engine_->ClearedAt(), player, 0);
    AddChild(id, node.g, clockAt(engine_->ClearedAt()), 0, kMoveLetter, -1, kWaitLetter, 0);
    return true;
  }
  LoadFrame(frames, player, 0);
  // A '.' waits to the end only when no block is left on a belt. Then, where
  // time does not matter, every line from here that does nothing the blocks
  // notice does as well after it, for the same steps. Otherwise the walk
  // goes on past the end of the course.
  const bool dotEnds = !engine_->Moving();
  if (dotEnds) AddChild(id, node.g, clockAt(frames), 0, kMoveLetter, -1, kWaitLetter, 0);
  // Where the time turns arrow blocks, leaving a step for after the wait
  // still loses nothing when the character, the blocks at rest, can stand
  // and wait as long as it likes: any turn comes round again.
  timedShortcuts_ = dotEnds && (!layout_.hasArrows || WaitMask(player) == 15);
  LoadFrame(0, player, 0);
  if (timedShortcuts_ && !bounds_->MayInterfere(*engine_, frames, 0)) return true;
  const int64_t limit = timedShortcuts_ ? frames : frames + layout_.stepFrames;
  TimedWalk(player, frames, limit, [&](int32_t index, int32_t d) {
    const TimedNode at = timedNodes_[index];
    childFrame_ = static_cast<uint32_t>(at.frame);
    if (d < 0) {
      // The blocks have come to rest while the character walked.
      LoadFrame(at.frame, at.cell, clock.lo - base);
      AddChild(id, node.g + Cost(at.cost, 0, 0), clockAt(at.frame), 0, kMoveTimed, at.cell, kCourseEnd, 0);
    } else if (!layout_.hasArrows) {
      const int32_t steps = engine_->RunLetter(kDx[d], kDy[d]);
      AddChild(id, node.g + Cost(at.cost, steps, engine_->Pushes()), ClockSet{}, 0, kMoveTimed, at.cell,
               static_cast<uint8_t>(d), 0);
    } else {
      loader_ = [&](int64_t u) { LoadFrame(at.frame, at.cell, u - FrameClock(at.frame)); };
      Transition(id, clockAt(at.frame), at.cell, at.cost, static_cast<uint8_t>(d), kMoveTimed, 0);
      loader_ = nullptr;
    }
    childFrame_ = 0;
    return true;
  });
  return true;
}

void SolverSearch::ExpandTransient(uint32_t id) {
  const SearchNode node = table_.Node(id);
  const ClockSet clock = ClockOf(id);
  if (ExpandTimed(id)) return;
  if (!layout_.hasArrows) {
    // Wait first: when nothing the character can do before the blocks rest
    // touches them, every line from here does as well after the wait, which
    // costs no step; then the wait is the only move worth searching.
    LoadNode(id, clock.lo);
    const Stage& s = engine_->Work();
    const int32_t player = CellIndex(s.playerX, s.playerY);
    const SolverEngine::WaitEnd end = engine_->RunWait(true);
    const int64_t frames = engine_->Frames();
    if (end != SolverEngine::kWaitEndless) {
      AddChild(id, node.g, ClockSet{engine_->Clock(), 0}, engine_->Clock() - clock.lo, kMoveLetter, -1, kWaitLetter, 0);
      LoadNode(id, clock.lo);
      if (Isolated(player, frames)) return;
    }
  }
  bool waited = false;
  for (uint8_t k = 0; k < 4; ++k) {
    LoadNode(id, clock.lo);
    const Stage& s = engine_->Work();
    const int32_t cell = CellIndex(s.playerX, s.playerY);
    // Every refused letter lets the same frame pass: one of them is enough,
    // unless an arrow block decides it.
    const int32_t tx = s.playerX + kDx[k], ty = s.playerY + kDy[k];
    const bool arrow = layout_.hasArrows && InGrid(tx, ty) && LiveArrowAt(CellIndex(tx, ty));
    if (!arrow && engine_->Refused(cell, kDx[k], kDy[k])) {
      if (waited) continue;
      waited = true;
    }
    Transition(id, clock, -1, 0, k, kMoveLetter, 0);
  }
  if (layout_.hasArrows) Transition(id, clock, -1, 0, kWaitLetter, kMoveLetter, 0);
}

void SolverSearch::Expand(uint32_t id) {
  table_.Node(id).expanded = true;
  ++expanded_;
  if (table_.Node(id).settled) {
    ++expandedSettled_;
    ExpandSettled(id);
  } else {
    ExpandTransient(id);
  }
}

bool SolverSearch::PathTo(int32_t from, int32_t to, int32_t layer, std::string* letters, int32_t* waitCell,
                          size_t* waitAt) {
  Walk(from, layer == 1);
  if (walk_[layer][to].stamp != stamp_) return false;
  // Back from the end to the start; the layer switch is the cell waited on.
  std::string reversed;
  int32_t cell = to, l = layer;
  *waitCell = -1;
  size_t afterWait = 0;
  while (!(cell == from && l == 0)) {
    const int32_t prev = walk_[l][cell].from;
    const int32_t prevLayer = walk_[l][cell].fromLayer;
    if (prev == cell) {
      *waitCell = cell;
      afterWait = reversed.size();
    } else {
      const int32_t dx = cell % kGridSize - prev % kGridSize, dy = cell / kGridSize - prev / kGridSize;
      for (int32_t k = 0; k < 4; ++k) {
        if (kDx[k] == dx && kDy[k] == dy) reversed.push_back(kLetters[k]);
      }
    }
    cell = prev;
    l = prevLayer;
  }
  letters->assign(reversed.rbegin(), reversed.rend());
  *waitAt = letters->size() - afterWait;
  return true;
}

namespace {

int32_t LetterIndex(char c) {
  for (int32_t k = 0; k < 5; ++k) {
    if (kLetters[k] == c) return k;
  }
  return -1;
}

// Whether clock `u` is one of the set's, the turns of the slow animation
// being all that tells clocks apart.
bool InClockSet(int64_t u, int64_t lo, int64_t span, int32_t speed) {
  if (span == kUnboundedTurns) return true;
  for (int64_t j = 0; j <= span; ++j) {
    if ((((u - lo - j * speed) % kSlowCycle) + kSlowCycle) % kSlowCycle == 0) return true;
  }
  return false;
}

}  // namespace

bool SolverSearch::ReplayFrom(size_t index, const std::vector<uint32_t>& path, int64_t clock, int32_t player,
                              std::string* line) {
  if (index + 1 >= path.size()) return true;
  // Each move is replayed on the state as the search kept it (what it left
  // out cannot matter to the move), with the character where the line put
  // it and at the line's clock.
  const uint32_t nodeId = path[index], childId = path[index + 1];
  const SearchNode& child = table_.Node(childId);
  const SearchNode& node = table_.Node(nodeId);
  std::vector<uint8_t> here(table_.Bytes(nodeId), table_.Bytes(nodeId) + StateLength(nodeId));
  auto loadHere = [&]() {
    engine_->Load(here.data(), here.size(), clock);
    engine_->SetPlayer(player, clock);
  };
  loadHere();

  std::string walk;
  int32_t waitCell = -1;
  size_t waitAt = 0;
  if (child.kind == kMoveTimed) {
    if (!TimedPath(player, child.cell, child.frame, &walk)) return false;
  } else if (child.kind != kMoveLetter) {
    if (!PathTo(player, child.cell, static_cast<int32_t>(child.layer), &walk, &waitCell, &waitAt)) return false;
    if (waitCell < 0 && layout_.hasArrows && node.settled) {
      waitCell = player;
      waitAt = 0;
    }
  }
  const int64_t tries =
      layout_.hasArrows && waitCell >= 0 ? cycleUnits_ / layout_.speed + kSlowCycle / layout_.speed + 2 : 1;
  for (int64_t waits = 0; waits < tries; ++waits) {
    loadHere();
    std::string letters;
    int32_t steps = 0, pushes = 0;
    bool ok = true;
    auto run = [&](char c) {
      const int32_t k = LetterIndex(c);
      if (k == 4) {
        if (engine_->RunWait() == SolverEngine::kWaitEndless) ok = false;
      } else {
        steps += engine_->RunLetter(kDx[k], kDy[k]);
        pushes += engine_->Pushes();
      }
      letters.push_back(c);
    };
    for (size_t i = 0; i <= walk.size() && ok; ++i) {
      if (static_cast<int32_t>(i) == static_cast<int32_t>(waitAt) && waitCell >= 0) {
        for (int64_t w = 0; w < waits && ok; ++w) {
          // Any step the rules refuse here lets one frame pass.
          const Stage& now = engine_->Work();
          const int32_t at = CellIndex(now.playerX, now.playerY);
          int32_t refused = -1;
          for (int32_t k = 0; k < 4 && refused < 0; ++k) {
            if (engine_->Refused(at, kDx[k], kDy[k])) refused = k;
          }
          if (refused < 0) {
            ok = false;
          } else {
            run(kLetters[refused]);
          }
        }
      }
      if (i < walk.size() && ok) run(walk[i]);
    }
    if (!ok) break;  // more waiting cannot help once a wait is impossible
    if (child.kind != kMoveWaitAt && child.letter != kCourseEnd) run(kLetters[child.letter]);
    if (!ok) continue;
    const Stage& after = engine_->Work();
    const int32_t nextPlayer = CellIndex(after.playerX, after.playerY);
    std::vector<uint8_t> got;
    engine_->Pack(&got);
    if (regionStates_ && engine_->Settled()) {
      const int32_t region = RegionOf(nextPlayer);
      got[0] = static_cast<uint8_t>(region & 0xFF);
      got[1] = static_cast<uint8_t>(region >> 8);
    }
    if (engine_->Settled() && !options_.noBounds) bounds_->Canonicalize(&got);
    const uint8_t* want = table_.Bytes(childId);
    if (got.size() != StateLength(childId) || std::memcmp(got.data(), want, got.size()) != 0) continue;
    if (layout_.hasArrows) {
      const NodeClock& c = table_.Clock(childId);
      if (!InClockSet(engine_->Clock(), c.lo, c.span, layout_.speed)) continue;
    }
    const size_t mark = line->size();
    line->append(letters);
    lineSteps_ += steps;
    linePushes_ += pushes;
    if (ReplayFrom(index + 1, path, engine_->Clock(), nextPlayer, line)) return true;
    lineSteps_ -= steps;
    linePushes_ -= pushes;
    line->resize(mark);
  }
  return false;
}

bool SolverSearch::TimedPath(int32_t from, int32_t cell, int64_t frame, std::string* letters) {
  if (engine_->RunAbsent(kTimedFrames, &timedStates_, &timedOffsets_, &timedClocks_) == SolverEngine::kWaitEndless) {
    return false;
  }
  const int64_t frames = static_cast<int64_t>(timedOffsets_.size()) - 1;
  LoadFrame(frames, from, 0);
  timedShortcuts_ = !engine_->Moving() && (!layout_.hasArrows || WaitMask(from) == 15);
  const int64_t limit = timedShortcuts_ ? frames : frames + layout_.stepFrames;
  int32_t found = -1;
  TimedWalk(from, frames, limit, [&](int32_t index, int32_t) {
    const TimedNode& at = timedNodes_[index];
    if (at.cell == cell && at.frame == frame && found < 0) found = index;
    return false;
  });
  if (found < 0) return false;
  std::string reversed;
  for (int32_t at = found; timedNodes_[at].parent >= 0; at = timedNodes_[at].parent) {
    const uint8_t l = timedNodes_[at].letter;
    reversed.push_back(kLetters[l < 4 ? l : l - 4]);
  }
  letters->assign(reversed.rbegin(), reversed.rend());
  return true;
}

bool SolverSearch::Reconstruct(uint32_t goal, std::string* line, std::string* stepLetters) {
  std::vector<uint32_t> path;
  for (uint32_t id = goal;; id = table_.Node(id).parent) {
    path.push_back(id);
    if (table_.Node(id).kind == kMoveRoot) break;
  }
  std::reverse(path.begin(), path.end());
  engine_->Start();
  line->clear();
  lineSteps_ = 0;
  linePushes_ = 0;
  const Stage& s = engine_->Work();
  if (!ReplayFrom(0, path, engine_->Clock(), CellIndex(s.playerX, s.playerY), line)) return false;
  // And the whole line once more from the true start, as play will take it.
  engine_->Start();
  int32_t steps = 0;
  stepLetters->clear();
  for (const char c : *line) {
    const int32_t k = LetterIndex(c);
    if (k == 4) {
      if (engine_->RunWait() == SolverEngine::kWaitEndless) return false;
    } else {
      const int32_t took = engine_->RunLetter(kDx[k], kDy[k]);
      if (took > 0) stepLetters->push_back(c);
      steps += took;
    }
  }
  if (engine_->Moving() && engine_->RunWait() == SolverEngine::kWaitEndless && !engine_->Cleared()) return false;
  return engine_->Cleared() && steps == lineSteps_;
}

size_t SolverSearch::MemoryAhead() const {
  // Each queue entry is four bytes in a vector that may have doubled.
  const size_t more = mostChildren_ + childrenNow_;
  return table_.MemoryAfter(more, more * longestState_) + static_cast<size_t>(queued_ + more) * 8 +
         bounds_->MemoryBytes() + engine_->MemoryBytes() +
         (timedStates_.capacity() + timedOffsets_.capacity() * 4 + timedClocks_.capacity() * 8) +
         timedNodes_.capacity() * sizeof(TimedNode) + timedSlot_.capacity() * 4 +
         (walk_[0].capacity() + walk_[1].capacity()) * sizeof(WalkCell);
}

bool SolverSearch::LimitsReached(bool inExpansion) {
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
    return stop(kSolveGaveUp, "--max-memory");
  }
  return false;
}

int32_t SolverSearch::Run(SolveResult* result) {
  result->setupSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  engine_->Start();
  AddChild(StateTable::kNone, 0, ClockSet{engine_->Clock(), 0}, 0, kMoveRoot, -1, 0, 0);
  result->code = kSolveUnsolvable;
  uint32_t found = StateTable::kNone;
  while (found == StateTable::kNone) {
    while (current_ < buckets_.size() && buckets_[current_].empty()) ++current_;
    if (current_ >= buckets_.size()) break;
    const uint32_t id = buckets_[current_].back();
    buckets_[current_].pop_back();
    SearchNode& n = table_.Node(id);
    const size_t f = Priority(n);
    if (n.expanded || f != current_) continue;
    if (n.goal) {
      found = id;
      break;
    }
    if (LimitsReached()) break;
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
  result->settledStates = expandedSettled_;
  result->storedStates = static_cast<int64_t>(table_.Size());
  result->memoryBytes = static_cast<int64_t>(table_.MemoryBytes());
  const PruneStats& pruned = bounds_->Stats();
  result->prunedDeadCells = pruned.deadCells;
  result->prunedFreeze = pruned.freeze;
  result->prunedCorral = pruned.corral;
  result->prunedBipartite = pruned.bipartite;
  if (found != StateTable::kNone) {
    std::string line;
    if (!Reconstruct(found, &line, &result->stepLetters)) {
      result->code = kSolveInternalError;
      result->message = "the line found does not replay as it was searched";
    } else {
      result->code = kSolveSolved;
      const int32_t cost = options_.pushes ? linePushes_ : lineSteps_;
      if (!options_.any && cost != table_.Node(found).g) {
        result->code = kSolveInternalError;
        result->message = "the line found takes " + std::to_string(cost) + (options_.pushes ? " pushes" : " steps") +
                          ", not " + std::to_string(table_.Node(found).g) + " as searched";
      }
      result->moves = line;
      result->steps = lineSteps_;
      result->pushes = linePushes_;
      result->optimal = !options_.any;
    }
  }
  result->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  return result->code;
}

int32_t RunSolverSearch(const Stage& loaded, const SolveOptions& options, bool fromPlay, SolveResult* result) {
  // Stages where a push is all that ever moves a block have a search of
  // their own.
  if (const int32_t plain = RunPlainSearch(loaded, options, fromPlay, result); plain != kPlainNotPlain) return plain;
  try {
    SolverSearch search(loaded, options, fromPlay);
    return search.Run(result);
  } catch (const std::bad_alloc&) {
    // The machine had less memory to give than the budget allowed: the
    // search ends as if it had reached its budget, and the caller goes on.
    *result = SolveResult{};
    result->code = kSolveGaveUp;
    result->limit = "--max-memory";
    result->message = "out of memory";
    return result->code;
  }
}
