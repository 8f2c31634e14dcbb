// The stage in play, the character's motion and the game's progress values:
// the records that play, drawing, loading, the records file and the menus
// share.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t kGridSize = 64;
constexpr int32_t kGridCells = kGridSize * kGridSize;
constexpr int32_t kMaxMovers = 64;
constexpr int32_t kMaxFlyers = 64;
constexpr int32_t kMaxWarps = 64;
constexpr int32_t kMaxStages = 1000;
// A drawn-copy value that makes the view and the mini-map redraw the cell. A
// ground code equal to it would never be drawn, so stage files may not hold it.
constexpr uint8_t kRedrawMarker = 255;
constexpr int32_t kMaxDrawableGround = kRedrawMarker - 1;

inline int32_t CellIndex(int32_t x, int32_t y) { return y * kGridSize + x; }
inline bool InGrid(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < kGridSize && y < kGridSize; }

struct Mover {
  int32_t fromX = 0, fromY = 0;     // cell being left; its object code stays here while moving
  int32_t toX = 0, toY = 0;         // cell being entered
  int8_t offsetX = 0, offsetY = 0;  // pixels travelled from `from` toward `to`
  int8_t stepX = 0, stepY = 0;      // direction of travel
  int32_t sink = 16;                // drawing scale; 16 normal, 32 vanished, 100 in the warp effect
  int32_t sinkTarget = 16;
  int32_t sinkStep = 0;
  int32_t landed = 0;  // made this frame by a landing block
};

struct Flyer {
  int32_t fromX = 0, fromY = 0;  // cell last passed over
  int32_t x = 0, y = 0;          // cell flown toward
  int8_t offsetX = 0, offsetY = 0;
  int8_t stepX = 0, stepY = 0;
  int32_t sink = 16;
  int32_t sinkTarget = 16;
  int32_t sinkStep = 0;
  int32_t carried = 0;  // object code of the block in flight
};

struct Warp {
  uint8_t fromX = 0, fromY = 0, toX = 0, toY = 0;
  uint8_t spare = 0;
};

struct Stage {
  int32_t viewX = 0, viewY = 0;
  int32_t viewColumns = 15, viewRows = 15;
  int32_t viewLeft = 0, viewTop = 0;
  int32_t playerX = 0, playerY = 0;
  int32_t playerFrame = 0;
  int32_t stageWidth = 0, stageHeight = 0;
  int32_t viewStartX = 0, viewStartY = 0;
  std::string characterPicture;
  int32_t stageNumber = 0;
  int32_t fastTimer = 0;
  int32_t slowTimer = 0;
  Mover movers[kMaxMovers];
  int32_t warpInsetX = 0, warpInsetY = 0;
  int32_t moverCount = 0;
  Flyer flyers[kMaxFlyers];
  int32_t flyerCount = 0;
  uint8_t groundTiles[kGridCells] = {};
  uint8_t objectTiles[kGridCells] = {};
  uint8_t extraTiles[kGridCells] = {};
  uint8_t drawnGround[kGridCells] = {};
  uint8_t drawnObjects[kGridCells] = {};
  uint8_t drawnExtra[kGridCells] = {};
  uint8_t tileSetNumber = 0;
  // The stage's own tune "s%05d.mpw2.af3"; 0 plays the tile set's tune
  // (tileSetNumber + 1), as every stage file from before the field does.
  uint8_t musicNumber = 0;
  uint8_t warpCount = 0;
  Warp warps[kMaxWarps];
  int32_t animPhase = 0;

  void Reset();
  void SetView(int32_t columns, int32_t rows, int32_t left, int32_t top);
  void PlaceCamera();
  void AnimateTiles(int32_t amount);
  // Every drawn grid to kRedrawMarker so that the view and the mini-map redraw it all.
  void MarkAllForRedraw();
};

// Sprite bases of the character's directions in its sheet (the walking phase
// is added to them).
enum Facing : int32_t {
  kFacingDown = 0,
  kFacingUp = 4,
  kFacingRight = 8,
  kFacingLeft = 12,
};

struct CharacterMotion {
  int32_t moveX = 0, moveY = 0;
  int32_t moving = 0;
  int32_t stepPixelX = 0, stepPixelY = 0;
  int32_t scrollStepX = 0, scrollStepY = 0;
  int32_t scrollPixelX = 0, scrollPixelY = 0;
  int32_t facing = kFacingDown;
  int32_t walkPhase = 0;
  int32_t speed = 1;
};

struct Progress {
  int32_t currentStage = 0;  // 0 is the custom stage
  int32_t reachedStage = 0;
  int32_t maxStage = 10;
  int32_t stepCount = 0;
  // The pushes among those steps (a step into a block's cell); undo takes
  // them back with the steps.
  int32_t pushCount = 0;
  uint32_t timeCount = 0;
  uint32_t bestSteps[kMaxStages];
  uint32_t bestTimes[kMaxStages];
  Progress() { ClearBest(); }
  void ClearBest() {
    for (int32_t i = 0; i < kMaxStages; ++i) {
      bestSteps[i] = 99999;
      bestTimes[i] = 359999;
    }
  }
};
