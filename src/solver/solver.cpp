#include "solver/solver.h"

#include <memory>

#include "solver/solver_search.h"
#include "stage/stage_file_format.h"

namespace {

int32_t SolveChecked(const Stage& s, const SolveOptions& options, bool fromPlay, SolveResult* result) {
  *result = SolveResult{};
  if (options.speed < 1 || options.speed > 32) {
    result->code = kSolveBadInput;
    result->message = "the speed must be 1..32";
    return result->code;
  }
  return RunSolverSearch(s, options, fromPlay, result);
}

}  // namespace

int32_t Solve(const Stage& loaded, const SolveOptions& options, SolveResult* result) {
  return SolveChecked(loaded, options, false, result);
}

int32_t SolveFromPlay(const Stage& now, const SolveOptions& options, SolveResult* result) {
  return SolveChecked(now, options, true, result);
}

int32_t SolveStageFile(const uint8_t* data, size_t size, const SolveOptions& options, SolveResult* result) {
  auto s = std::make_unique<Stage>();
  std::string reason;
  if (!ParseStageFile(data, size, *s, &reason)) {
    *result = SolveResult{};
    result->code = kSolveBadInput;
    result->message = "damaged stage file: " + reason;
    return result->code;
  }
  return Solve(*s, options, result);
}
