#include <algorithm>
#include <cstring>

#include "play/stage.h"

namespace {

// Successors of the tile animation, built once: fast cycle of the grounds and
// slow cycle of the arrow blocks and of the grounds filled by them.
struct AnimationTables {
  uint8_t fastGround[256];
  uint8_t slowGround[256];
  uint8_t slowObject[256];
  AnimationTables() {
    for (int i = 0; i < 256; ++i) {
      fastGround[i] = slowGround[i] = slowObject[i] = static_cast<uint8_t>(i);
    }
    auto cycle = [](uint8_t* table, int first, int last) {
      for (int c = first; c < last; ++c) table[c] = static_cast<uint8_t>(c + 1);
      table[last] = static_cast<uint8_t>(first);
    };
    cycle(fastGround, 7, 9);
    cycle(fastGround, 10, 12);
    cycle(fastGround, 22, 29);
    cycle(fastGround, 30, 37);
    cycle(fastGround, 44, 51);
    cycle(fastGround, 52, 59);
    cycle(fastGround, 60, 67);
    cycle(fastGround, 68, 75);
    // A jump pad placed animating runs once and rests.
    fastGround[40] = 41;
    fastGround[41] = 42;
    fastGround[42] = 43;
    fastGround[43] = 39;
    cycle(slowGround, 92, 95);
    cycle(slowObject, 3, 6);
  }
};

const AnimationTables kTables;

void Substitute(uint8_t* grid, const uint8_t* table) {
  for (int32_t i = 0; i < kGridCells; ++i) grid[i] = table[grid[i]];
}

}  // namespace

void Stage::Reset() {
  moverCount = 0;
  flyerCount = 0;
  fastTimer = 0;
  slowTimer = 0;
}

void Stage::SetView(int32_t columns, int32_t rows, int32_t left, int32_t top) {
  viewColumns = columns;
  viewRows = rows;
  viewLeft = left;
  viewTop = top;
}

void Stage::PlaceCamera() {
  const int32_t x0 = std::max(viewStartX, 0);
  const int32_t y0 = std::max(viewStartY, 0);
  viewX = std::min(x0, 255 - viewColumns);
  viewY = std::min(y0, 255 - viewRows);
  // The camera settles toward the character a cell at a time, as the
  // character's steps would move it, but never past the stage's extent.
  for (int pass = 0; pass < 5; ++pass) {
    const int32_t rx = playerX - viewX;
    int32_t cx = rx > 10 ? 1 : (rx < 5 ? -1 : 0);
    if (viewX + cx < 0 || viewX + cx + 15 > stageWidth) cx = 0;
    viewX += cx;
    const int32_t ry = playerY - viewY;
    int32_t cy = ry > 10 ? 1 : (ry < 5 ? -1 : 0);
    if (viewY + cy < 0 || viewY + cy + 15 > stageHeight) cy = 0;
    viewY += cy;
  }
}

void Stage::AnimateTiles(int32_t amount) {
  fastTimer += amount;
  if (fastTimer > 30) {
    fastTimer -= 30;
    animPhase = (animPhase + 1) % 8;
    Substitute(groundTiles, kTables.fastGround);
  }
  slowTimer += amount;
  if (slowTimer > 350) {
    slowTimer -= 350;
    Substitute(objectTiles, kTables.slowObject);
    Substitute(groundTiles, kTables.slowGround);
  }
}

void Stage::MarkAllForRedraw() {
  std::memset(drawnGround, kRedrawMarker, sizeof drawnGround);
  std::memset(drawnObjects, kRedrawMarker, sizeof drawnObjects);
  std::memset(drawnExtra, kRedrawMarker, sizeof drawnExtra);
}
