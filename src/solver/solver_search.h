// The search behind Solve (one thread).
#pragma once

#include <cstdint>

#include "play/stage.h"
#include "solver/solver.h"

int32_t RunSolverSearch(const Stage& loaded, const SolveOptions& options, SolveResult* result);
