// Windows of a few lines over the screen as it stands: the word after a clear
// (the attempt's steps and whole time, with the bests that fell) and short
// notices. Each stays for a while or until confirm (or cancel) is pressed.
#include <algorithm>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "display/display_device.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "stage/stage_view.h"

namespace {

constexpr int32_t kBannerColumns = 20;
constexpr int32_t kBannerRows = 6;
// 45 frames of two refreshes: a second and a half.
constexpr int32_t kBannerFrames = 45;
constexpr int32_t kNoticeFrames = 90;
constexpr uint32_t kColourBest = 0x00FFFF;  // yellow

int32_t TextWidthOf(const std::string& sjis) {
  int32_t w = 0, h = 0;
  MeasureText(sjis, &w, &h);
  return w;
}

// Shows the window built on menuSurface over what viewSurface holds, centred
// in the area `width` pixels wide, for `frames` frames or until confirm (or,
// with cancelToo, cancel) is pressed.
void HoldWindow(int32_t columns, int32_t rows, int32_t width, int32_t frames, bool cancelToo) {
  DisplayDevice& d = displayDevice;
  screenUi.ShowWindow((width - 16 * columns) / 2, (kScreenHeight - 16 * rows) / 2, kTargetView);
  inputDevices.ReadKey(1);
  for (int32_t frame = 0; frame < frames; ++frame) {
    CopyViewToBack();
    d.Present();
    screenEffects.WaitFrames(2, 0, 1);
    const int32_t key = inputDevices.ReadKey(1);
    if (KeyIsAction(key, kActionConfirm) || (cancelToo && KeyIsAction(key, kActionCancel))) break;
  }
  inputDevices.ReadKey(1);
}

}  // namespace

void CMainFrame::ResultBanner(int32_t stageNumber, int32_t steps, uint32_t time, bool bestSteps, bool bestTime) {
  DisplayDevice& d = displayDevice;
  // The last frame of play, drawn again as the play loop drew it, the panel
  // with the stage just cleared (the records may have moved on to the next).
  const int32_t current = progress.currentStage;
  progress.currentStage = stageNumber;
  DrawSprites(motion.stepPixelX, motion.stepPixelY);
  DrawView(motion.scrollPixelX, motion.scrollPixelY, false, &d.backBuffer, true);
  screenUi.DrawPanel(1);
  progress.currentStage = current;
  d.viewSurface.Copy(0, 0, d.backBuffer, Rect{0, 0, kScreenWidth, kScreenHeight}, false);

  const std::string stepsLine = GameTextFormat("banner.steps", {ScreenUi::FormatWide(steps, 8, 0)});
  const std::string timeLine = GameTextFormat("banner.time", {ScreenUi::FormatTime(time)});
  const std::string& stepsBest = GameText("banner.best_steps");
  const std::string& timeBest = GameText("banner.best_time");
  // The bests after the longer figure line; the window as wide as it needs.
  const int32_t bestX = 16 + std::max(TextWidthOf(stepsLine), TextWidthOf(timeLine)) + 16;
  const int32_t needed = bestX + std::max(TextWidthOf(stepsBest), TextWidthOf(timeBest)) + 16;
  const int32_t columns = std::max(kBannerColumns, (needed + 15) / 16);
  screenUi.BuildWindow(columns, kBannerRows, 1);
  DrawTextBold(GameText(stageNumber == 0 ? "banner.custom_cleared" : "banner.cleared"), 16, 12, kColourSelected, 1);
  DrawTextBold(stepsLine, 16, 36, bestSteps ? kColourBest : kColourSelected, 1);
  if (bestSteps) DrawTextBold(stepsBest, bestX, 36, kColourBest, 1);
  DrawTextBold(timeLine, 16, 60, bestTime ? kColourBest : kColourSelected, 1);
  if (bestTime) DrawTextBold(timeBest, bestX, 60, kColourBest, 1);
  HarnessTrace("result-banner steps=%d time=%u best-steps=%d best-time=%d", steps, time, bestSteps ? 1 : 0,
               bestTime ? 1 : 0);
  HoldWindow(columns, kBannerRows, 480, kBannerFrames, false);
}

void CMainFrame::ShowNotice(const std::vector<std::string>& linesUtf8) {
  DisplayDevice& d = displayDevice;
  d.viewSurface.Copy(0, 0, d.backBuffer, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
  int32_t widest = 0;
  std::string traced;
  for (const std::string& line : linesUtf8) {
    int32_t w = 0, h = 0;
    MeasureText(Utf8ToSjis(line), &w, &h);
    widest = std::max(widest, w);
    traced += (traced.empty() ? "" : " ") + line;
  }
  const int32_t columns = std::min(38, (widest + 32 + 15) / 16);
  const int32_t rows = static_cast<int32_t>(linesUtf8.size()) + 3;
  screenUi.BuildWindow(columns, rows, 1);
  for (size_t i = 0; i < linesUtf8.size(); ++i) {
    DrawTextBold(Utf8ToSjis(linesUtf8[i]), 16, 16 + 20 * static_cast<int32_t>(i), kColourSelected, 1);
  }
  HarnessTrace("notice %s", traced.c_str());
  HoldWindow(columns, rows, kScreenWidth, kNoticeFrames, true);
}
