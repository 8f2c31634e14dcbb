#include "solver/plain_table.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kFirstBits = 12;
constexpr size_t kFirstSlots = size_t{1} << kFirstBits;

}  // namespace

PlainTable::PlainTable(size_t keyBytes)
    : keyBytes_(keyBytes),
      keyStride_((keyBytes + 7) / 8 * 8),
      // Records stay aligned for the node's words.
      recordBytes_((sizeof(PlainNode) + keyStride_ + alignof(PlainNode) - 1) / alignof(PlainNode) * alignof(PlainNode)),
      slots_(kFirstSlots, Slot{kNone, 0}),
      mask_(kFirstSlots - 1),
      shift_(64 - kFirstBits) {}

bool PlainTable::SameKey(const uint8_t* a, const uint8_t* b) const {
  for (size_t i = 0; i < keyStride_; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  return true;
}

void PlainTable::PrefetchRecord(uint64_t hash) const {
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  for (size_t i = SlotOf(hash);; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (s.id == kNone) return;
    if (s.tag == tag) {
      __builtin_prefetch(Record(s.id));
      return;
    }
  }
}

uint32_t PlainTable::Find(const uint8_t* key, uint64_t hash) const {
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  for (size_t i = SlotOf(hash);; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (s.id == kNone) return kNone;
    if (s.tag == tag && SameKey(Key(s.id), key)) return s.id;
  }
}

uint32_t PlainTable::Insert(const uint8_t* key, uint64_t hash) {
  if ((size_ + 1) * 100 > slots_.size() * loadPercent_) Grow();
  const uint32_t id = static_cast<uint32_t>(size_);
  if ((id & kBlockMask) == 0) {
    blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>((size_t{1} << kBlockShift) * recordBytes_));
  }
  ++size_;
  uint8_t* r = Record(id);
  const PlainNode n{};
  std::memcpy(r, &n, sizeof n);
  std::memcpy(r + sizeof(PlainNode), key, keyStride_);
  size_t i = SlotOf(hash);
  while (slots_[i].id != kNone) i = (i + 1) & mask_;
  slots_[i] = Slot{id, static_cast<uint32_t>(hash >> 32)};
  return id;
}

void PlainTable::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.size() * 2, Slot{kNone, 0});
  mask_ = slots_.size() - 1;
  --shift_;
  for (const Slot& s : old) {
    if (s.id == kNone) continue;
    size_t i = SlotOf(static_cast<uint64_t>(s.tag) << 32);
    while (slots_[i].id != kNone) i = (i + 1) & mask_;
    slots_[i] = s;
  }
}

size_t PlainTable::MemoryBytes() const {
  return blocks_.size() * (size_t{1} << kBlockShift) * recordBytes_ + slots_.capacity() * sizeof(Slot);
}

size_t PlainTable::MemoryAfter(size_t states) const {
  const size_t perBlock = size_t{1} << kBlockShift;
  const size_t after = size_ + states;
  size_t total = MemoryBytes();
  const size_t blocks = (after + perBlock - 1) / perBlock;
  if (blocks > blocks_.size()) total += (blocks - blocks_.size()) * perBlock * recordBytes_;
  // The index doubles, the old one held until the new one is filled.
  size_t slots = slots_.size();
  while (after * 100 > slots * loadPercent_) {
    total += slots * 2 * sizeof(Slot);
    slots *= 2;
  }
  return total;
}

bool PlainTable::HoldIndex() {
  // Linear probing at this load still finds a slot in a few cache lines.
  if (loadPercent_ >= 85) return false;
  loadPercent_ = 85;
  return true;
}

void PlainQueue::Push(uint32_t id, size_t first, size_t second) {
  if (first >= buckets_.size()) {
    bytes_ += (first + 1 - buckets_.size()) * sizeof(std::vector<std::vector<uint32_t>>);
    buckets_.resize(first + 1);
  }
  std::vector<std::vector<uint32_t>>& row = buckets_[first];
  if (second >= row.size()) {
    bytes_ += (second + 1 - row.size()) * sizeof(std::vector<uint32_t>);
    row.resize(second + 1);
  }
  std::vector<uint32_t>& list = row[second];
  const size_t had = list.capacity();
  list.push_back(id);
  bytes_ += (list.capacity() - had) * sizeof(uint32_t);
  if (first < first_ || (first == first_ && second < second_)) {
    first_ = first;
    second_ = second;
  }
}

bool PlainQueue::Pop(uint32_t* id, size_t* first, size_t* second) {
  while (first_ < buckets_.size()) {
    std::vector<std::vector<uint32_t>>& row = buckets_[first_];
    while (second_ < row.size() && row[second_].empty()) ++second_;
    if (second_ < row.size()) {
      std::vector<uint32_t>& list = row[second_];
      *id = list.back();
      list.pop_back();
      // A list passed by is given back: A* seldom comes back to a priority
      // (and a list that fills again grows anew).
      if (list.empty()) {
        bytes_ -= list.capacity() * sizeof(uint32_t);
        std::vector<uint32_t>().swap(list);
      }
      *first = first_;
      *second = second_;
      return true;
    }
    ++first_;
    second_ = 0;
  }
  return false;
}

uint32_t PlainQueue::Next() const {
  if (first_ < buckets_.size() && second_ < buckets_[first_].size() && !buckets_[first_][second_].empty()) {
    return buckets_[first_][second_].back();
  }
  return PlainTable::kNone;
}
