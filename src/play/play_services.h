// Everything the play loop and the tile rules need from outside play: sound,
// drawing, input, the pause menu, the clock and pacing. The game fills the
// table with its devices; the stage tool and the tests put inert versions in
// it, so that they run exactly the game's own frame cycle.
#pragma once

#include <cstdint>

#include "play/stage.h"

class AttemptHistory;

// What the window shows (its playState): the play loop switches between
// playing and the pause menu.
enum PlayState : int32_t {
  kPlayStateMenus = 0,
  kPlayStatePlaying = 1,
  kPlayStatePaused = 2,
};

// What the pause menu returns: its items in their order. The settings item
// is never returned (the menu stays open after the settings screen).
enum PauseCode : int32_t {
  kPauseGoOn = 0,
  kPauseRetry = 1,
  kPausePreviousStage = 2,
  kPauseNextStage = 3,
  kPauseSuspend = 4,
  kPauseSettings = 5,
  kPauseToTitle = 6,
};

// Results of a direction read.
constexpr int32_t kDirectionHeld = 0;  // dx, dy hold the direction (perhaps none)
constexpr int32_t kDirectionStop = 1;  // end the attempt now (simulator only)

struct PlayServices {
  // The character's motion the loop drives (the main window's in the game).
  CharacterMotion* motion = nullptr;
  // Speed set by the loop's set-up, and whether the frame time adapts it.
  int32_t startSpeed = 1;
  bool adaptSpeed = true;
  // When set, the speed every frame ends with, instead of the adaptation
  // (a re-run of a line takes the speeds the line was played with).
  int32_t (*loggedSpeed)() = nullptr;
  // The game's attempt history (input log, undo, redo, restart); null where
  // no history is kept.
  AttemptHistory* history = nullptr;

  void (*loadEffect)(const char* name, int32_t slot) = nullptr;
  void (*playEffect)(int32_t slot) = nullptr;

  // One frame of play: the mini-map before the tiles animate, then the
  // sprites, the view, the panel with its texts and the flip.
  void (*drawMiniMap)() = nullptr;
  void (*drawPlayFrame)(const CharacterMotion& motion) = nullptr;
  // One frame of the warp effect: sprites, view and flip, no panel (the
  // effect calls drawMiniMap before it, as a frame of play does).
  void (*drawWarpFrame)(const CharacterMotion& motion) = nullptr;
  void (*waitFrames)(uint32_t frames, int32_t reset, int32_t pump) = nullptr;

  int32_t (*readKey)(int32_t consume) = nullptr;
  int32_t (*cancelPressed)(int32_t consume) = nullptr;
  // The idle frame's direction read; blocksMoving tells whether movers or
  // flyers hold an entry. Returns kDirectionHeld or kDirectionStop.
  int32_t (*readDirection)(bool blocksMoving, int32_t* dx, int32_t* dy) = nullptr;
  // The pause menu's code (a PauseCode), with the play state around it.
  int32_t (*pauseMenu)() = nullptr;
  void (*setPlayState)(int32_t state) = nullptr;
  // Undo, redo or restart asked for between frames (kHistoryNone when not);
  // only asked when a history is kept.
  int32_t (*playAction)() = nullptr;
  // The "scroll" setting.
  int32_t (*scrollSetting)() = nullptr;

  // Clock: milliseconds since stamp, stamp updated in place.
  uint32_t (*elapsedSince)(uint32_t& stamp, int32_t pump) = nullptr;
  // Waits, pumping messages, until the clock reaches stamp + the frame time of
  // the given number of refreshes.
  void (*pace)(uint32_t stamp, uint32_t refreshes) = nullptr;
  // Whether the game stood still (another application in front) while it
  // drew since the last call: that frame's time is no measurement of its
  // work. May be left empty.
  bool (*stoodStill)() = nullptr;
  // Called at the end of every frame that ran to its end; nonzero ends the
  // attempt (simulator limits).
  int32_t (*frameDone)() = nullptr;
  // One trace line (the attempt's result).
  void (*traceResult)(int32_t result, int32_t steps, uint32_t time) = nullptr;
  // One trace line for an undo, redo or restart that was made.
  void (*traceAction)(int32_t action, int32_t steps) = nullptr;
};

// The table the play loop uses: the inert one until the game's start-up puts
// its own in. Each thread has its own, so that a search on a thread of its
// own (a hint) runs the rules with nothing behind them while the game plays.
extern thread_local PlayServices playServices;
// A table whose every service does nothing (no sound, no drawing, nothing
// held, no pause, no pacing); motion points at a private CharacterMotion.
PlayServices InertPlayServices();

// Loads the effect into the slot and plays it.
void PlayRuleEffect(const char* name, int32_t slot);
