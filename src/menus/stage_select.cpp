// The stage chooser over the title menu and the records screen with the best
// time and the fewest steps of every stage, 45 to a page.
#include <algorithm>
#include <cstdio>

#include "app/collection_play.h"
#include "app/replay_watch.h"
#include "display/display_device.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "input/mouse_input.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "sound/sound_device.h"
#include "stage/user_stages.h"

namespace {

constexpr int32_t kChooserX = 210;
constexpr int32_t kChooserY = 170;
constexpr int32_t kCursorX = 210;
constexpr int32_t kCursorY = 210;
constexpr int32_t kTitleItemSelect = 2;
constexpr int32_t kChooserColumns = 14;

// Records page: entries in rows 80..440 of the screen, 3 per row; within an
// entry the time begins 32 pixels in and the steps end 168 pixels in.
constexpr int32_t kEntryLeft = 40;
constexpr int32_t kEntryPitch = 192;
constexpr int32_t kEntryTimeX = 32;
constexpr int32_t kEntryStepsEnd = 168;
constexpr int32_t kPageTop = 80;
constexpr int32_t kPageBottom = 440;
constexpr int32_t kSlideFrames = 20;

// A records file may name a stage beyond the data set (damaged, hand-edited,
// or written under a larger "maxstage"): the entry is kept in the file, but
// only stages the game can load are offered.
int32_t HighestChoosable(Game& game) {
  return std::clamp(game.progress.reachedStage, 1, std::max(1, game.progress.maxStage));
}

void CopyFull(Surface& dest, const Surface& src) {
  dest.Copy(0, 0, src, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
}

// The page background (with the fixed texts) and the page squeezed into the
// strip [left, right) of the page rows.
void ComposePage(int32_t left, int32_t right) {
  CopyFull(gDisplayDevice.backBuffer, gDisplayDevice.pictureSheet);
  if (right > left) {
    gDisplayDevice.backBuffer.ScaledCopy(Rect{left, kPageTop, right, kPageBottom}, gDisplayDevice.overlaySurface,
                                         Rect{0, kPageTop, kScreenWidth, kPageBottom}, false);
  }
}

// The page background: black with the fixed texts, kept in pictureSheet (the
// entries are drawn on overlaySurface over the same texts).
void DrawRecordsBackground() {
  DisplayDevice& d = gDisplayDevice;
  d.pictureSheet.Fill(0);
  d.overlaySurface.Fill(0);
  DrawRecordsHeadings();
  CopyFull(d.pictureSheet, d.overlaySurface);
}

// The menu cursor beside the chosen entry of the page.
void DrawPick(int32_t first, int32_t pick) {
  const int32_t i = pick - first;
  gScreenUi.DrawCursor(kEntryLeft + kEntryPitch * (i % 3) - 14, kPageTop + 20 * (i / 3));
}

}  // namespace

int32_t StageSelectStep(int32_t n, int32_t key, int32_t reachedStage) {
  const int32_t top = std::max(1, reachedStage);
  if (KeyIsDown(key)) n += 10;
  if (KeyIsUp(key)) n -= 10;
  if (KeyIsLeft(key)) n -= 1;
  if (KeyIsRight(key)) n += 1;
  return std::clamp(n, 1, top);
}

std::string StageInfoEntry(int32_t stageNumber, uint32_t bestTime, uint32_t bestSteps) {
  // Ticks of 1/60 s as minutes, seconds and hundredths; the hundredths are
  // truncated from ticks x 1.66666 (30 ticks show 49).
  const uint32_t t = bestTime;
  const int32_t hundredths = static_cast<int32_t>(static_cast<double>(t % 60) * 1.66666);
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%03d %02u:%02u.%02d　　%05u", stageNumber, t / 3600, (t / 60) % 60, hundredths,
                bestSteps);
  return Utf8ToSjis(buffer);
}

void DrawOwnStageSelect(Game& game, int32_t index, int32_t rebuild) {
  const std::vector<UserStage>& stages = game.userStages.Stages();
  const std::string count =
      GameTextFormat("editor.list.count", {stages.empty() ? 0 : index + 1, static_cast<int>(stages.size())});
  const UserStage* s = stages.empty() ? nullptr : &stages[static_cast<size_t>(index)];
  const std::string name = s != nullptr ? Utf8ToSjis(s->name) : GameText("editor.list.none");
  std::string info = s != nullptr ? OwnStageInfo(game, *s) : std::string();
  // As wide as the texts need, as far as the screen goes; an info line (an
  // error's) longer than that goes on over a second line, at a space where
  // it has one.
  constexpr int32_t kMaxColumns = (kScreenWidth - kChooserX) / 16;
  const int32_t widest = std::max({TextWidth(count), TextWidth(name), TextWidth(info)});
  const int32_t columns = std::min(kMaxColumns, ColumnsToFit(kChooserColumns, kTextX + widest));
  const int32_t room = columns * 16 - 2 * kTextX;
  std::string second;
  if (TextWidth(info) > room) {
    size_t cut = info.size();
    while (cut > 0 && (info[cut - 1] != ' ' || TextWidth(info.substr(0, cut - 1)) > room)) --cut;
    if (cut > 0) {
      second = info.substr(cut);
      info.resize(cut - 1);
    } else {  // no space to break at: as many characters as fit
      const std::string first = FitText(info, room);
      second = info.substr(first.size());
      info = first;
    }
  }
  if (rebuild == 1) gScreenUi.BuildWindow(columns, second.empty() ? 6 : 7, 1);
  DrawTextBold(count, kTextX, 20, kColourSelected, 1);
  if (s == nullptr) {
    DrawTextBold(name, kTextX, 40, kColourAvailable, 1);
  } else {
    const uint32_t colour = s->error.empty() ? kColourAvailable : kColourUnavailable;
    DrawTextBold(FitText(name, room), kTextX, 40, s->error.empty() ? kColourSelected : kColourUnavailable, 1);
    DrawTextBold(FitText(info, room), kTextX, 60, colour, 1);
    if (!second.empty()) DrawTextBold(FitText(second, room), kTextX, 80, colour, 1);
  }
  gScreenUi.ShowWindow(kChooserX, kChooserY, kTargetView);
}

void Game::DrawStageSelect(int32_t stageNumber, int32_t rebuild) {
  Game& game = *this;
  const std::string& hintText = GameText("select.hint");
  const std::string number = GameTextFormat("select.stage", {stageNumber, HighestChoosable(game)});
  if (rebuild == 1) {
    const int32_t widest = std::max(TextWidth(hintText), TextWidth(number));
    gScreenUi.BuildWindow(ColumnsToFit(kChooserColumns, kTextX + widest), 6, 1);
  }
  DrawTextBold(hintText, kTextX, 20, kColourSelected, 1);
  DrawTextBold(number, kTextX, 60, kColourSelected, 1);
  gScreenUi.ShowWindow(kChooserX, kChooserY, kTargetView);
}

namespace {

// Where the chooser stands. The player's own stages are the second list,
// right of the highest stage, and the collections the third, right of the
// player's stages; Left comes back. Confirm on a collection lists its
// levels, cancel there comes back to the collections.
struct Chooser {
  Game& game;
  int32_t list = kChooserStages;
  int32_t n = 1;  // the game's stage
  int32_t index = 0, collection = 0, level = 0;

  void Redraw() const {
    game.DrawTitleMenu(kTitleItemSelect, 1);
    switch (list) {
      case kChooserOwn: DrawOwnStageSelect(game, index, 1); break;
      case kChooserCollections: DrawCollectionSelect(game, collection, 1); break;
      case kChooserLevels: DrawLevelSelect(game, collection, level, 1); break;
      default: game.DrawStageSelect(n, 1); break;
    }
  }
  // The windows drawn again from the clean title picture.
  void RedrawClean() const {
    CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.savedScreen);
    Redraw();
  }
  void Trace() const {
    const std::vector<LibraryCollection>& all = game.collections.Collections();
    if (list == kChooserStages) {
      HarnessTrace("stage-select %d", n);
    } else if (list == kChooserOwn) {
      const std::vector<UserStage>& stages = game.userStages.Stages();
      HarnessTrace("stage-select user %s", stages.empty() ? "-" : stages[index].name.c_str());
    } else if (list == kChooserCollections) {
      HarnessTrace("stage-select collection %s", all.empty() ? "-" : all[collection].file.c_str());
    } else {
      const LibraryCollection& c = all[collection];
      HarnessTrace("stage-select level %s %d solved=%d", c.file.c_str(), c.levels[level].number,
                   game.collectionRecords.Find(c.keys[level]) != nullptr ? 1 : 0);
    }
  }
  // The indices brought back into the library after it changed.
  void Clamp() {
    const std::vector<LibraryCollection>& all = game.collections.Collections();
    const int32_t count = static_cast<int32_t>(all.size());
    collection = count == 0 ? 0 : std::clamp(collection, 0, count - 1);
    if (list == kChooserLevels && (count == 0 || all[collection].levels.empty())) list = kChooserCollections;
    if (list == kChooserLevels) level = std::clamp(level, 0, static_cast<int32_t>(all[collection].levels.size()) - 1);
  }
  // The collections list, when there are collections (files dropped in
  // since are read first); else the chooser stays where it is.
  void OpenCollectionsIfAny() {
    game.collections.Refresh();
    if (game.collections.Collections().empty()) return;
    list = kChooserCollections;
    Clamp();
  }
  // A direction key.
  void Move(int32_t key) {
    const int32_t count = static_cast<int32_t>(game.userStages.Stages().size());
    const int32_t collections = static_cast<int32_t>(game.collections.Collections().size());
    if (list == kChooserOwn) {
      if (KeyIsLeft(key)) {
        list = kChooserStages;
        n = HighestChoosable(game);
      } else if (KeyIsRight(key)) {
        OpenCollectionsIfAny();
      } else if (count > 0 && (KeyIsDown(key) || KeyIsUp(key))) {
        index = (index + (KeyIsDown(key) ? 1 : count - 1)) % count;
      }
    } else if (list == kChooserCollections) {
      if (KeyIsLeft(key)) {
        list = game.userStages.Stages().empty() ? kChooserStages : kChooserOwn;
        n = HighestChoosable(game);
      } else if (collections > 0 && KeyIsRight(key)) {
        const std::string& file = game.collections.Collections()[collection].file;
        SetCollectionTileSet(
            game, file, static_cast<uint8_t>((CollectionTileSet(game, file) + 1) % std::max(1, game.dataSetTileSets)));
      } else if (collections > 0) {
        collection = (collection + (KeyIsDown(key) ? 1 : collections - 1)) % collections;
      }
    } else if (list == kChooserLevels) {
      const int32_t levels = static_cast<int32_t>(game.collections.Collections()[collection].levels.size());
      if (KeyIsDown(key) || KeyIsUp(key)) level = (level + (KeyIsDown(key) ? 1 : levels - 1)) % levels;
      if (KeyIsLeft(key)) level = std::max(0, level - 10);
      if (KeyIsRight(key)) level = std::min(levels - 1, level + 10);
    } else if (KeyIsRight(key) && n == HighestChoosable(game)) {
      std::string failure;
      game.userStages.Scan(&failure);  // stages saved or dropped in since
      // Only a player who has stages of their own finds the list there;
      // the collections come next, when there are some.
      index = 0;
      if (!game.userStages.Stages().empty()) {
        list = kChooserOwn;
      } else {
        OpenCollectionsIfAny();
      }
    } else {
      n = StageSelectStep(n, key, HighestChoosable(game));
    }
  }
  // Ctrl+V: true when a stage code is to be played.
  bool Paste() {
    std::string notice;
    const int32_t pasted = CollectionPaste(game, list, &collection, level, &notice);
    if (pasted == kPasteCode) return true;
    Took(pasted, notice);
    return false;
  }
  // A file the player opened, when one is waiting.
  void TakeOpenedFile() {
    std::string notice;
    const int32_t opened = CollectionFileOpened(game, &collection, &notice);
    if (opened >= 0) Took(opened, notice);
  }
  // Levels taken in (shown on the collections list) or not, and the line
  // that says so.
  void Took(int32_t pasted, const std::string& notice) {
    if (pasted == kPasteAdded) list = kChooserCollections;
    gSoundDevice.PlayEffect(pasted == kPasteAdded ? kEffectConfirm : kEffectCancel);
    RedrawClean();
    if (!notice.empty()) {
      game.ShowNotice({notice});
      RedrawClean();
    }
    Trace();
  }
  // Confirm on a collection: its levels, from the first not solved yet.
  void OpenCollection() {
    const LibraryCollection& c = game.collections.Collections()[collection];
    list = kChooserLevels;
    level = 0;
    while (level + 1 < static_cast<int32_t>(c.levels.size()) && game.collectionRecords.Find(c.keys[level]) != nullptr)
      ++level;
    RedrawClean();
    Trace();
  }
  // Whether confirm has nothing to open (the reason is on show).
  bool NothingToOpen() const {
    const std::vector<UserStage>& stages = game.userStages.Stages();
    const std::vector<LibraryCollection>& all = game.collections.Collections();
    return (list == kChooserOwn && (stages.empty() || !stages[index].error.empty())) ||
           (list == kChooserCollections && (all.empty() || all[collection].levels.empty()));
  }
  // What the chooser returns for the entry confirmed.
  int32_t Chosen() const {
    if (list == kChooserStages) return n;
    if (list == kChooserLevels) {
      game.chosenCollection = collection;
      game.chosenLevel = level;
      return kStageSelectCollection;
    }
    game.chosenUserStage = game.userStages.Stages()[index].name;
    return kStageSelectUser;
  }
};

}  // namespace

int32_t Game::StageSelect() {
  Game& game = *this;
  redrawPending = 0;
  Chooser c{game};
  c.n = HighestChoosable(game);
  game.events.WaitFrames(1, 1, 1);
  DrawStageSelect(c.n, 1);
  gDisplayDevice.SaveBackup(1);
  gDisplayDevice.SaveBackup(8);
  FlyCursor(cursorAtX, cursorAtY, kCursorX, kCursorY);
  // Traced once the screen takes input, so a script can wait for it and
  // then press keys.
  HarnessTrace("menu stage-select");
  // While the chooser is open the player may open collection files (in the
  // browser, through its file picker).
  struct FileOffer {
    FileOffer() { OfferCollectionFiles(true); }
    ~FileOffer() { OfferCollectionFiles(false); }
    FileOffer(const FileOffer&) = delete;
    FileOffer& operator=(const FileOffer&) = delete;
  } offer;
  int32_t frames = 0;
  for (;;) {
    int32_t key = MenuReadKey(game);
    if (TakeRedrawPending(game)) c.Redraw();
    c.TakeOpenedFile();
    // The mouse on the chooser's window: its thirds as Left, confirm, Right.
    bool chosen = false, back = false;
    const Rect window{kChooserX, kChooserY, kChooserX + 16 * gScreenUi.windowColumns,
                      kChooserY + 16 * gScreenUi.windowRows};
    const int32_t mouseKey = ReadWindowMouse(window, &chosen, &back);
    if (key == 0) key = mouseKey;
    // A collection file that changes while it is listed is read again.
    if (c.list >= kChooserCollections && ++frames % 30 == 0 && game.collections.Refresh() == 1) {
      c.Clamp();
      c.RedrawClean();
    }
    if ((key & kKeyCodeMask) == 'V' && (key & kKeyModCtrl) != 0) {
      if (c.Paste()) {
        gSoundDevice.PlayEffect(kEffectConfirm);
        cursorAtX = cursorAtY = kCursorX;
        game.events.ReadKey(1);
        return kStageSelectCode;
      }
      continue;
    }
    if (KeyIsDown(key) || KeyIsUp(key) || KeyIsLeft(key) || KeyIsRight(key)) {
      c.Move(key);
      gSoundDevice.PlayEffect(kEffectCursor);
      c.RedrawClean();
      c.Trace();
    }
    if (game.events.CancelPressed(0) == 1 || back) {
      gSoundDevice.PlayEffect(kEffectCancel);
      if (c.list != kChooserLevels) {
        cursorAtX = cursorAtY = kCursorX;
        game.events.ReadKey(1);
        return kNoStageChosen;
      }
      game.events.CancelPressed(1);  // from the levels back to the collections
      c.list = kChooserCollections;
      c.RedrawClean();
      c.Trace();
    } else if (game.events.ConfirmPressed(1) == 1 || chosen) {
      if (c.NothingToOpen()) {
        gSoundDevice.PlayEffect(kEffectCancel);
      } else if (c.list == kChooserCollections) {
        gSoundDevice.PlayEffect(kEffectConfirm);
        c.OpenCollection();
      } else {
        gSoundDevice.PlayEffect(kEffectConfirm);
        cursorAtX = cursorAtY = kCursorX;
        game.events.ReadKey(1);
        return c.Chosen();
      }
    }
    MenuFrame(game, kCursorX, kCursorY);
  }
}

void DrawRecordsEntries(Game& game, int32_t first) {
  const int32_t last = std::min(game.progress.maxStage, kMaxStages - 1);
  for (int32_t i = 0; i < kStagesPerPage; ++i) {
    const int32_t number = first + i;
    if (number > last) break;
    const int32_t row = i / 3;
    const int32_t column = i % 3;
    DrawTextBold(StageInfoEntry(number, game.progress.bestTimes[number], game.progress.bestSteps[number]),
                 kEntryLeft + kEntryPitch * column, kPageTop + 20 * row, kColourSelected, 0);
  }
}

void DrawRecordsHeadings() {
  DrawTextBold(GameText("records.title"), 176, 20, kColourSelected, 0);
  // Over each column of entries: the time heading starts where the time
  // does, the steps heading ends where the steps do.
  const std::string& timeHeading = GameText("records.time");
  const std::string& stepsHeading = GameText("records.steps");
  for (int32_t column = 0; column < 3; ++column) {
    const int32_t left = kEntryLeft + kEntryPitch * column;
    DrawTextBold(timeHeading, left + kEntryTimeX, 60, kColourSelected, 0);
    DrawTextBold(stepsHeading, left + kEntryStepsEnd - TextWidth(stepsHeading), 60, kColourSelected, 0);
  }
  DrawTextBold(GameText("records.pages"), 128, 440, kColourSelected, 0);
  DrawTextBold(GameText("records.watch"), 128, 460, kColourSelected, 0);
}

namespace {

// Where a records page's first `count` entries lie on the screen.
std::vector<Rect> PageEntries(int32_t count) {
  std::vector<Rect> entries;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = kEntryLeft + kEntryPitch * (i % 3), y = kPageTop + 20 * (i / 3);
    entries.push_back(Rect{x, y - 2, x + kEntryPitch, y + 18});
  }
  return entries;
}

// The mouse on a records page of `entries`: the entry under the pointer is
// picked (its index on the page), a click on it watches its replay; the
// wheel and a click on the foot's two halves turn the page (-1 back, 1 on).
struct PageMouse {
  int32_t picked = 0;
  bool watch = false, back = false;
  int32_t page = 0;
};
PageMouse ReadPageMouse(MenuPointer& pointer, int32_t entries, int32_t picked) {
  pointer.SetItems(PageEntries(entries));
  PageMouse m;
  m.picked = picked;
  PlatformEvent e;
  while (!m.watch && !m.back && m.page == 0 && gMouseInput.Take(&e)) {
    const MenuPointerAction a = pointer.Take(e);
    if (a.kind == kPointerHover || a.kind == kPointerChoose) m.picked = a.item;
    m.watch = a.kind == kPointerChoose;
    m.back = a.kind == kPointerBack;
    if (a.kind == kPointerStep) m.page = a.step;
    if (e.type == kEventMouseDown && e.button == kMouseLeft && e.y >= kPageBottom && e.y < kPageBottom + 16) {
      m.page = e.x < kScreenWidth / 2 ? -1 : 1;
    }
  }
  return m;
}

}  // namespace

void Game::StageInfo() {
  Game& game = *this;
  DisplayDevice& d = gDisplayDevice;
  d.backBuffer.Fill(0);
  game.events.Present();
  d.backBuffer.Fill(0);
  DrawRecordsBackground();
  CopyFull(d.backBuffer, d.overlaySurface);
  game.events.Present();
  CopyFull(d.backBuffer, d.overlaySurface);
  game.events.Fade(0, 0xF6FFFF, 1, 4);

  int32_t first = 1;
  bool fromLeft = true;
  bool shown = false;
  for (;;) {
    DrawRecordsEntries(game, first);
    game.events.WaitFrames(1, 1, 1);
    for (int32_t k = kSlideFrames; k >= 1; --k) {
      const int32_t w = kScreenWidth / k;
      if (fromLeft) {
        ComposePage(0, w);
      } else {
        ComposePage(kScreenWidth - w, kScreenWidth);
      }
      game.events.WaitFrames(2, 0, 1);
      game.events.Present();
    }
    if (!shown) HarnessTrace("menu stage-info");
    shown = true;
    HarnessTrace("stage-info-page %d", first);
    const int32_t pageLast = std::min(std::min(game.progress.maxStage, kMaxStages - 1), first + kStagesPerPage - 1);
    int32_t pick = first;
    int32_t turn = 0;  // -1 previous page, 1 next page
    MenuPointer pointer;
    while (turn == 0) {
      const int32_t key = MenuReadKey(game);
      const PageMouse menuMouse = ReadPageMouse(pointer, pageLast - first + 1, pick - first);
      if (game.events.CancelPressed(1) == 1 || menuMouse.back) return;  // the caller fades out
      if ((KeyIsLeft(key) || menuMouse.page < 0) && first != 1) {
        turn = -1;
      } else if ((KeyIsRight(key) || menuMouse.page > 0) && first + kStagesPerPage <= game.progress.maxStage) {
        turn = 1;
      } else {
        if ((KeyIsDown(key) && pick < pageLast) || (KeyIsUp(key) && pick > first) || first + menuMouse.picked != pick) {
          pick = first + menuMouse.picked != pick ? first + menuMouse.picked : pick + (KeyIsDown(key) ? 1 : -1);
          gSoundDevice.PlayEffect(kEffectCursor);
          HarnessTrace("stage-info-pick %d", pick);
        }
        if ((key & kKeyCodeMask) == 'C' && (key & kKeyModCtrl) != 0 && pick <= pageLast) {
          // The best-steps line as LURD, to share.
          gSoundDevice.PlayEffect(CopyStageReplayLurd(game, pick) == 1 ? kEffectConfirm : kEffectCancel);
          game.events.ReadKey(1);
        }
        if ((KeyIsAction(key, kActionConfirm) || menuMouse.watch) && pick <= pageLast) {
          gSoundDevice.PlayEffect(kEffectConfirm);
          if (WatchStageReplay(game, pick) == 1) {
            // The stage's pictures took the place of the page's.
            d.backBuffer.Fill(0);
            game.events.Present();
            d.backBuffer.Fill(0);
            DrawRecordsBackground();
            DrawRecordsEntries(game, first);
            ComposePage(0, kScreenWidth);
            game.events.Present();
            ComposePage(0, kScreenWidth);
            game.events.Fade(0, 0xF6FFFF, 1, 4);
            HarnessTrace("stage-info-page %d", first);
          }
          game.events.ReadKey(1);
        }
        // The page stays on screen and keeps being presented, so that the
        // screen comes back after a display loss and frame-driven input
        // keeps arriving. The restore put back pictures saved by other
        // screens: the page is drawn again.
        if (TakeRedrawPending(game)) {
          DrawRecordsBackground();
          DrawRecordsEntries(game, first);
        }
        ComposePage(0, kScreenWidth);
        DrawPick(first, pick);
        game.events.WaitFrames(2, 0, 1);
        game.events.Present();
      }
    }

    first = turn < 0 ? std::max(1, first - kStagesPerPage) : first + kStagesPerPage;
    for (int32_t i = 0; i < kSlideFrames; ++i) {
      const int32_t w = i == 0 ? 0 : kScreenWidth / i;
      if (turn < 0) {
        ComposePage(0, w);
      } else {
        ComposePage(kScreenWidth - w, kScreenWidth);
      }
      game.events.WaitFrames(2, 0, 1);
      game.events.Present();
    }
    d.overlaySurface.Fill(0);
    fromLeft = turn > 0;
  }
}
