// The play services the search runs the rules with: nothing drawn, heard or
// waited for; only the warps are counted, since each one runs frames of slow
// animation of its own.
#pragma once

#include <cstdint>

#include "play/play_services.h"

// Puts the search's services in place for the life of the object and the
// previous ones back afterwards.
class ScopedSolverServices {
 public:
  ScopedSolverServices();
  ~ScopedSolverServices();
  ScopedSolverServices(const ScopedSolverServices&) = delete;
  ScopedSolverServices& operator=(const ScopedSolverServices&) = delete;

 private:
  PlayServices saved_;
};

// While `counter` is set, every warp effect adds one to it.
void SolverServicesCountWarps(int32_t* counter);
