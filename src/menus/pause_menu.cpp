// The pause menu over the frozen play screen: go on, retry, previous or next
// stage, save a suspended game, settings, back to the title.
#include <algorithm>

#include "display/display_device.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/stage_view.h"
#include "display/text_renderer.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "input/input_devices.h"
#include "input/mouse_input.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "sound/sound_device.h"

namespace {

// Runs a modal loop over a still picture of play and returns the item the player settled on. The
// play screen is drawn once into backBuffer and copied through viewSurface to savedScreen before
// the window appears, so savedScreen stays free of the menu and can restore the view after the
// settings. A change of stage is written to progress.currentStage before returning; the other
// choices are left to the caller.
constexpr int32_t kWindowX = 150;
constexpr int32_t kWindowY = 150;
constexpr int32_t kCursorX = 150;
constexpr int32_t kCursorTop = 170;

// Matches the text rows: item 3 gives 170 + 60 = 230, the same as the window top 150 plus its text
// at 80.
int32_t CursorY(int32_t item) { return kCursorTop + 20 * item; }

const char* const kPauseTexts[kPauseItems] = {
    "pause.back", "pause.retry", "pause.previous", "pause.next", "pause.suspend", "pause.settings", "pause.title",
};
constexpr int32_t kWindowColumns = 10;  // as wide as the Japanese texts need

void CopyFull(Surface& dest, const Surface& src) {
  dest.Copy(0, 0, src, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
}

// Each return of PauseMenu passes through here, so a script sees one choice per menu.
int32_t Leave(int32_t code) {
  HarnessTrace("pause-choice %d", code);
  return code;
}

}  // namespace

bool PauseItemAvailable(Game& game, int32_t item) {
  const int32_t current = game.progress.currentStage;
  switch (item) {
    case kPausePreviousStage: return current > 1;
    case kPauseNextStage:
      // Stage 0 needs its own test, since 0 would pass both comparisons. With reachedStage and
      // maxStage at 5, stage 4 may go on and stage 5 may not.
      return current != 0 && current < game.progress.reachedStage && current < game.progress.maxStage;
    case kPauseSuspend: return game.stage.flyerCount == 0 && game.stage.moverCount == 0 && current != 0;
    default: return item >= 0 && item < kPauseItems;
  }
}

// The result must end up in backBuffer: the settings screen also calls this after a palette change
// and copies savedScreen from there.
void DrawFrozenPlay(Game& game) {
  // Drawn as the play loop draws a frame; a stage marked for a full redraw
  // has its mini-map drawn whole first.
  const CharacterMotion& motion = game.motion;
  gScreenUi.DrawMiniMap(game.stage);
  DrawSprites(game.stage, motion.stepPixelX, motion.stepPixelY);
  DrawView(game.stage, motion.scrollPixelX, motion.scrollPixelY, false, &gDisplayDevice.backBuffer, true);
  gScreenUi.DrawPanel(game.stage, game.progress, 1);
}

void Game::DrawPauseMenu(int32_t item, int32_t rebuild) {
  Game& game = *this;
  // Moving the highlight only recolours texts, so the window is kept; a new language can change
  // the widths and needs a rebuild.
  if (rebuild == 1) {
    int32_t widest = 0;
    for (const char* id : kPauseTexts) widest = std::max(widest, TextWidth(GameText(id)));
    gScreenUi.BuildWindow(ColumnsToFit(kWindowColumns, kTextX + widest), 11, 1);
  }
  for (int32_t i = 0; i < kPauseItems; ++i) {
    uint32_t colour = i == item ? kColourSelected : kColourAvailable;
    // Overrides the selected colour, so an unavailable row stays marked as such even under the
    // cursor.
    if (!PauseItemAvailable(game, i)) colour = kColourUnavailable;
    DrawTextBold(GameText(kPauseTexts[i]), kTextX, 20 + 20 * i, colour, 1);
  }
  gScreenUi.ShowWindow(kWindowX, kWindowY, kTargetView);
}

int32_t Game::PauseMenu() {
  Game& game = *this;
  redrawPending = 0;
  gSoundDevice.PlayEffect(kEffectMenuOpen);
  game.events.ReadKey(1);  // the key that opened the menu

  DrawFrozenPlay(game);
  CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.backBuffer);
  game.events.Present();
  CopyFull(gDisplayDevice.savedScreen, gDisplayDevice.viewSurface);
  gDisplayDevice.SaveBackup(9);

  game.events.WaitFrames(1, 1, 1);
  DrawPauseMenu(0, 1);
  gDisplayDevice.SaveBackup(1);
  gDisplayDevice.SaveBackup(8);
  FlyCursor(kCursorAway, kCursorAway, kCursorX, kCursorTop);
  // Traced once the screen takes input, so a script can wait for it and
  // then press keys.
  HarnessTrace("menu pause");
  int32_t item = 0;
  MenuPointer pointer;
  // Drops mouse events queued while the menu was opening, so an old click cannot choose a row.
  gMouseInput.Clear();

  for (;;) {
    const int32_t key = MenuReadKey(game);
    if (TakeRedrawPending(game)) DrawPauseMenu(item, 1);
    pointer.SetItems(MenuItemRects(kWindowX, kWindowY, kPauseItems));  // the window as last built
    const MenuMouse menuMouse = ReadMenuMouse(pointer, kPauseItems, &item);
    if (KeyIsDown(key) || KeyIsUp(key)) {
      // Adding kPauseItems keeps the remainder from going negative: with seven items, up from 0
      // gives 6 % 7 = 6.
      item = KeyIsDown(key) ? (item + 1) % kPauseItems : (item + kPauseItems - 1) % kPauseItems;
      DrawPauseMenu(item, 0);
      gSoundDevice.PlayEffect(kEffectCursor);
    } else if (menuMouse.moved) {
      DrawPauseMenu(item, 0);
      gSoundDevice.PlayEffect(kEffectCursor);
    }
    if (game.events.CancelPressed(0) == 1 || menuMouse.back) {
      gSoundDevice.PlayEffect(kEffectCancel);
      FlyCursor(kCursorX, CursorY(item), kCursorAway, kCursorAway);
      game.events.ReadKey(1);
      return Leave(kPauseGoOn);
    }
    const bool confirm = game.events.ConfirmPressed(1) == 1 || menuMouse.chosen;
    // Confirm on an unavailable row does nothing, and this check also keeps the stage steps below
    // within range.
    if (confirm && PauseItemAvailable(game, item)) {
      gSoundDevice.PlayEffect(kEffectConfirm);
      switch (item) {
        case kPausePreviousStage: game.progress.currentStage -= 1; return Leave(kPausePreviousStage);
        case kPauseNextStage: game.progress.currentStage += 1; return Leave(kPauseNextStage);
        case kPauseSettings:
          // SettingsScreen starts its cursor flight from these fields and leaves its own last
          // position in them for the flight back.
          cursorAtX = kCursorX;
          cursorAtY = CursorY(kPauseSettings);
          SettingsScreen(kSettingsOverPause);
          // The settings may have redrawn savedScreen in a new language or palette, so the view is
          // taken from it again and the window rebuilt.
          CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.savedScreen);
          DrawPauseMenu(kPauseSettings, 1);
          FlyCursor(cursorAtX, cursorAtY, kCursorX, CursorY(kPauseSettings));
          HarnessTrace("menu pause");
          break;
        default: {
          // Go on, retry, suspend, to the title: the cursor flies off.
          FlyCursor(kCursorX, CursorY(item), kCursorAway, kCursorAway);
          return Leave(item);
        }
      }
    }
    MenuFrame(game, kCursorX, CursorY(item));
  }
}
