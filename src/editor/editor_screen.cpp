// The editing screen's loop: keys, controller and mouse turned into edits,
// the check of the stage after every change, the solver's progress, and the
// actions of the menu.
#include "editor/editor_screen.h"

#include <algorithm>
#include <cstdlib>

#include "display/display_device.h"
#include "display/frame_pacing.h"
#include "display/picture_sheets.h"
#include "display/screen_effects.h"
#include "display/text_renderer.h"
#include "display/tile_pictures.h"
#include "document/palette.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "game/settings.h"
#include "game/stage_file.h"
#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "input/mouse_input.h"
#include "levels/stage_code.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "play/stage.h"
#include "sound/music_player.h"
#include "sound/sound_device.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"
#include "stage/user_stages.h"

namespace {

// Keys of the editor that are no bindings of the game's actions.
struct EditorKeys {
  int32_t tab, pageUp, pageDown, del, f5, f6, f7;
  EditorKeys()
      : tab(PlatformKeyFromName("Tab")),
        pageUp(PlatformKeyFromName("PageUp")),
        pageDown(PlatformKeyFromName("PageDown")),
        del(PlatformKeyFromName("Delete")),
        f5(PlatformKeyFromName("F5")),
        f6(PlatformKeyFromName("F6")),
        f7(PlatformKeyFromName("F7")) {}
};

const EditorKeys& Keys() {
  static const EditorKeys keys;
  return keys;
}

int32_t Base(int32_t key) { return key & kKeyCodeMask; }
bool Plain(int32_t key) { return (key & (kKeyModCtrl | kKeyModAlt)) == 0; }
bool IsKey(int32_t key, int32_t code) { return code != 0 && Base(key) == Base(code) && Plain(key); }

// The seconds the solvability check may take ([Editor] SolveSeconds); the
// megabytes are the solver's default ([Editor] SolveMemoryMB, also the
// hints').
constexpr int32_t kDefaultSolveSeconds = 10;
// How long a message stays on the panel: three seconds.
constexpr int64_t kStatusFrames = 90;

}  // namespace

EditorScreen::EditorScreen(Game& game) : game_(game) {}
EditorScreen::~EditorScreen() = default;

void EditorScreen::SetStatus(const std::string& sjis, bool error) {
  status_ = sjis;
  statusError_ = error;
  statusUntil_ = frame_ + kStatusFrames;
  panelDirty_ = true;
}

void EditorScreen::Open(const std::string& name, const std::string& text) {
  name_ = name;
  openedText_ = text;
  auto compiled = std::make_unique<Stage>();
  std::string error;
  if (!text.empty() && CompileStageText(text, *compiled, &error)) {
    doc_.Load(*compiled);
  } else {
    doc_.New();
  }
  const EditHeader& h = doc_.Header();
  cursorX_ = h.hasStart ? h.startX : 1;
  cursorY_ = h.hasStart ? h.startY : 1;
  cameraX_ = h.viewX;
  cameraY_ = h.viewY;
  FollowCursor();
  item_ = FindPaletteItem(kPaletteGround, 1);
  // The start is drawn as the character, as play draws it.
  if (loadAssets_) LoadCharacterPicture("char00.bmp.af");
  LoadTileSet();
  checkedRevision_ = ~0ull;
  AfterChange();
  panelDirty_ = true;
  drawnCameraX_ = -1;
}

void EditorScreen::SetCursor(int32_t x, int32_t y) {
  cursorX_ = std::clamp(x, 0, doc_.Header().width - 1);
  cursorY_ = std::clamp(y, 0, doc_.Header().height - 1);
  FollowCursor();
  panelDirty_ = true;
}

void EditorScreen::LoadTileSet() {
  if (!loadAssets_) return;
  const EditHeader& h = doc_.Header();
  // A tile set the data lacks (a text written by hand) is drawn with the
  // first one; the stage keeps its number.
  const int32_t tileSet = h.tileSet < game_.dataSetTileSets ? h.tileSet : 0;
  if (tileSet != loadedTileSet_) {
    LoadTileSetPicture(tileSet);
    gDisplayDevice.SaveBackup(6);
    loadedTileSet_ = tileSet;
    drawnCameraX_ = -1;
    panelDirty_ = true;
  }
  const int32_t tune = h.music <= game_.dataSetTunes ? h.music : 0;
  const int32_t music = tune != 0 ? tune : tileSet + 1;
  if (music != playedMusic_) {
    game_.events.PlayMusic(StageMusicName(tileSet, tune), 0);
    playedMusic_ = music;
  }
}

void EditorScreen::AfterChange() {
  if (doc_.Revision() == checkedRevision_) return;
  checkedRevision_ = doc_.Revision();
  auto s = std::make_unique<Stage>();
  doc_.ToStage(s.get());
  problems_ = CheckStage(*s, doc_.Header().hasStart);
  // What the check found belongs to the stage as it was.
  if (solver_.Running()) solver_.Cancel();
  solveState_ = kEditorSolveNone;
  solution_.clear();
  playedLine_.clear();
  cursorX_ = std::clamp(cursorX_, 0, doc_.Header().width - 1);
  cursorY_ = std::clamp(cursorY_, 0, doc_.Header().height - 1);
  FollowCursor();
  LoadTileSet();
  panelDirty_ = true;
}

void EditorScreen::FollowCursor() {
  const EditHeader& h = doc_.Header();
  constexpr int32_t kMargin = 2;
  if (cursorX_ < cameraX_ + kMargin) cameraX_ = cursorX_ - kMargin;
  if (cursorX_ > cameraX_ + kEditorViewCells - 1 - kMargin) cameraX_ = cursorX_ - (kEditorViewCells - 1 - kMargin);
  if (cursorY_ < cameraY_ + kMargin) cameraY_ = cursorY_ - kMargin;
  if (cursorY_ > cameraY_ + kEditorViewCells - 1 - kMargin) cameraY_ = cursorY_ - (kEditorViewCells - 1 - kMargin);
  cameraX_ = std::clamp(cameraX_, 0, std::max(0, h.width - kEditorViewCells));
  cameraY_ = std::clamp(cameraY_, 0, std::max(0, h.height - kEditorViewCells));
}

void EditorScreen::MoveCursor(int32_t dx, int32_t dy) { SetCursor(cursorX_ + dx, cursorY_ + dy); }

void EditorScreen::ApplyAt(int32_t x, int32_t y) {
  const PaletteItem& item = kPalette[item_];
  if (item.kind == kPaletteWarp) return;
  ApplyPaletteItem(doc_, item, x, y);
}

void EditorScreen::PlaceAtCursor() {
  const PaletteItem& item = kPalette[item_];
  if (item.kind != kPaletteWarp) {
    ApplyAt(cursorX_, cursorY_);
    return;
  }
  if (!warpPending_) {
    warpPending_ = true;
    warpX_ = cursorX_;
    warpY_ = cursorY_;
  } else {
    warpPending_ = false;
    doc_.PlaceWarp(warpX_, warpY_, cursorX_, cursorY_);
  }
  panelDirty_ = true;
}

void EditorScreen::FillRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const PaletteItem& item = kPalette[item_];
  if (!PaletteItemFills(item)) return;
  doc_.Begin();
  for (int32_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
    for (int32_t x = std::min(x0, x1); x <= std::max(x0, x1); ++x) ApplyPaletteItem(doc_, item, x, y);
  doc_.End();
}

// Paints every cell of the line from the stroke's last cell to (x, y), so
// that a quick drag leaves no gaps.
void EditorScreen::StrokeTo(int32_t x, int32_t y) {
  int32_t cx = strokeX_, cy = strokeY_;
  const int32_t dx = std::abs(x - cx), dy = -std::abs(y - cy);
  const int32_t sx = cx < x ? 1 : -1, sy = cy < y ? 1 : -1;
  int32_t error = dx + dy;
  for (;;) {
    if (strokeButton_ == kMouseRight) {
      doc_.Erase(cx, cy);
    } else {
      ApplyAt(cx, cy);
    }
    if (cx == x && cy == y) break;
    const int32_t e2 = 2 * error;
    if (e2 >= dy) error += dy, cx += sx;
    if (e2 <= dx) error += dx, cy += sy;
  }
  strokeX_ = x;
  strokeY_ = y;
}

void EditorScreen::StepPalette(int32_t delta) {
  item_ = ((item_ + delta) % kPaletteSize + kPaletteSize) % kPaletteSize;
  if (kPalette[item_].kind != kPaletteWarp) warpPending_ = false;
  if (!PaletteItemFills(kPalette[item_])) rectangle_ = false;
  panelDirty_ = true;
}

void EditorScreen::PickFrom(int32_t x, int32_t y) {
  int32_t found = doc_.Object(x, y) != 0 ? FindPaletteItem(kPaletteObject, doc_.Object(x, y)) : -1;
  if (found < 0) found = FindPaletteItem(kPaletteGround, doc_.Ground(x, y));
  if (found >= 0) {
    item_ = found;
    panelDirty_ = true;
  }
}

bool EditorScreen::CellAt(int32_t px, int32_t py, int32_t* x, int32_t* y) const {
  if (px < 0 || py < 0 || px >= kEditorViewPixels || py >= kEditorViewPixels) return false;
  *x = cameraX_ + px / kCellPixels;
  *y = cameraY_ + py / kCellPixels;
  return *x < doc_.Header().width && *y < doc_.Header().height;
}

int32_t EditorScreen::PaletteAt(int32_t px, int32_t py) const {
  if (px < kPaletteLeft || py < kPaletteTop) return -1;
  const int32_t column = (px - kPaletteLeft) / kPalettePitch;
  const int32_t row = (py - kPaletteTop) / kPalettePitch;
  if (column >= kPaletteColumns) return -1;
  const int32_t index = row * kPaletteColumns + column;
  return index < kPaletteSize ? index : -1;
}

void EditorScreen::HandleMouse(const PlatformEvent& e) {
  int32_t x = 0, y = 0;
  const bool onMap = CellAt(e.x, e.y, &x, &y);
  const int32_t hover = PaletteAt(e.x, e.y);
  if (hover != hover_) {
    hover_ = hover;
    panelDirty_ = true;
  }
  switch (e.type) {
    case kEventMouseMove:
      if (onMap) {
        if (x != cursorX_ || y != cursorY_) panelDirty_ = true;
        cursorX_ = x;
        cursorY_ = y;
        if (strokeButton_ != 0 && !strokeArea_ && kPalette[item_].kind != kPaletteWarp) StrokeTo(x, y);
      }
      break;
    case kEventMouseDown:
      if (strokeButton_ != 0) break;
      if (hover >= 0 && e.button == kMouseLeft) {
        item_ = hover;
        paletteFocus_ = false;
        StepPalette(0);
        break;
      }
      if (!onMap) break;
      cursorX_ = x;
      cursorY_ = y;
      panelDirty_ = true;
      if (e.button == kMouseMiddle) {
        PickFrom(x, y);
        break;
      }
      strokeButton_ = e.button;
      strokeX_ = x;
      strokeY_ = y;
      strokeArea_ = (e.key & kKeyModShift) != 0 && e.button == kMouseLeft && PaletteItemFills(kPalette[item_]);
      if (strokeArea_) {
        rectangle_ = true;
        anchorX_ = x;
        anchorY_ = y;
      } else if (e.button == kMouseLeft && kPalette[item_].kind == kPaletteWarp) {
        // Pressed on the entry, let go on the exit (or a second click there).
        if (!warpPending_) {
          warpPending_ = true;
          warpX_ = x;
          warpY_ = y;
        }
      } else {
        doc_.Begin();
        StrokeTo(x, y);
      }
      break;
    case kEventMouseUp:
      if (e.button != strokeButton_) break;
      if (strokeArea_) {
        rectangle_ = false;
        FillRectangle(anchorX_, anchorY_, cursorX_, cursorY_);
      } else if (strokeButton_ == kMouseLeft && kPalette[item_].kind == kPaletteWarp) {
        if (warpPending_ && (cursorX_ != warpX_ || cursorY_ != warpY_)) {
          warpPending_ = false;
          doc_.PlaceWarp(warpX_, warpY_, cursorX_, cursorY_);
        }
      } else {
        doc_.End();
      }
      strokeButton_ = 0;
      strokeArea_ = false;
      break;
    case kEventMouseWheel: StepPalette(-e.wheel); break;
    default: break;
  }
}

void EditorScreen::HandlePaletteKey(int32_t key) {
  if (KeyIsLeft(key)) StepPalette(-1);
  if (KeyIsRight(key)) StepPalette(1);
  if (KeyIsUp(key)) StepPalette(-kPaletteColumns);
  if (KeyIsDown(key)) StepPalette(kPaletteColumns);
  if (KeyIsAction(key, kActionConfirm) || KeyIsAction(key, kActionCancel)) {
    paletteFocus_ = false;
    panelDirty_ = true;
    gSoundDevice.PlayEffect(kEffectConfirm);
  } else if (KeyIsLeft(key) || KeyIsRight(key) || KeyIsUp(key) || KeyIsDown(key)) {
    gSoundDevice.PlayEffect(kEffectCursor);
  }
}

void EditorScreen::HandleKey(int32_t key) {
  if (key == 0) return;
  const EditorKeys& k = Keys();
  if (paletteFocus_) {
    HandlePaletteKey(key);
    return;
  }
  if (Base(key) == 'S' && (key & kKeyModCtrl) != 0) {
    Save(false);
  } else if (Base(key) == 'C' && (key & kKeyModCtrl) != 0) {
    // The stage as it stands as a code; the check's fewest steps go with it
    // once it has found them for this very stage.
    auto s = std::make_unique<Stage>();
    doc_.ToStage(s.get());
    PlatformSetClipboardText(StageCode(*s, solveState_ == kEditorSolveSolvable ? solutionSteps_ : 0));
    SetStatus(GameText("editor.code_copied"), false);
  } else if (IsKey(key, k.tab)) {
    StepPalette((key & kKeyModShift) != 0 ? -1 : 1);
  } else if (IsKey(key, k.pageDown)) {
    StepPalette(1);
  } else if (IsKey(key, k.pageUp)) {
    StepPalette(-1);
  } else if (IsKey(key, k.del)) {
    doc_.Erase(cursorX_, cursorY_);
  } else if (IsKey(key, k.f5)) {
    TestPlay(std::string());
  } else if (IsKey(key, k.f6)) {
    if (solver_.Running()) {
      solver_.Cancel();
      solveState_ = kEditorSolveCancelled;
      HarnessTrace("editor-solve cancelled");
      panelDirty_ = true;
    } else {
      StartSolve();
    }
  } else if (IsKey(key, k.f7)) {
    if (solveState_ == kEditorSolveSolvable) TestPlay(solution_);
  } else if ((Base(key) == 'F' && Plain(key)) || KeyIsAction(key, kActionRestart)) {
    // An area: F (or the restart key, R or the controller's back button,
    // which has nothing to restart here) at one corner, again at the other.
    if (rectangle_) {
      rectangle_ = false;
      FillRectangle(anchorX_, anchorY_, cursorX_, cursorY_);
    } else if (PaletteItemFills(kPalette[item_])) {
      rectangle_ = true;
      anchorX_ = cursorX_;
      anchorY_ = cursorY_;
    }
    panelDirty_ = true;
  } else if (KeyIsAction(key, kActionUndo)) {
    warpPending_ = rectangle_ = false;
    doc_.Undo();
  } else if (KeyIsAction(key, kActionRedo)) {
    warpPending_ = rectangle_ = false;
    doc_.Redo();
  } else if (KeyIsAction(key, kActionHelp)) {
    OpenHelp();
  } else if (KeyIsAction(key, kActionCancel)) {
    if (warpPending_ || rectangle_) {
      warpPending_ = rectangle_ = false;
      panelDirty_ = true;
    } else {
      gSoundDevice.PlayEffect(kEffectMenuOpen);
      OpenMenu();
    }
  } else if (KeyIsAction(key, kActionConfirm)) {
    if (rectangle_) {
      rectangle_ = false;
      FillRectangle(anchorX_, anchorY_, cursorX_, cursorY_);
    } else {
      PlaceAtCursor();
    }
  } else if (KeyIsLeft(key)) {
    MoveCursor(-1, 0);
  } else if (KeyIsRight(key)) {
    MoveCursor(1, 0);
  } else if (KeyIsUp(key)) {
    MoveCursor(0, -1);
  } else if (KeyIsDown(key)) {
    MoveCursor(0, 1);
  }
}

// Every event waiting, in order, but never past a key press: a key is the
// frame's one key, and the next one waits for the next frame.
void EditorScreen::TakeEvents() {
  for (int32_t i = 0; i < 512 && !game_.events.KeyWaiting(); ++i)
    if (game_.events.Pump() == 0) break;
  PlatformEvent e;
  while (gMouseInput.Take(&e)) HandleMouse(e);
}

void EditorScreen::StartSolve() {
  auto s = std::make_unique<Stage>();
  doc_.ToStage(s.get());
  if (!doc_.Header().hasStart) {
    SetStatus(GameText("editor.need_start"), true);
    return;
  }
  solveLimit_ = std::clamp(game_.settingsStore.GetInt("Editor", "SolveSeconds", kDefaultSolveSeconds), 1, 3600);
  const int32_t memoryMB =
      std::clamp(game_.settingsStore.GetInt("Editor", "SolveMemoryMB", kDefaultSolveMemoryMB), 16, 1 << 20);
  solver_.Start(WriteStageFile(*s), solveLimit_, memoryMB);
  solveState_ = kEditorSolveRunning;
  solveStarted_ = frame_;
  HarnessTrace("editor-solving");
  panelDirty_ = true;
}

void EditorScreen::PollSolver() {
  if (solveState_ == kEditorSolveRunning && (frame_ % 15) == 0) panelDirty_ = true;  // the seconds shown
  int32_t state = 0, steps = 0;
  std::string moves;
  if (!solver_.TakeResult(&state, &moves, &steps)) return;
  solveState_ = state;
  solution_ = moves;
  solutionSteps_ = steps;
  panelDirty_ = true;
  switch (state) {
    case kEditorSolveSolvable: HarnessTrace("editor-solve solvable steps=%d moves=%s", steps, moves.c_str()); break;
    case kEditorSolveUnsolvable: HarnessTrace("editor-solve unsolvable"); break;
    case kEditorSolveUndecided: HarnessTrace("editor-solve undecided"); break;
    case kEditorSolveOutOfMemory: HarnessTrace("editor-solve gave-up memory"); break;
    case kEditorSolveCancelled: HarnessTrace("editor-solve cancelled"); break;
    default: HarnessTrace("editor-solve failed"); break;
  }
}

void EditorScreen::Run(const std::string& name, const std::string& text) {
  Open(name, text);
  game_.playState = kPlayStateMenus;
  gMouseInput.Clear();
  game_.events.SetPointerAlways(true);
  game_.events.ReadKey(1);
  Draw(true);
  game_.events.Present();
  game_.events.Fade(0x000000, 0xFFFFFF, 1, 4);
  HarnessTrace("editor-open %s", name_.empty() ? "-" : name_.c_str());
  game_.events.WaitFrames(1, 1, 1);
  while (!leave_) {
    ++frame_;
    TakeEvents();
    const int32_t key = game_.events.ReadKey(1);
    if (game_.redrawPending == 1) {
      game_.redrawPending = 0;
      drawnCameraX_ = -1;
      panelDirty_ = true;
    }
    HandleKey(key);
    AfterChange();
    PollSolver();
    if (!status_.empty() && frame_ > statusUntil_) SetStatus(std::string(), false);
    if (leave_) break;
    Draw(false);
    game_.events.Present();
    game_.events.WaitFrames(2, 0, 1);
  }
  solver_.Cancel();
  game_.events.SetPointerAlways(false);
  HarnessTrace("editor-close");
}
