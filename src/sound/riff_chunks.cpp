#include "sound/riff_chunks.h"

#include <algorithm>
#include <cstring>

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool FindWaveChunk(const uint8_t* bytes, size_t size, const char* id, size_t* offset, uint32_t* length) {
  if (bytes == nullptr) return false;
  uint64_t pos = 0;
  while (pos + 8 <= size) {
    uint32_t chunkSize = ReadLe32(bytes + pos + 4);
    uint64_t contents = pos + 8;
    uint64_t end = std::min<uint64_t>(contents + chunkSize, size);
    if (std::memcmp(bytes + pos, "RIFF", 4) == 0 && end >= contents + 4 &&
        std::memcmp(bytes + contents, "WAVE", 4) == 0) {
      uint64_t sub = contents + 4;
      while (sub + 8 <= end) {
        uint32_t subSize = ReadLe32(bytes + sub + 4);
        uint64_t subContents = sub + 8;
        if (std::memcmp(bytes + sub, id, 4) == 0) {
          *offset = static_cast<size_t>(subContents);
          *length = static_cast<uint32_t>(std::min<uint64_t>(subSize, end - subContents));
          return true;
        }
        sub = subContents + subSize + (subSize & 1u);
      }
      return false;
    }
    pos = contents + chunkSize + (chunkSize & 1u);
  }
  return false;
}
