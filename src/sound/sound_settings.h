// The settings the sound follows: the music device, the music and the effects
// on or off, and their volumes. The game's settings hold the one copy
// (GameSettings::sound) and hand it to the sound device and the music player
// at start-up; until then each follows what an empty settings file gives.
#pragma once

#include <cstdint>

struct SoundSettings {
  // "sasamimode": the MIDI module (0..2), 3 WAV; -1 once a WAV file was
  // missing and MIDI took over.
  int32_t sasamiMode = 3;
  // "BGMMode": 0 MIDI, 2 WAV streaming (what the music player plays through).
  int32_t bgmMode = 2;
  int32_t bgm = 1;        // "BGM": music on
  int32_t effect = 1;     // "Effect": effects on
  int32_t bgmVol = 8;     // "BGM_Vol", 1 .. 8
  int32_t effectVol = 8;  // "Effect_Vol", 1 .. 8
};
