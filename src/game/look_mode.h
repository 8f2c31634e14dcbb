// Looking around the stage during play. While the Look key (Tab unless
// rebound) or a controller's right stick is held, the directions (or the
// stick) move the camera over the stage a cell a frame, and while the middle
// mouse button is held a drag carries the stage along; nothing else moves,
// no time and no step counts, and once it is let go the camera is back where
// play has it. The Look key pressed again soon after a look that went
// nowhere, or a click on the mini-map, shows the whole stage scaled into the
// view, until any key or click.
// Traced: "look X Y" (the camera's cell, at the start and at every move),
// "look-whole", "look-end".
#pragma once

#include <cstdint>

class Game;
struct CharacterMotion;
struct PlatformEvent;

class LookMode {
 public:
  // Looking about `game`'s stage.
  explicit LookMode(Game& game) : game_(game) {}
  LookMode(const LookMode&) = delete;
  LookMode& operator=(const LookMode&) = delete;

  // The Look key went down during play (the frame's key read).
  void KeyPressed(const CharacterMotion& m);
  // Every frame of play: a deflected right stick looks around too.
  void PollStick(const CharacterMotion& m);
  // A mouse event during play: true when looking took it (the middle button
  // pressed, the mini-map clicked).
  bool Mouse(const PlatformEvent& e, const CharacterMotion& m);

  // A second press within this long of a look that went nowhere shows the
  // whole stage (milliseconds).
  static constexpr uint32_t kSecondPressMs = 500;

 private:
  enum By { kByKey, kByStick, kByDrag };
  void Look(const CharacterMotion& m, By by, int32_t fromX = 0, int32_t fromY = 0);
  void WholeStage(const CharacterMotion& m);
  // Play takes over again: no key pressed while looking walks or acts.
  void BackToPlay();

  Game& game_;
  uint32_t lastEnd_ = 0;  // the clock when the last look ended
  bool lastWent_ = true;  // the last look moved the camera
  bool lookedBefore_ = false;
};
