#include "solver/plain_macros.h"

#include <bit>

#include "solver/solver_bits.h"

namespace {

// Per row of `r`, each cell beside a cell of `area` (the four ways).
uint64_t Beside(const PlainRows& area, int32_t y) {
  const uint64_t a = RowOf(area, y);
  return (a << 1) | (a >> 1) | RowOf(area, y - 1) | RowOf(area, y + 1);
}

int32_t Cell(int32_t cell, int32_t dir) {
  const int32_t x = cell % kGridSize + kPlainDx[dir], y = cell / kGridSize + kPlainDy[dir];
  return InGrid(x, y) ? CellIndex(x, y) : -1;
}

// The pushes into `area` its barrier allows; false when a barrier block
// could be pushed elsewhere, or into it from where the character cannot
// stand now.
bool AreaPushes(const PlainBoard& board, const PlainRows& blocks, const PlainRows& reach, const PlainRows& area,
                const PlainRows& barrier, std::vector<PlainPush>* out) {
  auto wall = [&](int32_t c) { return c < 0 || board.Wall(c); };
  for (int32_t y = board.lo; y <= board.hi; ++y) {
    for (uint64_t m = RowOf(barrier, y); m != 0; m &= m - 1) {
      const int32_t k = y * kGridSize + std::countr_zero(m);
      for (int32_t d = 0; d < 4; ++d) {
        const int32_t to = Cell(k, d), side = Cell(k, d ^ 1);
        // Never possible before a barrier block moves: a wall ahead or a
        // barrier block; or the character's cell a wall, in the area or a
        // barrier block.
        if (wall(to) || RowsHave(barrier, to)) continue;
        if (wall(side) || RowsHave(area, side) || RowsHave(barrier, side)) continue;
        if (!RowsHave(area, to) || !RowsHave(reach, side)) return false;
        out->push_back({side, d});
      }
    }
  }
  (void)blocks;
  return true;
}

}  // namespace

bool PiCorralPushes(const PlainBoard& board, const PlainRows& blocks, const PlainRows& open, const PlainRows& reach,
                    std::vector<PlainPush>* pushes) {
  pushes->clear();
  if (board.oneWay) return false;
  const int32_t lo = board.lo, hi = board.hi;
  PlainRows left = {}, area = {}, barrier = {};
  bool any = false;
  for (int32_t y = lo; y <= hi; ++y) {
    RowOf(left, y) = RowOf(open, y) & ~RowOf(reach, y);
    any = any || RowOf(left, y) != 0;
  }
  if (!any) return false;
  std::vector<PlainPush> these;
  bool found = false;
  for (int32_t y = lo; y <= hi; ++y) {
    while (RowOf(left, y) != 0) {
      // One corral: the free cells joined to the least one left.
      for (int32_t r = lo - 1; r <= hi + 1; ++r) RowOf(area, r) = 0;
      RowOf(area, y) = RowOf(left, y) & (~RowOf(left, y) + 1);
      FloodRows(area.data() + kPlainPad, open.data() + kPlainPad, lo, hi);
      bool needs = false;
      for (int32_t r = lo; r <= hi; ++r) {
        RowOf(left, r) &= ~RowOf(area, r);
        RowOf(barrier, r) = Beside(area, r) & RowOf(blocks, r);
        needs = needs || (RowOf(area, r) & RowOf(board.goals, r)) != 0 ||
                (board.noSpare && (RowOf(barrier, r) & ~RowOf(board.goals, r)) != 0);
      }
      if (!needs) continue;
      these.clear();
      if (!AreaPushes(board, blocks, reach, area, barrier, &these) || these.empty()) continue;
      if (!found || these.size() < pushes->size()) pushes->swap(these);
      found = true;
    }
  }
  return found;
}

int32_t TunnelRun(const PlainBoard& board, const PlainRows& blocks, int32_t to, int32_t dir) {
  // Across the push: left and right of an up or down push, above and below
  // a left or right one.
  const int32_t a = dir < 2 ? 2 : 0, b = dir < 2 ? 3 : 1;
  auto walled = [&](int32_t c) {
    const int32_t p = Cell(c, a), q = Cell(c, b);
    return (p < 0 || board.Wall(p)) && (q < 0 || board.Wall(q));
  };
  int32_t run = 0;
  for (int32_t at = to; run < 200; ++run) {
    const int32_t behind = Cell(at, dir ^ 1), next = Cell(at, dir);
    if (board.IsGoal(at) || !walled(at) || behind < 0 || !walled(behind)) break;
    if (next < 0 || !RowsHave(board.pushOnto, next) || RowsHave(blocks, next)) break;
    if (board.noSpare && board.IsDead(next)) break;
    at = next;
  }
  return run;
}

namespace {

// Rooms larger than this are not searched for a filling order.
constexpr size_t kMostRoomCells = 48;
constexpr size_t kMostRoomGoals = 16;

// The pushes that take a block from `start`, the character on `player`,
// onto `goal`, the block and the character within `room` (the character on
// `player` too), the cells of `filled` taken; empty when there are none.
std::vector<PlainPush> RoomPath(const PlainRows& room, const PlainRows& filled, int32_t start, int32_t player,
                                int32_t goal) {
  std::vector<int32_t> cells;
  std::vector<int32_t> local(kGridCells, -1);
  auto add = [&](int32_t c) {
    if (local[c] < 0) {
      local[c] = static_cast<int32_t>(cells.size());
      cells.push_back(c);
    }
  };
  add(player);
  for (int32_t c = 0; c < kGridCells; ++c) {
    if (RowsHave(room, c) && !RowsHave(filled, c)) add(c);
  }
  const size_t n = cells.size();
  // Breadth-first over (block, character): steps and pushes alike.
  struct Back {
    int32_t from = -1;
    int8_t push = -1;  // the direction of the push that led here, or -1
  };
  std::vector<Back> back(n * n);
  std::vector<char> seen(n * n, 0);
  std::vector<int32_t> queue{local[start] * static_cast<int32_t>(n) + local[player]};
  seen[queue[0]] = 1;
  auto blockMay = [&](int32_t c) { return c >= 0 && local[c] >= 0 && c != player; };
  int32_t found = -1;
  for (size_t head = 0; head < queue.size() && found < 0; ++head) {
    const int32_t state = queue[head];
    const int32_t b = cells[state / static_cast<int32_t>(n)], p = cells[state % static_cast<int32_t>(n)];
    for (int32_t d = 0; d < 4; ++d) {
      const int32_t q = Cell(p, d);
      if (q < 0 || local[q] < 0) continue;
      int32_t next;
      int8_t push = -1;
      if (q == b) {
        const int32_t beyond = Cell(b, d);
        if (!blockMay(beyond) || !RowsHave(room, beyond)) continue;
        next = local[beyond] * static_cast<int32_t>(n) + local[q];
        push = static_cast<int8_t>(d);
      } else {
        next = local[b] * static_cast<int32_t>(n) + local[q];
      }
      if (seen[next]) continue;
      seen[next] = 1;
      back[next] = Back{state, push};
      queue.push_back(next);
      if (push >= 0 && cells[next / static_cast<int32_t>(n)] == goal) found = next;
    }
  }
  std::vector<PlainPush> pushes;
  for (int32_t at = found; at >= 0 && back[at].from >= 0; at = back[at].from) {
    if (back[at].push >= 0) pushes.push_back({cells[back[at].from % static_cast<int32_t>(n)], back[at].push});
  }
  return {pushes.rbegin(), pushes.rend()};
}

// The filling order of `room`, entered through `entrance` from the cells
// `outside` (one per direction of the push onto the entrance, -1: none).
bool FillOrder(const PlainBoard& board, GoalRoom* room, const int32_t* outside) {
  PlainRows within = room->cells;
  RowsPut(within, room->entrance);
  std::vector<int32_t> left;
  for (int32_t c = 0; c < kGridCells; ++c) {
    if (RowsHave(room->cells, c) && board.IsGoal(c)) left.push_back(c);
  }
  if (left.size() < 2 || left.size() > kMostRoomGoals) return false;
  room->order.assign(left.size(), -1);
  auto path = [&](const PlainRows& filled, int32_t goal, int32_t d) {
    if (outside[d] < 0) return std::vector<PlainPush>{};
    PlainRows cells = within;
    RowsPut(cells, outside[d]);
    return RoomPath(cells, filled, room->entrance, outside[d], goal);
  };
  // The last goal first: one a block can still reach with the others filled.
  for (size_t slot = left.size(); slot-- > 0;) {
    bool placed = false;
    for (size_t i = 0; i < left.size() && !placed; ++i) {
      PlainRows filled = {};
      for (const int32_t g : left) {
        if (g != left[i]) RowsPut(filled, g);
      }
      for (int32_t d = 0; d < 4 && !placed; ++d) placed = !path(filled, left[i], d).empty();
      if (placed) {
        room->order[slot] = left[i];
        left.erase(left.begin() + static_cast<ptrdiff_t>(i));
      }
    }
    if (!placed) return false;
  }
  room->filled.assign(room->order.size() + 1, PlainRows{});
  for (size_t k = 1; k <= room->order.size(); ++k) {
    room->filled[k] = room->filled[k - 1];
    RowsPut(room->filled[k], room->order[k - 1]);
  }
  for (int32_t d = 0; d < 4; ++d) {
    room->paths[d].assign(room->order.size(), {});
    for (size_t k = 0; k < room->order.size(); ++k) room->paths[d][k] = path(room->filled[k], room->order[k], d);
  }
  return true;
}

}  // namespace

void FindGoalRooms(const PlainBoard& board, std::vector<GoalRoom>* rooms) {
  rooms->clear();
  if (board.oneWay) return;
  PlainRows taken = {}, start = {};
  for (const uint16_t c : board.startBlocks) RowsPut(start, c);
  for (const uint16_t entrance : board.cellOf) {
    if (board.IsGoal(entrance) || RowsHave(taken, entrance)) continue;
    for (int32_t d = 0; d < 4; ++d) {
      // The part beyond the entrance this way, the entrance taken away.
      const int32_t seed = Cell(entrance, d);
      if (seed < 0 || board.Wall(seed) || RowsHave(taken, seed)) continue;
      std::vector<int32_t> part{seed};
      PlainRows cells = {};
      RowsPut(cells, seed);
      for (size_t head = 0; head < part.size() && part.size() <= kMostRoomCells; ++head) {
        for (int32_t e = 0; e < 4; ++e) {
          const int32_t n = Cell(part[head], e);
          if (n < 0 || n == entrance || board.Wall(n) || RowsHave(cells, n)) continue;
          RowsPut(cells, n);
          part.push_back(n);
        }
      }
      if (part.size() > kMostRoomCells || RowsHave(cells, board.startPlayer)) continue;
      bool clear = true;
      for (const int32_t c : part) clear = clear && !RowsHave(start, c) && !RowsHave(taken, c);
      if (!clear) continue;
      GoalRoom room;
      room.entrance = entrance;
      room.cells = cells;
      // Where a block comes from onto the entrance, by the push's direction.
      int32_t outside[4];
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t from = Cell(entrance, k ^ 1);
        outside[k] = from >= 0 && !board.Wall(from) && !RowsHave(cells, from) ? from : -1;
      }
      if (!FillOrder(board, &room, outside)) continue;
      for (const int32_t c : part) RowsPut(taken, c);
      RowsPut(taken, entrance);
      rooms->push_back(std::move(room));
      break;
    }
  }
}
