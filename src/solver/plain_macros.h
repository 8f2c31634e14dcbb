// For quick lines and the fewest pushes on plain stages (plain_board.h): the
// pushes worth trying first, and moves of many pushes made as one. None of
// this keeps the count of steps the fewest; PI-corrals keep the count of
// pushes (the search for the fewest pushes uses them too), the rest a clear.
//
// - A PI-corral is an area the character cannot reach, closed in by walls
//   and blocks (its barrier), that still needs something (a goal in it, or,
//   with no block to spare, a barrier block off a goal), where every push
//   a barrier block allows, or ever could allow before a barrier block
//   moves, goes into the area, and every such push into it can be made
//   from where the character stands. Some barrier block has to be pushed
//   into it first on every line that clears the stage, and that push can
//   be made at once, before whatever the line did first: only the pushes
//   into one such corral (the one with the fewest) need be tried.
// - A tunnel: a block pushed along a passage one cell wide (walls on both
//   sides of it and of the character behind it), off the goals, goes on
//   to the passage's end in the same move.
// - A goal room: an area with goals that joins the rest of the stage
//   through one cell, its entrance, and holds no block at the start. An
//   order in which its goals can be filled one after the other through the
//   entrance is worked out once (the last one first: a goal that a block
//   can still be pushed onto with all the others filled); a block pushed
//   onto the entrance while the room holds just the goals before it in
//   that order goes on to the next goal in one move.
#pragma once

#include <cstdint>
#include <vector>

#include "solver/plain_board.h"

struct PlainPush {
  int32_t cell;  // where the character stands
  int32_t dir;   // 0..3: up, down, left, right
};

// The pushes into the PI-corral with the fewest of them, for the state of
// `blocks`, its free cells `open` and the character's reach `reach`; false
// (and none) when there is no such corral. Only on stages without one-way
// floors.
bool PiCorralPushes(const PlainBoard& board, const PlainRows& blocks, const PlainRows& open, const PlainRows& reach,
                    std::vector<PlainPush>* pushes);

// The cells a block pushed in direction `dir` onto `to` (the character then
// behind it) goes on through a tunnel, on `blocks` with the block already
// moved; 0 when it stops there.
int32_t TunnelRun(const PlainBoard& board, const PlainRows& blocks, int32_t to, int32_t dir);

struct GoalRoom {
  int32_t entrance = 0;
  PlainRows cells = {};           // the room, its entrance left out
  std::vector<int32_t> order;     // its goals in the order they are filled
  std::vector<PlainRows> filled;  // per k: the first k goals of the order
  // Per k, per direction of the push onto the entrance: the pushes that
  // take the block from the entrance onto goal order[k] (empty: none).
  std::vector<std::vector<PlainPush>> paths[4];
};

// The goal rooms of a stage without one-way floors, each with a filling
// order (rooms without one are left out).
void FindGoalRooms(const PlainBoard& board, std::vector<GoalRoom>* rooms);
