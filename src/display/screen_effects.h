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

  void WaitFrames(uint32_t frames, int32_t reset, int32_t pump);

  // The logo, the ending and their sprites (display/logo_and_ending.*).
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

  void LoadLogo();
  void DrawParticles();
  void PlayLogo();
  void PlayEnding();
};

extern ScreenEffects screenEffects;
