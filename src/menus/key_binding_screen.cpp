// The key binding screen, from the settings screen: every action with its
// keys and controller buttons; confirm on an action takes the next key or
// button pressed for it (Escape stops), moving it from another action that
// had it. A row puts the defaults back, a row leaves.
#include "display/display_device.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "menus/menu_common.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "sound/sound_device.h"

namespace {

constexpr int32_t kWindowY = 24;
constexpr int32_t kDefaultsRow = kActionCount;
constexpr int32_t kBackRow = kActionCount + 1;
constexpr int32_t kRows = kActionCount + 2;

int32_t RowY(int32_t row) { return kBindingsFirstRowY + 20 * row; }
int32_t NoteY() { return RowY(kRows) + 8; }

std::string& note = KeyBindingNote();

BindingsTable Layout() {
  return LayOutBindingsTable(
      {GameText("keys.title"), GameText("keys.defaults"), GameText("keys.back"), GameText("keys.help"), note});
}

int32_t WindowX(const BindingsTable& t) { return (kScreenWidth - 16 * t.columns) / 2 / 8 * 8; }

void CopyFull(Surface& dest, const Surface& src) {
  dest.Copy(0, 0, src, Rect{0, 0, kScreenWidth, kScreenHeight}, false);
}

// Whether the key is the last one its action has among the actions the
// menus cannot do without (the directions, confirm and cancel).
bool LastOfItsAction(int32_t code, int32_t* action) {
  code &= ~kKeyRepeat;
  if (IsPadCode(code)) return false;  // the stick and the keyboard still move and choose
  for (int32_t a = 0; a <= kActionCancel; ++a) {
    const std::vector<int32_t>& keys = gKeyBindings.Keys(a);
    if (keys.size() == 1 && keys.front() == code) {
      *action = a;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string& KeyBindingNote() {
  static std::string note;
  return note;
}

void Game::DrawKeyBindings(int32_t row, int32_t rebuild) {
  BindingsTable t = Layout();
  t.rows = (NoteY() + 20 + 20 + 16) / 16 + 1;
  if (rebuild == 1) {
    // Over the clean screen, dimmed: the windows below would show through,
    // and the window is large.
    CopyFull(gDisplayDevice.viewSurface, gDisplayDevice.savedScreen);
    DimSurface(gDisplayDevice.viewSurface);
    gScreenUi.BuildWindow(t.columns, t.rows, 1);
  }
  DrawTextBold(GameText("keys.title"), kTextX, 20, kColourSelected, 1);
  DrawTextBold(GameText("controls.keyboard"), t.keysX, kBindingsHeaderY, kColourAvailable, 1);
  DrawTextBold(GameText("controls.pad"), t.buttonsX, kBindingsHeaderY, kColourAvailable, 1);
  for (int32_t a = 0; a < kActionCount; ++a) {
    const uint32_t colour = a == row ? kColourSelected : kColourAvailable;
    DrawBindingsRow(t, a, RowY(a), colour, colour, nullptr);
  }
  DrawTextBold(GameText("keys.defaults"), kTextX, RowY(kDefaultsRow),
               row == kDefaultsRow ? kColourSelected : kColourAvailable, 1);
  DrawTextBold(GameText("keys.back"), kTextX, RowY(kBackRow), row == kBackRow ? kColourSelected : kColourAvailable, 1);
  if (!note.empty()) DrawTextBold(note, kTextX, NoteY(), kColourSelected, 1);
  DrawTextBold(GameText("keys.help"), kTextX, NoteY() + 20, kColourAvailable, 1);
  gScreenUi.ShowWindow(WindowX(t), kWindowY, kTargetView);
}

void Game::KeyBindingScreen(int32_t background) {
  Game& game = *this;
  redrawPending = 0;
  note.clear();
  game.events.WaitFrames(1, 1, 1);
  DrawKeyBindings(0, 1);
  gDisplayDevice.SaveBackup(1);
  gDisplayDevice.SaveBackup(8);
  int32_t x = WindowX(Layout());
  FlyCursor(cursorAtX, cursorAtY, x, kWindowY + RowY(0));
  HarnessTrace("menu keys");
  int32_t row = 0;
  bool waiting = false;  // for the key of the action on `row`
  MenuPointer pointer;

  for (;;) {
    x = WindowX(Layout());
    const int32_t cursorY = kWindowY + RowY(row);
    if (TakeRedrawPending(game)) {
      RedrawUnderSettings(background, kSettingsKeysRow);
      DrawKeyBindings(row, 1);
    }
    if (waiting) {
      // Every key and button counts here, repeats aside; Escape stops.
      const int32_t key = game.events.ReadKey(1);
      if (key != 0 && (key & kKeyRepeat) == 0 && (key & kKeyCodeMask) < kKeyStickBase) {
        waiting = false;
        game.events.SetCapturing(false);
        int32_t last = -1;
        if ((key & (kKeyCodeMask | kKeyModMask)) == VK_ESCAPE) {
          gSoundDevice.PlayEffect(kEffectCancel);
          note.clear();
        } else if (LastOfItsAction(key, &last) && last != row) {
          gSoundDevice.PlayEffect(kEffectCancel);
          note = GameTextFormat("keys.kept", {Utf8ToSjis(BindingName(key)), ActionLabel(last)});
        } else {
          gSoundDevice.PlayEffect(kEffectConfirm);
          const int32_t from = gKeyBindings.Bind(row, key);
          note = from >= 0 ? GameTextFormat("keys.moved", {Utf8ToSjis(BindingName(key)), ActionLabel(from)})
                           : std::string();
          HarnessTrace("bind %s %s", ActionName(row), BindingName(key).c_str());
        }
        DrawKeyBindings(row, 1);
      }
      MenuFrame(game, x, cursorY);
      continue;
    }

    const int32_t key = MenuReadKey(game);
    pointer.SetItems(MenuItemRects(x, kWindowY, kRows, kBindingsFirstRowY));
    const MenuMouse menuMouse = ReadMenuMouse(pointer, kRows, &row);
    if (KeyIsDown(key) || KeyIsUp(key)) {
      row = KeyIsDown(key) ? (row + 1) % kRows : (row + kRows - 1) % kRows;
      gSoundDevice.PlayEffect(kEffectCursor);
      DrawKeyBindings(row, 0);
    } else if (menuMouse.moved) {
      gSoundDevice.PlayEffect(kEffectCursor);
      DrawKeyBindings(row, 0);
    }
    if (game.events.CancelPressed(0) == 1 || menuMouse.back) {
      gSoundDevice.PlayEffect(kEffectCancel);
      cursorAtX = x;
      cursorAtY = kWindowY + RowY(row);
      game.events.ReadKey(1);
      KeepSettings();  // the bindings survive a crash from here on
      return;
    }
    if (game.events.ConfirmPressed(1) == 1 || menuMouse.chosen) {
      gSoundDevice.PlayEffect(kEffectConfirm);
      if (row == kBackRow) {
        cursorAtX = x;
        cursorAtY = kWindowY + RowY(row);
        KeepSettings();
        return;
      }
      if (row == kDefaultsRow) {
        gKeyBindings.SetDefaults();
        note = GameText("keys.reset");
        HarnessTrace("bind defaults");
      } else {
        // The next key goes to this action, whatever it is bound to now.
        note = GameTextFormat("keys.prompt", {ActionLabel(row)});
        waiting = true;
        game.events.SetCapturing(true);
      }
      DrawKeyBindings(row, 1);
    }
    MenuFrame(game, x, kWindowY + RowY(row));
  }
}
