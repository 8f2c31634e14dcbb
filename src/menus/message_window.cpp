// Windows of a few lines over the screen as it stands: the word after a clear
// (the attempt's steps, pushes and whole time, with the bests that fell) and short
// notices. Each stays for a while or until confirm (or cancel) is pressed.
#include <algorithm>
#include <string>
#include <vector>

#include "app/collection_play.h"
#include "display/display_device.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/stage_view.h"
#include "display/text_renderer.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kBannerColumns = 20;
constexpr int32_t kBannerRows = 8;
// 45 frames of two refreshes: a second and a half.
constexpr int32_t kBannerFrames = 45;
constexpr int32_t kNoticeFrames = 90;
constexpr uint32_t kColourBest = 0x00FFFF;  // yellow
// The banner stands over the stage view, the notices over the whole screen.
constexpr int32_t kViewWidth = 480;

int32_t TextWidthOf(const std::string& sjis) {
  int32_t w = 0, h = 0;
  MeasureText(sjis, &w, &h);
  return w;
}

// The window built last, shown on viewSurface centred in the area `width`
// pixels wide.
WindowSpot ShowCentred(int32_t width) {
  const WindowSpot spot{(width - 16 * gScreenUi.windowColumns) / 2, (kScreenHeight - 16 * gScreenUi.windowRows) / 2};
  gScreenUi.ShowWindow(spot.x, spot.y, kTargetView);
  return spot;
}

// What viewSurface holds, for `frames` frames or until confirm (or, with
// cancelToo, cancel) is pressed. With copyClear, Ctrl+C copies what the
// cleared attempt gives to share (Ctrl+Shift+C the other thing).
void HoldScreen(Game& game, int32_t frames, bool cancelToo, bool copyClear = false) {
  game.events.ReadKey(1);
  MouseClicked();  // clicks from before the window were not for it
  for (int32_t frame = 0; frame < frames; ++frame) {
    CopyViewToBack(game);
    game.events.Present();
    game.events.WaitFrames(2, 0, 1);
    const int32_t key = game.events.ReadKey(1);
    if (copyClear && (key & kKeyCodeMask) == 'C' && (key & kKeyModCtrl) != 0) {
      const std::string text = ClearCopyText((key & kKeyModShift) != 0);
      if (!text.empty()) PlatformSetClipboardText(text);
      continue;
    }
    if (KeyIsAction(key, kActionConfirm) || (cancelToo && KeyIsAction(key, kActionCancel))) break;
    if (MouseClicked()) break;  // a click as confirm
  }
  game.events.ReadKey(1);
}

}  // namespace

WindowSpot Game::DrawResultBanner(const ClearFigures& f) {
  const std::string stepsLine = GameTextFormat("banner.steps", {ScreenUi::FormatWide(f.steps, 8, 0)});
  const std::string pushesLine = GameTextFormat("banner.pushes", {ScreenUi::FormatWide(f.pushes, 8, 0)});
  const std::string timeLine = GameTextFormat("banner.time", {ScreenUi::FormatTime(f.time)});
  const std::string& stepsBest = GameText("banner.best_steps");
  const std::string& pushesBest = GameText("banner.best_pushes");
  const std::string& timeBest = GameText("banner.best_time");
  const std::string fewest = f.fewest > 0 ? GameTextFormat("banner.fewest", {f.fewest}) : std::string();
  // The bests after the longest figure line, the fewest steps after the
  // bests; the window as wide as it needs.
  const int32_t bestX = 16 + std::max({TextWidthOf(stepsLine), TextWidthOf(pushesLine), TextWidthOf(timeLine)}) + 16;
  const int32_t fewestX =
      bestX +
      (f.bestSteps ? std::max({TextWidthOf(stepsBest), TextWidthOf(pushesBest), TextWidthOf(timeBest)}) + 16 : 0);
  const int32_t needed =
      std::max(bestX + std::max({TextWidthOf(stepsBest), TextWidthOf(pushesBest), TextWidthOf(timeBest)}),
               fewestX + TextWidthOf(fewest)) +
      16;
  gScreenUi.BuildWindow(std::max(kBannerColumns, (needed + 15) / 16), kBannerRows, 1);
  const char* heading = f.level              ? "banner.level_cleared"
                        : f.stageNumber == 0 ? "banner.custom_cleared"
                                             : "banner.cleared";
  DrawTextBold(GameText(heading), 16, 16, kColourSelected, 1);
  DrawTextBold(stepsLine, 16, 40, f.bestSteps ? kColourBest : kColourSelected, 1);
  if (f.bestSteps) DrawTextBold(stepsBest, bestX, 40, kColourBest, 1);
  if (!fewest.empty()) DrawTextBold(fewest, fewestX, 40, kColourSelected, 1);
  DrawTextBold(pushesLine, 16, 64, f.bestPushes ? kColourBest : kColourSelected, 1);
  if (f.bestPushes) DrawTextBold(pushesBest, bestX, 64, kColourBest, 1);
  DrawTextBold(timeLine, 16, 88, f.bestTime ? kColourBest : kColourSelected, 1);
  if (f.bestTime) DrawTextBold(timeBest, bestX, 88, kColourBest, 1);
  return ShowCentred(kViewWidth);
}

void Game::ResultBanner(const ClearFigures& f) {
  Game& game = *this;
  DisplayDevice& d = gDisplayDevice;
  // The last frame of play, drawn again as the play loop drew it, the panel
  // with the stage just cleared (the records may have moved on to the next).
  const int32_t current = game.progress.currentStage;
  game.progress.currentStage = f.stageNumber;
  DrawSprites(game.stage, motion.stepPixelX, motion.stepPixelY);
  DrawView(game.stage, motion.scrollPixelX, motion.scrollPixelY, false, &d.backBuffer, true);
  gScreenUi.DrawPanel(game.stage, game.progress, 1);
  game.progress.currentStage = current;
  d.viewSurface.Copy(0, 0, d.backBuffer, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
  DrawResultBanner(f);
  HarnessTrace("result-banner steps=%d time=%u best-steps=%d best-time=%d pushes=%d best-pushes=%d fewest=%d", f.steps,
               f.time, f.bestSteps ? 1 : 0, f.bestTime ? 1 : 0, f.pushes, f.bestPushes ? 1 : 0, f.fewest);
  HoldScreen(game, kBannerFrames, false, true);
}

WindowSpot Game::DrawNotice(const std::vector<std::string>& linesUtf8) {
  int32_t widest = 0;
  for (const std::string& line : linesUtf8) widest = std::max(widest, TextWidthOf(Utf8ToSjis(line)));
  const int32_t columns = std::min(kScreenWidth / 16, (widest + 32 + 15) / 16);
  gScreenUi.BuildWindow(columns, static_cast<int32_t>(linesUtf8.size()) + 3, 1);
  for (size_t i = 0; i < linesUtf8.size(); ++i) {
    DrawTextBold(Utf8ToSjis(linesUtf8[i]), 16, 16 + 20 * static_cast<int32_t>(i), kColourSelected, 1);
  }
  return ShowCentred(kScreenWidth);
}

void Game::ShowNotice(const std::vector<std::string>& linesUtf8) {
  Game& game = *this;
  DisplayDevice& d = gDisplayDevice;
  // Under the window, the picture on screen: the front surface (presenting
  // swaps, so the back buffer holds the frame before it).
  d.viewSurface.Copy(0, 0, d.primarySurface, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
  DrawNotice(linesUtf8);
  std::string traced;
  for (const std::string& line : linesUtf8) traced += (traced.empty() ? "" : " ") + line;
  HarnessTrace("notice %s", traced.c_str());
  HoldScreen(game, kNoticeFrames, true);
  // Over play (a hint's word), the keys pressed on it stay with it.
  game.playKeys.ForgetPressed();
}
