// The fewest steps of a stage, searched by the solver on a thread of its own
// (in the browser build a fiber, in slices inside frames) while the stage is
// played, so that the result banner can show them once
// they are proved, and so that a stage code's claim of them is shown only
// when the game's own search confirms it. Cancelled and joined when it is
// destroyed or started again.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "play/stage.h"
#include "system/platform_thread.h"

class FewestSearch {
 public:
  FewestSearch() = default;
  ~FewestSearch();
  FewestSearch(const FewestSearch&) = delete;
  FewestSearch& operator=(const FewestSearch&) = delete;

  // Searches the stage (as loaded from its file) for at most maxSeconds and
  // maxMemoryMB megabytes of tables.
  void Start(const Stage& loaded, double maxSeconds, int32_t maxMemoryMB);
  // Stops the search and joins its thread.
  void Stop();
  // The fewest steps once the search has proved them; 0 while it runs, when
  // it gave up, or when no line clears.
  int32_t Proved() const { return proved_.load(std::memory_order_acquire); }
  bool Running() const { return thread_.Joinable() && !done_.load(std::memory_order_acquire); }

 private:
  PlatformThread thread_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  std::atomic<int32_t> proved_{0};
};

// Whether a code's claim of `claimed` fewest steps is confirmed by the
// search: it proved exactly those.
inline bool FewestConfirmed(const FewestSearch& search, int32_t claimed) {
  return claimed > 0 && search.Proved() == claimed;
}
