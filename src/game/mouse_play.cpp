#include "game/mouse_play.h"

#include <algorithm>

#include "display/display_device.h"
#include "input/mouse_input.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "play/attempt_history.h"
#include "sound/sound_device.h"

namespace {

// Undos and redos asked for faster than the frames take them wait, up to
// this many (a spun wheel does not queue a minute of undos).
constexpr int32_t kMostWaiting = 16;

// The refusal: the sound the menus make for cancel.
constexpr int32_t kRefusalSlot = 1;

constexpr uint16_t kMarkColour = 0xFFE0;   // yellow, as the hint's arrow
constexpr uint16_t kPlainColour = 0xFFFF;  // white: the block can be left here
constexpr uint16_t kRuleColour = 0xFC00;   // orange: a push that starts a rule

// Half of each pixel of the rectangle, half of `colour`: a faint mark.
void BlendRect(Surface& s, const Rect& r, uint16_t colour) {
  const uint16_t half = s.Layout() == kLayout565 ? 0x7BEF : 0x3DEF;
  const uint16_t tint = static_cast<uint16_t>((colour >> 1) & half);
  for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, s.Height()); ++y) {
    uint16_t* row = s.Row(y);
    for (int32_t x = std::max(r.left, 0); x < std::min(r.right, s.Width()); ++x) {
      row[x] = static_cast<uint16_t>(((row[x] >> 1) & half) + tint);
    }
  }
}

}  // namespace

void MousePlay::BeginAttempt() {
  active_ = true;
  Forget();
  undos_ = redos_ = 0;
  gMouseInput.Clear();
}

void MousePlay::EndAttempt() {
  Forget();
  undos_ = redos_ = 0;
  active_ = false;
}

bool MousePlay::TakeEvent(const PlatformEvent& e, const Stage& s, const CharacterMotion& m) {
  if (!active_ || !enabled) return false;
  bool pause = false;
  if (e.type == kEventMouseDown && e.button == kMouseLeft) {
    int32_t x = 0, y = 0;
    if (e.x >= kPanelStageLeft && e.x < kPanelStageRight && e.y >= kPanelStageTop && e.y < kPanelStageBottom) {
      pause = true;
    } else if (StageCellAtPixel(s, m, e.x, e.y, &x, &y)) {
      clicks_.Click(x, y);
    }
  } else if (e.type == kEventMouseDown && e.button == kMouseRight) {
    undos_ = std::min(undos_ + 1, kMostWaiting);
  } else if (e.type == kEventMouseWheel && e.wheel != 0) {
    // Away from the player is redo, toward the player undo.
    if (e.wheel > 0) redos_ = std::min(redos_ + e.wheel, kMostWaiting);
    if (e.wheel < 0) undos_ = std::min(undos_ - e.wheel, kMostWaiting);
  }
  if (undos_ > 0 || redos_ > 0 || pause) clicks_.StopLine();
  return pause;
}

int32_t MousePlay::TakeAction() {
  if (undos_ > 0) {
    --undos_;
    return kHistoryUndo;
  }
  if (redos_ > 0) {
    --redos_;
    return kHistoryRedo;
  }
  return kHistoryNone;
}

void MousePlay::EndGroup() {
  if (grouped_) history_->EndGroup();
  grouped_ = false;
}

bool MousePlay::AtRead(const Stage& s, int32_t heldDx, int32_t heldDy, int32_t* dx, int32_t* dy) {
  if (!active_ || !enabled) return false;
  if (heldDx != 0 || heldDy != 0) {
    // A key takes over; a click that waits is taken once the keys are let go.
    clicks_.StopLine();
    EndGroup();
    return false;
  }
  const ClickRead read = clicks_.AtRead(s, dx, dy);
  if (read.ended) EndGroup();
  if (read.resolved) {
    const ClickResult& r = read.result;
    HarnessTrace("click %d %d", r.x, r.y);
    if (r.outcome == kClickWalk || r.outcome == kClickPush) {
      // The line's steps are one undo (the history ends the group before).
      history_->BeginGroup();
      grouped_ = true;
      if (r.outcome == kClickWalk) {
        HarnessTrace("walk-to %d %d steps=%d", r.x, r.y, r.steps);
      } else {
        HarnessTrace("push-to %d %d steps=%d pushes=%d", r.x, r.y, r.steps, r.pushes);
      }
    } else if (r.outcome == kClickRefused) {
      HarnessTrace("click-refused %d %d", r.x, r.y);
      gSoundDevice.PlayEffect(kRefusalSlot);
    }
  }
  return read.step;
}

void MousePlay::Forget() {
  clicks_.Forget();
  EndGroup();
}

void MousePlay::Draw(const Stage& s, const CharacterMotion& m) const {
  const PushPlan* mark = active_ && enabled ? clicks_.Mark() : nullptr;
  if (mark == nullptr) return;
  Surface& out = gDisplayDevice.backBuffer;
  const int32_t left = s.viewLeft, top = s.viewTop;
  const int32_t right = left + s.viewColumns * 32, bottom = top + s.viewRows * 32;
  auto cellRect = [&](int32_t cell) {
    const int32_t x = left + (cell % kGridSize - s.viewX) * 32 - m.scrollPixelX;
    const int32_t y = top + (cell / kGridSize - s.viewY) * 32 - m.scrollPixelY;
    return Rect{x, y, x + 32, y + 32};
  };
  auto clipped = [&](Rect r) {
    r.left = std::max(r.left, left);
    r.top = std::max(r.top, top);
    r.right = std::min(r.right, right);
    r.bottom = std::min(r.bottom, bottom);
    return r;
  };
  for (int32_t y = s.viewY - 1; y <= s.viewY + s.viewRows; ++y) {
    for (int32_t x = s.viewX - 1; x <= s.viewX + s.viewColumns; ++x) {
      if (!InGrid(x, y)) continue;
      const uint8_t target = mark->Target(CellIndex(x, y));
      if (target == kPushNone) continue;
      const Rect c = cellRect(CellIndex(x, y));
      BlendRect(out, clipped(Rect{c.left + 10, c.top + 10, c.right - 10, c.bottom - 10}),
                target == kPushRule ? kRuleColour : kPlainColour);
    }
  }
  // The marked block: a frame round its cell.
  const Rect b = cellRect(mark->Block());
  for (const Rect& edge : {Rect{b.left, b.top, b.right, b.top + 2}, Rect{b.left, b.bottom - 2, b.right, b.bottom},
                           Rect{b.left, b.top, b.left + 2, b.bottom}, Rect{b.right - 2, b.top, b.right, b.bottom}}) {
    const Rect r = clipped(edge);
    if (r.left < r.right && r.top < r.bottom) out.FillRect(r, kMarkColour);
  }
}
