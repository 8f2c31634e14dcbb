// The settings screen over the title or the pause menu: seven settings whose
// values change with left and right and take effect at once, and a row to
// leave. Changes stay in memory; they are written back when the game ends.
#include <algorithm>

#include "app/main_frame.h"
#include "display/display_device.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "input/input_devices.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "sound/music_player.h"
#include "sound/sound_device.h"

namespace {

constexpr int32_t kWindowX = 150;
constexpr int32_t kWindowY = 200;
constexpr int32_t kCursorX = 150;
constexpr int32_t kCursorTop = 220;
constexpr int32_t kLeaveRow = 7;
constexpr int32_t kScaleX = 144;
constexpr int32_t kWavMode = 3;

int32_t CursorY(int32_t row) { return kCursorTop + 20 * row; }

const char* const kLabels[kSettingsRows] = {
    "ｽｸﾛｰﾙﾌﾚｰﾑ精度 ", "音源精度　　　", "音源モード　　", "ＢＧＭ演奏　　",
    "効果音演奏　　", "ＢＧＭ音量　　", "効果音音量　　", "戻る　　　　　",
};
const char* const kScales[kSettingsRows - 1] = {
    "細自動1234粗", "小12345678大", "GM88ProXGWAV", "する　しない", "する　しない", "小12345678大", "小12345678大",
};

int32_t* SettingField(int32_t row) {
  switch (row) {
    case 0: return &mainFrame.scroll;
    case 1: return &mainFrame.sasamiInter;
    case 2: return &mainFrame.sasamiMode;
    case 3: return &mainFrame.bgm;
    case 4: return &mainFrame.effect;
    case 5: return &mainFrame.bgmVol;
    case 6: return &mainFrame.effectVol;
    default: return nullptr;
  }
}

// A single digit 1..8 lit on a "小12345678大" scale.
void DrawDigit(int32_t digit, int32_t y) {
  if (digit < 1 || digit > 8) return;
  const char text[2] = {static_cast<char>('0' + digit), 0};
  DrawTextBold(text, 152 + 8 * digit, y, kColourSelected, 1);
}

void DrawLitValue(int32_t row, int32_t y) {
  const int32_t value = SettingsRowValue(row);
  switch (row) {
    case 0:
      if (value == 0) {
        DrawTextBold(MenuText("自動"), 160, y, kColourSelected, 1);
      } else if (value >= 1 && value <= 4) {
        const char text[2] = {static_cast<char>('0' + value), 0};
        DrawTextBold(text, 184 + 8 * value, y, kColourSelected, 1);
      }
      break;
    case 1: DrawDigit(value / 2, y); break;
    case 2: {
      static const char* const names[5] = {"GM", "88", "Pro", "XG", "WAV"};
      static const int32_t xs[5] = {144, 160, 176, 200, 216};
      if (value >= -1 && value <= 3) DrawTextBold(names[value + 1], xs[value + 1], y, kColourSelected, 1);
      break;
    }
    case 3:
    case 4:
      if (value == 1) DrawTextBold(MenuText("する"), 144, y, kColourSelected, 1);
      if (value == 0) DrawTextBold(MenuText("しない"), 192, y, kColourSelected, 1);
      break;
    case 5:
      if (mainFrame.sasamiMode == kWavMode) DrawDigit(value, y);
      break;
    case 6: DrawDigit(value, y); break;
    default: break;
  }
}

}  // namespace

int32_t SettingsRowValue(int32_t row) {
  const int32_t* field = SettingField(row);
  return field != nullptr ? *field : 0;
}

const char* SettingsRowName(int32_t row) {
  static const char* const names[kSettingsRows - 1] = {"scroll", "sasamiinter", "sasamimode", "BGM",
                                                       "Effect", "BGM_Vol",     "Effect_Vol"};
  return (row >= 0 && row < kSettingsRows - 1) ? names[row] : "";
}

int32_t SettingsAdjust(int32_t row, int32_t value, int32_t direction, int32_t sasamiMode, int32_t wavMissing) {
  // Each scale stops at its ends; a value off the scale is brought back onto
  // it by the first step.
  const bool left = direction < 0;
  switch (row) {
    case 0: return std::clamp(left ? value - 1 : value + 1, 0, 4);
    case 1: return std::clamp(left ? value - 2 : value + 2, 2, 16);
    case 2: {
      if (left) return std::clamp(value > -1 ? value - 1 : value, -1, 3);
      const int32_t top = wavMissing != 1 ? 3 : 2;
      return std::clamp(value < top ? value + 1 : value, -1, 3);
    }
    case 3:
    case 4: return left ? 1 : 0;
    case 5:
      if (sasamiMode != kWavMode) return value;
      return std::clamp(left ? value - 1 : value + 1, 1, 8);
    case 6: return std::clamp(left ? value - 1 : value + 1, 1, 8);
    default: return value;
  }
}

void CMainFrame::DrawSettings(int32_t row, int32_t rebuild) {
  if (rebuild == 1) screenUi.BuildWindow(17, 12, 1);
  for (int32_t r = 0; r < kSettingsRows; ++r) {
    const int32_t y = 20 + 20 * r;
    DrawTextBold(MenuText(kLabels[r]), 16, y, r == row ? kColourSelected : kColourAvailable, 1);
    if (r == kLeaveRow) continue;
    const bool locked = r == 5 && sasamiMode != kWavMode;
    DrawTextBold(MenuText(kScales[r]), kScaleX, y, locked ? kColourUnavailable : kColourAvailable, 1);
    DrawLitValue(r, y);
  }
  screenUi.ShowWindow(kWindowX, kWindowY, kTargetView);
}

namespace {

// Stores a row's new value and makes it take effect.
void ApplySetting(int32_t row, int32_t direction) {
  int32_t* field = SettingField(row);
  if (field == nullptr) return;
  if (row == 5 && mainFrame.sasamiMode != kWavMode) return;  // volume of WAV music only
  const int32_t value = SettingsAdjust(row, *field, direction, mainFrame.sasamiMode, musicPlayer.wavMissing);
  switch (row) {
    case 2:
      // The music starts again from its beginning in the new module (also at
      // either end of the scale).
      musicPlayer.Stop();
      *field = value;
      if (direction > 0 && value > 2) {
        musicPlayer.musicMode = 2;
      } else {
        musicPlayer.musicMode = 0;
        musicPlayer.SetModule(value);
      }
      musicPlayer.Resume(mainFrame.sasamiInter);
      break;
    case 3:
      if (direction < 0) {
        *field = 1;
        musicPlayer.Resume(mainFrame.sasamiInter);
      } else {
        musicPlayer.Stop();
        *field = 0;
      }
      break;
    case 5:
    case 6:
      *field = value;
      musicPlayer.ApplyVolume();
      break;
    default: *field = value; break;
  }
  HarnessTrace("setting %s %d", SettingsRowName(row), *field);
}

}  // namespace

void CMainFrame::SettingsScreen(int32_t background) {
  redrawPending = 0;
  screenEffects.WaitFrames(1, 1, 1);
  DrawSettings(0, 1);
  displayDevice.SaveBackup(1);
  displayDevice.SaveBackup(8);
  FlyCursor(cursorAtX, cursorAtY, kCursorX, kCursorTop);
  // Traced once the screen takes input, so a script can wait for it and
  // then press keys.
  HarnessTrace("menu settings");
  int32_t row = 0;

  for (;;) {
    const int32_t key = inputDevices.ReadKey(0);
    if (TakeRedrawPending()) {
      if (background == kSettingsOverPause) {
        DrawPauseMenu(5, 1);
      } else {
        DrawTitleMenu(5, 1);
      }
      DrawSettings(row, 1);
    }
    if (KeyIsDown(key) || KeyIsUp(key)) {
      soundDevice.PlayEffect(kEffectCursor);
      row = KeyIsDown(key) ? (row + 1) % kSettingsRows : (row + kSettingsRows - 1) % kSettingsRows;
      DrawSettings(row, 0);
    }
    if (KeyIsLeft(key) || KeyIsRight(key)) {
      soundDevice.PlayEffect(kEffectCursor);
      ApplySetting(row, KeyIsLeft(key) ? -1 : 1);
      DrawSettings(row, 0);
    }
    if (inputDevices.CancelPressed(0) == 1) {
      soundDevice.PlayEffect(kEffectCancel);
      cursorAtX = kCursorX;
      cursorAtY = CursorY(row);
      inputDevices.ReadKey(1);
      return;
    }
    if (inputDevices.ConfirmPressed(1) == 1 && row == kLeaveRow) {
      soundDevice.PlayEffect(kEffectConfirm);
      cursorAtX = kCursorX;
      cursorAtY = 360;
      return;
    }
    MenuFrame(kCursorX, CursorY(row));
  }
}
