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
#include <chrono>
#include <cstring>
#include <deque>
#include <numeric>
#include <unordered_map>

#include "play/tile_codes.h"
#include "play/tile_rules.h"
#include "solver/solver.h"
#include "solver/solver_bounds.h"
#include "solver/solver_engine.h"
#include "solver/solver_layout.h"
#include "solver/solver_search.h"
#include "solver/solver_services.h"
#include "solver/state_table.h"

namespace {

constexpr int32_t kDx[4] = {0, 0, -1, 1};
constexpr int32_t kDy[4] = {-1, 1, 0, 0};
constexpr char kLetters[5] = {'U', 'D', 'L', 'R', '.'};
constexpr uint8_t kWaitLetter = 4;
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
  SolverSearch(const Stage& loaded, const SolveOptions& options) : options_(options) {
    BuildLayout(loaded, options.speed, &layout_);
    engine_ = std::make_unique<SolverEngine>(layout_);
    bounds_ = std::make_unique<SolverBounds>(layout_);
    table_.KeepClocks(layout_.hasArrows);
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
  void AddPacked(uint32_t parent, int32_t g, const ClockSet& clock, uint8_t kind, int32_t cell, uint8_t letter,
                 uint8_t layer, bool settled, bool goal);
  // The child of a push that only moves the block one cell, added without
  // the engine; false when the push is not so plain.
  bool PlainPush(uint32_t parent, int32_t cell, int32_t d, int32_t walked);
  void Push(uint32_t id);

  void Expand(uint32_t id);
  void ExpandSettled(uint32_t id);
  void ExpandTransient(uint32_t id);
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
  // (layer 1: a cell where the character can wait was passed).
  void Walk(int32_t from, bool twoLayers);

  // The line to a goal.
  bool Reconstruct(uint32_t goal, std::string* line);
  bool ReplayFrom(size_t index, const std::vector<uint32_t>& path, int64_t clock, std::string* line);
  bool PathTo(int32_t from, int32_t to, int32_t layer, std::string* letters, int32_t* waitCell, size_t* waitAt);

  bool LimitsReached(SolveResult* result);
  // The least cell of the character's walking region on the loaded state.
  int32_t RegionOf(int32_t cell) {
    Walk(cell, false);
    int32_t least = cell;
    for (const auto& r : reached_) least = std::min(least, r.first);
    return least;
  }

  // The rules run with the search's own services from the first look at the
  // stage to the last replay.
  ScopedSolverServices services_;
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
  int32_t lineSteps_ = 0;  // steps of the line being replayed
  std::chrono::steady_clock::time_point start_;

  // Walk scratch.
  std::vector<int32_t> dist_[2];
  std::vector<int32_t> from_[2];  // previous cell (-1 at the start), layer switch kept in fromLayer_
  std::vector<uint8_t> fromLayer_[2];
  std::vector<int32_t> visitStamp_[2];
  int32_t stamp_ = 0;
  std::vector<std::pair<int32_t, int32_t>> reached_;  // (cell, layer) in visiting order
  std::vector<std::pair<int32_t, int32_t>> level_, nextLevel_, waits_;
  // The steps that do something from the cells the walk reached.
  struct Candidate {
    int32_t cell, dir, layer, dist;
  };
  std::vector<Candidate> candidates_, expandList_;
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
  const size_t f = options_.any ? static_cast<size_t>(n.h) : static_cast<size_t>(n.g + n.h);
  if (f >= buckets_.size()) buckets_.resize(f + 1);
  buckets_[f].push_back(id);
  if (f < current_) current_ = f;
}

void SolverSearch::AddChild(uint32_t parent, int32_t g, const ClockSet& arrived, int64_t delta, uint8_t kind,
                            int32_t cell, uint8_t letter, uint8_t layer) {
  (void)delta;
  const bool goal = engine_->Cleared();
  const bool settled = engine_->Settled();
  ClockSet clock = arrived;
  if (settled && layout_.hasArrows) {
    const Stage& s = engine_->Work();
    clock = Closure(arrived, WaitMask(CellIndex(s.playerX, s.playerY)));
  }
  engine_->Pack(&packed_);
  if (options_.any && settled) {
    // A quick line needs no exact character cell: any cell of the same region
    // leads on alike.
    const int32_t region = RegionOf(CellIndex(engine_->Work().playerX, engine_->Work().playerY));
    packed_[0] = static_cast<uint8_t>(region & 0xFF);
    packed_[1] = static_cast<uint8_t>(region >> 8);
  }
  AddPacked(parent, g, clock, kind, cell, letter, layer, settled, goal);
}

void SolverSearch::AddPacked(uint32_t parent, int32_t g, const ClockSet& clock, uint8_t kind, int32_t cell,
                             uint8_t letter, uint8_t layer, bool settled, bool goal) {
  const size_t stateLength = packed_.size();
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
    h = options_.noBounds ? bounds_->Quick(packed_.data()) : bounds_->Estimate(packed_.data(), settled);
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
  Push(id);
}

bool SolverSearch::PlainPush(uint32_t parent, int32_t cell, int32_t d, int32_t walked) {
  // A block pushed from plain footing onto a cell where it simply settles,
  // with nothing else moving: the step ends with the block one cell on and
  // the character in its place, as the rules would have it after the step's
  // frames. Worked out here without running them.
  const Stage& s = engine_->Work();
  if (layout_.hasArrows || options_.any || options_.noShortcuts || s.moverCount != 0 || s.flyerCount != 0) {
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
  const int32_t g = table_.Node(parent).g + walked + 1;
  AddPacked(parent, g, ClockSet{}, kMoveWalkAndStep, cell, static_cast<uint8_t>(d), 0, true,
            bounds_->PackedCleared(packed_.data()));
  return true;
}

bool SolverSearch::RunOnce(uint32_t parent, int64_t at, int64_t span, int32_t cell, int32_t walked, uint8_t letter,
                           uint8_t kind, uint8_t layer, int32_t holds) {
  const int32_t pg = table_.Node(parent).g;
  LoadNode(parent, at - static_cast<int64_t>(walked) * layout_.stepUnits);
  if (cell >= 0) engine_->SetPlayer(cell, at);
  int32_t steps = 0;
  if (letter == kWaitLetter) {
    if (engine_->RunWait() == SolverEngine::kWaitEndless) return true;
  } else {
    steps = engine_->RunLetter(kDx[letter], kDy[letter]);
  }
  if (span != 0) {
    if (holds == kHoldsAtAnyClock && engine_->TimeSensitive()) return false;
    if (holds == kHoldsWithinTurn && engine_->FlyerSensitive()) return false;
  }
  // A refused step from a settled state only lets time pass, which the
  // state's clocks already hold.
  if (steps == 0 && kind == kMoveWalkAndStep) return true;
  AddChild(parent, pg + walked + steps, ClockSet{engine_->Clock(), span}, engine_->Clock() - at, kind, cell, letter,
           layer);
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
    if (visitStamp_[l].empty()) {
      visitStamp_[l].assign(kGridCells, 0);
      dist_[l].assign(kGridCells, 0);
      from_[l].assign(kGridCells, -1);
      fromLayer_[l].assign(kGridCells, 0);
    }
  }
  // Breadth-first, one distance after the other; the free layer change
  // (waiting costs no step) joins the distance it is made at.
  std::vector<std::pair<int32_t, int32_t>>& level = level_;
  std::vector<std::pair<int32_t, int32_t>>& next = nextLevel_;
  level.clear();
  next.clear();
  auto visit = [&](std::vector<std::pair<int32_t, int32_t>>& into, int32_t cell, int32_t layer, int32_t d, int32_t prev,
                   int32_t prevLayer) {
    if (visitStamp_[layer][cell] == stamp_) return;
    visitStamp_[layer][cell] = stamp_;
    dist_[layer][cell] = d;
    from_[layer][cell] = prev;
    fromLayer_[layer][cell] = static_cast<uint8_t>(prevLayer);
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
        const StepKind kind = KindOfStep(cell, k);
        if (kind == kStepAction) {
          candidates_.push_back({cell, k, layer, d});
        } else if (kind == kStepInert && !breaks) {
          visit(next, CellIndex(x + kDx[k], y + kDy[k]), layer, d + 1, cell, layer);
        }
      }
    }
    level.swap(next);
    next.clear();
  }
}

void SolverSearch::ExpandSettled(uint32_t id) {
  const SearchNode node = table_.Node(id);
  const ClockSet clock = ClockOf(id);
  LoadNode(id, clock.lo);
  const int32_t player = CellIndex(engine_->Work().playerX, engine_->Work().playerY);
  const bool twoLayers = layout_.hasArrows && !clock.Unbounded();
  Walk(player, twoLayers);
  std::vector<std::pair<int32_t, int32_t>>& waits = waits_;  // (cell, dist) where time passes differently
  waits.clear();
  if (layout_.hasArrows) {
    for (const auto& [cell, layer] : reached_) {
      if (layer == 0 && cell != player) {
        const int32_t mask = WaitMask(cell);
        if (mask != 0 && mask != 15) waits.emplace_back(cell, dist_[0][cell]);
      }
    }
  }
  bool loaded = true;  // the engine holds this state (the walk only reads it)
  // (Walks made while the children are added, to find a region, must not
  // disturb the list.)
  expandList_.swap(candidates_);
  for (const Candidate& c : expandList_) {
    // A walk that could wait on the way does better than one that could not.
    if (c.layer == 0 && twoLayers && visitStamp_[1][c.cell] == stamp_ && dist_[1][c.cell] == c.dist) continue;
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
    AddChild(id, node.g + d, at, at.lo - clock.lo, kMoveWaitAt, cell, 0, 0);
  }
}

bool SolverSearch::Isolated(int32_t player, int64_t frames) {
  (void)player;
  return !bounds_->MayInterfere(*engine_, frames, 0);
}

void SolverSearch::ExpandTransient(uint32_t id) {
  const SearchNode node = table_.Node(id);
  const ClockSet clock = ClockOf(id);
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
  if (visitStamp_[layer][to] != stamp_) return false;
  // Back from the end to the start; the layer switch is the cell waited on.
  std::string reversed;
  int32_t cell = to, l = layer;
  *waitCell = -1;
  size_t afterWait = 0;
  while (!(cell == from && l == 0)) {
    const int32_t prev = from_[l][cell];
    const int32_t prevLayer = fromLayer_[l][cell];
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

bool SolverSearch::ReplayFrom(size_t index, const std::vector<uint32_t>& path, int64_t clock, std::string* line) {
  if (index + 1 >= path.size()) return true;
  std::vector<uint8_t> here;
  engine_->Pack(&here);
  const int64_t hereClock = engine_->Clock();
  const SearchNode& child = table_.Node(path[index + 1]);
  const SearchNode& node = table_.Node(path[index]);
  const Stage& s = engine_->Work();
  const int32_t player = CellIndex(s.playerX, s.playerY);
  (void)clock;

  std::string walk;
  int32_t waitCell = -1;
  size_t waitAt = 0;
  if (child.kind != kMoveLetter) {
    if (!PathTo(player, child.cell, child.layer, &walk, &waitCell, &waitAt)) return false;
    if (waitCell < 0 && layout_.hasArrows && node.settled) {
      waitCell = player;
      waitAt = 0;
    }
  }
  const int64_t tries =
      layout_.hasArrows && waitCell >= 0 ? cycleUnits_ / layout_.speed + kSlowCycle / layout_.speed + 2 : 1;
  for (int64_t waits = 0; waits < tries; ++waits) {
    engine_->Load(here.data(), here.size(), hereClock);
    std::string letters;
    int32_t steps = 0;
    bool ok = true;
    auto run = [&](char c) {
      const int32_t k = LetterIndex(c);
      if (k == 4) {
        if (engine_->RunWait() == SolverEngine::kWaitEndless) ok = false;
      } else {
        steps += engine_->RunLetter(kDx[k], kDy[k]);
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
    if (child.kind == kMoveWalkAndStep || child.kind == kMoveLetter) run(kLetters[child.letter]);
    if (!ok) continue;
    std::vector<uint8_t> got;
    engine_->Pack(&got);
    if (options_.any && engine_->Settled()) {
      const int32_t region = RegionOf(CellIndex(engine_->Work().playerX, engine_->Work().playerY));
      got[0] = static_cast<uint8_t>(region & 0xFF);
      got[1] = static_cast<uint8_t>(region >> 8);
    }
    const uint8_t* want = table_.Bytes(path[index + 1]);
    if (got.size() != StateLength(path[index + 1]) || std::memcmp(got.data(), want, got.size()) != 0) continue;
    if (layout_.hasArrows) {
      const NodeClock& c = table_.Clock(path[index + 1]);
      if (!InClockSet(engine_->Clock(), c.lo, c.span, layout_.speed)) continue;
    }
    const size_t mark = line->size();
    line->append(letters);
    lineSteps_ += steps;
    if (ReplayFrom(index + 1, path, engine_->Clock(), line)) return true;
    lineSteps_ -= steps;
    line->resize(mark);
    engine_->Load(here.data(), here.size(), hereClock);
  }
  return false;
}

bool SolverSearch::Reconstruct(uint32_t goal, std::string* line) {
  std::vector<uint32_t> path;
  for (uint32_t id = goal;; id = table_.Node(id).parent) {
    path.push_back(id);
    if (table_.Node(id).kind == kMoveRoot) break;
  }
  std::reverse(path.begin(), path.end());
  engine_->Start();
  line->clear();
  lineSteps_ = 0;
  return ReplayFrom(0, path, engine_->Clock(), line);
}

bool SolverSearch::LimitsReached(SolveResult* result) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  if (options_.cancel != nullptr && options_.cancel->load()) {
    result->code = kSolveCancelled;
    return true;
  }
  if (options_.maxSeconds > 0 && seconds >= options_.maxSeconds) {
    result->code = kSolveGaveUp;
    result->limit = "--max-seconds";
    return true;
  }
  if (options_.maxStates > 0 && expanded_ >= options_.maxStates) {
    result->code = kSolveGaveUp;
    result->limit = "--max-states";
    return true;
  }
  return false;
}

int32_t SolverSearch::Run(SolveResult* result) {
  start_ = std::chrono::steady_clock::now();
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
    const size_t f = options_.any ? static_cast<size_t>(n.h) : static_cast<size_t>(n.g + n.h);
    if (n.expanded || f != current_) continue;
    if (n.goal) {
      found = id;
      break;
    }
    if ((expanded_ & 255) == 0 && LimitsReached(result)) break;
    Expand(id);
    if (options_.progress != nullptr) options_.progress->store(expanded_);
  }
  result->states = expanded_;
  result->settledStates = expandedSettled_;
  result->storedStates = static_cast<int64_t>(table_.Size());
  result->memoryBytes = static_cast<int64_t>(table_.MemoryBytes());
  if (found != StateTable::kNone) {
    std::string line;
    if (!Reconstruct(found, &line)) {
      result->code = kSolveInternalError;
      result->message = "the line found does not replay as it was searched";
    } else {
      result->code = kSolveSolved;
      if (!options_.any && lineSteps_ != table_.Node(found).g) {
        result->code = kSolveInternalError;
        result->message = "the line found takes " + std::to_string(lineSteps_) + " steps, not " +
                          std::to_string(table_.Node(found).g) + " as searched";
      }
      result->moves = line;
      result->steps = lineSteps_;
      result->optimal = !options_.any;
    }
  }
  result->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  return result->code;
}

int32_t RunSolverSearch(const Stage& loaded, const SolveOptions& options, SolveResult* result) {
  SolverSearch search(loaded, options);
  return search.Run(result);
}
