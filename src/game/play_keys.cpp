/*
 * Gathers key presses between frames and hands them out as one history action or one direction at
 * a time. KeyDown and KeyTaken both feed Note, which sets the pressed flags and appends to the
 * taps; Action uses up the flags and FilterDirection the taps. BeginAttempt has to come first,
 * since until then presses are ignored and Action answers kHistoryNone.
 */
#include "game/play_keys.h"

#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "platform/platform.h"
#include "play/attempt_history.h"
#include "play/play_stage.h"

namespace {

bool DevicesHeld(int32_t action) { return gInputDevices.ActionHeld(action); }

// The key binding behind each history action.
int32_t BindingOf(int32_t historyAction) {
  switch (historyAction) {
    case kHistoryUndo: return kActionUndo;
    case kHistoryRedo: return kActionRedo;
    case kHistoryRestart: return kActionRestart;
    default: return -1;
  }
}

}  // namespace

PlayKeys::PlayKeys() : actionHeld(DevicesHeld) {}

void PlayKeys::BeginAttempt() {
  active_ = true;
  firstTaken_ = true;
  for (int32_t a = 0; a < 4; ++a) {
    pressed_[a] = false;
    heldFor_[a] = nextRepeat_[a] = repeats_[a] = 0;
    // A key kept down from before the attempt does nothing until it is let go.
    wasHeld_[a] = stale_[a] = a != kHistoryNone && actionHeld != nullptr && actionHeld(BindingOf(a));
  }
  tapCount_ = 0;
  directionsHeldBack_ = false;
}

void PlayKeys::EndAttempt() {
  active_ = false;
  tapCount_ = 0;
}

void PlayKeys::Note(int32_t key) {
  for (int32_t a = kHistoryUndo; a <= kHistoryRestart; ++a) {
    if (KeyIsAction(key, BindingOf(a))) pressed_[a] = true;
  }
  if (!inputBuffer) return;
  uint8_t tap = kReadNothing;
  if (KeyIsAction(key, kActionUp)) tap = kReadUp;
  if (KeyIsAction(key, kActionDown)) tap = kReadDown;
  if (KeyIsAction(key, kActionLeft)) tap = kReadLeft;
  if (KeyIsAction(key, kActionRight)) tap = kReadRight;
  // When the buffer is full, the newest tap is the one dropped.
  if (tap != kReadNothing && tapCount_ < kMaxKeptTaps) taps_[tapCount_++] = tap;
}

void PlayKeys::KeyDown(int32_t key) {
  if (active_ && (key & kKeyRepeat) == 0) Note(key);
}

void PlayKeys::ForgetPressed() {
  for (bool& p : pressed_) p = false;
  ForgetTaps();
}

void PlayKeys::KeyTaken(int32_t key) {
  if (!active_) return;
  if (firstTaken_) {
    firstTaken_ = false;
    return;
  }
  // Keys below kKeyPadBase have come through KeyDown already; noting them here too would make two
  // taps of one press.
  if (key >= kKeyPadBase) Note(key);
}

int32_t PlayKeys::Action(int32_t refreshes) {
  if (!active_) return kHistoryNone;
  int32_t fire = kHistoryNone;
  for (int32_t a = kHistoryUndo; a <= kHistoryRestart; ++a) {
    const bool held = actionHeld != nullptr && actionHeld(BindingOf(a));
    if (!held) stale_[a] = false;
    // The pressed flag catches a key that went down and up between two calls, which the held state
    // alone would miss.
    const bool fresh = pressed_[a] || (held && !wasHeld_[a]);
    pressed_[a] = false;
    if (stale_[a]) {
      // held since before the attempt
    } else if (fresh) {
      heldFor_[a] = 0;
      repeats_[a] = 0;
      nextRepeat_[a] = kFirstRepeat;
      // With several fresh at once the first in loop order wins, undo before redo before restart,
      // and the others' presses are used up.
      if (fire == kHistoryNone) fire = a;
    } else if (held && a != kHistoryRestart) {
      // A key held on fires at 24, 32, 40, 48, 56 and 64 refreshes, then at 67, 70 and so on. One
      // call fires at most once, so a long frame's missed repeats are caught up in later calls.
      heldFor_[a] += refreshes;
      if (heldFor_[a] >= nextRepeat_[a]) {
        ++repeats_[a];
        nextRepeat_[a] += repeats_[a] <= kSlowRepeats ? kSlowEvery : kFastEvery;
        if (fire == kHistoryNone) fire = a;
      }
    }
    wasHeld_[a] = held;
  }
  // Taps meant for where the character stood before the jump are not kept.
  if (fire != kHistoryNone) tapCount_ = 0;
  return fire;
}

void PlayKeys::FilterDirection(int32_t* dx, int32_t* dy) {
  if (directionsHeldBack_) {
    // Both axes must be at rest in the same read; going from one direction straight to another
    // keeps the hold.
    if (*dx == 0 && *dy == 0) {
      directionsHeldBack_ = false;
    } else {
      *dx = *dy = 0;
    }
  }
  if (tapCount_ == 0) return;
  const uint8_t tap = taps_[0];
  for (int32_t i = 1; i < tapCount_; ++i) taps_[i - 1] = taps_[i];
  --tapCount_;
  if (!inputBuffer) return;
  // A held direction already makes the step the tap asked for, so the tap is spent without a
  // second one. If the key was let go, or its direction was zeroed above, the tap supplies the
  // direction.
  const bool stillHeld = (tap == kReadUp && *dy == -1) || (tap == kReadDown && *dy == 1) ||
                         (tap == kReadLeft && *dx == -1) || (tap == kReadRight && *dx == 1);
  if (!stillHeld) DirectionOfRead(tap, dx, dy);
}
