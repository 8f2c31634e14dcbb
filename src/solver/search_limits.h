// The limits every search checks alike, so that a search stops for the same
// reason and names it the same way whichever of them runs.
#pragma once

#include <chrono>
#include <cstdint>

#include "solver/solver.h"

// A cancel, --max-seconds and (between expansions only) --max-states, in that
// order. Returns kSolveCancelled or kSolveGaveUp with *limit naming the
// option ("" for a cancel), or 0 while none is reached. Memory is left to each
// search: only it knows what it can still give back before it must stop.
int32_t CommonLimitReached(const SolveOptions& options, std::chrono::steady_clock::time_point start, int64_t expanded,
                           bool inExpansion, const char** limit);
