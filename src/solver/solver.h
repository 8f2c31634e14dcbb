// The solver: searches the lines of moves (U D L R and '.', as the stage
// tool's play takes them) that clear a stage, by running the game's own tile
// rules frame by frame. Breadth-first over steps with an admissible bound
// (A*), so that the line it finds has the fewest steps there are; or, with
// `any`, best-first toward the nearest-looking clear.
//
// Safe to run on a thread of its own: it keeps its own stage record and
// touches nothing of the game's. Cancel it through `cancel`; `progress`
// counts the states it has expanded.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "play/stage.h"

// The memory a search beside the game may take unless a setting says
// otherwise ([Editor] SolveMemoryMB, for the editor's check and for hints),
// and the stage tool's default for --max-memory.
constexpr int32_t kDefaultSolveMemoryMB = 512;
constexpr int32_t kToolSolveMemoryMB = 2048;

enum SolveCode : int32_t {
  kSolveSolved = 0,
  kSolveBadInput = 1,       // a damaged stage file, or options out of range
  kSolveUnsolvable = 2,     // every state was searched: no line clears
  kSolveGaveUp = 3,         // a limit was reached first (SolveResult::limit names it)
  kSolveCancelled = 4,      // `cancel` was set
  kSolveInternalError = 5,  // the line found did not replay as searched
};

struct SolveOptions {
  int32_t speed = 4;      // pixels per frame, as play's --speed
  double maxSeconds = 0;  // 0: no limit
  int64_t maxStates = 0;  // states expanded; 0: no limit
  // Bytes the search's own tables (states, queue, bounds, scratch) may hold;
  // 0: no limit. The search stops before a table would grow past it.
  int64_t maxMemory = 0;
  int32_t threads = 1;
  bool any = false;  // a quick line, not the shortest
  // The fewest pushes (steps that set a block moving) instead of the fewest
  // steps; walks between pushes are the shortest, but the line's steps need
  // not be the fewest of all lines with as few pushes.
  bool pushes = false;
  // For tests: search without the dead-state bounds (plain breadth-first),
  // and run every push through the rules frame by frame (no worked-out
  // shortcut for plain pushes).
  bool noBounds = false;
  bool noShortcuts = false;
  // For tests: bound every state with an assignment made whole, never by
  // changing the one of the state expanded.
  bool noReuse = false;
  // For tests and measures: a quick line or the fewest pushes on a plain
  // stage without PI-corral pruning, tunnel and goal-room moves (see
  // docs/solver.md).
  bool noMacros = false;
  const std::atomic<bool>* cancel = nullptr;
  std::atomic<int64_t>* progress = nullptr;
};

struct SolveResult {
  int32_t code = kSolveBadInput;
  std::string moves;          // the line, when solved
  std::string stepLetters;    // of its letters, those that took a step, in order
  int32_t steps = 0;          // its steps
  int32_t pushes = 0;         // of them, those that pushed a block
  int64_t states = 0;         // states expanded
  int64_t settledStates = 0;  // of them, states where nothing moved
  int64_t storedStates = 0;   // states met
  int64_t memoryBytes = 0;    // held by the states met
  // States found dead, by the exact pruning that found them (see
  // docs/solver.md): a block on a dead cell, frozen blocks, a closed corral,
  // no assignment of blocks to targets.
  int64_t prunedDeadCells = 0, prunedFreeze = 0, prunedCorral = 0, prunedBipartite = 0;
  double seconds = 0;
  double setupSeconds = 0;  // of them, learning the stage before the search
  bool optimal = false;     // no line of fewer steps (with `pushes`: pushes) clears
  // The limit that ended a gave-up run ("--max-seconds", "--max-states",
  // "--max-memory"; the last also when an allocation failed).
  std::string limit;
  std::string message;  // why, for bad input and internal errors
};

// From the start of a stage record as loaded from its file.
int32_t Solve(const Stage& loaded, const SolveOptions& options, SolveResult* result);
// From a stage in play, at an idle frame's direction read (the character
// standing, blocks perhaps still moving): the line goes on from that read.
int32_t SolveFromPlay(const Stage& now, const SolveOptions& options, SolveResult* result);
// From the bytes of a plain stage file (checked as the stage tool checks it).
int32_t SolveStageFile(const uint8_t* data, size_t size, const SolveOptions& options, SolveResult* result);
