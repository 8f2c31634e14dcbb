// One attempt at the loaded stage: the frame cycle of play.
#pragma once

#include <cstdint>

// What an attempt ended with; the main flow acts on it.
enum PlayResult : int32_t {
  kPlayCleared = 0,
  kPlayPreviousStage = 1,
  kPlayNextStage = 2,
  kPlaySuspend = 3,
  kPlayRetry = 4,
  kPlayToTitle = -1,
  // Only the simulator's direction reads and frame limits end an attempt so.
  kPlayStopped = -2,
};

constexpr int32_t kMaxStepCount = 100000;
constexpr uint32_t kMaxTimeCount = 360000;

// Runs the attempt on `stage` and `progress` with the services of
// playServices until the stage is cleared or the pause menu ends it.
int32_t PlayStage();
