/*
 * Keeps the stage's cells drawn in a wrapping ring, so a scroll only moves the rectangle that is
 * read and leaves the cached pixels where they are. DrawView refreshes the window's cells, copies
 * the ring out in one to four pieces, lays the overlay on top and then records the stage's layers
 * as drawn. DrawSprites puts the character and the moving and flying blocks on that overlay, so it
 * has to run before DrawView, with the same offsets, for a frame to show their new places. The
 * cell a mover is leaving shows bare ground in the ring, because its block is on the overlay.
 */
#include "display/stage_view.h"

#include <cstring>

#include "display/display_device.h"
#include "play/stage.h"
#include "play/tile_codes.h"
#include "play/tile_kinds.h"

namespace {

constexpr int32_t kWarpMarkerX = 480;
constexpr int32_t kWarpMarkerY = 0;
// The exit's own marker, so a player tells where blocks go in from where they
// come out (a tile set without one leaves exits unmarked).
constexpr int32_t kWarpExitMarkerX = 608;
constexpr int32_t kWarpExitMarkerY = 0;
// Cells 20 columns or 17 rows apart share one slot, so the window together with its border must
// fit in 20 x 17 cells.
constexpr int32_t kRingWidth = kRingColumns * kCellPixels;  // 640
constexpr int32_t kRingHeight = kRingRows * kCellPixels;    // 544

// C++'s % keeps the sign of the value: -1 % 20 is -1, which becomes column 19 here. The modulus
// must be positive.
int32_t PositiveMod(int32_t value, int32_t modulus) {
  const int32_t r = value % modulus;
  return r < 0 ? r + modulus : r;
}

Rect CellRect(int32_t x, int32_t y) { return Rect{x, y, x + kCellPixels, y + kCellPixels}; }

Rect GroundRect(int32_t code) {
  int32_t x, y;
  GroundPicture(code, &x, &y);
  return CellRect(x, y);
}

Rect ObjectRect(int32_t code) {
  int32_t x, y;
  ObjectPicture(code, &x, &y);
  return CellRect(x, y);
}

bool IsDepartureCell(const Stage& stage, int32_t x, int32_t y) {
  // The clamp keeps a count outside 0..kMaxMovers from running the scan past the array.
  const int32_t count = stage.moverCount < 0 ? 0 : (stage.moverCount > kMaxMovers ? kMaxMovers : stage.moverCount);
  for (int32_t i = 0; i < count; ++i) {
    if (stage.movers[i].fromX == x && stage.movers[i].fromY == y) return true;
  }
  return false;
}

// Draws the cell when it needs it (or force), then its warp markers (entry
// and exit).
void RefreshCell(Stage& stage, int32_t x, int32_t y, bool force) {
  // The border DrawView asks for can lie off the stage, and such a cell must not be used to index
  // the tile layers.
  if (!InGrid(x, y)) return;
  const int32_t index = CellIndex(x, y);
  const int32_t ground = stage.groundTiles[index];
  const int32_t object = stage.objectTiles[index];
  // Cell (23, 18) goes to ring column 3, row 1, which is pixel (96, 32).
  const int32_t px = PositiveMod(x, kRingColumns) * kCellPixels;
  const int32_t py = PositiveMod(y, kRingRows) * kCellPixels;
  Surface& ring = gDisplayDevice.viewSurface;
  // The block leaving this cell is drawn on the overlay; the cell shows only
  // its ground until the block has gone.
  const bool departure = IsDepartureCell(stage, x, y);

  // Only the ground is compared with what was drawn. A block that moved away needs no redraw
  // afterwards, because refreshes during its move already left the bare ground; an object removed
  // in another way needs force.
  if (ground != stage.drawnGround[index] || object != kObjectNone || force) {
    DrawGroundPicture(ring, px, py, ground, stage.animPhase);
    if (departure) return;
    DrawObjectPicture(ring, px, py, ground, object);
  }
  // The markers are keyed copies, so drawing them again over an unchanged cell gives the same
  // pixels.
  if (departure) return;
  const int32_t warps = stage.warpCount > kMaxWarps ? kMaxWarps : stage.warpCount;
  for (int32_t i = 0; i < warps; ++i) {
    if (stage.warps[i].fromX == x && stage.warps[i].fromY == y) DrawWarpMarker(ring, px, py, false);
  }
  for (int32_t i = 0; i < warps; ++i) {
    if (stage.warps[i].toX == x && stage.warps[i].toY == y) {
      DrawWarpMarker(ring, px, py, true);
      // Several warps may lead to one cell; one exit marker is enough.
      break;
    }
  }
}

// Overlay cells count from the border: 0 is the column or row just before the window and
// viewColumns + 1 the one just after it, so things sliding in from outside are drawn too.
bool InOverlay(const Stage& stage, int32_t c, int32_t r) {
  return c >= 0 && c <= stage.viewColumns + 1 && r >= 0 && r <= stage.viewRows + 1;
}

// A block sprite: unscaled at sink 16, else a square of side (32 - sink) x 2
// centred on the cell's centre; the warp effect squeezes it by the insets.
// Returns the rectangle of the overlay it drew on.
Rect DrawBlockSprite(const Stage& stage, int32_t objectCode, int32_t bx, int32_t by, int32_t sink, bool warpCase) {
  Surface& overlay = gDisplayDevice.overlaySurface;
  const Rect picture = ObjectRect(objectCode);
  Rect onto;
  if (sink == 16) {
    overlay.Copy(bx, by, gDisplayDevice.pictureSheet, picture, true);
    // For a mover, sink 100 is a signal and not a depth. With insets 4 and 0 the block becomes 24
    // wide and 32 high, still centred in its cell.
    onto = CellRect(bx, by);
  } else if (warpCase && sink == 100) {
    const int32_t left = bx + stage.warpInsetX;
    const int32_t top = by + stage.warpInsetY;
    onto = Rect{left, top, left + (16 - stage.warpInsetX) * 2, top + (16 - stage.warpInsetY) * 2};
    overlay.ScaledCopy(onto, gDisplayDevice.pictureSheet, picture, true);
  } else {
    // Sink 24 gives a side of 16 starting at bx + 8, and sink 8 a side of 48 starting at bx - 8;
    // both are centred on bx + 16.
    const int32_t left = bx + sink - 16;
    const int32_t top = by + sink - 16;
    const int32_t side = (32 - sink) * 2;
    onto = Rect{left, top, left + side, top + side};
    overlay.ScaledCopy(onto, gDisplayDevice.pictureSheet, picture, true);
  }
  return onto;
}

// What the last DrawSprites left on the overlay: the rectangles it drew on
// and the overlay's change count just after. While nothing else has drawn on
// the overlay since, clearing those rectangles gives the same all-key
// overlay as clearing the whole of it, for a fraction of the work.
struct SpriteRecord {
  // The starting value is meant to match no real count, so that the first DrawSprites clears the
  // whole overlay.
  uint64_t changesAfter = ~0ull;
  int32_t count = 0;
  // Room for the character and the largest number of movers and flyers; the clamps in DrawSprites
  // keep count within it.
  Rect drawn[1 + kMaxMovers + kMaxFlyers];
};
SpriteRecord spriteRecord;

}  // namespace

void DrawGroundPicture(Surface& target, int32_t x, int32_t y, int32_t ground, int32_t phase) {
  const Surface& sheet = gDisplayDevice.pictureSheet;
  // A filled hole or pit shows the filling block shrunk to 24 x 24 in the
  // middle of its cell.
  const Rect inset{x + 4, y + 4, x + 28, y + 28};
  if (IsFilledHole(ground)) {
    target.Copy(x, y, sheet, GroundRect(kGroundHole), false);
    target.ScaledCopy(inset, sheet, GroundRect(ground), true);
  } else if (IsFilledPit(ground)) {
    // Over the pit's water as it animates.
    target.Copy(x, y, sheet, GroundRect(kGroundPit + (phase & 7)), false);
    // Keyed, so the water just drawn stays visible around and through the filling block.
    target.ScaledCopy(inset, sheet, ObjectRect(ground == kGroundSpoiledPit ? kObjectHeavy : kObjectBlockOnGoal), true);
  } else {
    // Copied without a key, so it wipes any object or marker left in the slot. That is why the
    // ground has to come before the keyed layers.
    target.Copy(x, y, sheet, GroundRect(ground), false);
  }
}

void DrawObjectPicture(Surface& target, int32_t x, int32_t y, int32_t ground, int32_t object) {
  int32_t shown = object;
  if (IsGoalOrPit(ground)) {
    // The bomb is tested first, so it gets its own picture whatever IsCovering says of it.
    if (object == kObjectBomb) {
      shown = kObjectBombOnGoal;
    } else if (IsCovering(object)) {
      shown = kObjectBlockOnGoal;
    }
  }
  // Object 0's picture, the empty one, is copied as well.
  target.Copy(x, y, gDisplayDevice.pictureSheet, ObjectRect(shown), true);
}

void DrawWarpMarker(Surface& target, int32_t x, int32_t y, bool exit) {
  target.Copy(x, y, gDisplayDevice.pictureSheet,
              exit ? CellRect(kWarpExitMarkerX, kWarpExitMarkerY) : CellRect(kWarpMarkerX, kWarpMarkerY), true);
}

// The ground is worked out once for the phase and then also decides the object's picture, as it
// does for a cell of the stage.
void DrawTileKind(Surface& target, int32_t x, int32_t y, const TileKind& kind, int32_t phase) {
  const int32_t ground = KindGroundAt(kind, phase);
  DrawGroundPicture(target, x, y, ground, phase);
  DrawObjectPicture(target, x, y, ground, kind.object);
  if (kind.warp != kKindNoWarp) DrawWarpMarker(target, x, y, kind.warp == kKindWarpExit);
}

void DrawCell(Stage& stage, int32_t x, int32_t y, bool force) { RefreshCell(stage, x, y, force); }

void DrawView(Stage& stage, int32_t offsetX, int32_t offsetY, bool force, Surface* target, bool withRing) {
  Surface& out = target ? *target : gDisplayDevice.backBuffer;
  const int32_t columns = stage.viewColumns;
  const int32_t rows = stage.viewRows;
  for (int32_t j = 0; j < rows; ++j)
    for (int32_t i = 0; i < columns; ++i) RefreshCell(stage, stage.viewX + i, stage.viewY + j, force);
  if (withRing) {
    // The border is forced because DrawView marks the whole stage as drawn, even cells it did not
    // refresh, so comparing would miss their changes. These columns include the corners, so the
    // rows below run only over the window's own columns.
    for (int32_t j = -1; j <= rows; ++j) {
      RefreshCell(stage, stage.viewX - 1, stage.viewY + j, true);
      RefreshCell(stage, stage.viewX + columns, stage.viewY + j, true);
    }
    for (int32_t i = 0; i < columns; ++i) {
      RefreshCell(stage, stage.viewX + i, stage.viewY - 1, true);
      RefreshCell(stage, stage.viewX + i, stage.viewY + rows, true);
    }
  }

  const Surface& ring = gDisplayDevice.viewSurface;
  // The window's top-left pixel in the ring. With viewX 15 and offsetX 8 it is 488; a window of 10
  // columns then takes 152 pixels up to the ring's edge and the other 168 from column 0.
  const int32_t sx = PositiveMod(offsetX + kCellPixels * stage.viewX, kRingWidth);
  const int32_t sy = PositiveMod(offsetY + kCellPixels * stage.viewY, kRingHeight);
  const int32_t w = kCellPixels * columns;
  const int32_t h = kCellPixels * rows;
  const int32_t left = stage.viewLeft;
  const int32_t top = stage.viewTop;
  // An exact fit counts as wrapping; endX is then 0 and the second piece has no width.
  const bool wrapX = sx + w >= kRingWidth;
  const bool wrapY = sy + h >= kRingHeight;
  const int32_t endX = (sx + w) % kRingWidth;
  const int32_t endY = (sy + h) % kRingHeight;
  if (!wrapX && !wrapY) {
    out.Copy(left, top, ring, Rect{sx, sy, sx + w, sy + h}, false);
  } else if (!wrapX) {
    out.Copy(left, top, ring, Rect{sx, sy, sx + w, kRingHeight}, false);
    out.Copy(left, top + kRingHeight - sy, ring, Rect{sx, 0, sx + w, endY}, false);
  } else if (!wrapY) {
    out.Copy(left, top, ring, Rect{sx, sy, kRingWidth, sy + h}, false);
    out.Copy(left + kRingWidth - sx, top, ring, Rect{0, sy, endX, sy + h}, false);
  } else {
    // Both directions wrap: the corner at (sx, sy), then the part past the right edge, the part
    // past the bottom edge, and the part past both.
    out.Copy(left, top, ring, Rect{sx, sy, kRingWidth, kRingHeight}, false);
    out.Copy(left + kRingWidth - sx, top, ring, Rect{0, sy, endX, kRingHeight}, false);
    out.Copy(left, top + kRingHeight - sy, ring, Rect{sx, 0, kRingWidth, endY}, false);
    out.Copy(left + kRingWidth - sx, top + kRingHeight - sy, ring, Rect{0, 0, endX, endY}, false);
  }
  // The overlay has a border of one cell before the window, so the window starts kCellPixels in,
  // moved by the scroll like the ring.
  out.Copy(left, top, gDisplayDevice.overlaySurface,
           Rect{offsetX + kCellPixels, offsetY + kCellPixels, offsetX + kCellPixels + w, offsetY + kCellPixels + h},
           true);

  // The whole layers are copied, not just the window's cells. A cell that changed outside the
  // window no longer counts as changed when it scrolls in, so it has to be drawn with force or as
  // part of the border.
  std::memcpy(stage.drawnGround, stage.groundTiles, sizeof stage.drawnGround);
  std::memcpy(stage.drawnObjects, stage.objectTiles, sizeof stage.drawnObjects);
  std::memcpy(stage.drawnExtra, stage.extraTiles, sizeof stage.drawnExtra);
}

void DrawSprites(const Stage& stage, int32_t offsetX, int32_t offsetY) {
  Surface& overlay = gDisplayDevice.overlaySurface;
  SpriteRecord& record = spriteRecord;
  // An equal count means nothing has drawn on the overlay since the last call, so the recorded
  // rectangles hold all there is to clear.
  if (record.changesAfter == overlay.Changes()) {
    for (int32_t i = 0; i < record.count; ++i) overlay.FillRect(record.drawn[i], 0);
  } else {
    overlay.Fill(0);
  }
  record.count = 0;
  const int32_t pc = stage.playerX - stage.viewX + 1;
  const int32_t pr = stage.playerY - stage.viewY + 1;
  if (InOverlay(stage, pc, pr)) {
    int32_t fx, fy;
    CharacterPicture(stage.playerFrame, &fx, &fy);
    // DrawView reads the overlay from the same offset, so adding it here cancels the scroll: the
    // character stays still in the window while the ground moves. At column 5 with offsetX 8 it is
    // drawn at 168, the window starts at 40, and it shows at 128.
    overlay.Copy(pc * kCellPixels + offsetX, pr * kCellPixels + offsetY, gDisplayDevice.charSheet, CellRect(fx, fy),
                 true);
    record.drawn[record.count++] = CellRect(pc * kCellPixels + offsetX, pr * kCellPixels + offsetY);
  }
  const int32_t movers = stage.moverCount < 0 ? 0 : (stage.moverCount > kMaxMovers ? kMaxMovers : stage.moverCount);
  for (int32_t i = 0; i < movers; ++i) {
    const Mover& m = stage.movers[i];
    const int32_t c = m.fromX - stage.viewX + 1;
    const int32_t r = m.fromY - stage.viewY + 1;
    // The mover's picture is looked up in objectTiles at its starting cell, so that cell must be
    // in the grid and must keep the block's code until the move is over.
    if (!InOverlay(stage, c, r) || !InGrid(m.fromX, m.fromY)) continue;
    record.drawn[record.count++] =
        DrawBlockSprite(stage, stage.objectTiles[CellIndex(m.fromX, m.fromY)], c * kCellPixels + m.offsetX,
                        r * kCellPixels + m.offsetY, m.sink, true);
  }
  const int32_t flyers = stage.flyerCount < 0 ? 0 : (stage.flyerCount > kMaxFlyers ? kMaxFlyers : stage.flyerCount);
  for (int32_t i = 0; i < flyers; ++i) {
    const Flyer& f = stage.flyers[i];
    const int32_t c = f.fromX - stage.viewX + 1;
    const int32_t r = f.fromY - stage.viewY + 1;
    // No grid test is needed here, since a flyer carries its own object code. Flyers are drawn
    // last and so lie over the movers and the character.
    if (!InOverlay(stage, c, r)) continue;
    record.drawn[record.count++] =
        DrawBlockSprite(stage, f.carried, c * kCellPixels + f.offsetX, r * kCellPixels + f.offsetY, f.sink, false);
  }
  // Taken after the last draw, because the clearing and drawing above change the count themselves.
  record.changesAfter = overlay.Changes();
}
