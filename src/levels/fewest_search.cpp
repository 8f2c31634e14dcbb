#include "levels/fewest_search.h"

#include "solver/solver.h"

FewestSearch::~FewestSearch() { Stop(); }

void FewestSearch::Start(const Stage& loaded, double maxSeconds, int32_t maxMemoryMB) {
  Stop();
  cancel_.store(false);
  done_.store(false);
  proved_.store(0);
  auto copy = std::make_shared<Stage>(loaded);
  // Without a thread to be had, nothing is proved: the banner shows no
  // fewest steps and a code's claim stays unconfirmed.
  const bool started = thread_.Start([this, copy, maxSeconds, maxMemoryMB] {
    SolveOptions options;
    options.maxSeconds = maxSeconds;
    options.maxMemory = static_cast<int64_t>(maxMemoryMB) << 20;
    options.cancel = &cancel_;
    SolveResult result;
    Solve(*copy, options, &result);
    if (result.code == kSolveSolved && result.optimal) proved_.store(result.steps, std::memory_order_release);
    done_.store(true, std::memory_order_release);
  });
  if (!started) done_.store(true, std::memory_order_release);
}

void FewestSearch::Stop() {
  if (!thread_.Joinable()) return;
  cancel_.store(true);
  thread_.Join();
}
