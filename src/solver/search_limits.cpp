#include "solver/search_limits.h"

int32_t CommonLimitReached(const SolveOptions& options, std::chrono::steady_clock::time_point start, int64_t expanded,
                           bool inExpansion, const char** limit) {
  if (options.cancel != nullptr && options.cancel->load()) {
    *limit = "";
    return kSolveCancelled;
  }
  if (options.maxSeconds > 0 &&
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= options.maxSeconds) {
    *limit = "--max-seconds";
    return kSolveGaveUp;
  }
  if (!inExpansion && options.maxStates > 0 && expanded >= options.maxStates) {
    *limit = "--max-states";
    return kSolveGaveUp;
  }
  return 0;
}
