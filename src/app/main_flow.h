// The game's main flow: the logo once, then the title screen, the runs of
// stages and the ending, until the player quits.
#pragma once

#include <cstdint>

// What the title menu returns.
enum TitleChoice : int32_t {
  kTitleFirstStage = 0,
  kTitleLastStage = 1,
  kTitleChosenStage = 2,
  kTitleStageInfo = 3,
  kTitleResume = 4,
  kTitleQuit = 6,
  kTitleEnding = 7,
  kTitleCustomStage = 8,
};

// Runs until the player quits. Called once, after start-up.
void MainFlow();
