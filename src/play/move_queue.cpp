#include "play/move_queue.h"

void MoveQueue::Append(const std::string& letters) {
  bool comment = false;
  for (char c : letters) {
    if (c == '\n') comment = false;
    if (comment) continue;
    if (c == '#') {
      comment = true;
      continue;
    }
    if (c == 'U' || c == 'D' || c == 'L' || c == 'R' || c == '.') letters_.push_back(c);
  }
}

int MoveQueue::Take(bool blocksMoving, int32_t* dx, int32_t* dy) {
  *dx = 0;
  *dy = 0;
  while (pos_ < letters_.size()) {
    const char c = letters_[pos_];
    if (c == '.') {
      if (blocksMoving) return 1;
      ++pos_;
      continue;
    }
    ++pos_;
    if (c == 'U')
      *dy = -1;
    else if (c == 'D')
      *dy = 1;
    else if (c == 'L')
      *dx = -1;
    else
      *dx = 1;
    return 1;
  }
  return 0;
}
