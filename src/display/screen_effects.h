// The frame clock of the game's loops, and (with the logo and the ending) the
// falling sprites drawn over them.
#pragma once

#include <cstdint>

#include "display/sprite_random.h"

class ScreenEffects {
 public:
  // Frame clock.
  float frameFraction = 0.0f;
  uint32_t lastFrameTime = 0;

  // Waits until the clock reaches the last frame's time plus the frame time
  // of `frames` refreshes (from now when `reset` is 1).
  void WaitFrames(uint32_t frames, int32_t reset);

  // The sprites of the logo and the ending (display/logo_and_ending.*).
  // Three layers of drifting sprites; layer L owns entries 50 L .. 50 L + 49.
  // An X or Y of -16 marks a free entry.
  static constexpr int32_t kLayers = 3;
  static constexpr int32_t kLayerEntries = 50;
  static constexpr int32_t kMaxLive = 34;
  int32_t particleCount[kLayers] = {};
  int32_t particleX[kLayers * kLayerEntries] = {};
  int32_t particleY[kLayers * kLayerEntries] = {};
  int32_t particleFrame[kLayers * kLayerEntries] = {};
  SpriteRandom spriteRandom;  // seeded by the logo, drawn on by the ending too

  // Every sprite free, and the logo picture (the sprites' cells) in
  // viewSurface with its backup.
  void LoadLogo();
  // One frame of the sprites over the back buffer, and their drift.
  void DrawParticles();
};

extern ScreenEffects gScreenEffects;
