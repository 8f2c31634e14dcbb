/*
 * Runs looking about as loops nested inside one call from play, so play's own frame does not go on
 * until the look is over. KeyPressed, Mouse and PollStick pick between two loops: Look, which
 * moves the camera, and WholeStage, which shows one scaled picture. Both present their own frames
 * and finish through BackToPlay, which throws away the input gathered meanwhile. The time and
 * outcome of the last look stay in the object, and KeyPressed uses them to tell a second press
 * from a first.
 */
#include "game/look_mode.h"

#include <algorithm>

#include "display/display_device.h"
#include "display/screen_ui.h"
#include "display/stage_view.h"
#include "display/tile_pictures.h"
#include "game/game.h"
#include "game/play_keys.h"
#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "input/mouse_input.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "play/play_stage.h"
#include "play/stage.h"

namespace {

constexpr int32_t kCell = 32;
constexpr int32_t kViewSide = 480;  // the view area, left of the panel
// The mini-map on the panel.
constexpr int32_t kMiniMapLeft = 500;
constexpr int32_t kMiniMapBottom = 140;

// The cells the camera may stand at: the stage shown from its first cell to
// where its last cell is at the view's far edge.
int32_t LastCameraX(const Stage& stage) { return std::max(0, stage.stageWidth - stage.viewColumns); }
// In a view of 15 rows, a stage of 20 gives 5, and one of 10 gives 0 instead of -5. The floor of 0
// also keeps the bounds that Look passes to std::clamp in order.
int32_t LastCameraY(const Stage& stage) { return std::max(0, stage.stageHeight - stage.viewRows); }

// One frame of the stage as play draws it, the camera at (x, y).
void DrawLookFrame(Game& game, const CharacterMotion& m, int32_t x, int32_t y) {
  // The camera is written into the stage itself, so the caller has to put viewX and viewY back;
  // Look does so when its loop ends.
  Stage& stage = game.stage;
  stage.viewX = x;
  stage.viewY = y;
  DrawSprites(stage, m.stepPixelX, m.stepPixelY);
  DrawView(stage, 0, 0, false, &gDisplayDevice.backBuffer, true);
  gScreenUi.DrawPanel(stage, game.progress, 1);
  game.events.Present();
  game.events.WaitFrames(2, 0, 1);
}

}  // namespace

void LookMode::KeyPressed(const CharacterMotion& m) {
  // The time runs from the end of the last look, not from the press that began it: after a look
  // that ended at 10000 without moving, a press at 10400 shows the whole stage and one at 10501
  // looks about again. A stick or drag look that moved nothing counts as the first press too.
  const bool second = lookedBefore_ && !lastWent_ && PlatformTicks() - lastEnd_ <= kSecondPressMs;
  if (second) {
    WholeStage(m);
  } else {
    Look(m, kByKey);
  }
}

bool LookMode::Mouse(const PlatformEvent& e, const CharacterMotion& m) {
  if (e.type != kEventMouseDown) return false;
  if (e.button == kMouseMiddle) {
    // This returns when the drag is over, so the one button press stands for the whole look.
    Look(m, kByDrag, e.x, e.y);
    return true;
  }
  const bool onMiniMap = e.x >= kMiniMapLeft && e.x < kScreenWidth && e.y >= 0 && e.y < kMiniMapBottom;
  if (e.button == kMouseLeft && onMiniMap) {
    WholeStage(m);
    return true;
  }
  return false;
}

void LookMode::PollStick(const CharacterMotion& m) {
  int32_t dx = 0, dy = 0;
  gInputDevices.ReadRightStick(dx, dy);
  if (dx != 0 || dy != 0) Look(m, kByStick);
}

void LookMode::Look(const CharacterMotion& m, By by, int32_t fromX, int32_t fromY) {
  Stage& stage = game_.stage;
  const int32_t homeX = stage.viewX, homeY = stage.viewY;
  int32_t x = homeX, y = homeY;
  bool went = false;
  HarnessTrace("look %d %d", x, y);
  // Events queued before the look would otherwise be read as part of the drag.
  if (by == kByDrag) gMouseInput.Clear();
  int32_t dragX = fromX, dragY = fromY;
  for (;;) {
    int32_t dx = 0, dy = 0, button = 0;
    // For the key and the stick, the step in dx, dy is added to the present cell; a drag replaces
    // nx, ny with a cell reckoned from home.
    int32_t nx = x, ny = y;
    if (by == kByStick) {
      gInputDevices.ReadRightStick(dx, dy);
      if (dx == 0 && dy == 0) break;
    } else if (by == kByKey) {
      game_.events.ReadHeld(dx, dy, button);
      if (!gInputDevices.ActionHeld(kActionLook)) break;
    } else {
      // The stage follows the pointer: the camera goes the other way.
      bool up = false;
      PlatformEvent e;
      // The queue is emptied each frame, so the latest pointer position decides. A release ends
      // the look before the camera is worked out again.
      while (gMouseInput.Take(&e)) {
        if (e.type == kEventMouseMove || e.type == kEventMouseUp) {
          dragX = e.x;
          dragY = e.y;
        }
        up = up || (e.type == kEventMouseUp && e.button == kMouseMiddle);
      }
      if (up) break;
      // Reckoned from where the button went down, so parts of a cell are not lost between frames.
      // With homeX 10 and a press at 200, a pointer at 264 gives 10 - 64 / 32 = 8; at 170 the
      // division truncates to 0 and the camera stays at 10.
      nx = homeX - (dragX - fromX) / kCell;
      ny = homeY - (dragY - fromY) / kCell;
    }
    // Pushing against the stage's edge leaves the cell as it was, so it does not count as having
    // gone anywhere.
    nx = std::clamp(nx + dx, 0, LastCameraX(stage));
    ny = std::clamp(ny + dy, 0, LastCameraY(stage));
    if (nx != x || ny != y) {
      x = nx;
      y = ny;
      went = true;
      HarnessTrace("look %d %d", x, y);
    }
    DrawLookFrame(game_, m, x, y);
  }
  stage.viewX = homeX;
  stage.viewY = homeY;
  lookedBefore_ = true;
  lastWent_ = went;
  lastEnd_ = PlatformTicks();
  BackToPlay();
  HarnessTrace("look-end");
}

void LookMode::WholeStage(const CharacterMotion& m) {
  (void)m;
  const Stage& stage = game_.stage;
  DisplayDevice& d = gDisplayDevice;
  // The whole stage at its own size, then scaled into the view area.
  static Surface whole;
  // At least 1, so the divisions by width and height below cannot be by zero, and at most the
  // grid, which is what the surface holds.
  const int32_t width = std::clamp(stage.stageWidth, 1, kGridSize),
                height = std::clamp(stage.stageHeight, 1, kGridSize);
  // Made once at the largest size and kept for later calls. A smaller stage may leave older pixels
  // outside its area, which the scaled copy does not take.
  if (!whole.Exists()) whole.Create(kGridSize * kCell, kGridSize * kCell);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const int32_t i = CellIndex(x, y);
      DrawGroundPicture(whole, x * kCell, y * kCell, stage.groundTiles[i], stage.animPhase);
      DrawObjectPicture(whole, x * kCell, y * kCell, stage.groundTiles[i], stage.objectTiles[i]);
    }
  }
  // Drawing order is stacking order: the markers go over the tiles, and the character over both.
  for (int32_t w = 0; w < stage.warpCount; ++w) {
    const Warp& warp = stage.warps[w];
    if (warp.fromX < width && warp.fromY < height) DrawWarpMarker(whole, warp.fromX * kCell, warp.fromY * kCell, false);
    if (warp.toX < width && warp.toY < height) DrawWarpMarker(whole, warp.toX * kCell, warp.toY * kCell, true);
  }
  int32_t fx = 0, fy = 0;
  CharacterPicture(stage.playerFrame, &fx, &fy);
  whole.Copy(stage.playerX * kCell, stage.playerY * kCell, d.charSheet, Rect{fx, fy, fx + kCell, fy + kCell}, true);

  // Scaled to fit the view area, in the middle of it, black around it.
  const int32_t side = std::max(1, std::min(kViewSide / width, kViewSide / height));
  // A stage of 20 by 15 cells gets min(24, 32) = 24 pixels a cell, so 480 by 360, placed 60 pixels
  // down.
  const int32_t w = side * width, h = side * height;
  const Rect target{(kViewSide - w) / 2, (kViewSide - h) / 2, (kViewSide - w) / 2 + w, (kViewSide - h) / 2 + h};
  static Surface picture;
  if (!picture.Exists()) picture.Create(kScreenWidth, kScreenHeight);
  // The back buffer is copied first so that the panel stays beside the picture; the view area
  // alone is blacked out.
  picture.Copy(0, 0, d.backBuffer, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
  picture.FillRect(Rect{0, 0, kViewSide, kViewSide}, 0);
  picture.ScaledCopy(target, whole, Rect{0, 0, width * kCell, height * kCell}, false);
  HarnessTrace("look-whole");
  // A key or click still waiting would close the picture at its first frame.
  game_.events.ReadKey(1);
  gMouseInput.Clear();
  for (;;) {
    d.backBuffer.Copy(0, 0, picture, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
    game_.events.Present();
    game_.events.WaitFrames(2, 0, 1);
    if (game_.events.ReadKey(1) != 0) break;
    PlatformEvent e;
    // Presses close the picture, releases do not; otherwise letting go of the click that opened it
    // would end it at once.
    bool clicked = false;
    while (gMouseInput.Take(&e)) clicked = clicked || e.type == kEventMouseDown;
    if (clicked) break;
  }
  lastWent_ = true;  // a third press looks again
  lastEnd_ = PlatformTicks();
  BackToPlay();
  HarnessTrace("look-end");
}

void LookMode::BackToPlay() {
  // The back buffer still holds another camera's view or the scaled picture, so the whole stage
  // has to be drawn again.
  game_.stage.MarkAllForRedraw();
  gMouseInput.Clear();
  game_.events.ReadKey(1);
  game_.playKeys.ForgetTaps();
  // A direction still held from looking about walks only once it is let go
  // and pressed again.
  game_.playKeys.HoldDirectionsBack();
}
