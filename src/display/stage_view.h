// The stage view: cell pictures cached in a ring of 20 x 17 cells on
// viewSurface, the moving things on overlaySurface, and the window composed
// from both onto a target surface.
#pragma once

#include <cstdint>

#include "display/tile_pictures.h"

class Surface;
struct Stage;
struct TileKind;

constexpr int32_t kRingColumns = 20;
constexpr int32_t kRingRows = 17;

// Draws cell (x, y) of `stage` into the ring: its picture when the ground
// changed since it was last drawn, it holds an object, or force is set, and its
// warp markers in any case. Cells outside the grid are skipped.
void DrawCell(Stage& stage, int32_t x, int32_t y, bool force);
// Refreshes the ring for the window (and, withRing, the cells around it) and
// composes the window, shifted by the scroll offset, onto target (nullptr:
// backBuffer), then the overlay keyed; the drawn copies of the stage then
// match its layers.
void DrawView(Stage& stage, int32_t offsetX, int32_t offsetY, bool force, Surface* target, bool withRing);
// Clears overlaySurface and draws the character (shifted by the offsets), the
// moving blocks and the flying blocks.
void DrawSprites(const Stage& stage, int32_t offsetX, int32_t offsetY);

// One cell's picture as the view draws it, onto target at (x, y): the ground
// (a filled hole or pit with its block shrunk in the middle, a filled pit
// over the water of animation step phase), then the object on it (a covering
// block or a bomb on a goal or pit shows the picture of one standing there),
// then a warp marker, the entry's or the exit's.
void DrawGroundPicture(Surface& target, int32_t x, int32_t y, int32_t ground, int32_t phase);
void DrawObjectPicture(Surface& target, int32_t x, int32_t y, int32_t ground, int32_t object);
void DrawWarpMarker(Surface& target, int32_t x, int32_t y, bool exit);
// A kind of ground or object as a stage shows it at animation step phase.
void DrawTileKind(Surface& target, int32_t x, int32_t y, const TileKind& kind, int32_t phase);
