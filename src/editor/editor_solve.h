// The editor's solvability check: the solver on a thread of its own, so that
// the editor keeps drawing and taking keys while it searches. One search at a
// time; starting another, cancelling, or the editor closing stops the one
// running and joins its thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/platform_thread.h"

enum EditorSolveState : int32_t {
  kEditorSolveNone = 0,
  kEditorSolveRunning,
  kEditorSolveSolvable,
  kEditorSolveUnsolvable,
  kEditorSolveUndecided,    // the time limit came first
  kEditorSolveOutOfMemory,  // the memory budget came first
  kEditorSolveCancelled,
  kEditorSolveFailed,  // the stage could not be searched
};

class EditorSolver {
 public:
  EditorSolver() = default;
  ~EditorSolver();
  EditorSolver(const EditorSolver&) = delete;
  EditorSolver& operator=(const EditorSolver&) = delete;

  // Searches the stage file's stage from its start, for at most maxSeconds
  // and with at most maxMemoryMB megabytes of tables.
  void Start(const std::vector<uint8_t>& stageFile, double maxSeconds, int32_t maxMemoryMB);
  // Stops a running search and joins it (its result is then "cancelled").
  void Cancel();
  bool Running() const { return thread_.Joinable() && !done_.load(std::memory_order_acquire); }
  // Once the search has ended (and only once): joins the thread and gives its
  // outcome; for a solvable stage the moves and their steps.
  bool TakeResult(int32_t* state, std::string* moves, int32_t* steps);
  // The states searched so far.
  int64_t States() const { return progress_.load(std::memory_order_relaxed); }

 private:
  PlatformThread thread_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  std::atomic<int64_t> progress_{0};
  // Written by the thread before done_, read after it.
  int32_t state_ = kEditorSolveNone;
  std::string moves_;
  int32_t steps_ = 0;
};
