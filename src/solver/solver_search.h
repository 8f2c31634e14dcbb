// The search behind Solve (one thread).
#pragma once

#include <cstdint>

#include "play/stage.h"
#include "solver/solver.h"

// `fromPlay`: `loaded` is a stage in play at an idle frame's direction read.
int32_t RunSolverSearch(const Stage& loaded, const SolveOptions& options, bool fromPlay, SolveResult* result);
