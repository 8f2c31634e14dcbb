// The letters of a move string (U D L R and '.'), handed out one per idle-frame
// direction read. Shared by the game's script harness and the stage tool so
// that a solution means the same thing to both.
#pragma once

#include <cstdint>
#include <string>

class MoveQueue {
 public:
  // Letters other than U D L R and '.' are ignored, as are white space and
  // everything from '#' to the end of a line.
  void Append(const std::string& letters);
  bool Empty() const { return pos_ >= letters_.size(); }
  void Clear() {
    letters_.clear();
    pos_ = 0;
  }

  // One direction read. With letters left: '.' returns (0, 0) while blocks are
  // moving and is passed once they are not (the same read goes on with the
  // next letter); U D L R return their direction. Returns 0 with (0, 0) when
  // the queue is empty.
  int Take(bool blocksMoving, int32_t* dx, int32_t* dy);

 private:
  std::string letters_;
  size_t pos_ = 0;
};
