// What the input code needs from the game above it: the pump that takes one
// window message (and so fills the key-down mailbox), whether the game is the
// active application, and the mailbox itself. The game's start-up fills the
// table in (app/game_hooks.cpp); until then the pump does nothing, the game
// counts as active and the mailbox is a private one.
#pragma once

#include <cstdint>

struct InputHooks {
  void (*pump)();
  // 1 while the game is the active application.
  const int32_t* appActive;
  // Virtual-key code of the last key-down, 0 when none waits.
  int32_t* pendingKey;
};

extern InputHooks inputHooks;
