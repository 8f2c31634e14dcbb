#include "menus/tile_guide.h"

#include "display/display_device.h"
#include "display/stage_view.h"
#include "display/text_renderer.h"
#include "game/stage_file.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "play/tile_kinds.h"

namespace {

// The window covers the screen but for a margin; the entries stand in two
// columns below the heading, a picture and two lines of text each.
constexpr int32_t kLeft = 8;
constexpr int32_t kTop = 8;
constexpr int32_t kColumns = 78;  // 624 pixels
constexpr int32_t kRows = 29;     // 464 pixels
constexpr int32_t kFirstEntryY = kTop + 44;
constexpr int32_t kEntryPitch = 36;
constexpr int32_t kEntriesPerColumn = 10;
constexpr int32_t kColumnX[2] = {kLeft + 8, kLeft + 312};
constexpr int32_t kTextGap = 38;  // from a picture's left edge to its texts

}  // namespace

std::vector<std::vector<GuideEntry>> LayOutGuide() {
  std::vector<std::vector<GuideEntry>> pages;
  for (int32_t k = 0; k < kTileKindCount; ++k) {
    const int32_t place = k % (2 * kEntriesPerColumn);
    if (place == 0) pages.emplace_back();
    const int32_t column = place / kEntriesPerColumn, row = place % kEntriesPerColumn;
    pages.back().push_back(GuideEntry{k, kColumnX[column], kFirstEntryY + kEntryPitch * row});
  }
  return pages;
}

int32_t GuidePageCount() { return static_cast<int32_t>(LayOutGuide().size()); }

void DrawGuidePictures(Surface& screen, int32_t page, int32_t phase) {
  const auto pages = LayOutGuide();
  if (page < 0 || page >= static_cast<int32_t>(pages.size())) return;
  for (const GuideEntry& e : pages[page]) DrawTileKind(screen, e.x, e.y, kTileKinds[e.kind], phase);
}

void DrawGuidePage(Surface& screen, int32_t page, int32_t tileSet, int32_t phase, bool trace) {
  const auto pages = LayOutGuide();
  if (page < 0 || page >= static_cast<int32_t>(pages.size())) return;
  DimSurface(screen);
  DrawWindowFrame(screen, kLeft, kTop, kColumns, kRows, 1);
  const int32_t count = static_cast<int32_t>(pages.size());
  DrawTextBoldOn(screen, GameTextFormat("guide.title", {page + 1, count}), kLeft + kTextX, kTop + 16, kColourSelected);
  if (trace) HarnessTrace("guide-page %d %d", page + 1, tileSet);
  for (const GuideEntry& e : pages[page]) {
    const TileKind& kind = kTileKinds[e.kind];
    DrawTileKind(screen, e.x, e.y, kind, phase);
    DrawTextBoldOn(screen, GameText(kind.nameText), e.x + kTextGap, e.y, kColourSelected);
    DrawTextBoldOn(screen, GameText(kind.doesText), e.x + kTextGap, e.y + 16, kColourAvailable);
    if (trace) HarnessTrace("guide-tile %s %d %d", kind.name, e.x, e.y);
  }
  DrawTextBoldOn(screen, GameText("guide.foot"), kLeft + kTextX, kTop + 16 * kRows - 32, kColourAvailable);
}

GuideSheet::GuideSheet(int32_t tileSet, bool inPlay) : tileSet_(tileSet), ready_(inPlay) {}

int32_t GuideSheet::Ready() {
  if (ready_) return tileSet_;
  ready_ = true;
  Surface& sheet = gDisplayDevice.pictureSheet;
  kept_.Create(sheet.Width(), sheet.Height(), sheet.Layout());
  kept_.Copy(0, 0, sheet, Rect{0, 0, sheet.Width(), sheet.Height()}, false);
  keyed_ = sheet.HasColorKey();
  sheetKey_ = sheet.ColorKey();
  viewKeyed_ = gDisplayDevice.viewSurface.HasColorKey();
  viewKey_ = gDisplayDevice.viewSurface.ColorKey();
  swapped_ = true;
  LoadTileSetPicture(tileSet_);
  return tileSet_;
}

GuideSheet::~GuideSheet() {
  if (!swapped_) return;
  Surface& sheet = gDisplayDevice.pictureSheet;
  sheet.Copy(0, 0, kept_, Rect{0, 0, kept_.Width(), kept_.Height()}, false);
  if (keyed_) {
    sheet.SetColorKey(sheetKey_);
  } else {
    sheet.ClearColorKey();
  }
  if (viewKeyed_) {
    gDisplayDevice.viewSurface.SetColorKey(viewKey_);
  } else {
    gDisplayDevice.viewSurface.ClearColorKey();
  }
}
