// The title menu: the hub from which a run starts, the records and settings
// open, the ending or the custom stage play, or the game ends.
#include <algorithm>

#include "app/main_flow.h"
#include "display/display_device.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "input/input_devices.h"
#include "input/mouse_input.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "sound/sound_device.h"
#include "stage/user_stages.h"

namespace {

constexpr int32_t kWindowX = 210;
constexpr int32_t kWindowY = 150;
constexpr int32_t kCursorX = 210;
constexpr int32_t kCursorTop = 170;
constexpr int32_t kItemSelect = 2;
constexpr int32_t kItemSettings = 5;
constexpr int32_t kWindowColumns = 14;  // as wide as the Japanese texts need
constexpr int32_t kItemEditor = 9;

int32_t CursorY(int32_t item) { return kCursorTop + 20 * item; }

void CopyFull(Surface& dest, const Surface& src) {
  dest.Copy(0, 0, src, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
}

}  // namespace

int32_t TitleChoiceCode(int32_t item) {
  static const int32_t codes[kTitleItems] = {
      kTitleFirstStage,    kTitleLastStage, kTitleChosenStage, kTitleStageInfo, kTitleResume,
      kTitleOpensSettings, kTitleEnding,    kTitleCustomStage, kTitleQuit,      kTitleEditor};
  return (item >= 0 && item < kTitleItems) ? codes[item] : kTitleOpensSettings;
}

bool TitleItemDrawnUnavailable(Game& game, int32_t item) {
  switch (item) {
    case 1:
    case 2: return game.progress.reachedStage == 1;
    case 4: return game.suspendedStage == 0;
    case 6: return game.settings.clear != 1;
    case 7: return game.settings.map != 1;
    default: return false;
  }
}

bool TitleItemChoosable(Game& game, int32_t item) {
  switch (item) {
    case 1:
    case 2: return game.progress.reachedStage != 0;
    case 4: return game.suspendedStage != 0;
    case 6: return game.settings.clear != 0;
    case 7: return game.settings.map != 0;
    default: return item >= 0 && item < kTitleItems;
  }
}

std::string TitleItemText(Game& game, int32_t item) {
  switch (item) {
    case 0: return GameText("title.first_stage");
    case 1: {
      // The stage this item starts, which never lies beyond the data set.
      const int32_t last = std::clamp(game.progress.reachedStage, 1, std::max(1, game.progress.maxStage));
      if (last == 1) return GameText("title.last_stage");
      return GameTextFormat("title.last_stage_n", {last});
    }
    case 2: return GameText("title.choose_stage");
    case 3: return GameText("title.records");
    case 4: return GameText("title.resume");
    case 5: return GameText("title.settings");
    case 6: return GameText("title.ending");
    case 7: return GameText("title.custom_stage");
    case 8: return GameText("title.quit");
    case 9: return GameText("title.editor");
    default: return std::string();
  }
}

void Game::DrawTitleMenu(int32_t item, int32_t rebuild) {
  Game& game = *this;
  if (rebuild == 1) {
    int32_t widest = 0;
    for (int32_t i = 0; i < kTitleItems; ++i) widest = std::max(widest, TextWidth(TitleItemText(game, i)));
    // One row more than the nine items of old took, for the tenth.
    gScreenUi.BuildWindow(ColumnsToFit(kWindowColumns, kTextX + widest), 15, 1);
  }
  for (int32_t i = 0; i < kTitleItems; ++i) {
    uint32_t colour = i == item ? kColourSelected : kColourAvailable;
    if (TitleItemDrawnUnavailable(game, i)) colour = kColourUnavailable;
    DrawTextBold(TitleItemText(game, i), kTextX, 20 + 20 * i, colour, 1);
  }
  gScreenUi.ShowWindow(kWindowX, kWindowY, kTargetView);
}

int32_t Game::TitleMenu() {
  Game& game = *this;
  redrawPending = 0;
  game.events.ReadKey(1);  // a press left over from the screen before
  game.events.WaitFrames(1, 1, 1);
  CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.pictureSheet);
  CopyFull(gDisplayDevice.savedScreen, gDisplayDevice.viewSurface);
  gDisplayDevice.SaveBackup(9);
  DrawTitleMenu(0, 1);
  gDisplayDevice.SaveBackup(1);
  gDisplayDevice.SaveBackup(8);
  FlyCursor(kCursorAway, kCursorAway, kCursorX, kCursorTop);
  // Traced once the screen takes input, so a script can wait for it and
  // then press keys.
  HarnessTrace("menu title");
  int32_t item = 0;
  MenuPointer pointer;
  gMouseInput.Clear();

  for (;;) {
    const int32_t key = MenuReadKey(game);
    if (TakeRedrawPending(game)) DrawTitleMenu(item, 1);
    pointer.SetItems(MenuItemRects(kWindowX, kWindowY, kTitleItems));  // the window as last built
    const MenuMouse menuMouse = ReadMenuMouse(pointer, kTitleItems, &item);
    if (KeyIsDown(key) || KeyIsUp(key)) {
      item = KeyIsDown(key) ? (item + 1) % kTitleItems : (item + kTitleItems - 1) % kTitleItems;
      DrawTitleMenu(item, 0);
      gSoundDevice.PlayEffect(kEffectCursor);
    } else if (menuMouse.moved) {
      DrawTitleMenu(item, 0);
      gSoundDevice.PlayEffect(kEffectCursor);
    }
    const bool confirm = game.events.ConfirmPressed(1) == 1 || menuMouse.chosen;
    if (confirm && TitleItemChoosable(game, item)) {
      gSoundDevice.PlayEffect(kEffectConfirm);
      if (item == kItemSelect) {
        cursorAtX = kCursorX;
        cursorAtY = CursorY(kItemSelect);
        const int32_t chosen = StageSelect();
        if (chosen == kStageSelectUser || chosen == kStageSelectCollection || chosen == kStageSelectCode) {
          FlyCursor(kCursorX, CursorY(kItemSelect), kCursorAway, kCursorAway);
          const int32_t choice = chosen == kStageSelectUser         ? kTitleUserStage
                                 : chosen == kStageSelectCollection ? kTitleCollectionLevel
                                                                    : kTitleStageCode;
          HarnessTrace("title-choice %d", choice);
          return choice;
        }
        if (chosen != kNoStageChosen) {
          FlyCursor(kCursorX, CursorY(kItemSelect), kCursorAway, kCursorAway);
          game.progress.currentStage = chosen;
          HarnessTrace("title-choice %d", TitleChoiceCode(item));
          return TitleChoiceCode(item);
        }
        CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.savedScreen);
        DrawTitleMenu(kItemSelect, 1);
        FlyCursor(cursorAtX, cursorAtY, kCursorX, CursorY(kItemSelect));
        HarnessTrace("menu title");
      } else if (item == kItemEditor) {
        cursorAtX = kCursorX;
        cursorAtY = CursorY(kItemEditor);
        const int32_t chosen = EditorStageList();
        if (chosen >= 0) {
          chosenUserStage = chosen == 0 ? std::string() : game.userStages.Stages()[chosen - 1].name;
          FlyCursor(cursorAtX, cursorAtY, kCursorAway, kCursorAway);
          HarnessTrace("title-choice %d", kTitleEditor);
          return kTitleEditor;
        }
        CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.savedScreen);
        DrawTitleMenu(kItemEditor, 1);
        FlyCursor(cursorAtX, cursorAtY, kCursorX, CursorY(kItemEditor));
        HarnessTrace("menu title");
      } else if (item == kItemSettings) {
        cursorAtX = kCursorX;
        cursorAtY = CursorY(kItemSettings);
        SettingsScreen(kSettingsOverTitle);
        CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.savedScreen);
        DrawTitleMenu(kItemSettings, 1);
        FlyCursor(cursorAtX, cursorAtY, kCursorX, CursorY(kItemSettings));
        HarnessTrace("menu title");
      } else {
        FlyCursor(kCursorX, CursorY(item), kCursorAway, kCursorAway);
        HarnessTrace("title-choice %d", TitleChoiceCode(item));
        return TitleChoiceCode(item);
      }
    }
    MenuFrame(game, kCursorX, CursorY(item));
  }
}
