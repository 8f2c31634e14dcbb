// The settings screen over the title or the pause menu: seven settings, the
// palette and the language, whose values change with left and right and take effect at
// once, a row that opens the key bindings, and a row to leave. Changes stay
// in memory; they are written back when the game ends.
#include <algorithm>

#include "app/page_texts.h"
#include "display/display_device.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "game/stage_file.h"
#include "input/input_devices.h"
#include "menus/menu_common.h"
#include "platform/audio_synth.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "sound/music_player.h"
#include "sound/sound_device.h"
#include "text/text_catalogue.h"

namespace {

constexpr int32_t kWindowX = 150;
constexpr int32_t kWindowY = 200;
constexpr int32_t kCursorX = 150;
constexpr int32_t kCursorTop = 220;
constexpr int32_t kLeaveRow = kSettingsLeaveRow;
constexpr int32_t kScaleX = 144;
constexpr int32_t kWindowColumns = 17;
constexpr int32_t kWavMode = 3;
constexpr int32_t kPanelX = 500;
constexpr int32_t kPanelBottom = 450;

int32_t CursorY(int32_t row) { return kCursorTop + 20 * row; }

// Without a MIDI synthesiser (the browser build) the music is always WAV: the
// module row shows only that, and the music volume can always be set. The
// module setting keeps what the settings file said.
bool MidiAvailable() { return AudioSynthAvailable(); }
bool WavMusic(const Game& game) { return game.settings.sound.sasamiMode == kWavMode || !MidiAvailable(); }

const char* const kLabels[kSettingsRows] = {
    "settings.scroll",   "settings.quality",      "settings.module",         "settings.music",
    "settings.effects",  "settings.music_volume", "settings.effects_volume", "settings.palette",
    "settings.language", "settings.keys",         "settings.back",
};
// Rows drawn as the Japanese screen always had them, and the rows below.
constexpr int32_t kFirstRows = 8;
constexpr int32_t kWindowRowsFor8 = 12;

// Every language's own name, in a row: the language row's scale.
std::string LanguageScale() {
  std::string scale;
  for (int32_t l = 0; l < LanguageCount(); ++l) {
    if (l > 0) scale += ' ';
    scale += Utf8ToSjis(TextIn(l, "language.name"));
  }
  return scale;
}
// The module names are the same in every language.
const char* const kModuleNames[5] = {"GM", "88", "Pro", "XG", "WAV"};

// Every language but Japanese (whose screen keeps the look it always had)
// underlines the chosen value of a scale.
bool UnderlineTheChoice() { return LanguageCode(CurrentLanguage()) != "ja"; }

// The scale a row shows (Shift-JIS).
std::string Scale(int32_t row) {
  switch (row) {
    case 0: return GameText("settings.scale.scroll");
    case 1: return GameText("settings.scale.quality");
    case 2: return MidiAvailable() ? GameText("settings.scale.module") : GameText("settings.scale.module_no_midi");
    case 3:
    case 4: return GameText("settings.scale.on_off");
    case 5:
    case 6: return GameText("settings.scale.volume");
    case kSettingsPaletteRow: return GameText("settings.scale.palette");
    case kSettingsLanguageRow: return LanguageScale();
    default: return std::string();
  }
}

// Where a lit value stands on its scale: at the place the scale itself
// shows it, found character by character. -1 when the scale lacks it.
int32_t PlaceOnScale(const std::string& scale, const std::string& lit) {
  if (lit.empty()) return -1;
  for (size_t pos = 0; pos < scale.size();) {
    if (scale.compare(pos, lit.size(), lit) == 0) return TextWidth(scale.substr(0, pos));
    const uint8_t b = static_cast<uint8_t>(scale[pos]);
    pos += ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
  }
  return -1;
}

int32_t* SettingField(Game& game, int32_t row) {
  switch (row) {
    case 0: return &game.settings.scroll;
    case 1: return &game.settings.sasamiInter;
    case 2: return &game.settings.sound.sasamiMode;
    case 3: return &game.settings.sound.bgm;
    case 4: return &game.settings.sound.effect;
    case 5: return &game.settings.sound.bgmVol;
    case 6: return &game.settings.sound.effectVol;
    default: return nullptr;
  }
}

// The text a row's value lights on its scale; "" for none.
std::string LitText(Game& game, int32_t row, int32_t value) {
  const auto digit = [](int32_t d) { return d >= 1 && d <= 8 ? std::string(1, static_cast<char>('0' + d)) : ""; };
  switch (row) {
    case 0:
      if (value == 0) return GameText("settings.lit.auto");
      return value <= 4 ? digit(value) : "";
    case 1: return digit(value / 2);
    case 2:
      if (!MidiAvailable()) return "WAV";
      return value >= -1 && value <= 3 ? kModuleNames[value + 1] : "";
    case 3:
    case 4:
      if (value == 1) return GameText("settings.lit.on");
      return value == 0 ? GameText("settings.lit.off") : "";
    case 5: return WavMusic(game) ? digit(value) : "";
    case 6: return digit(value);
    case kSettingsPaletteRow: return GameText(value == 1 ? "settings.lit.palette1" : "settings.lit.palette0");
    case kSettingsLanguageRow: return Utf8ToSjis(TextIn(value, "language.name"));
    default: return "";
  }
}

void DrawLitValue(Game& game, int32_t row, int32_t scaleX, int32_t y) {
  const std::string lit = LitText(game, row, SettingsRowValue(game, row));
  const int32_t at = PlaceOnScale(Scale(row), lit);
  if (at < 0) return;
  DrawTextBold(lit, scaleX + at, y, kColourSelected, 1);
  // Underlined, so that the choice reads at a glance among the others.
  if (UnderlineTheChoice())
    gDisplayDevice.menuSurface.FillRect(Rect{scaleX + at, y + 17, scaleX + at + TextWidth(lit), y + 18}, 0xFFFF);
}

}  // namespace

int32_t SettingsRowValue(Game& game, int32_t row) {
  if (row == kSettingsLanguageRow) return CurrentLanguage();
  if (row == kSettingsPaletteRow) return game.settings.palette;
  const int32_t* field = SettingField(game, row);
  return field != nullptr ? *field : 0;
}

const char* SettingsRowName(int32_t row) {
  static const char* const names[kSettingsLanguageRow + 1] = {
      "scroll", "sasamiinter", "sasamimode", "BGM", "Effect", "BGM_Vol", "Effect_Vol", "Palette", "Language"};
  return (row >= 0 && row <= kSettingsLanguageRow) ? names[row] : "";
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
    case kSettingsPaletteRow: return std::clamp(left ? value - 1 : value + 1, 0, 1);
    case kSettingsLanguageRow: return std::clamp(left ? value - 1 : value + 1, 0, std::max(0, LanguageCount() - 1));
    default: return value;
  }
}

namespace {

// Where the scales start in the window: past the widest label (as the
// Japanese labels put them).
int32_t ScalesX() {
  int32_t widestLabel = 0;
  for (int32_t r = 0; r < kSettingsRows; ++r) widestLabel = std::max(widestLabel, TextWidth(GameText(kLabels[r])));
  return std::max(kScaleX, kTextX + widestLabel + kTextX);
}

// A click at screen x on a row: a step toward where it fell on the row's
// scale (-1 left of the lit value, +1 right of it, past the scale's end
// too), 0 on the value itself or on the label.
int32_t ScaleStepAt(Game& game, int32_t row, int32_t x) {
  const int32_t scaleX = kWindowX + ScalesX();
  const std::string scale = Scale(row);
  if (scale.empty() || x < scaleX) return 0;
  const std::string lit = LitText(game, row, SettingsRowValue(game, row));
  const int32_t at = PlaceOnScale(scale, lit);
  if (at < 0) return x < scaleX + TextWidth(scale) / 2 ? -1 : 1;
  if (x < scaleX + at) return -1;
  return x >= scaleX + at + TextWidth(lit) ? 1 : 0;
}

}  // namespace

void Game::DrawSettings(int32_t row, int32_t rebuild) {
  Game& game = *this;
  // The scales start past the widest label, the window reaches past the
  // widest scale.
  int32_t widestScale = 0;
  for (int32_t r = 0; r < kSettingsRows; ++r) widestScale = std::max(widestScale, TextWidth(Scale(r)));
  const int32_t scaleX = ScalesX();
  // Two rows more than the window of eight had, in the same pitch.
  const int32_t windowRows = kWindowRowsFor8 + (kSettingsRows - kFirstRows) * 20 / 16 + 1;
  if (rebuild == 1) gScreenUi.BuildWindow(ColumnsToFit(kWindowColumns, scaleX + widestScale), windowRows, 1);
  for (int32_t r = 0; r < kSettingsRows; ++r) {
    const int32_t y = 20 + 20 * r;
    DrawTextBold(GameText(kLabels[r]), kTextX, y, r == row ? kColourSelected : kColourAvailable, 1);
    if (r == kLeaveRow || r == kSettingsKeysRow) continue;
    const bool locked = r == 5 && !WavMusic(game);
    DrawTextBold(Scale(r), scaleX, y, locked ? kColourUnavailable : kColourAvailable, 1);
    DrawLitValue(game, r, scaleX, y);
  }
  gScreenUi.ShowWindow(kWindowX, kWindowY, kTargetView);
}

namespace {

// Stores a row's new value and makes it take effect. Returns true when what
// the screen shows must be drawn again (the language or the palette changed).
bool ApplySetting(Game& game, int32_t row, int32_t direction) {
  if (row == kSettingsPaletteRow) {
    const int32_t palette = SettingsAdjust(row, game.settings.palette, direction, 0, 0);
    HarnessTrace("setting Palette %d", palette);
    if (palette == game.settings.palette) return false;
    game.settings.palette = palette;
    game.paletteChosen = 1;
    SetTileSetPalette(palette);
    return true;
  }
  if (row == kSettingsLanguageRow) {
    const int32_t language = CurrentLanguage();
    SetLanguage(
        SettingsAdjust(row, CurrentLanguage(), direction, game.settings.sound.sasamiMode, gMusicPlayer.wavMissing));
    game.languageChosen = 1;
    HarnessTrace("setting Language %s", LanguageCode(CurrentLanguage()).c_str());
    return CurrentLanguage() != language;
  }
  int32_t* field = SettingField(game, row);
  if (field == nullptr) return false;
  if (row == 5 && !WavMusic(game)) return false;   // volume of WAV music only
  if (row == 2 && !MidiAvailable()) return false;  // WAV is all there is
  const int32_t value = SettingsAdjust(
      row, *field, direction, WavMusic(game) ? kWavMode : game.settings.sound.sasamiMode, gMusicPlayer.wavMissing);
  switch (row) {
    case 2:
      // The music starts again from its beginning in the new module (also at
      // either end of the scale).
      gMusicPlayer.Stop();
      *field = value;
      if (direction > 0 && value > 2) {
        game.settings.sound.bgmMode = 2;
      } else {
        game.settings.sound.bgmMode = 0;
        gMusicPlayer.SetModule(value);
      }
      game.events.ResumeMusic(game.settings.sasamiInter);
      break;
    case 3:
      if (direction < 0) {
        *field = 1;
        game.events.ResumeMusic(game.settings.sasamiInter);
      } else {
        gMusicPlayer.Stop();
        *field = 0;
      }
      break;
    case 5:
    case 6:
      *field = value;
      gMusicPlayer.ApplyVolume();
      break;
    default: *field = value; break;
  }
  HarnessTrace("setting %s %d", SettingsRowName(row), *field);
  return false;
}

void CopyFull(Surface& dest, const Surface& src) {
  dest.Copy(0, 0, src, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
}

}  // namespace

void Game::RedrawUnderSettings(int32_t background, int32_t row) {
  Game& game = *this;
  DisplayDevice& d = gDisplayDevice;
  if (background == kSettingsOverPause) {
    // The frozen play screen's panel, in the language now in force.
    gScreenUi.DrawPanel(game.stage, game.progress, 1);
    d.savedScreen.Copy(kPanelX, 0, d.backBuffer, Rect{kPanelX, 0, kScreenWidth, kPanelBottom}, false);
  }
  d.SaveBackup(9);
  CopyFull(d.viewSurface, d.savedScreen);
  if (background == kSettingsOverPause) {
    DrawPauseMenu(5, 1);
  } else {
    DrawTitleMenu(5, 1);
  }
  DrawSettings(row, 1);
  d.SaveBackup(1);
  d.SaveBackup(8);
}

void Game::SettingsScreen(int32_t background) {
  Game& game = *this;
  redrawPending = 0;
  game.events.WaitFrames(1, 1, 1);
  DrawSettings(0, 1);
  gDisplayDevice.SaveBackup(1);
  gDisplayDevice.SaveBackup(8);
  FlyCursor(cursorAtX, cursorAtY, kCursorX, kCursorTop);
  // Traced once the screen takes input, so a script can wait for it and
  // then press keys.
  HarnessTrace("menu settings");
  int32_t row = 0;
  MenuPointer pointer;

  for (;;) {
    const int32_t key = MenuReadKey(game);
    if (TakeRedrawPending(game)) {
      if (background == kSettingsOverPause) {
        DrawPauseMenu(5, 1);
      } else {
        DrawTitleMenu(5, 1);
      }
      DrawSettings(row, 1);
    }
    // The window is as wide as its language needs: the rows are measured
    // anew every frame.
    pointer.SetItems(MenuItemRects(kWindowX, kWindowY, kSettingsRows));
    const MenuMouse menuMouse = ReadMenuMouse(pointer, kSettingsRows, &row);
    if (KeyIsDown(key) || KeyIsUp(key)) {
      gSoundDevice.PlayEffect(kEffectCursor);
      row = KeyIsDown(key) ? (row + 1) % kSettingsRows : (row + kSettingsRows - 1) % kSettingsRows;
      DrawSettings(row, 0);
    } else if (menuMouse.moved) {
      gSoundDevice.PlayEffect(kEffectCursor);
      DrawSettings(row, 0);
    }
    // A click on a scale steps the value toward where it fell.
    int32_t direction = KeyIsLeft(key) ? -1 : KeyIsRight(key) ? 1 : 0;
    const int32_t clickStep = menuMouse.chosen ? ScaleStepAt(game, row, menuMouse.x) : 0;
    if (direction == 0) direction = clickStep;
    if (direction != 0) {
      gSoundDevice.PlayEffect(kEffectCursor);
      const int32_t was = SettingsRowValue(game, row);
      // Where the choice is underlined, the line under the old one goes with
      // a window drawn anew.
      if (ApplySetting(game, row, direction) || (UnderlineTheChoice() && SettingsRowValue(game, row) != was)) {
        // Everything open is drawn again, in the new language or colours.
        if (row == kSettingsPaletteRow && background == kSettingsOverPause) {
          // The frozen play screen in the stage's new colours.
          LoadTileSetPicture(game.stage.tileSetNumber);
          gDisplayDevice.SaveBackup(6);
          game.stage.MarkAllForRedraw();
          DrawFrozenPlay(game);
          CopyFull(gDisplayDevice.savedScreen, gDisplayDevice.backBuffer);
        }
        RedrawUnderSettings(background, row);
      } else {
        DrawSettings(row, 0);
      }
    }
    if (game.events.CancelPressed(0) == 1 || menuMouse.back) {
      gSoundDevice.PlayEffect(kEffectCancel);
      cursorAtX = kCursorX;
      cursorAtY = CursorY(row);
      game.events.ReadKey(1);
      UpdatePageTexts();
      KeepSettings();  // what was changed survives a crash from here on
      return;
    }
    const bool confirmed = game.events.ConfirmPressed(1) == 1 || (menuMouse.chosen && clickStep == 0);
    if (confirmed && row == kSettingsKeysRow) {
      gSoundDevice.PlayEffect(kEffectConfirm);
      cursorAtX = kCursorX;
      cursorAtY = CursorY(row);
      KeyBindingScreen(background);
      RedrawUnderSettings(background, row);
      FlyCursor(cursorAtX, cursorAtY, kCursorX, CursorY(row));
      HarnessTrace("menu settings");
    }
    if (confirmed && row == kLeaveRow) {
      gSoundDevice.PlayEffect(kEffectConfirm);
      cursorAtX = kCursorX;
      cursorAtY = CursorY(kLeaveRow);
      UpdatePageTexts();
      KeepSettings();
      return;
    }
    MenuFrame(game, kCursorX, CursorY(row));
  }
}
