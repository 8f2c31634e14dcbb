// The list of the player's own stages over the title menu, from which the
// stage editor opens one (or a new one); and what both it and the stage
// chooser say of a stage: its best record, or why it cannot be played.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "display/display_device.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "input/input_devices.h"
#include "levels/stage_code.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "sound/sound_device.h"
#include "stage/sha256.h"
#include "stage/stage_text.h"
#include "stage/user_records.h"
#include "stage/user_stages.h"
#include "text/text_catalogue.h"

namespace {

constexpr int32_t kListX = 160;
constexpr int32_t kListY = 96;
constexpr int32_t kListColumns = 20;
constexpr int32_t kListRows = 17;
constexpr int32_t kListLines = 8;  // entries shown at once, then two lines on the chosen one
constexpr int32_t kTextLeft = 16;

int32_t CursorY(int32_t line) { return kListY + 40 + 20 * line; }

void CopyFull(Surface& dest, const Surface& src) {
  dest.Copy(0, 0, src, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
}

// A pasted stage code as a new stage of the player's: "code-1", "code-2",
// ... whichever is free. Returns 1 with its name, or 0 with the line to show.
int KeepPastedCode(Game& game, const std::string& text, std::string* name, std::string* notice) {
  auto s = std::make_unique<Stage>();
  int32_t fewest = 0;
  std::string why;
  if (!OpenStageCode(text, *s, &fewest, &why)) {
    *notice = TextFormat("message.code_refused", {why});
    return 0;
  }
  for (int32_t n = 1; n < 10000; ++n) {
    *name = "code-" + std::to_string(n);
    if (game.userStages.Find(*name) < 0) break;
  }
  if (!game.userStages.Save(*name, DecompileStage(*s), &why)) {
    *notice = TextFormat("message.code_refused", {why});
    return 0;
  }
  return 1;
}

}  // namespace

void DrawEditorList(Game& game, int32_t selected, int32_t top, bool rebuild) {
  if (rebuild) {
    CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.savedScreen);
    gScreenUi.BuildWindow(kListColumns, kListRows, 1);
  }
  const std::vector<UserStage>& stages = game.userStages.Stages();
  const int32_t entries = 1 + static_cast<int32_t>(stages.size());
  const int32_t width = kListColumns * 16 - 2 * kTextLeft;
  DrawTextBold(GameText("editor.list.title"), kTextLeft, 16, kColourSelected, 1);
  for (int32_t line = 0; line < kListLines && top + line < entries; ++line) {
    const int32_t i = top + line;
    const bool broken = i > 0 && !stages[i - 1].error.empty();
    const uint32_t colour = broken ? kColourUnavailable : i == selected ? kColourSelected : kColourAvailable;
    const std::string text = i == 0 ? GameText("editor.list.new") : Utf8ToSjis(stages[i - 1].name);
    DrawTextBold(FitText(text, width), kTextLeft, 40 + 20 * line, colour, 1);
  }
  if (selected > 0) {
    const UserStage& s = stages[selected - 1];
    const uint32_t colour = s.error.empty() ? kColourSelected : kColourUnavailable;
    const std::string info = OwnStageInfo(game, s);
    const std::string first = FitText(info, width);
    DrawTextBold(first, kTextLeft, 40 + 20 * kListLines + 4, colour, 1);
    if (first.size() < info.size())
      DrawTextBold(FitText(info.substr(first.size()), width), kTextLeft, 40 + 20 * kListLines + 24, colour, 1);
  }
  gScreenUi.ShowWindow(kListX, kListY, kTargetView);
}

std::string FitText(const std::string& sjis, int32_t width) {
  std::string text = sjis;
  int32_t w = 0, h = 0;
  MeasureText(text, &w, &h);
  while (!text.empty() && w > width) {
    // Drop the last character (a Shift-JIS lead byte takes its trail along).
    size_t i = 0, last = 0;
    while (i < text.size()) {
      last = i;
      const uint8_t b = static_cast<uint8_t>(text[i]);
      i += ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
    }
    text.resize(last);
    MeasureText(text, &w, &h);
  }
  return text;
}

std::string OwnStageInfo(Game& game, const UserStage& s) {
  if (!s.error.empty()) return GameTextFormat("editor.list.error", {s.error.c_str()});
  const UserRecord* r = game.userRecords.Find(s.name, Sha256Of(s.file.data(), s.file.size()));
  if (r == nullptr) return GameText("editor.list.no_best");
  const uint32_t t = r->bestTime;
  char time[32];
  std::snprintf(time, sizeof time, "%02u:%02u.%02u", t / 3600, (t / 60) % 60, (t % 60) * 166666u / 100000u);
  return GameTextFormat("editor.list.best", {static_cast<int>(r->bestSteps), time});
}

int32_t Game::EditorStageList() {
  Game& game = *this;
  redrawPending = 0;
  std::string failure;
  game.userStages.Scan(&failure);  // stages saved or dropped in since
  const int32_t entries = 1 + static_cast<int32_t>(game.userStages.Stages().size());
  int32_t selected = 0, top = 0;
  game.events.WaitFrames(1, 1, 1);
  DrawEditorList(game, selected, top, true);
  gDisplayDevice.SaveBackup(1);
  gDisplayDevice.SaveBackup(8);
  FlyCursor(cursorAtX, cursorAtY, kListX, CursorY(0));
  HarnessTrace("menu editor");
  MenuPointer pointer;
  for (;;) {
    int32_t key = game.events.ReadKey(0);
    if (TakeRedrawPending(game)) {
      DrawTitleMenu(kTitleItems - 1, 1);
      DrawEditorList(game, selected, top, true);
    }
    // The mouse: the lines shown, the wheel as Up and Down.
    const int32_t shown = std::min(kListLines, entries - top);
    pointer.SetItems(MenuItemRects(kListX, kListY, shown, 40));
    int32_t line = selected - top;
    const MenuMouse menuMouse = ReadMenuMouse(pointer, shown, &line, false, false);
    if (menuMouse.moved) {
      selected = top + line;
      DrawEditorList(game, selected, top, true);
      gSoundDevice.PlayEffect(kEffectCursor);
    }
    if (key == 0 && menuMouse.step != 0) key = menuMouse.step > 0 ? VK_DOWN : VK_UP;
    if ((key & kKeyCodeMask) == 'V' && (key & kKeyModCtrl) != 0) {
      // A stage code pasted: kept as a new stage under a free name, and opened.
      std::string name, notice;
      if (KeepPastedCode(game, PlatformClipboardText(), &name, &notice)) {
        gSoundDevice.PlayEffect(kEffectConfirm);
        cursorAtX = kListX;
        cursorAtY = CursorY(selected - top);
        game.events.ReadKey(1);
        HarnessTrace("editor-list-pasted %s", name.c_str());
        return 1 + game.userStages.Find(name);
      }
      gSoundDevice.PlayEffect(kEffectCancel);
      ShowNotice({notice});
      CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.savedScreen);
      DrawTitleMenu(kTitleItems - 1, 1);
      DrawEditorList(game, selected, top, true);
      continue;
    }
    if (KeyIsDown(key) || KeyIsUp(key)) {
      selected = KeyIsDown(key) ? (selected + 1) % entries : (selected + entries - 1) % entries;
      top = std::clamp(top, selected - kListLines + 1, selected);
      DrawEditorList(game, selected, top, true);
      gSoundDevice.PlayEffect(kEffectCursor);
      HarnessTrace("editor-list %s", selected == 0 ? "-" : game.userStages.Stages()[selected - 1].name.c_str());
    }
    const int32_t cursorY = CursorY(selected - top);
    if (game.events.CancelPressed(0) == 1 || menuMouse.back) {
      gSoundDevice.PlayEffect(kEffectCancel);
      cursorAtX = kListX;
      cursorAtY = cursorY;
      game.events.ReadKey(1);
      return kNoStageChosen;
    }
    if (game.events.ConfirmPressed(1) == 1 || menuMouse.chosen) {
      if (selected > 0 && !game.userStages.Stages()[selected - 1].error.empty()) {
        // Its text does not compile: the error is on show, nothing opens.
        gSoundDevice.PlayEffect(kEffectCancel);
      } else {
        gSoundDevice.PlayEffect(kEffectConfirm);
        cursorAtX = kListX;
        cursorAtY = cursorY;
        game.events.ReadKey(1);
        return selected;
      }
    }
    MenuFrame(game, kListX, cursorY);
  }
}
