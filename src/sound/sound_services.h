// What the sound code needs from the rest of the game: the plain bytes of a
// data file, the settings, the trace and the refresh-counted wait.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio_output.h"

// Hands the path of a plain copy of a data file (packed or plain) to use; the
// working copy is deleted when it returns. 1, or 0 when there is none.
int UseSoundDataFile(const std::string& name, const std::function<void(const std::string&)>& use);
// Reads the whole plain copy of a data file (packed or plain) into bytes; the
// working copy is gone when it returns. 1, or 0 when it cannot be read.
int ReadSoundDataFile(const std::string& name, std::vector<uint8_t>* bytes);
// Data files read so far (a repeated effect load must read none).
extern std::atomic<uint32_t> soundDataFileReads;

// The audio output options the harness asks for.
AudioOutputOptions SoundOutputOptions();
// The game's side: the window's settings "BGM", "Effect", "BGM_Vol",
// "Effect_Vol" and "sasamimode", and the refresh-counted wait of its frame
// clock. The game's start-up fills the table in (app/sound_services_game.cpp);
// until then the settings hold what an empty profile gives and the wait
// returns at once.
struct SoundHooks {
  const int32_t* bgm;
  const int32_t* effect;
  const int32_t* bgmVolume;
  const int32_t* effectVolume;
  int32_t* moduleSetting;
  void (*waitFrames)(uint32_t n);
};
extern SoundHooks soundHooks;

// The settings the sound code reads: "BGM", "Effect", "BGM_Vol", "Effect_Vol".
int32_t SoundSettingBgm();
int32_t SoundSettingEffect();
int32_t SoundSettingBgmVolume();
int32_t SoundSettingEffectVolume();
// Sets the "sasamimode" setting (the WAV fallback).
void SoundSetModuleSetting(int32_t mode);
// Waits n display refreshes, pumping window events.
void SoundWaitFrames(uint32_t n);
// One trace line.
void SoundTrace(const char* what, const std::string& name);
