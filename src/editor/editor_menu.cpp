// The editor's windows over its frozen screen: the menu (test play, the
// check, saving, the stage's settings, leaving), the name of a stage being
// saved, the question before leaving an unsaved stage, and the controls.
#include <algorithm>
#include <memory>

#include "display/display_device.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "editor/editor_screen.h"
#include "editor/name_keys.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "game/settings.h"
#include "help/printable_text.h"
#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "input/mouse_input.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "sound/sound_device.h"
#include "stage/stage_text.h"
#include "stage/user_stages.h"
#include "system/player_notice.h"
#include "text/text_catalogue.h"

namespace {

enum MenuItem : int32_t {
  kMenuBack = 0,
  kMenuTest,
  kMenuSolve,
  kMenuWatch,
  kMenuSave,
  kMenuSaveAs,
  kMenuWidth,
  kMenuHeight,
  kMenuViewX,
  kMenuViewY,
  kMenuTileSet,
  kMenuMusic,
  kMenuParts,
  kMenuLeave,
  kMenuItems
};

constexpr int32_t kMenuX = 208;
constexpr int32_t kMenuY = 64;
constexpr int32_t kMenuColumns = 14;
constexpr int32_t kMenuRows = 21;  // the items and the edge hint below them
constexpr int32_t kNameX = 176;
constexpr int32_t kNameY = 184;
constexpr int32_t kNameColumns = 18;
constexpr int32_t kNameRows = 7;
constexpr int32_t kLeaveX = 208;
constexpr int32_t kLeaveY = 192;

int32_t MenuCursorY(int32_t item) { return kMenuY + 20 + 20 * item; }

void CopyFull(Surface& dest, const Surface& src) {
  dest.Copy(0, 0, src, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
}

// The screen as it stands becomes the background of the windows.
void FreezeScreen() {
  DisplayDevice& d = gDisplayDevice;
  CopyFull(d.viewSurface, d.backBuffer);
  CopyFull(d.savedScreen, d.viewSurface);
  d.SaveBackup(9);
}

constexpr int32_t kHelpLines = 8;
constexpr int32_t kHelpColumns = 28;
std::string HelpId(int32_t line) { return "editor.help." + std::to_string(line); }

// The first free name of the form stage-N.
std::string FreeName(const UserStageFolder& stages) {
  for (int32_t n = 1;; ++n) {
    std::string name = "stage-" + std::to_string(n);
    if (stages.Find(name) < 0) return name;
  }
}

}  // namespace

std::string EditorScreen::MenuItemText(int32_t i) const {
  const EditHeader& h = doc_.Header();
  switch (i) {
    case kMenuBack: return GameText("editor.menu.back");
    case kMenuTest: return GameText("editor.menu.test");
    case kMenuSolve: return GameText("editor.menu.solve");
    case kMenuWatch: return GameText("editor.menu.watch");
    case kMenuSave: return GameText("editor.menu.save");
    case kMenuSaveAs: return GameText("editor.menu.save_as");
    case kMenuWidth: return GameTextFormat("editor.menu.width", {h.width});
    case kMenuHeight: return GameTextFormat("editor.menu.height", {h.height});
    case kMenuViewX: return GameTextFormat("editor.menu.view_x", {h.viewX});
    case kMenuViewY: return GameTextFormat("editor.menu.view_y", {h.viewY});
    case kMenuTileSet: return GameTextFormat("editor.menu.tile_set", {h.tileSet});
    case kMenuMusic:
      return h.music == 0 ? GameText("editor.menu.music_own") : GameTextFormat("editor.menu.music", {h.music});
    case kMenuParts: return GameText("editor.menu.parts");
    default: return GameText("editor.menu.leave");
  }
}

void EditorScreen::DrawMenu(int32_t item, bool rebuild) {
  if (rebuild) {
    CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.savedScreen);
    int32_t widest = 0;
    for (int32_t i = 0; i < kMenuItems; ++i) widest = std::max(widest, TextWidth(MenuItemText(i)));
    gScreenUi.BuildWindow(ColumnsToFit(kMenuColumns, kTextX + widest), kMenuRows, 1);
  }
  for (int32_t i = 0; i < kMenuItems; ++i) {
    const bool available = i != kMenuWatch || solveState_ == kEditorSolveSolvable;
    const std::string text = MenuItemText(i);
    const uint32_t colour = !available ? kColourUnavailable : i == item ? kColourSelected : kColourAvailable;
    DrawTextBold(text, kTextX, 20 + 20 * i, colour, 1);
  }
  if (EdgeHint(item))
    DrawTextBold(GameText("editor.menu.close_edge"), kTextX, 20 + 20 * kMenuItems, kColourAvailable, 1);
  shownEdgeHint_ = EdgeHint(item);
  gScreenUi.ShowWindow(kMenuX, kMenuY, kTargetView);
}

// On the width or height row, while the stage's last column or row is open
// (as after a shrink), confirm closes it with walls.
bool EditorScreen::EdgeHint(int32_t item) const {
  return (item == kMenuWidth && doc_.EdgeOpen(true)) || (item == kMenuHeight && doc_.EdgeOpen(false));
}

// A setting row's value one step to the left (-1) or right (+1).
bool EditorScreen::AdjustSetting(int32_t item, int32_t direction) {
  const EditHeader& h = doc_.Header();
  switch (item) {
    case kMenuWidth: return doc_.SetSize(h.width + direction, h.height);
    case kMenuHeight: return doc_.SetSize(h.width, h.height + direction);
    case kMenuViewX: return doc_.SetViewStart(h.viewX + direction, h.viewY);
    case kMenuViewY: return doc_.SetViewStart(h.viewX, h.viewY + direction);
    case kMenuTileSet: {
      // Only the tile sets the data holds; one beyond them (from a text
      // written by hand) comes back into range.
      const int32_t last = std::max(0, game_.dataSetTileSets - 1);
      return doc_.SetTileSet(std::clamp(std::min(h.tileSet, last) + direction, 0, last));
    }
    case kMenuMusic:
      return doc_.SetMusic(std::clamp(std::min(h.music, game_.dataSetTunes) + direction, 0, game_.dataSetTunes));
    default: return false;
  }
}

void EditorScreen::OpenMenu() {
  game_.events.ReadKey(1);
  Draw(true);
  FreezeScreen();
  game_.events.WaitFrames(1, 1, 1);
  DrawMenu(0, true);
  gDisplayDevice.SaveBackup(1);
  gDisplayDevice.SaveBackup(8);
  game_.FlyCursor(kCursorAway, kCursorAway, kMenuX, MenuCursorY(0));
  HarnessTrace("menu editor-menu");
  int32_t item = 0;
  int32_t chosen = -1;
  MenuPointer pointer;
  gMouseInput.Clear();
  while (chosen < 0) {
    const int32_t key = game_.events.ReadKey(0);
    if (TakeRedrawPending(game_)) DrawMenu(item, true);
    pointer.SetItems(MenuItemRects(kMenuX, kMenuY, kMenuItems));
    const MenuMouse menuMouse = ReadMenuMouse(pointer, kMenuItems, &item);
    // A click on a setting steps it: on the window's left half down, on
    // its right half up; on any other item it chooses it.
    const bool setting = item == kMenuWidth || item == kMenuHeight || item == kMenuViewX || item == kMenuViewY ||
                         item == kMenuTileSet || item == kMenuMusic;
    const int32_t middle = kMenuX + 8 * gScreenUi.windowColumns;
    const int32_t clickStep = menuMouse.chosen && setting ? (menuMouse.x < middle ? -1 : 1) : 0;
    const int32_t direction = KeyIsLeft(key) ? -1 : KeyIsRight(key) ? 1 : clickStep;
    if (KeyIsDown(key) || KeyIsUp(key) || menuMouse.moved) {
      if (!menuMouse.moved) item = KeyIsDown(key) ? (item + 1) % kMenuItems : (item + kMenuItems - 1) % kMenuItems;
      DrawMenu(item, shownEdgeHint_ || EdgeHint(item));  // a hint shown or gone draws the window again
      gSoundDevice.PlayEffect(kEffectCursor);
    } else if (direction != 0 && AdjustSetting(item, direction)) {
      AfterChange();
      DrawMenu(item, true);
      gSoundDevice.PlayEffect(kEffectCursor);
      HarnessTrace("editor-setting %d %d %d %d %d %d %d", doc_.Header().width, doc_.Header().height,
                   doc_.Header().viewX, doc_.Header().viewY, doc_.Header().tileSet, doc_.Header().music, item);
    }
    if (game_.events.CancelPressed(0) == 1 || menuMouse.back) {
      gSoundDevice.PlayEffect(kEffectCancel);
      game_.events.ReadKey(1);
      chosen = kMenuBack;
    } else if (game_.events.ConfirmPressed(1) == 1 || (menuMouse.chosen && clickStep == 0)) {
      if (EdgeHint(item) && doc_.CloseEdge(item == kMenuWidth)) {
        AfterChange();
        DrawMenu(item, true);
        gSoundDevice.PlayEffect(kEffectConfirm);
        HarnessTrace("editor-close-edge %s", item == kMenuWidth ? "right" : "bottom");
      } else if (item != kMenuWidth && item != kMenuHeight && item != kMenuViewX && item != kMenuViewY &&
                 item != kMenuTileSet && item != kMenuMusic &&
                 (item != kMenuWatch || solveState_ == kEditorSolveSolvable)) {
        gSoundDevice.PlayEffect(kEffectConfirm);
        chosen = item;
      }
    }
    if (chosen < 0) MenuFrame(game_, kMenuX, MenuCursorY(item));
  }
  game_.FlyCursor(kMenuX, MenuCursorY(item), kCursorAway, kCursorAway);
  HarnessTrace("editor-menu-choice %d", chosen);
  drawnCameraX_ = -1;  // the windows were drawn over the stage's ring of cells
  panelDirty_ = true;
  switch (chosen) {
    case kMenuTest: TestPlay(std::string()); break;
    case kMenuSolve: StartSolve(); break;
    case kMenuWatch: TestPlay(solution_); break;
    case kMenuSave: Save(false); break;
    case kMenuSaveAs: Save(true); break;
    case kMenuParts: paletteFocus_ = true; break;
    case kMenuLeave: leave_ = ConfirmLeave(); break;
    default: break;
  }
}

void EditorScreen::DrawNameWindow(const std::string& name, const char* messageId, bool error) {
  CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.savedScreen);
  const std::string& title = GameText("editor.name.title");
  const std::string field = Utf8ToSjis("> " + name + "_");
  const std::string& message = GameText(messageId);
  const int32_t widest = std::max({TextWidth(title), TextWidth(field), TextWidth(message)});
  gScreenUi.BuildWindow(ColumnsToFit(kNameColumns, kTextX + widest), kNameRows, 1);
  DrawTextBold(title, kTextX, 16, kColourSelected, 1);
  DrawTextBold(field, kTextX, 40, kColourSelected, 1);
  DrawTextBold(message, kTextX, 64, error ? kColourUnavailable : kColourAvailable, 1);
  gScreenUi.ShowWindow(kNameX, kNameY, kTargetView);
}

bool EditorScreen::AskName(std::string* name) {
  game_.events.ReadKey(1);
  Draw(true);
  FreezeScreen();
  std::string typed = name->empty() ? FreeName(game_.userStages) : *name;
  const char* message = "editor.name.rule";
  bool error = false;
  DrawNameWindow(typed, message, error);
  HarnessTrace("menu editor-name");
  for (;;) {
    const int32_t key = game_.events.ReadKey(1);
    bool changed = false;
    if (TakeRedrawPending(game_)) changed = true;
    const NameKey what = ClassifyNameKey(key);
    if (what.kind == kNameKeyType) {
      if (typed.size() < kMaxStageNameLength) typed += what.typed;
      changed = true;
    } else if (what.kind == kNameKeyRefused) {
      // Shown as a mistake until the next key.
      gSoundDevice.PlayEffect(kEffectCancel);
      message = "editor.name.rule";
      error = true;
      DrawNameWindow(typed, message, error);
    } else if (what.kind == kNameKeyErase) {
      if (!typed.empty()) typed.pop_back();
      changed = true;
    } else if (what.kind == kNameKeyAdd) {
      if (typed.size() < kMaxStageNameLength) typed += kNameCharacters[0];
      changed = true;
    } else if (what.kind == kNameKeyStep && !typed.empty()) {
      // A controller steps the last character through the ones a name takes.
      const std::string all = kNameCharacters;
      const size_t at = all.find(static_cast<char>(std::tolower(static_cast<unsigned char>(typed.back()))));
      const size_t count = all.size();
      const size_t next = at == std::string::npos ? 0 : (at + (what.step > 0 ? 1 : count - 1)) % count;
      typed.back() = all[next];
      changed = true;
    } else if (what.kind == kNameKeyCancel) {
      gSoundDevice.PlayEffect(kEffectCancel);
      HarnessTrace("editor-name-cancel");
      drawnCameraX_ = -1;
      return false;
    } else if (what.kind == kNameKeyConfirm) {
      const int32_t taken = game_.userStages.Find(typed);
      if (!ValidStageName(typed)) {
        message = "editor.name.rule";
        error = true;
      } else if (taken >= 0 && !SameStageName(typed, name_)) {
        // Two stages of one name would be one file, or one too many.
        message = "editor.name.taken";
        error = true;
        HarnessTrace("editor-name-taken %s", typed.c_str());
      } else if (taken >= 0 && game_.userStages.Stages()[taken].name != typed) {
        // This stage under the same name in other letters: a second file
        // beside it on most file systems, and the next start would leave
        // one of the two out.
        message = "editor.name.case";
        error = true;
        HarnessTrace("editor-name-case %s", typed.c_str());
      } else {
        gSoundDevice.PlayEffect(kEffectConfirm);
        *name = typed;
        drawnCameraX_ = -1;
        return true;
      }
      gSoundDevice.PlayEffect(kEffectCancel);
      changed = true;
    }
    if (changed) {
      if (error && key != 0 && what.kind != kNameKeyConfirm) {
        message = "editor.name.rule";
        error = false;
      }
      DrawNameWindow(typed, message, error);
    }
    CopyViewToBack(game_);
    game_.events.Present();
    game_.events.WaitFrames(2, 0, 1);
  }
}

void EditorScreen::DrawLeaveWindow(int32_t item, bool rebuild) {
  const std::string& title = GameText("editor.leave.title");
  const std::string& yes = GameText("editor.leave.yes");
  const std::string& no = GameText("editor.leave.no");
  if (rebuild) {
    CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.savedScreen);
    const int32_t widest = std::max({TextWidth(title), TextWidth(yes), TextWidth(no)});
    gScreenUi.BuildWindow(ColumnsToFit(14, kTextX + widest), 6, 1);
  }
  DrawTextBold(title, kTextX, 16, kColourUnavailable, 1);
  DrawTextBold(yes, kTextX, 40, item == 0 ? kColourSelected : kColourAvailable, 1);
  DrawTextBold(no, kTextX, 60, item == 1 ? kColourSelected : kColourAvailable, 1);
  gScreenUi.ShowWindow(kLeaveX, kLeaveY, kTargetView);
}

void EditorScreen::DrawHelpWindow() {
  CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.savedScreen);
  int32_t widest = 0;
  for (int32_t i = 1; i <= kHelpLines; ++i) widest = std::max(widest, TextWidth(GameText(HelpId(i).c_str())));
  // A margin of a row above and below the lines.
  constexpr int32_t kRows = (2 * 16 + 20 * kHelpLines + 15) / 16;
  gScreenUi.BuildWindow(ColumnsToFit(kHelpColumns, kTextX + widest), kRows, 1);
  for (int32_t i = 1; i <= kHelpLines; ++i)
    DrawTextBold(GameText(HelpId(i).c_str()), kTextX, 16 + 20 * (i - 1), kColourSelected, 1);
  gScreenUi.ShowWindow(kHelpX, kHelpY, kTargetView);
}

bool EditorScreen::ConfirmLeave() {
  if (!doc_.Dirty()) return true;
  game_.events.ReadKey(1);
  Draw(true);
  FreezeScreen();
  int32_t item = 1;  // going on is the safe choice
  auto draw = [&](bool rebuild) { DrawLeaveWindow(item, rebuild); };
  draw(true);
  HarnessTrace("menu editor-leave");
  MenuPointer pointer;
  gMouseInput.Clear();
  for (;;) {
    const int32_t key = game_.events.ReadKey(0);
    if (TakeRedrawPending(game_)) draw(true);
    pointer.SetItems(MenuItemRects(kLeaveX, kLeaveY, 2, 40));
    const MenuMouse menuMouse = ReadMenuMouse(pointer, 2, &item);
    if (KeyIsDown(key) || KeyIsUp(key) || menuMouse.moved) {
      if (!menuMouse.moved) item = 1 - item;
      draw(false);
      gSoundDevice.PlayEffect(kEffectCursor);
    }
    if (game_.events.CancelPressed(0) == 1 || menuMouse.back) {
      game_.events.ReadKey(1);
      gSoundDevice.PlayEffect(kEffectCancel);
      drawnCameraX_ = -1;
      return false;
    }
    if (game_.events.ConfirmPressed(1) == 1 || menuMouse.chosen) {
      gSoundDevice.PlayEffect(kEffectConfirm);
      drawnCameraX_ = -1;
      return item == 0;
    }
    MenuFrame(game_, kLeaveX, kLeaveY + 40 + 20 * item);
  }
}

bool EditorScreen::Save(bool askName) {
  if (!doc_.Header().hasStart) {
    SetStatus(GameText("editor.need_start"), true);
    return false;
  }
  std::string name = name_;
  if ((askName || name.empty()) && !AskName(&name)) return false;
  std::string text = openedText_;
  if (text.empty() || doc_.Dirty() || !SameStageName(name, name_)) {
    auto s = std::make_unique<Stage>();
    doc_.ToStage(s.get());
    text = DecompileStage(*s);
  }
  std::string failure;
  if (!game_.userStages.Save(name, text, &failure)) {
    SetStatus(GameText("editor.save_failed"), true);
    HarnessTrace("editor-save-failed %s", name.c_str());
    std::fprintf(stderr, "vatterbine: cannot save the stage %s: %s\n", PrintableText(name).c_str(),
                 PrintableText(failure).c_str());
    TellPlayer(kNoticeUserStagesUnwritable, TextFormat("editor.unwritable", {game_.userStages.Folder(), failure}));
    return false;
  }
  name_ = name;
  openedText_ = text;
  doc_.MarkSaved();
  SetStatus(GameText("editor.saved"), false);
  HarnessTrace("editor-save %s", name_.c_str());
  if (!playedLine_.empty()) {
    if (game_.userStages.SaveSolution(name_, playedLine_, playedSteps_, &failure)) {
      HarnessTrace("editor-solution %s steps=%d", name_.c_str(), playedSteps_);
    }
    playedLine_.clear();
  }
  return true;
}

void EditorScreen::OpenHelp() {
  game_.events.ReadKey(1);
  Draw(true);
  FreezeScreen();
  auto draw = [this]() { DrawHelpWindow(); };
  draw();
  HarnessTrace("menu editor-help");
  // Any key (or button) closes it.
  while (game_.events.ReadKey(1) == 0) {
    if (TakeRedrawPending(game_)) draw();
    CopyViewToBack(game_);
    game_.events.Present();
    game_.events.WaitFrames(2, 0, 1);
  }
  drawnCameraX_ = -1;
}
