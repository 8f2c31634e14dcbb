// Sound effects synthesized from recipes: each effect is a sum of voices
// (tone or noise) with a pitch sweep, vibrato, envelope and filter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EffectVoice {
  std::string wave = "sine";    // sine, square, triangle, saw, noise
  double from = 440, to = 440;  // frequency sweep (Hz), exponential
  double at = 0, length = 0.1;  // seconds
  double volume = 0.5;
  double attack = 0.003, decay = 0;          // decay: time constant in seconds (0 none)
  double vibratoRate = 0, vibratoDepth = 0;  // Hz, semitones
  double cutFrom = 0, cutTo = 0;             // noise low-pass sweep (Hz), 0 off
  double duty = 0.5;
  int seed = 1;
};

struct EffectRecipe {
  std::string name;
  std::vector<EffectVoice> voices;
};

bool LoadEffectRecipes(const std::string& path, std::vector<EffectRecipe>& out, std::string& error);
// Renders an effect to 44100 Hz stereo samples (both channels alike).
std::vector<int16_t> RenderEffect(const EffectRecipe& recipe);
