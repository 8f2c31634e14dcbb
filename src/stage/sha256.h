// SHA-256, for telling whether a stage file is still the one a replay was
// played on, and for the check sum that closes a replay file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, size_t size);
  // The digest of everything given so far; the object starts anew after it.
  Sha256Digest Final();

 private:
  void Block(const uint8_t* block);
  uint32_t state_[8];
  uint8_t buffer_[64];
  size_t buffered_ = 0;
  uint64_t length_ = 0;
};

Sha256Digest Sha256Of(const void* data, size_t size);
// Lower-case hexadecimal.
std::string DigestHex(const Sha256Digest& digest);
