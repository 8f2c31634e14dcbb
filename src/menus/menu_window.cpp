// The translucent menu windows, the cursor flight and the pieces every menu
// loop is made of.
#include <algorithm>

#include "display/display_device.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "input/key_bindings.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kPiece = 16;
constexpr int32_t kHintX = 8;
constexpr int32_t kHintY = 456;

// Which frame piece of the 3 x 3 grid a window cell takes: corners, edges,
// inside.
void PieceFor(int32_t column, int32_t row, int32_t columns, int32_t rows, int32_t* px, int32_t* py) {
  const bool top = row == 0;
  const bool bottom = row == rows - 1;
  const bool left = column == 0;
  const bool right = column == columns - 1;
  if (top && left) {
    *px = 0, *py = 0;
  } else if (top && right) {
    *px = 32, *py = 0;
  } else if (bottom && left) {
    *px = 0, *py = 32;
  } else if (bottom && right) {
    *px = 32, *py = 32;
  } else if (top) {
    *px = 16, *py = 0;
  } else if (!bottom) {
    *px = left ? 0 : (right ? 32 : 16);
    *py = 16;
  } else {
    *px = 16, *py = 32;
  }
}

Surface* WindowTarget(int32_t target) {
  switch (target) {
    case kTargetBackBuffer: return &gDisplayDevice.backBuffer;
    case kTargetView: return &gDisplayDevice.viewSurface;
    case kTargetPanel: return &gDisplayDevice.panelSurface;
    default: return nullptr;
  }
}

// FNV-1a over a rectangle's pixels: tells whether a window still stands as
// it was shown.
uint64_t RegionHash(const Surface& s, const Rect& r) {
  uint64_t h = 1469598103934665603ull;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const uint16_t* row = s.Row(y);
    for (int32_t x = r.left; x < r.right; ++x) {
      h ^= row[x];
      h *= 1099511628211ull;
    }
  }
  return h;
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void ScreenUi::HideCoveredText(const Rect& over) {
  Surface& view = gDisplayDevice.viewSurface;
  // The windows the screen was drawn over since go; the others, bottom first,
  // lose the text within the new window: what lay under them, and their frame
  // blended in again.
  std::vector<std::unique_ptr<StandingWindow>> kept;
  for (auto& w : standing_)
    if (RegionHash(view, w->rect) == w->shownHash) kept.push_back(std::move(w));
  standing_ = std::move(kept);
  const uint32_t frameColours[2] = {gDisplayDevice.solidColours[0], gDisplayDevice.solidColours[1]};
  for (auto& w : standing_) {
    const Rect o{std::max(w->rect.left, over.left), std::max(w->rect.top, over.top),
                 std::min(w->rect.right, over.right), std::min(w->rect.bottom, over.bottom)};
    if (o.left >= o.right || o.top >= o.bottom) continue;
    const int32_t sx = o.left - w->rect.left, sy = o.top - w->rect.top;
    view.Copy(o.left, o.top, w->under, Rect{sx, sy, sx + o.Width(), sy + o.Height()}, false);
    gDisplayDevice.BlendBlt(view, w->frame, o.left, o.top, sx, sy, o.Width(), o.Height(), w->alpha, 2, frameColours);
  }
  for (auto& w : standing_) w->shownHash = RegionHash(view, w->rect);
}

void DrawWindowFrame(Surface& target, int32_t x, int32_t y, int32_t columns, int32_t rows, int32_t style) {
  const int32_t gridTop = style == 1 ? 48 : 0;
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      int32_t px = 0, py = 0;
      PieceFor(j, i, columns, rows, &px, &py);
      target.Copy(x + kPiece * j, y + kPiece * i, gDisplayDevice.talkSheet,
                  Rect{px, gridTop + py, px + kPiece, gridTop + py + kPiece}, false);
    }
  }
}

void DimSurface(Surface& surface) {
  const uint16_t keep = surface.Layout() == kLayout565 ? 0x7BEF : 0x3DEF;
  for (int32_t y = 0; y < surface.Height(); ++y) {
    uint16_t* row = surface.Row(y);
    for (int32_t x = 0; x < surface.Width(); ++x) row[x] = static_cast<uint16_t>((row[x] >> 1) & keep);
  }
}

void ScreenUi::BuildWindow(int32_t columns, int32_t rows, int32_t style) {
  // Only white and the frame's light grey stay unmixed; texts drawn on the
  // window add their own colours.
  const bool layout565 = gDisplayDevice.backBuffer.Layout() == kLayout565;
  gDisplayDevice.solidColours[0] = 0xFFFF;
  gDisplayDevice.solidColours[1] = layout565 ? 0xBEF7 : 0x5EF7;
  gDisplayDevice.solidColourCount = 2;

  Surface& window = gDisplayDevice.menuSurface;
  window.Fill(0);
  DrawWindowFrame(window, 0, 0, columns, rows, style);
  if (stackedWindows) {
    if (!builtFrame_.Exists()) builtFrame_.Create(kScreenWidth, kScreenHeight);
    builtFrame_.Copy(0, 0, window, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
  }
  windowColumns = columns;
  windowRows = rows;
  windowStyle = style;
  windowAlpha = 130;
}

void ScreenUi::ShowWindow(int32_t x, int32_t y, int32_t target) {
  Surface* dest = WindowTarget(target);
  if (dest == nullptr) return;
  const int32_t w = kPiece * windowColumns;
  const int32_t h = kPiece * windowRows;
  if (x + w > kScreenWidth) x -= w;
  if (y + h > kScreenHeight) y -= h;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (windowStyle == 1) {
    if (windowAlpha != 0) HarnessTrace("window %d %d %d", windowColumns, windowRows, windowAlpha);
    const Rect rect{x, y, x + w, y + h};
    const bool tracked = stackedWindows && target == kTargetView;
    std::unique_ptr<StandingWindow> shown;
    if (tracked && windowAlpha != 0) {
      HideCoveredText(rect);
      shown = std::make_unique<StandingWindow>();
      shown->rect = rect;
      shown->alpha = windowAlpha;
      shown->under.Create(w, h);
      shown->under.Copy(0, 0, *dest, rect, false);
      shown->frame.Create(w, h);
      shown->frame.Copy(0, 0, builtFrame_, Rect{0, 0, w, h}, false);
    }
    gDisplayDevice.BlendBlt(*dest, gDisplayDevice.menuSurface, x, y, 0, 0, w, h, windowAlpha,
                            gDisplayDevice.solidColourCount, gDisplayDevice.solidColours);
    if (shown) {
      shown->shownHash = RegionHash(*dest, rect);
      standing_.push_back(std::move(shown));
    } else if (tracked && !standing_.empty() && SameRect(standing_.back()->rect, rect)) {
      standing_.back()->shownHash = RegionHash(*dest, rect);  // its text refreshed
    }
    // Later showings of the same window only refresh its text pixels.
    if (target == kTargetView || target == kTargetPanel) windowAlpha = 0;
  } else {
    dest->Copy(x, y, gDisplayDevice.menuSurface, Rect{0, 0, w, h}, true);
  }
}

void Game::FlyCursor(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  Game& game = *this;
  if (fromX == toX && fromY == toY) return;
  // The cursor eases in: shown at the start, then at k^2/225 of the way back
  // from the end for k = 14 .. 1, then at the end; 16 frames in all.
  const float dx = static_cast<float>(fromX - toX) / 225.0f;
  const float dy = static_cast<float>(fromY - toY) / 225.0f;
  float x = static_cast<float>(fromX);
  float y = static_cast<float>(fromY);
  for (int32_t k = 14; k >= 0; --k) {
    game.events.WaitFrames(1, 0, 1);
    CopyViewToBack(game);
    gScreenUi.DrawCursor(static_cast<int32_t>(x), static_cast<int32_t>(y));
    game.events.Present();
    const float k2 = static_cast<float>(k * k);
    x = k2 * dx + static_cast<float>(toX);
    y = k2 * dy + static_cast<float>(toY);
  }
  game.events.WaitFrames(2, 0, 1);
  CopyViewToBack(game);
  gScreenUi.DrawCursor(toX, toY);
  game.events.Present();
}

bool KeyIsDown(int32_t key) { return KeyIsAction(key, kActionDown); }
bool KeyIsUp(int32_t key) { return KeyIsAction(key, kActionUp); }
bool KeyIsLeft(int32_t key) { return KeyIsAction(key, kActionLeft); }
bool KeyIsRight(int32_t key) { return KeyIsAction(key, kActionRight); }

int32_t TextWidth(const std::string& sjis) {
  int32_t width = 0, height = 0;
  MeasureText(sjis, &width, &height);
  return width;
}

int32_t ColumnsToFit(int32_t columns, int32_t textRight) {
  // The frame's right edge takes one piece; the text ends before it.
  const int32_t needed = (textRight + kPiece + kPiece - 1) / kPiece;
  return std::max(columns, needed);
}

void CopyViewToBack(Game& game) {
  gDisplayDevice.backBuffer.Copy(0, 0, gDisplayDevice.viewSurface, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
  DrawControlsHint(game);
}

void DrawControlsHint(Game& game) {
  // On the title screen and what opens over it, for the first minute of a
  // first start: which key shows the controls.
  if (game.playState != kPlayStateMenus || game.controlsHintUntil == 0) return;
  if (static_cast<int32_t>(game.controlsHintUntil - PlatformTicks()) <= 0) {
    game.controlsHintUntil = 0;
    return;
  }
  const std::vector<int32_t>& keys = gKeyBindings.Keys(kActionHelp);
  if (keys.empty()) return;
  const std::string text = GameTextFormat("title.controls_hint", {Utf8ToSjis(BindingName(keys.front()))});
  DrawTextBoldOn(gDisplayDevice.backBuffer, text, kHintX, kHintY, kColourSelected);
}

void MenuFrame(Game& game, int32_t cursorX, int32_t cursorY) {
  CopyViewToBack(game);
  gScreenUi.DrawCursor(cursorX, cursorY);
  game.events.Present();
  game.events.WaitFrames(2, 0, 1);
}

bool TakeRedrawPending(Game& game) {
  if (game.redrawPending != 1) return false;
  game.redrawPending = 0;
  // The restored viewSurface holds the screen as saved with its windows
  // already blended in; the windows go again over the screen without them,
  // or each restore would darken them once more.
  gDisplayDevice.viewSurface.Copy(0, 0, gDisplayDevice.savedScreen, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
  return true;
}
