// What the display needs from the game above it: the window's handlers for the
// messages the pump takes, whether the game is the active application, what to
// draw again after a lost display is back, and the end of the process. The
// game's start-up fills the table in (app/game_hooks.cpp); until then it is
// inert: messages are dropped, the game counts as active, nothing is marked
// for redrawing and the process ends with a plain exit.
#pragma once

#include <cstdint>

struct PlatformEvent;

struct DisplayHooks {
  void (*keyDown)(int32_t key);
  void (*activate)(bool active);
  void (*close)();
  // 1 while the game is the active application.
  const int32_t* appActive;
  // The surfaces are restored after a loss: the game marks what it shows for
  // drawing again.
  void (*restored)();
  void (*endProcess)(int code);
  // A mouse event (the stage editor is drawn with it).
  void (*mouse)(const PlatformEvent& event);
};

extern DisplayHooks displayHooks;
