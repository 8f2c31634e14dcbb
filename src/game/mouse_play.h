// The mouse in play: a left click on the stage view walks, marks a block or
// pushes it (ClickPlay does the planning), a right click undoes, the wheel
// undoes (toward the player) and redoes (away), and a click on the panel's
// stage number opens the pause menu. The walks and pushes are steps of the
// game's own, one per idle frame's direction read, and each is one undo.
// [Play] Mouse=0 leaves play to the keys (the menus keep the mouse).
//
// Trace: "click X Y" for each click taken, then "walk-to X Y steps=N",
// "push-to X Y steps=N pushes=P" or "click-refused X Y" (X Y stage cells).
#pragma once

#include <cstdint>

#include "play/click_play.h"
#include "play/stage.h"

class AttemptHistory;
struct PlatformEvent;

class MousePlay {
 public:
  // `history` takes a walk or push line as one undo group.
  explicit MousePlay(AttemptHistory* history) : history_(history) {}

  // A new attempt: the mouse events from before it are dropped.
  void BeginAttempt();
  void EndAttempt();
  // Between frames, one mouse event since the frame before. Clicks on the
  // stage view wait for the next direction read; undo and redo wait for
  // TakeAction. Returns true when the panel's stage number was clicked (the
  // pause menu opens).
  bool TakeEvent(const PlatformEvent& e, const Stage& s, const CharacterMotion& m);
  // The history action the mouse asks for now (kHistoryNone when none); one
  // per frame, as a held key repeats.
  int32_t TakeAction();
  // A key or button came: the walk stops after the step under way.
  void KeyPressed() { clicks_.StopLine(); }
  // At an idle frame's direction read on `s`, with the direction the player holds
  // (which stops the walk): the walk's or the push's next step (true; dx, dy
  // set). Takes a waiting click: trace, the refusal sound, the undo group.
  bool AtRead(const Stage& s, int32_t heldDx, int32_t heldDy, int32_t* dx, int32_t* dy);
  // A click waits or a line is walked: the mouse is playing.
  bool Busy() const { return clicks_.ClickWaiting() || clicks_.LineActive(); }
  // Undo, redo, restart, the pause menu: no click waits, no line, no mark
  // (undos and redos asked for still wait).
  void Forget();
  // Onto the back buffer after the view: the marked block and, faintly, the
  // cells it can be pushed to (a push that starts a rule in another colour).
  void Draw(const Stage& s, const CharacterMotion& m) const;

  bool enabled = true;  // [Play] Mouse

 private:
  void EndGroup();

  AttemptHistory* history_;
  ClickPlay clicks_;
  bool active_ = false;
  bool grouped_ = false;           // a walk or push line is one undo under way
  int32_t undos_ = 0, redos_ = 0;  // asked for by the right button and the wheel
};

// Where the panel shows the stage number (its label and the digits).
constexpr int32_t kPanelStageLeft = 500, kPanelStageTop = 200, kPanelStageRight = 640, kPanelStageBottom = 236;
