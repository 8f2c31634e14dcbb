/*
 * Gathers key presses between frames and turns them into at most one history action per Action
 * call, and into one kept direction tap for FilterDirection. Note latches presses from both
 * KeyDown and KeyTaken, while Action also polls actionHeld for releases and repeats. BeginAttempt
 * must run first, since the inactive state ignores keys and gives no action.
 */
#include "app/play_keys.h"

#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "platform/platform.h"
#include "play/attempt_history.h"
#include "play/play_stage.h"

namespace {

bool DevicesHeld(int32_t action) { return inputDevices.ActionHeld(action); }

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

PlayKeys playKeys = [] {
  PlayKeys k;
  k.actionHeld = DevicesHeld;
  return k;
}();

void PlayKeys::BeginAttempt() {
  active_ = true;
  firstTaken_ = true;
  for (int32_t a = 0; a < 4; ++a) {
    pressed_[a] = false;
    heldFor_[a] = nextRepeat_[a] = repeats_[a] = 0;
    // A key kept down from before the attempt does nothing until it is let go.
    wasHeld_[a] = stale_[a] = a != kHistoryNone && actionHeld != nullptr && actionHeld(BindingOf(a));
  }
  buffered_ = kReadNothing;
}

void PlayKeys::EndAttempt() { active_ = false; }

void PlayKeys::Note(int32_t key) {
  for (int32_t a = kHistoryUndo; a <= kHistoryRestart; ++a) {
    if (KeyIsAction(key, BindingOf(a))) pressed_[a] = true;
  }
  if (!inputBuffer) return;
  if (KeyIsAction(key, kActionUp)) buffered_ = kReadUp;
  if (KeyIsAction(key, kActionDown)) buffered_ = kReadDown;
  if (KeyIsAction(key, kActionLeft)) buffered_ = kReadLeft;
  if (KeyIsAction(key, kActionRight)) buffered_ = kReadRight;
}

void PlayKeys::KeyDown(int32_t key) {
  // Without the repeat test a held direction key would keep refilling the buffer.
  if (active_ && (key & kKeyRepeat) == 0) Note(key);
}

void PlayKeys::KeyTaken(int32_t key) {
  if (!active_) return;
  if (firstTaken_) {
    firstTaken_ = false;
    return;
  }
  // Keys below kKeyPadBase already came through KeyDown; noting them here too would count one
  // press twice.
  if (key >= kKeyPadBase) Note(key);
}

int32_t PlayKeys::Action(int32_t refreshes) {
  if (!active_) return kHistoryNone;
  int32_t fire = kHistoryNone;
  for (int32_t a = kHistoryUndo; a <= kHistoryRestart; ++a) {
    const bool held = actionHeld != nullptr && actionHeld(BindingOf(a));
    if (!held) stale_[a] = false;
    const bool fresh = pressed_[a] || (held && !wasHeld_[a]);
    // Cleared even while the key is stale, so such a press is dropped and not saved for later.
    pressed_[a] = false;
    if (stale_[a]) {
      // held since before the attempt
    } else if (fresh) {
      heldFor_[a] = 0;
      repeats_[a] = 0;
      nextRepeat_[a] = kFirstRepeat;
      // When several actions are fresh, the lowest-numbered one fires and the others' presses are
      // used up.
      if (fire == kHistoryNone) fire = a;
    } else if (held && a != kHistoryRestart) {
      heldFor_[a] += refreshes;
      if (heldFor_[a] >= nextRepeat_[a]) {
        ++repeats_[a];
        // Held one refresh at a time, repeats fall at 24, 32, 40, 48, 56, 64, then 67, 70 and so
        // on. One call fires at most one repeat, however large `refreshes` is.
        nextRepeat_[a] += repeats_[a] <= kSlowRepeats ? kSlowEvery : kFastEvery;
        if (fire == kHistoryNone) fire = a;
      }
    }
    wasHeld_[a] = held;
  }
  // A tap meant for where the character stood before the jump is not kept.
  if (fire != kHistoryNone) buffered_ = kReadNothing;
  return fire;
}

void PlayKeys::FilterDirection(int32_t* dx, int32_t* dy) {
  const uint8_t tap = buffered_;
  buffered_ = kReadNothing;
  if (!inputBuffer || tap == kReadNothing) return;
  const bool stillHeld = (tap == kReadUp && *dy == -1) || (tap == kReadDown && *dy == 1) ||
                         (tap == kReadLeft && *dx == -1) || (tap == kReadRight && *dx == 1);
  // A tap still held leaves the devices' answer alone, including its other axis.
  if (!stillHeld) DirectionOfRead(tap, dx, dy);
}
