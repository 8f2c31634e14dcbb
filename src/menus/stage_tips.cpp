#include "menus/stage_tips.h"

#include <algorithm>
#include <cstddef>

#include "display/display_device.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "platform/harness.h"
#include "stage/seen_kinds.h"

#include "display/stage_view.h"
#include "display/text_renderer.h"
#include "menus/menu_common.h"
#include "play/tile_kinds.h"
#include "text/text_catalogue.h"

namespace {

constexpr int32_t kViewWidth = 480;  // the stage view, left of the panel
constexpr int32_t kPiece = 16;       // a window's frame is laid in squares of 16
constexpr int32_t kEntryPitch = 36;
constexpr int32_t kTextGap = 38;  // from a picture's left edge to its texts

// The window's columns for texts reaching textRight, and where it stands so
// that it is centred on the stage view.
int32_t CentredLeft(int32_t columns) { return (kViewWidth - kPiece * columns) / 2 / 8 * 8; }

}  // namespace

std::string StageNameText(int32_t stageNumber) {
  if (stageNumber <= 0) return std::string();
  const std::string id = "stage.name." + std::to_string(stageNumber);
  // A text no catalogue has comes back as its id.
  if (Text(id.c_str()) == id) return std::string();
  return GameTextFormat("stage.title", {stageNumber, GameText(id.c_str())});
}

Rect DrawStageName(Surface& screen, int32_t stageNumber) {
  const std::string text = StageNameText(stageNumber);
  if (text.empty()) return Rect{};
  const int32_t columns = std::min(kViewWidth / kPiece, (kTextX + TextWidth(text) + kTextX + kPiece - 1) / kPiece);
  const int32_t rows = 3;
  const int32_t left = CentredLeft(columns), top = 208;
  DrawWindowFrame(screen, left, top, columns, rows, 1);
  DrawTextBoldOn(screen, text, left + kTextX, top + kPiece, kColourSelected);
  return Rect{left, top, left + kPiece * columns, top + kPiece * rows};
}

Rect DrawTips(Surface& screen, const std::vector<int32_t>& kinds) {
  const int32_t count = std::min<int32_t>(kTipsPerWindow, static_cast<int32_t>(kinds.size()));
  int32_t right = std::max(TextWidth(GameText("tip.title")), TextWidth(GameText("tip.close")));
  for (int32_t i = 0; i < count; ++i) {
    const TileKind& kind = kTileKinds[kinds[i]];
    right =
        std::max(right, kTextGap + std::max(TextWidth(GameText(kind.nameText)), TextWidth(GameText(kind.doesText))));
  }
  const int32_t columns = std::min(kViewWidth / kPiece, (kTextX + right + kTextX + kPiece - 1) / kPiece);
  // The heading, the entries, the foot, and a row of frame above and below.
  const int32_t rows = (16 + 28 + kEntryPitch * count + 24 + 16 + kPiece - 1) / kPiece;
  const int32_t left = CentredLeft(columns);
  const int32_t top = (480 - kPiece * rows) / 2 / 8 * 8;
  DrawWindowFrame(screen, left, top, columns, rows, 1);
  DrawTextBoldOn(screen, GameText("tip.title"), left + kTextX, top + 16, kColourSelected);
  for (int32_t i = 0; i < count; ++i) {
    const TileKind& kind = kTileKinds[kinds[i]];
    const int32_t x = left + kTextX, y = top + 44 + kEntryPitch * i;
    DrawTileKind(screen, x, y, kind, 0);
    DrawTextBoldOn(screen, GameText(kind.nameText), x + kTextGap, y, kColourSelected);
    DrawTextBoldOn(screen, GameText(kind.doesText), x + kTextGap, y + 16, kColourAvailable);
  }
  DrawTextBoldOn(screen, GameText("tip.close"), left + kTextX, top + 44 + kEntryPitch * count + 4, kColourAvailable);
  return Rect{left, top, left + kPiece * columns, top + kPiece * rows};
}

bool Game::DrawStageName(int32_t stageNumber) {
  return ::DrawStageName(gDisplayDevice.backBuffer, stageNumber).right > 0;
}

void Game::ShowStageTips() {
  Game& game = *this;
  const std::vector<int32_t> kinds = game.seenKinds.NewKindsOf(stage);
  if (kinds.empty()) return;
  DisplayDevice& d = gDisplayDevice;
  Surface& screen = d.backBuffer;
  const Rect full{0, 0, kScreenWidth, kScreenHeight};
  // The stage as the zoom left it, and the window over it: put on the screen
  // for every frame (the display's two pages take turns), so a lost display
  // comes back with it.
  static Surface page;
  if (!page.Exists()) page.Create(kScreenWidth, kScreenHeight);
  d.savedScreen.Copy(0, 0, screen, full, false);
  // A window for each few of them, each until any key or button.
  for (size_t first = 0; first < kinds.size(); first += kTipsPerWindow) {
    const std::vector<int32_t> shown(kinds.begin() + static_cast<std::ptrdiff_t>(first), kinds.end());
    page.Copy(0, 0, d.savedScreen, full, false);
    DrawTips(page, shown);
    for (size_t i = 0; i < shown.size() && i < static_cast<size_t>(kTipsPerWindow); ++i) {
      HarnessTrace("tip %s", kTileKinds[shown[i]].name);
      game.seenKinds.Mark(shown[i]);
    }
    for (;;) {
      screen.Copy(0, 0, page, full, false);
      game.events.Present();
      game.events.WaitFrames(2, 0, 1);
      if (game.events.ReadKey(1) != 0 || MouseClicked()) break;
    }
  }
  game.seenKinds.Write();
  // The stage as it was, on both of the display's pages.
  screen.Copy(0, 0, d.savedScreen, full, false);
  game.events.Present();
  screen.Copy(0, 0, d.savedScreen, full, false);
}
