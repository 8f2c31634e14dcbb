// The controls page: every action with its keys and controller buttons, over
// the dimmed screen, until any key. The table it draws is the key binding
// screen's too.
#include <algorithm>

#include "display/display_device.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/text_renderer.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "menus/menu_common.h"
#include "menus/tile_guide.h"
#include "platform/harness.h"
#include "platform/platform.h"

namespace {

const char* const kActionLabels[kActionCount] = {
    "action.up",   "action.down",    "action.left", "action.right", "action.confirm",    "action.cancel", "action.undo",
    "action.redo", "action.restart", "action.hint", "action.help",  "action.fullscreen", "action.look",
};

// A list of names cut at its room, the cut marked.
std::string JoinNames(const std::vector<std::string>& names, int32_t room) {
  std::string text;
  for (const std::string& name : names) {
    const std::string longer = text.empty() ? name : text + ", " + name;
    if (TextWidth(longer) > room) return text.empty() ? std::string("..") : text + " ..";
    text = longer;
  }
  return text.empty() ? GameText("controls.none") : text;
}

constexpr int32_t kKeysRoom = 240;     // 30 columns of key names
constexpr int32_t kButtonsRoom = 176;  // 22 columns of button names
constexpr int32_t kGap = 16;

}  // namespace

std::string ActionLabel(int32_t action) {
  return action >= 0 && action < kActionCount ? GameText(kActionLabels[action]) : std::string();
}

std::string ButtonLabel(int32_t code) {
  const std::string id = "pad." + PlatformPadButtonName(code);
  return GameText(id.c_str());
}

std::string KeysText(int32_t action) {
  std::vector<std::string> names;
  for (int32_t code : gKeyBindings.Keys(action)) names.push_back(Utf8ToSjis(BindingName(code)));
  return JoinNames(names, kKeysRoom);
}

std::string ButtonsText(int32_t action) {
  std::vector<std::string> names;
  // The right stick looks around whatever the buttons are.
  if (action == kActionLook) names.push_back(GameText("controls.right_stick"));
  for (int32_t code : gKeyBindings.Buttons(action)) names.push_back(ButtonLabel(code));
  return JoinNames(names, kButtonsRoom);
}

BindingsTable LayOutBindingsTable(const std::vector<std::string>& extraLines) {
  BindingsTable t;
  int32_t labels = 0, keys = TextWidth(GameText("controls.keyboard")), buttons = TextWidth(GameText("controls.pad"));
  for (int32_t a = 0; a < kActionCount; ++a) {
    labels = std::max(labels, TextWidth(ActionLabel(a)));
    keys = std::max(keys, TextWidth(KeysText(a)));
    buttons = std::max(buttons, TextWidth(ButtonsText(a)));
  }
  t.keysX = kTextX + labels + kGap;
  t.buttonsX = t.keysX + keys + kGap;
  int32_t right = t.buttonsX + buttons;
  for (const std::string& line : extraLines) right = std::max(right, kTextX + TextWidth(line));
  t.columns = ColumnsToFit(0, right);
  return t;
}

void DrawBindingsRow(const BindingsTable& t, int32_t action, int32_t y, uint32_t labelColour, uint32_t listColour,
                     Surface* target) {
  const auto draw = [target](const std::string& text, int32_t x, int32_t ty, uint32_t colour) {
    if (target != nullptr) {
      DrawTextBoldOn(*target, text, x, ty, colour);
    } else {
      DrawTextBold(text, x, ty, colour, 1);
    }
  };
  draw(ActionLabel(action), t.left + kTextX, y, labelColour);
  draw(KeysText(action), t.left + t.keysX, y, listColour);
  draw(ButtonsText(action), t.left + t.buttonsX, y, listColour);
}

BindingsTable DrawControlsPage(Surface& screen) {
  // The screen as it was, at half brightness.
  DimSurface(screen);
  const std::string& title = GameText("controls.title");
  const std::string& foot = GameText("controls.close");
  const std::string& toGuide = GameText("controls.to_guide");
  BindingsTable t = LayOutBindingsTable({title, foot, toGuide});
  t.rows = kBindingsFirstRowY / 16 + (kActionCount * 20 + 60 + 16) / 16 + 1;
  t.left = (kScreenWidth - 16 * t.columns) / 2 / 8 * 8;
  t.top = (kScreenHeight - 16 * t.rows) / 2 / 8 * 8;
  DrawWindowFrame(screen, t.left, t.top, t.columns, t.rows, 1);
  DrawTextBoldOn(screen, title, t.left + kTextX, t.top + 20, kColourSelected);
  DrawTextBoldOn(screen, GameText("controls.keyboard"), t.left + t.keysX, t.top + kBindingsHeaderY, kColourAvailable);
  DrawTextBoldOn(screen, GameText("controls.pad"), t.left + t.buttonsX, t.top + kBindingsHeaderY, kColourAvailable);
  for (int32_t a = 0; a < kActionCount; ++a)
    DrawBindingsRow(t, a, t.top + kBindingsFirstRowY + 20 * a, kColourAvailable, kColourSelected, &screen);
  DrawTextBoldOn(screen, foot, t.left + kTextX, t.top + kBindingsFirstRowY + 20 * kActionCount + 20, kColourAvailable);
  DrawTextBoldOn(screen, toGuide, t.left + kTextX, t.top + kBindingsFirstRowY + 20 * kActionCount + 40,
                 kColourAvailable);
  return t;
}

void Game::ShowControls() {
  Game& game = *this;
  DisplayDevice& d = gDisplayDevice;
  Surface& screen = d.backBuffer;
  static Surface saved;
  if (!saved.Exists()) saved.Create(kScreenWidth, kScreenHeight);
  const Rect full{0, 0, kScreenWidth, kScreenHeight};
  saved.Copy(0, 0, screen, full, false);
  DrawControlsPage(screen);
  HarnessTrace("controls");

  // Until any key or button but Left and Right, which turn to the tile
  // guide's pages and back. The page is kept apart and put on the screen for
  // every frame (the display's two pages take turns), so a lost display comes
  // back with it and the guide's pictures move as a stage's do.
  static Surface page;
  if (!page.Exists()) page.Create(kScreenWidth, kScreenHeight);
  page.Copy(0, 0, screen, full, false);
  const bool inPlay = playState != kPlayStateMenus;  // playing, or paused over the stage
  GuideSheet sheet(inPlay ? game.stage.tileSetNumber : 0, inPlay);
  const int32_t guidePages = GuidePageCount();
  int32_t shown = 0;  // 0 the controls, 1 on the guide's pages
  for (int32_t frame = 0;; ++frame) {
    if (shown > 0 && frame % kGuideFramesPerStep == 0) DrawGuidePictures(page, shown - 1, frame / kGuideFramesPerStep);
    screen.Copy(0, 0, page, full, false);
    game.events.Present();
    game.events.WaitFrames(2, 0, 1);
    int32_t key = game.events.ReadKey(1);
    // The mouse: a click on the left or right third of the screen turns the
    // page as Left and Right do, the wheel too; any other click closes.
    bool chosen = false, back = false;
    const int32_t mouseKey = ReadWindowMouse(full, &chosen, &back);
    if (key == 0 && (mouseKey == VK_UP || mouseKey == VK_DOWN)) key = mouseKey == VK_UP ? VK_LEFT : VK_RIGHT;
    if (key == 0) key = mouseKey != 0 ? mouseKey : (chosen || back) ? VK_ESCAPE : 0;
    if (key == 0) continue;
    const int32_t turned = KeyIsRight(key) ? std::min(shown + 1, guidePages) : KeyIsLeft(key) ? shown - 1 : -1;
    if (turned < 0) break;
    if (turned == shown) continue;
    shown = turned;
    frame = 0;
    page.Copy(0, 0, saved, full, false);
    if (shown == 0) {
      DrawControlsPage(page);
      HarnessTrace("controls");
    } else {
      DrawGuidePage(page, shown - 1, sheet.Ready(), 0, true);
    }
  }
  // The screen as it was, on both of the display's pages: what draws next
  // may leave parts of the screen as they are.
  screen.Copy(0, 0, saved, full, false);
  game.events.Present();
  screen.Copy(0, 0, saved, full, false);
  HarnessTrace("controls-closed");
}

int32_t MenuReadKey(Game& game) {
  const int32_t key = game.events.ReadKey(0);
  if (!KeyIsAction(key, kActionHelp)) return key;
  game.events.ReadKey(1);
  game.ShowControls();
  return 0;
}
