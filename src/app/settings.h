// The twelve settings of the per-user profile: read once at start-up (brought
// into the ranges the game offers), written back at exit.
#pragma once

#include <cstdint>
#include <string>

#include "platform/settings_store.h"

struct GameSettings {
  int32_t sasamiMode = 3;
  int32_t sasamiInter = 10;
  int32_t scroll = 0;
  int32_t bgmMode = 2;
  int32_t bgm = 1;
  int32_t effect = 1;
  int32_t bgmVol = 8;
  int32_t effectVol = 8;
  int32_t maxStage = 10;
  std::string saveDir;
  int32_t clear = 0;
  int32_t map = 0;
  // Read, never written: 1 shows the picture at whole multiples of its size
  // only, 0 at the largest size the screen holds.
  int32_t integerScale = 1;
};

// Reads the settings in table order with their defaults, then brings values a
// person may have edited by hand into range. "maxstage" defaults to the
// number of stages the data set holds, given by the caller.
GameSettings ReadSettings(const SettingsStore& store, const std::string& defaultSaveDir, int32_t defaultMaxStage = 10);
// Writes the eight values the game writes back, and "Clear" only as 1.
void WriteSettings(SettingsStore& store, const GameSettings& values);

// The store the game reads at start-up and writes at exit.
extern SettingsStore settingsStore;
