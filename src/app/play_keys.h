// What the player's keys ask of an attempt besides walking: undo, redo and
// restart (undo and redo repeat while held, slowly at first and then faster;
// restart never repeats), and the input buffer: a direction tapped while the
// character cannot take it yet is kept, one step deep, for the next direction
// read, so that quick taps walk as far as they were pressed.
#pragma once

#include <cstdint>

// Repeats of a held undo or redo, in display refreshes held: the first after
// kFirstRepeat, the next kSlowRepeats every kSlowEvery, then every kFastEvery.
constexpr int32_t kFirstRepeat = 24;
constexpr int32_t kSlowEvery = 8;
constexpr int32_t kSlowRepeats = 5;
constexpr int32_t kFastEvery = 3;

class PlayKeys {
 public:
  // A new attempt: nothing pressed, nothing kept. The attempt's first key
  // read throws away a key left from before it, so it does not count.
  void BeginAttempt();
  void EndAttempt();

  // A fresh key-down from the keyboard (not an auto-repeat).
  void KeyDown(int32_t key);
  // A key read the play loop took. Controller buttons and the stick count
  // here; keyboard keys arrive through KeyDown.
  void KeyTaken(int32_t key);

  // Between frames: the history action to make now (kHistoryNone when none);
  // `refreshes` is how long the frame just ended lasted.
  int32_t Action(int32_t refreshes);
  // The idle frame's direction read, given the held direction: a kept tap
  // whose direction is no longer held takes its place. Either way the tap
  // is used up.
  void FilterDirection(int32_t* dx, int32_t* dy);

  bool inputBuffer = true;  // [Play] InputBuffer
  // Whether an action's keys or buttons are held (the input devices').
  bool (*actionHeld)(int32_t action) = nullptr;

 private:
  void Note(int32_t key);
  bool active_ = false;
  bool firstTaken_ = true;
  // Per history action (none, undo, redo, restart).
  bool pressed_[4] = {};
  bool wasHeld_[4] = {};
  bool stale_[4] = {};
  int32_t heldFor_[4] = {};
  int32_t nextRepeat_[4] = {};
  int32_t repeats_[4] = {};
  uint8_t buffered_ = 0;  // a ReadDirection, kReadNothing when none
};

extern PlayKeys playKeys;
