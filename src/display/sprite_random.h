// The drifting sprites' own random numbers. The C library's rand() is one
// generator for the whole process, and the sound font library draws from it
// on its own thread while the logo runs, so with rand() the sprites' paths
// depended on how the threads happened to interleave: two runs of the same
// script under the virtual clock showed different skies. This generator is the
// same additive feedback sequence as the C library's (the same numbers from
// the same seed), kept apart so that nothing else can draw from it.
#pragma once

#include <cstdint>

class SpriteRandom {
 public:
  SpriteRandom() { Seed(1); }  // as the C library starts
  void Seed(uint32_t seed);
  int32_t Next();  // 0 .. 2^31 - 1, as rand() gives them

 private:
  static constexpr int kDegree = 31;
  static constexpr int kSeparation = 3;
  uint32_t state_[kDegree] = {};
  int front_ = kSeparation;
  int rear_ = 0;
};
