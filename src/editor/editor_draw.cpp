// Drawing the editing screen: the stage through the stage view as in play
// (the same ring of cell pictures, the tile set's own pictures, the start
// drawn as the character), then over it the cells beyond the extent shaded,
// the warps' lines from entry to exit, the warned cells, the area being
// chosen and the cursor; the palette and the texts on the panel.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "display/display_device.h"
#include "display/screen_ui.h"
#include "display/stage_view.h"
#include "display/text_renderer.h"
#include "display/tile_pictures.h"
#include "document/palette.h"
#include "editor/editor_screen.h"
#include "game/game.h"
#include "menus/menu_common.h"
#include "platform/platform.h"
#include "play/stage.h"

namespace {

constexpr int32_t kPanelLeft = kEditorViewPixels;
constexpr int32_t kTextLeft = 484;
constexpr int32_t kTextRight = 636;
constexpr int32_t kNameTop = kPaletteTop + 9 * kPalettePitch + 4;
constexpr int32_t kLineHeight = 18;
constexpr int32_t kWarpMarkerX = 480;  // the warp entry's picture in the tile set
constexpr int32_t kWarpExitX = 608;    // and its exit's

// 0x00BBGGRR colours.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x9E9E9E;
constexpr uint32_t kDarkGrey = 0x505050;
constexpr uint32_t kYellow = 0x40E0FF;
constexpr uint32_t kRed = 0x3030FF;
constexpr uint32_t kCyan = 0xFFD040;
constexpr uint32_t kGreen = 0x40D040;

uint16_t Pixel(const Surface& s, uint32_t colour) { return ColourToPixel(colour, s.Layout()); }

const Rect kViewRect{0, 0, kEditorViewPixels, kEditorViewPixels};

Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Half brightness over a rectangle (clipped to the view).
void Darken(Surface& s, Rect r) {
  r = Intersect(r, kViewRect);
  if (r.left >= r.right || r.top >= r.bottom || !s.Contains(r)) return;
  const uint16_t mask = s.Layout() == kLayout565 ? 0x7BEF : 0x3DEF;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint16_t* row = s.Row(y);
    for (int32_t x = r.left; x < r.right; ++x) row[x] = static_cast<uint16_t>((row[x] >> 1) & mask);
  }
}

void Fill(Surface& s, Rect r, uint16_t colour) {
  r = Intersect(r, kViewRect);
  if (r.left < r.right && r.top < r.bottom) s.FillRect(r, colour);
}

// A frame `width` pixels thick just inside the rectangle, clipped to the view.
void Frame(Surface& s, const Rect& r, uint16_t colour, int32_t width) {
  Fill(s, Rect{r.left, r.top, r.right, r.top + width}, colour);
  Fill(s, Rect{r.left, r.bottom - width, r.right, r.bottom}, colour);
  Fill(s, Rect{r.left, r.top, r.left + width, r.bottom}, colour);
  Fill(s, Rect{r.right - width, r.top, r.right, r.bottom}, colour);
}

// A line two pixels thick, clipped to the view.
void Line(Surface& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour) {
  const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int32_t error = dx + dy;
  for (;;) {
    for (int32_t oy = 0; oy < 2; ++oy)
      for (int32_t ox = 0; ox < 2; ++ox) {
        const int32_t px = x0 + ox, py = y0 + oy;
        if (px >= 0 && py >= 0 && px < kEditorViewPixels && py < kEditorViewPixels) s.Row(py)[px] = colour;
      }
    if (x0 == x1 && y0 == y1) break;
    const int32_t e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void PanelFrame(Surface& s, const Rect& r, uint16_t colour, int32_t width) {
  s.FillRect(Rect{r.left, r.top, r.right, r.top + width}, colour);
  s.FillRect(Rect{r.left, r.bottom - width, r.right, r.bottom}, colour);
  s.FillRect(Rect{r.left, r.top, r.left + width, r.bottom}, colour);
  s.FillRect(Rect{r.right - width, r.top, r.right, r.bottom}, colour);
}

void PanelText(const std::string& sjis, int32_t y, uint32_t colour) {
  DrawText(FitText(sjis, kTextRight - kTextLeft), kTextLeft, y, colour);
}

const char* ProblemTextId(int32_t kind) {
  switch (kind) {
    case kProblemNoStart: return "editor.problem.no_start";
    case kProblemStartOutside: return "editor.problem.start_outside";
    case kProblemStartBlocked: return "editor.problem.start_blocked";
    case kProblemStartOnBlock: return "editor.problem.start_on_block";
    case kProblemNoGoal: return "editor.problem.no_goal";
    case kProblemSpoiledPit: return "editor.problem.spoiled_pit";
    case kProblemTooFewBlocks: return "editor.problem.too_few_blocks";
    case kProblemWarpIntoWall: return "editor.problem.warp_into_wall";
    case kProblemWarpOutside: return "editor.problem.warp_outside";
    case kProblemWarpSameEntry: return "editor.problem.warp_same_entry";
    case kProblemWarpToItself: return "editor.problem.warp_to_itself";
    case kProblemOpenEdge: return "editor.problem.open_edge";
    default: return "editor.problem.outside_extent";
  }
}

}  // namespace

std::string ProblemText(const StageProblem& p) {
  if (p.kind == kProblemTooFewBlocks) return GameTextFormat(ProblemTextId(p.kind), {p.need - p.have});
  return GameText(ProblemTextId(p.kind));
}

void EditorScreen::SyncStage() {
  Stage& s = game_.stage;
  doc_.ToStage(&s);
  s.SetView(kEditorViewCells, kEditorViewCells, 0, 0);
  s.viewX = cameraX_;
  s.viewY = cameraY_;
  s.moverCount = 0;
  s.flyerCount = 0;
  s.playerFrame = 0;
  s.animPhase = 0;
  if (!doc_.Header().hasStart) s.playerX = s.playerY = -kGridSize;  // off every window: not drawn
}

void EditorScreen::Draw(bool everything) {
  SyncStage();
  // The ring keeps the cells' pictures; it is drawn afresh when the window
  // jumps, the tile set changes or the stage changes (a warp taken away
  // leaves no mark behind, a warp's mark is not left on a cell).
  if (everything || cameraX_ != drawnCameraX_ || cameraY_ != drawnCameraY_ || doc_.Revision() != drawnRevision_) {
    game_.stage.MarkAllForRedraw();
    drawnCameraX_ = cameraX_;
    drawnCameraY_ = cameraY_;
    drawnRevision_ = doc_.Revision();
  }
  DrawSprites(game_.stage, 0, 0);
  DrawView(game_.stage, 0, 0, false, &gDisplayDevice.backBuffer, false);
  DrawOverlays();
  if (everything || panelDirty_) DrawPanel();
  gDisplayDevice.backBuffer.Copy(kPanelLeft, 0, gDisplayDevice.panelSurface,
                                 Rect{kPanelLeft, 0, kScreenWidth, kScreenHeight}, false);
}

void EditorScreen::DrawOverlays() {
  Surface& out = gDisplayDevice.backBuffer;
  const EditHeader& h = doc_.Header();
  auto cellRect = [this](int32_t x, int32_t y) {
    const int32_t px = (x - cameraX_) * kCellPixels, py = (y - cameraY_) * kCellPixels;
    return Rect{px, py, px + kCellPixels, py + kCellPixels};
  };
  auto centre = [](int32_t v, int32_t camera) { return (v - camera) * kCellPixels + kCellPixels / 2 - 1; };

  // What the camera never shows.
  const int32_t shownRight = (h.width - cameraX_) * kCellPixels, shownBottom = (h.height - cameraY_) * kCellPixels;
  Darken(out, Rect{std::max(0, shownRight), 0, kEditorViewPixels, kEditorViewPixels});
  Darken(out,
         Rect{0, std::max(0, shownBottom), std::min(kEditorViewPixels, std::max(0, shownRight)), kEditorViewPixels});

  // The first window of play.
  const Rect first = cellRect(h.viewX, h.viewY);
  Frame(out, Rect{first.left, first.top, first.left + kEditorViewPixels, first.top + kEditorViewPixels},
        Pixel(out, kGreen), 1);

  for (const StageProblem& p : problems_)
    for (const StageCell& c : p.cells) Frame(out, cellRect(c.x, c.y), Pixel(out, kRed), 2);

  for (const Warp& w : h.warps)
    Line(out, centre(w.fromX, cameraX_), centre(w.fromY, cameraY_), centre(w.toX, cameraX_), centre(w.toY, cameraY_),
         Pixel(out, kCyan));
  if (warpPending_) {
    Frame(out, cellRect(warpX_, warpY_), Pixel(out, kYellow), 2);
    Line(out, centre(warpX_, cameraX_), centre(warpY_, cameraY_), centre(cursorX_, cameraX_),
         centre(cursorY_, cameraY_), Pixel(out, kYellow));
  }

  if (rectangle_) {
    const Rect a = cellRect(std::min(anchorX_, cursorX_), std::min(anchorY_, cursorY_));
    const Rect b = cellRect(std::max(anchorX_, cursorX_), std::max(anchorY_, cursorY_));
    Frame(out, Rect{a.left, a.top, b.right, b.bottom}, Pixel(out, kYellow), 2);
  }
  // The cursor, pulsing between white and grey.
  Frame(out, cellRect(cursorX_, cursorY_), Pixel(out, (frame_ / 8) % 2 == 0 ? kWhite : kGrey), 2);
}

void EditorScreen::DrawPaletteItem(int32_t index, int32_t x, int32_t y) {
  Surface& panel = gDisplayDevice.panelSurface;
  const Surface& sheet = gDisplayDevice.pictureSheet;
  const PaletteItem& item = kPalette[index];
  int32_t gx = 0, gy = 0;
  GroundPicture(item.kind == kPaletteGround ? item.code : 0, &gx, &gy);
  panel.Copy(x, y, sheet, Rect{gx, gy, gx + kCellPixels, gy + kCellPixels}, false);
  if (item.kind == kPaletteObject) {
    int32_t ox = 0, oy = 0;
    ObjectPicture(item.code, &ox, &oy);
    panel.Copy(x, y, sheet, Rect{ox, oy, ox + kCellPixels, oy + kCellPixels}, true);
  } else if (item.kind == kPaletteStart) {
    int32_t cx = 0, cy = 0;
    CharacterPicture(0, &cx, &cy);
    panel.Copy(x, y, gDisplayDevice.charSheet, Rect{cx, cy, cx + kCellPixels, cy + kCellPixels}, true);
  } else if (item.kind == kPaletteWarp) {
    // The entry's mark and the exit's, smaller, one over the other.
    panel.ScaledCopy(Rect{x, y, x + 20, y + 20}, sheet, Rect{kWarpMarkerX, 0, kWarpMarkerX + kCellPixels, kCellPixels},
                     true);
    panel.ScaledCopy(Rect{x + 12, y + 12, x + 32, y + 32}, sheet,
                     Rect{kWarpExitX, 0, kWarpExitX + kCellPixels, kCellPixels}, true);
  } else if (item.kind == kPaletteErase) {
    // Floor crossed out.
    const uint16_t red = Pixel(panel, kRed);
    for (int32_t i = 4; i < kCellPixels - 4; ++i) {
      for (int32_t t = 0; t < 3; ++t) {
        panel.Row(y + i)[x + i + t - 1] = red;
        panel.Row(y + i)[x + kCellPixels - 1 - i + t - 1] = red;
      }
    }
  }
}

void EditorScreen::DrawPanel() {
  Surface& panel = gDisplayDevice.panelSurface;
  panel.FillRect(Rect{kPanelLeft, 0, kScreenWidth, kScreenHeight}, 0);
  panel.FillRect(Rect{kPanelLeft, 0, kPanelLeft + 2, kScreenHeight}, Pixel(panel, kDarkGrey));

  std::string title = name_.empty() ? GameText("editor.panel.no_name") : Utf8ToSjis(name_);
  if (name_.empty() || doc_.Dirty()) title += "*";
  PanelText(title, 4, kWhite);

  for (int32_t i = 0; i < kPaletteSize; ++i) {
    const int32_t x = kPaletteLeft + (i % kPaletteColumns) * kPalettePitch;
    const int32_t y = kPaletteTop + (i / kPaletteColumns) * kPalettePitch;
    DrawPaletteItem(i, x + 2, y + 2);
    const Rect cell{x, y, x + kPalettePitch, y + kPalettePitch};
    if (i == item_) {
      PanelFrame(panel, cell, Pixel(panel, paletteFocus_ ? kYellow : kWhite), 2);
    } else if (i == hover_) {
      PanelFrame(panel, cell, Pixel(panel, kGrey), 1);
    }
  }

  const EditHeader& h = doc_.Header();
  int32_t y = kNameTop;
  PanelText(GameText(kPalette[hover_ >= 0 ? hover_ : item_].textId), y, kWhite);
  y += kLineHeight;
  PanelText(GameTextFormat("editor.panel.cell", {cursorX_, cursorY_}), y, kGrey);
  y += kLineHeight;
  PanelText(GameTextFormat("editor.panel.size", {h.width, h.height}), y, kGrey);
  y += kLineHeight;
  PanelText(GameTextFormat("editor.panel.tiles", {h.tileSet, h.music}), y, kGrey);
  y += kLineHeight;
  if (problems_.empty()) {
    PanelText(GameText("editor.panel.no_warnings"), y, kGrey);
  } else {
    PanelText(GameTextFormat("editor.panel.warnings", {static_cast<int>(problems_.size())}), y, kYellow);
    PanelText(ProblemText(problems_[0]), y + kLineHeight, kYellow);
  }
  y += 2 * kLineHeight;

  // The solver's word.
  switch (solveState_) {
    case kEditorSolveRunning:
      PanelText(GameTextFormat("editor.solve.running", {static_cast<int>((frame_ - solveStarted_) / 30)}), y, kWhite);
      break;
    case kEditorSolveSolvable: PanelText(GameTextFormat("editor.solve.solvable", {solutionSteps_}), y, kGreen); break;
    case kEditorSolveUnsolvable: PanelText(GameText("editor.solve.unsolvable"), y, kRed); break;
    case kEditorSolveUndecided: PanelText(GameTextFormat("editor.solve.undecided", {solveLimit_}), y, kYellow); break;
    case kEditorSolveOutOfMemory: PanelText(GameText("editor.solve.memory"), y, kYellow); break;
    case kEditorSolveCancelled: PanelText(GameText("editor.solve.cancelled"), y, kGrey); break;
    case kEditorSolveFailed: PanelText(GameText("editor.solve.failed"), y, kRed); break;
    default: break;
  }
  y += kLineHeight;

  // The last line: what the editor is doing, else the latest message, else
  // where the controls are told.
  if (paletteFocus_) {
    PanelText(GameText("editor.panel.parts"), y, kYellow);
  } else if (rectangle_) {
    PanelText(GameText("editor.panel.rectangle"), y, kYellow);
  } else if (warpPending_) {
    PanelText(GameText("editor.panel.warp_exit"), y, kYellow);
  } else if (!status_.empty()) {
    PanelText(status_, y, statusError_ ? kRed : kGreen);
  } else if (solveState_ == kEditorSolveSolvable) {
    PanelText(GameText("editor.solve.watch"), y, kGreen);
  } else {
    PanelText(GameText("editor.panel.help"), y, kGrey);
  }
  panelDirty_ = false;
}
