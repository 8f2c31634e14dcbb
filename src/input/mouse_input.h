// The mouse as the screens that use it see it: its events since they last
// looked, in order, and where the pointer was last seen. The pump queues the
// events; screens without a use for the mouse never look, so the queue keeps
// only the latest ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/platform.h"

class MouseInput {
 public:
  static constexpr size_t kCapacity = 256;

  // A mouse event from the pump. With no button down, a move right after a
  // move replaces it (only where the pointer went matters; a drag keeps every
  // point, so a stroke keeps its shape); past kCapacity the oldest goes.
  void Push(const PlatformEvent& event);
  // The oldest waiting event; false when none waits.
  bool Take(PlatformEvent* event);
  // Forgets the waiting events (a screen that begins to use the mouse).
  void Clear() { queue_.clear(); }
  size_t Waiting() const { return queue_.size(); }

  // The pointer where the last event put it (picture coordinates), and
  // whether any event came at all.
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  bool Seen() const { return seen_; }

 private:
  std::deque<PlatformEvent> queue_;
  int32_t x_ = 0, y_ = 0;
  bool seen_ = false;
  uint32_t buttonsDown_ = 0;  // bit n for button n, as the events pushed tell
};

extern MouseInput gMouseInput;
