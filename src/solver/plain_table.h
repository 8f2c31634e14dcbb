// The states of a plain search, each once: a record of fixed size per state
// (the node, then its key: the character's cell and the blocks' cells, in
// one or two bytes each), in large blocks that are never moved, and an
// open-addressing index of (record, hash tag) pairs. A look-up touches the
// index's slot and, on a matching tag, the one record; no state allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct PlainNode {
  uint32_t parent;
  int32_t g;      // cost so far (steps or pushes)
  uint16_t h;     // lower bound of the cost still needed
  uint16_t from;  // the character's cell before the move's first push
  uint8_t dir;    // the push's direction (0..3: up, down, left, right)
  uint8_t run;    // pushes of the move (0: the start)
  uint8_t flags;
  uint8_t macro;  // how the move was made (kMovePush...)
};

constexpr uint8_t kPlainExpanded = 1;
constexpr uint8_t kPlainGoal = 2;
// Its bound is the parent's less the move's pushes, not yet looked at (nor
// whether it is dead); and, once looked at, dead.
constexpr uint8_t kPlainLazy = 4;
constexpr uint8_t kPlainDead = 8;

class PlainTable {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  // Keys of `keyBytes` bytes, each given in a buffer of KeyStride() bytes
  // whose bytes after the key are zero (keys are compared a word at a time).
  explicit PlainTable(size_t keyBytes);
  size_t KeyStride() const { return keyStride_; }

  uint32_t Find(const uint8_t* key, uint64_t hash) const;
  // A new record (its node zeroed) for a key Find did not know.
  uint32_t Insert(const uint8_t* key, uint64_t hash);
  // Asks the memory for the slot of `hash`, and (once it is there) for the
  // record its tag names, so that the Find after finds both near.
  void PrefetchSlot(uint64_t hash) const { __builtin_prefetch(&slots_[SlotOf(hash)]); }
  void PrefetchRecord(uint64_t hash) const;
  void PrefetchNode(uint32_t id) const { __builtin_prefetch(Record(id)); }

  PlainNode& Node(uint32_t id) { return *reinterpret_cast<PlainNode*>(Record(id)); }
  const PlainNode& Node(uint32_t id) const { return *reinterpret_cast<const PlainNode*>(Record(id)); }
  const uint8_t* Key(uint32_t id) const { return Record(id) + sizeof(PlainNode); }
  size_t Size() const { return size_; }
  size_t KeyBytes() const { return keyBytes_; }
  size_t MemoryBytes() const;
  // The most the table would hold, at the peak of its growth, with `states`
  // more records.
  size_t MemoryAfter(size_t states) const;
  // Lets the index fill further before it grows (once; false after): where
  // the memory has no room for a doubled index, the one there is takes more
  // states, its look-ups a little slower.
  bool HoldIndex();

 private:
  static constexpr int kBlockShift = 16;
  static constexpr uint32_t kBlockMask = (1u << kBlockShift) - 1;
  // The index is placed by the hash's highest bits and keeps its high half
  // as the tag, so that it grows without reading a record.
  struct Slot {
    uint32_t id;
    uint32_t tag;
  };
  size_t SlotOf(uint64_t hash) const { return static_cast<size_t>(hash >> shift_); }
  uint8_t* Record(uint32_t id) { return blocks_[id >> kBlockShift].get() + (id & kBlockMask) * recordBytes_; }
  const uint8_t* Record(uint32_t id) const {
    return blocks_[id >> kBlockShift].get() + (id & kBlockMask) * recordBytes_;
  }
  void Grow();

  bool SameKey(const uint8_t* a, const uint8_t* b) const;

  size_t keyBytes_ = 0, keyStride_ = 0, recordBytes_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  size_t size_ = 0;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 64;
  size_t loadPercent_ = 70;  // the index grows past this load
};

// The states waiting to be expanded, by priority: the least first and, among
// equals, the least second key (the bound: the one nearest a clear); the
// last pushed first among those. An entry whose state has since been pushed
// again is left for the caller to pass over.
class PlainQueue {
 public:
  void Push(uint32_t id, size_t first, size_t second);
  // The next entry; false when none is left.
  bool Pop(uint32_t* id, size_t* first, size_t* second);
  // The entry Pop would give next, if it is known without a search (kNone).
  uint32_t Next() const;
  size_t MemoryBytes() const { return bytes_; }

 private:
  std::vector<std::vector<std::vector<uint32_t>>> buckets_;
  size_t first_ = 0, second_ = 0;  // no entry comes before
  size_t bytes_ = 0;
};
