#include "solver/state_table.h"

#include <cstring>

namespace {

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

constexpr size_t kFirstSlots = 1 << 16;

}  // namespace

uint64_t HashState(const uint8_t* bytes, size_t length, uint64_t clockKey) {
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ (clockKey * 0xC2B2AE3D27D4EB4FULL) ^ length;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    h = (h ^ Mix(w)) * 0x9FB21C651E98DF25ULL;
  }
  uint64_t tail = 0;
  for (size_t k = 0; i < length; ++i, ++k) tail |= static_cast<uint64_t>(bytes[i]) << (8 * k);
  h = (h ^ Mix(tail ^ 0x5851F42D4C957F2DULL)) * 0x9FB21C651E98DF25ULL;
  return Mix(h);
}

StateTable::StateTable() : slots_(kFirstSlots), mask_(kFirstSlots - 1) {}

bool StateTable::Same(uint32_t id, const uint8_t* bytes, size_t length, uint64_t clockKey) const {
  const SearchNode& n = nodes_[id];
  return n.length == length && clockKeys_[id] == clockKey && std::memcmp(arena_.data() + n.offset, bytes, length) == 0;
}

uint32_t StateTable::Find(const uint8_t* bytes, size_t length, uint64_t clockKey, uint64_t hash) const {
  for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (s.node == kNone) return kNone;
    if (s.hash == hash && Same(s.node, bytes, length, clockKey)) return s.node;
  }
}

uint32_t StateTable::Insert(const uint8_t* bytes, size_t length, uint64_t clockKey, uint64_t hash) {
  if ((nodes_.size() + 1) * 2 > slots_.size()) Grow();
  const uint32_t id = static_cast<uint32_t>(nodes_.size());
  SearchNode n;
  n.offset = arena_.size();
  n.length = static_cast<uint32_t>(length);
  arena_.insert(arena_.end(), bytes, bytes + length);
  nodes_.push_back(n);
  clockKeys_.push_back(clockKey);
  size_t i = hash & mask_;
  while (slots_[i].node != kNone) i = (i + 1) & mask_;
  slots_[i].hash = hash;
  slots_[i].node = id;
  return id;
}

void StateTable::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.size() * 2, Slot{});
  mask_ = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.node == kNone) continue;
    size_t i = s.hash & mask_;
    while (slots_[i].node != kNone) i = (i + 1) & mask_;
    slots_[i] = s;
  }
}

size_t StateTable::MemoryBytes() const {
  return arena_.capacity() + nodes_.capacity() * sizeof(SearchNode) + clockKeys_.capacity() * sizeof(uint64_t) +
         slots_.capacity() * sizeof(Slot);
}
