// What the player's keys ask of an attempt besides walking: undo, redo and
// restart (undo and redo repeat while held, slowly at first and then faster;
// restart never repeats), and the input buffer: directions tapped while the
// character cannot take them yet are kept in order, up to kMaxKeptTaps, one
// for each direction read to come, so that quick taps walk as far as they
// were pressed. The kept taps go with an undo, a redo, a restart, a menu or
// page over play, and the end of the attempt (a clear, or play left).
#pragma once

#include <cstdint>

// Repeats of a held undo or redo, in display refreshes held: the first after
// kFirstRepeat, the next kSlowRepeats every kSlowEvery, then every kFastEvery.
constexpr int32_t kFirstRepeat = 24;
constexpr int32_t kSlowEvery = 8;
constexpr int32_t kSlowRepeats = 5;
constexpr int32_t kFastEvery = 3;
// The taps kept at most; more are let go.
constexpr int32_t kMaxKeptTaps = 16;

class PlayKeys {
 public:
  // Held actions asked of the input devices.
  PlayKeys();

  // A new attempt: nothing pressed, nothing kept. The attempt's first key
  // read throws away a key left from before it, so it does not count.
  void BeginAttempt();
  void EndAttempt();

  // A fresh key-down from the keyboard (not an auto-repeat).
  void KeyDown(int32_t key);
  // After a page over play (the controls, the tile guide): the keys pressed
  // on it, the one that turned its pages and the one that closed it, are not
  // kept for play, neither as taps nor as undo, redo or restart.
  void ForgetPressed();
  // A key read the play loop took. Controller buttons and the stick count
  // here; keyboard keys arrive through KeyDown.
  void KeyTaken(int32_t key);

  // Between frames: the history action to make now (kHistoryNone when none);
  // `refreshes` is how long the frame just ended lasted.
  int32_t Action(int32_t refreshes);
  // The idle frame's direction read, given the held direction: the first
  // kept tap, when its direction is no longer held, takes its place. Either
  // way that tap is used up.
  void FilterDirection(int32_t* dx, int32_t* dy);
  // The kept taps go (a menu or page opened over play).
  void ForgetTaps() { tapCount_ = 0; }
  // Directions held now are not walked until every direction has been let
  // go (they were held for something else: looking about, a menu).
  void HoldDirectionsBack() { directionsHeldBack_ = true; }
  int32_t KeptTaps() const { return tapCount_; }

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
  bool directionsHeldBack_ = false;
  uint8_t taps_[kMaxKeptTaps] = {};  // ReadDirections, the oldest first
  int32_t tapCount_ = 0;
};
