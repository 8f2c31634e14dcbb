// A hint: the solver on a thread of its own, from a stage in play, so that a
// frame never waits for it. One search at a time; a new one, Cancel or the
// destructor stops the one under way and joins its thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "play/stage.h"
#include "solver/solver.h"
#include "system/platform_thread.h"

enum HintState : int32_t {
  kHintIdle = 0,     // nothing asked, or cancelled
  kHintRunning = 1,  // the search goes on
  kHintFound = 2,    // a line from the state asked about (fewest steps unless `any`)
  kHintNone = 3,     // proven: no line clears from there
  kHintGaveUp = 4,   // the limits were reached first
};

class HintSearch {
 public:
  HintSearch() = default;
  ~HintSearch();
  HintSearch(const HintSearch&) = delete;
  HintSearch& operator=(const HintSearch&) = delete;

  // Starts a search from `now` (at an idle frame's direction read) with the
  // speed, limits and kind of search of `options` (its cancel and progress
  // are the hint's own). With `any`, the line found comes quickly and its
  // result says whether it is a fewest-steps one (`optimal`).
  // `ended`, when given, is called on the search's thread as its last act
  // (the game lets the virtual clock wait for the search with it).
  void Start(const Stage& now, const SolveOptions& options, void (*ended)() = nullptr);
  void Cancel();
  // What the search has come to. Once it has ended (found, none, gave up),
  // `result` gets its outcome.
  int32_t Poll(SolveResult* result) const;

 private:
  PlatformThread thread_;
  std::atomic<bool> cancel_{false};
  std::atomic<int32_t> state_{kHintIdle};
  // Written by the search thread before state_ says it has ended; read only
  // after that.
  std::unique_ptr<Stage> stage_;
  SolveResult result_;
};
