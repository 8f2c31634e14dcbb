// The stage chooser's lists of box-pushing collections (right of the
// player's own stages) and of one collection's levels, and what a paste
// (Ctrl+V) does there: a stage code is played, a LURD line on a level is
// recorded as its solution, any other text is taken into the collection
// Pasted; and what a collection file the player opens there does.
#include <algorithm>
#include <string>

#include "app/collection_play.h"
#include "display/display_device.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "game/game.h"
#include "levels/level_collection.h"
#include "levels/lurd.h"
#include "levels/stage_code.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "text/text_catalogue.h"

namespace {

constexpr int32_t kChooserX = 210;
constexpr int32_t kChooserY = 170;
constexpr int32_t kColumns = 14;

// The window's columns for the lines given (Shift-JIS), and the lines drawn
// in it, the first one bright.
void DrawLines(const std::vector<std::pair<std::string, uint32_t>>& lines, int32_t rebuild) {
  // At most as wide as the screen right of the chooser's place; longer
  // titles are cut.
  constexpr int32_t kMaxColumns = (kScreenWidth - kChooserX) / 16;
  const int32_t count = static_cast<int32_t>(lines.size());
  if (rebuild == 1) {
    int32_t widest = 0;
    for (const auto& l : lines) widest = std::max(widest, TextWidth(l.first));
    const int32_t columns = std::min(kMaxColumns, ColumnsToFit(kColumns, kTextX + widest));
    gScreenUi.BuildWindow(columns, (20 * count + 32 + 15) / 16, 1);
  }
  const int32_t width = 16 * gScreenUi.windowColumns - 2 * kTextX;
  for (int32_t i = 0; i < count; ++i)
    DrawTextBold(FitText(lines[static_cast<size_t>(i)].first, width), kTextX, 20 + 20 * i,
                 lines[static_cast<size_t>(i)].second, 1);
  gScreenUi.ShowWindow(kChooserX, kChooserY, kTargetView);
}

}  // namespace

void DrawCollectionSelect(Game& game, int32_t index, int32_t rebuild) {
  const std::vector<LibraryCollection>& all = game.collections.Collections();
  std::vector<std::pair<std::string, uint32_t>> lines;
  lines.emplace_back(GameTextFormat("collections.count", {all.empty() ? 0 : index + 1, static_cast<int>(all.size())}),
                     kColourSelected);
  if (all.empty()) {
    lines.emplace_back(GameText("collections.none"), kColourAvailable);
  } else {
    const LibraryCollection& c = all[static_cast<size_t>(index)];
    const bool playable = c.error.empty();
    lines.emplace_back(Utf8ToSjis(c.title), playable ? kColourSelected : kColourUnavailable);
    if (!c.author.empty())
      lines.emplace_back(GameTextFormat("collections.author", {c.author.c_str()}), kColourAvailable);
    if (playable) {
      lines.emplace_back(GameTextFormat("collections.solved", {game.collections.SolvedCount(static_cast<size_t>(index),
                                                                                            game.collectionRecords),
                                                               static_cast<int>(c.levels.size())}),
                         kColourAvailable);
      lines.emplace_back(GameTextFormat("collections.tile_set", {CollectionTileSet(game, c.file)}), kColourAvailable);
    } else {
      lines.emplace_back(GameTextFormat("editor.list.error", {c.error.c_str()}), kColourUnavailable);
    }
  }
  lines.emplace_back(GameText("collections.paste"), kColourAvailable);
  DrawLines(lines, rebuild);
}

void DrawLevelSelect(const Game& game, int32_t collection, int32_t level, int32_t rebuild) {
  const LibraryCollection& c = game.collections.Collections()[static_cast<size_t>(collection)];
  const Level& l = c.levels[static_cast<size_t>(level)];
  std::vector<std::pair<std::string, uint32_t>> lines;
  lines.emplace_back(GameTextFormat("levels.count", {l.number, static_cast<int>(c.levels.size())}), kColourSelected);
  lines.emplace_back(Utf8ToSjis(c.title), kColourAvailable);
  lines.emplace_back(l.title.empty() ? GameTextFormat("levels.untitled", {l.number}) : Utf8ToSjis(l.title),
                     kColourSelected);
  const CollectionRecord* r = game.collectionRecords.Find(c.keys[static_cast<size_t>(level)]);
  if (r != nullptr) {
    lines.emplace_back(
        GameTextFormat("levels.solved", {static_cast<int>(r->bestSteps), static_cast<int>(r->bestPushes)}),
        kColourSelected);
  } else {
    lines.emplace_back(GameText("levels.unsolved"), kColourAvailable);
  }
  lines.emplace_back(GameText("levels.paste"), kColourAvailable);
  DrawLines(lines, rebuild);
}

int32_t CollectionPaste(Game& game, int32_t mode, int32_t* collection, int32_t level, std::string* notice) {
  const std::string text = PlatformClipboardText();
  HarnessTrace("paste %zu", text.size());
  std::string steps, why;
  if (mode == kChooserLevels && !IsStageCode(text) && ExpandLurd(text, &steps, &why) == 1 && !steps.empty()) {
    RecordPastedSolution(game, static_cast<size_t>(*collection), static_cast<size_t>(level), text, notice);
    return kPasteNotice;
  }
  if (IsStageCode(text)) {
    game.chosenCode = text;
    return kPasteCode;
  }
  if (game.collections.AddPasted(text, notice) > 0) {
    *collection = std::max(0, game.collections.Find(kPastedCollectionFile));
    return kPasteAdded;
  }
  return kPasteNotice;
}

int32_t CollectionFileOpened(Game& game, int32_t* collection, std::string* notice) {
  std::string name, bytes, kept;
  if (PlatformTakeOpenedFile(&name, &bytes) == 0) return -1;
  HarnessTrace("file-opened %zu", bytes.size());
  if (AddCollectionText(game, name, bytes, notice, &kept) == 0) return kPasteNotice;
  *collection = std::max(0, game.collections.Find(kept));
  return kPasteAdded;
}

void OfferCollectionFiles(bool offer) {
  // One byte past the largest file taken, so that a larger one is refused
  // by its size without the rest of it read.
  PlatformOfferFileOpen(offer ? Text("page.open_collection") : std::string(), kMaxCollectionFileBytes + 1);
}
