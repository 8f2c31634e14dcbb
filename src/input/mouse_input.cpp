#include "input/mouse_input.h"

MouseInput gMouseInput;

void MouseInput::Push(const PlatformEvent& event) {
  if (!IsMouseEvent(event)) return;
  x_ = event.x;
  y_ = event.y;
  seen_ = true;
  if (event.type == kEventMouseDown || event.type == kEventMouseUp) {
    const uint32_t bit = (event.button >= 0 && event.button < 32) ? 1u << event.button : 0u;
    buttonsDown_ = event.type == kEventMouseDown ? (buttonsDown_ | bit) : (buttonsDown_ & ~bit);
  }
  if (event.type == kEventMouseMove && buttonsDown_ == 0 && !queue_.empty() && queue_.back().type == kEventMouseMove) {
    queue_.back() = event;
    return;
  }
  if (queue_.size() >= kCapacity) queue_.pop_front();
  queue_.push_back(event);
}

bool MouseInput::Take(PlatformEvent* event) {
  if (queue_.empty()) return false;
  *event = queue_.front();
  queue_.pop_front();
  return true;
}
