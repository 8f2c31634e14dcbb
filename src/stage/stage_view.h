// The stage view: cell pictures cached in a ring of 20 x 17 cells on
// viewSurface, the moving things on overlaySurface, and the window composed
// from both onto a target surface.
#pragma once

#include <cstdint>

#include "display/tile_pictures.h"

class Surface;

constexpr int32_t kRingColumns = 20;
constexpr int32_t kRingRows = 17;

// Draws cell (x, y) of the stage into the ring: its picture when the ground
// changed since it was last drawn, it holds an object, or force is set, and its
// warp markers in any case. Cells outside the grid are skipped.
void DrawCell(int32_t x, int32_t y, bool force);
// Refreshes the ring for the window (and, withRing, the cells around it) and
// composes the window, shifted by the scroll offset, onto target (nullptr:
// backBuffer), then the overlay keyed; the drawn copies of the stage then
// match its layers.
void DrawView(int32_t offsetX, int32_t offsetY, bool force, Surface* target, bool withRing);
// Clears overlaySurface and draws the character (shifted by the offsets), the
// moving blocks and the flying blocks.
void DrawSprites(int32_t offsetX, int32_t offsetY);
