// Every state the search has met, once: packed bytes in one growing arena, a
// node record each, and an open-addressing index on a 64-bit hash with the
// bytes compared in full on every hit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How a state was reached from its parent.
enum MoveKind : uint8_t {
  kMoveRoot = 0,
  kMoveWalkAndStep = 1,  // walk over the region to a cell, then one step that does something
  kMoveLetter = 2,       // one letter (or '.') while blocks move
  kMoveWaitAt = 3,       // walk to a cell and wait there (arrow blocks turn meanwhile)
};

constexpr int64_t kUnboundedTurns = -1;

struct SearchNode {
  uint64_t offset = 0;  // bytes in the arena
  uint32_t length = 0;
  uint32_t parent = 0;
  int32_t g = 0;  // steps from the start
  int32_t h = 0;  // lower bound of the steps still needed
  // The slow-animation clocks at which the state is reached: clockLo,
  // clockLo + speed, ... clockLo + clockSpan * speed (kUnboundedTurns: any
  // later clock too). Only kept when arrow blocks are about.
  int64_t clockLo = 0;
  int64_t clockSpan = 0;
  // Clock of this state minus the parent's clock at which the move began
  // (waits aside).
  int64_t clockDelta = 0;
  uint16_t cell = 0;  // the walk's end, or the wait's cell
  uint8_t kind = kMoveRoot;
  uint8_t letter = 0;  // direction 0..3 (U D L R), 4 for '.'
  uint8_t layer = 0;   // the walk passed a cell where the character could wait
  bool settled = false;
  bool goal = false;
  bool expanded = false;
};

class StateTable {
 public:
  StateTable();

  // The node of the state (bytes, clock key) if known, else kNone.
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  uint32_t Find(const uint8_t* bytes, size_t length, uint64_t clockKey, uint64_t hash) const;
  // A new node for a state Find did not know.
  uint32_t Insert(const uint8_t* bytes, size_t length, uint64_t clockKey, uint64_t hash);

  SearchNode& Node(uint32_t id) { return nodes_[id]; }
  const SearchNode& Node(uint32_t id) const { return nodes_[id]; }
  const uint8_t* Bytes(uint32_t id) const { return arena_.data() + nodes_[id].offset; }
  size_t Size() const { return nodes_.size(); }
  // Bytes held, for the memory report.
  size_t MemoryBytes() const;

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t node = kNone;
  };
  void Grow();
  bool Same(uint32_t id, const uint8_t* bytes, size_t length, uint64_t clockKey) const;

  std::vector<uint8_t> arena_;
  std::vector<SearchNode> nodes_;
  std::vector<uint64_t> clockKeys_;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

// 64-bit hash of a packed state and its clock key.
uint64_t HashState(const uint8_t* bytes, size_t length, uint64_t clockKey);
