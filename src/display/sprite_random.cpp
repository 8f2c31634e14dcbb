#include "display/sprite_random.h"

void SpriteRandom::Seed(uint32_t seed) {
  // The table is filled by the minimal standard generator (Schrage's method
  // keeps 16807 * word inside 32 bits), then the first 310 outputs are thrown
  // away so that the seed's pattern has mixed through the table.
  int32_t word = seed == 0 ? 1 : static_cast<int32_t>(seed);
  state_[0] = static_cast<uint32_t>(word);
  for (int i = 1; i < kDegree; ++i) {
    const int32_t hi = word / 127773;
    const int32_t lo = word % 127773;
    word = 16807 * lo - 2836 * hi;
    if (word < 0) word += 2147483647;
    state_[i] = static_cast<uint32_t>(word);
  }
  front_ = kSeparation;
  rear_ = 0;
  for (int i = 0; i < 10 * kDegree; ++i) Next();
}

int32_t SpriteRandom::Next() {
  state_[front_] += state_[rear_];
  const int32_t result = static_cast<int32_t>(state_[front_] >> 1);
  front_ = (front_ + 1) % kDegree;
  rear_ = (rear_ + 1) % kDegree;
  return result;
}
