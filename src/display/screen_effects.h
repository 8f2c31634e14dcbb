// The frame clock of the game's loops, and (with the logo and the ending) the
// falling sprites drawn over them.
#pragma once

#include <cstdint>

class ScreenEffects {
 public:
  // Frame clock.
  float frameFraction = 0.0f;
  uint32_t lastFrameTime = 0;

  void WaitFrames(uint32_t frames, int32_t reset, int32_t pump);

  // The logo, the ending and their sprites (display/logo_and_ending.*).
  void LoadLogo();
  void DrawParticles();
  void PlayLogo();
  void PlayEnding();
};

extern ScreenEffects screenEffects;
