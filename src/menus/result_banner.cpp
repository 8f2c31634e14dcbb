// The word after a clear: the attempt's steps and whole time in a window over
// the last frame of play, with the bests that fell, for about a second and a
// half or until confirm is pressed.
#include "app/main_frame.h"
#include "display/display_device.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "input/input_devices.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "stage/stage_view.h"

namespace {

constexpr int32_t kBannerColumns = 20;
constexpr int32_t kBannerRows = 6;
constexpr int32_t kBannerX = (480 - 16 * kBannerColumns) / 2;
constexpr int32_t kBannerY = (480 - 16 * kBannerRows) / 2;
// 45 frames of two refreshes: a second and a half.
constexpr int32_t kBannerFrames = 45;
constexpr uint32_t kColourBest = 0x00FFFF;  // yellow
// The bests named after the figures (three characters, then eight).
constexpr int32_t kBestX = 16 + 12 * 16;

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
  screenUi.BuildWindow(kBannerColumns, kBannerRows, 1);
  DrawTextBold(MenuText(stageNumber == 0 ? "自作面クリア" : "ステージクリア"), 16, 12, kColourSelected, 1);
  DrawTextBold(MenuText("歩数　") + ScreenUi::FormatWide(steps, 8, 0), 16, 36,
               bestSteps ? kColourBest : kColourSelected, 1);
  if (bestSteps) DrawTextBold(MenuText("最短歩数！"), kBestX, 36, kColourBest, 1);
  DrawTextBold(MenuText("時間　") + ScreenUi::FormatTime(time), 16, 60, bestTime ? kColourBest : kColourSelected, 1);
  if (bestTime) DrawTextBold(MenuText("最短時間！"), kBestX, 60, kColourBest, 1);
  screenUi.ShowWindow(kBannerX, kBannerY, kTargetView);
  HarnessTrace("result-banner steps=%d time=%u best-steps=%d best-time=%d", steps, time, bestSteps ? 1 : 0,
               bestTime ? 1 : 0);

  inputDevices.ReadKey(1);
  for (int32_t frame = 0; frame < kBannerFrames; ++frame) {
    CopyViewToBack();
    d.Present();
    screenEffects.WaitFrames(2, 0, 1);
    if (inputDevices.ConfirmPressed(1) == 1) break;
  }
  inputDevices.ReadKey(1);
}
