/*
 * Swaps the global playServices for inert ones whose load effect counts warps through a per-thread
 * pointer; a null pointer turns counting off, and the counter must outlive its registration.
 */
#include "solver/solver_services.h"

#include <cstring>

#include "play/tile_rules.h"

namespace {

thread_local int32_t* warpCounter = nullptr;

void CountingLoadEffect(const char* name, int32_t) {
  if (warpCounter != nullptr && std::strcmp(name, kEffectWarp) == 0) ++*warpCounter;
}

}  // namespace

ScopedSolverServices::ScopedSolverServices() : saved_(playServices) {
  PlayServices ps = InertPlayServices();
  ps.loadEffect = CountingLoadEffect;
  playServices = ps;
}

ScopedSolverServices::~ScopedSolverServices() { playServices = saved_; }

void SolverServicesCountWarps(int32_t* counter) { warpCounter = counter; }
