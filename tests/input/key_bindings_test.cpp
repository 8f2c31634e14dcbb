// The actions' keys and buttons: the defaults, what a key read means, the
// held queries, binding a key somewhere else, and lists of names.
#include "input/key_bindings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/joystick_source.h"
#include "platform/platform.h"
#include "text/text_catalogue.h"

namespace {

// Keys and buttons share one number space, with buttons starting at kKeyPadBase, so ActionOf and
// the case table below can take either kind.
constexpr int32_t PadCode(int32_t button) { return kKeyPadBase + button; }

// What Held answers from. The held test assigns the whole set before each key query, so no key is
// left over from the step before.
std::set<int32_t> held;
bool Held(int32_t code) { return held.count(code) != 0; }

}  // namespace

TEST(KeyBindings, DefaultKeysMeanTheirActions) {
  const KeyBindings b;
  struct Case {
    int32_t key;
    int32_t action;  // -1: no action
  };
  // Alt+Return has a meaning of its own, Shift+Return falls back to plain Return, and Ctrl+Z means
  // nothing although Z alone is undo. The repeat flag does not change the action, and code 0
  // belongs to none.
  const Case cases[] = {
      {VK_UP, kActionUp},
      {VK_NUMPAD8, kActionUp},
      {'W', kActionUp},
      {'S', kActionDown},
      {'A', kActionLeft},
      {'D', kActionRight},
      {VK_RETURN, kActionConfirm},
      {VK_SPACE, kActionConfirm},
      {PlatformKeyFromName("Keypad Enter"), kActionConfirm},
      {VK_ESCAPE, kActionCancel},
      {VK_NUMPAD0, kActionCancel},
      {VK_BACK, kActionUndo},
      {'Z', kActionUndo},
      {'U', kActionUndo},
      {'Y', kActionRedo},
      {'R', kActionRestart},
      {'H', kActionHint},
      {VK_F1, kActionHelp},
      {VK_RETURN | kKeyModAlt, kActionFullscreen},
      {VK_RETURN | kKeyModShift, kActionConfirm},
      {'Z' | kKeyModCtrl, -1},
      {'Q', -1},
      {'W' | kKeyRepeat, kActionUp},
      {PadCode(kPadA), kActionConfirm},
      {PadCode(kPadB), kActionCancel},
      {PadCode(kPadStart), kActionCancel},
      {PadCode(kPadDpadLeft), kActionLeft},
      {PadCode(kPadLeftShoulder), kActionUndo},
      {kKeyStickBase + 1, kActionDown},
      {0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(b.ActionOf(c.key), c.action);
  }
  // No key or button is the default of two actions.
  std::set<int32_t> seen;
  // One set collects the keys and buttons of all actions. insert gives false in second for a code
  // already there, so a clash fails with the action's name and the code.
  for (int32_t a = 0; a < kActionCount; ++a) {
    for (int32_t k : b.Keys(a)) EXPECT_TRUE(seen.insert(k).second) << ActionName(a) << " " << k;
    for (int32_t k : b.Buttons(a)) EXPECT_TRUE(seen.insert(k).second) << ActionName(a) << " " << k;
  }
}

TEST(KeyBindings, HeldNeedsTheBindingsModifiersAndLeavesEscapeOut) {
  KeyBindings b;
  // SetKeys replaces the default list, so plain H stops counting for Hint.
  b.SetKeys(kActionHint, {'H' | kKeyModShift});
  held = {'H'};
  EXPECT_FALSE(b.KeysHeld(kActionHint, Held));
  // The right Shift key on its own is enough to satisfy the Shift bit.
  held = {'H', VK_RSHIFT};
  EXPECT_TRUE(b.KeysHeld(kActionHint, Held));
  // ActionOf still maps Escape to Cancel; the held query alone skips it. Keypad 0 below shows that
  // Cancel's other keys do count.
  held = {VK_ESCAPE};
  EXPECT_FALSE(b.KeysHeld(kActionCancel, Held));
  held = {VK_NUMPAD0};
  EXPECT_TRUE(b.KeysHeld(kActionCancel, Held));
  held.clear();
  // The buttons come as a mask with one bit per button number, not as codes offset by kKeyPadBase.
  EXPECT_TRUE(b.ButtonsHeld(kActionConfirm, 1u << kPadX));
  EXPECT_FALSE(b.ButtonsHeld(kActionConfirm, 1u << kPadB));
}

TEST(KeyBindings, BindingMovesAKeyFromAnotherAction) {
  KeyBindings b;
  // Bind returns the action that lost the key, or -1 when no other action had it.
  EXPECT_EQ(b.Bind(kActionHint, 'Z'), kActionUndo);
  EXPECT_EQ(b.ActionOf('Z'), kActionHint);
  // Undo's remaining keys keep their order, while Hint's new key goes in front of H.
  EXPECT_EQ(b.Keys(kActionUndo), (std::vector<int32_t>{VK_BACK, 'U'}));
  EXPECT_EQ(b.Keys(kActionHint), (std::vector<int32_t>{'Z', 'H'}));
  // Again on the same action: nothing moves, it goes to the front.
  EXPECT_EQ(b.Bind(kActionHint, 'H'), -1);
  EXPECT_EQ(b.Keys(kActionHint), (std::vector<int32_t>{'H', 'Z'}));
  // Buttons bind among buttons; a list keeps the newest few.
  EXPECT_EQ(b.Bind(kActionUndo, PadCode(kPadStart)), kActionCancel);
  // Redo starts with Y, so four binds would make 4, 3, 2, 1, Y. The list stops at four and the
  // oldest drops off the end.
  for (int32_t k : std::initializer_list<int32_t>{'1', '2', '3', '4'}) b.Bind(kActionRedo, k);
  EXPECT_EQ(b.Keys(kActionRedo), (std::vector<int32_t>{'4', '3', '2', '1'}));
  // kActionCount is one past the last action: Bind refuses it and Q stays without an action.
  EXPECT_EQ(b.Bind(kActionCount, 'Q'), -1);
  EXPECT_EQ(b.ActionOf('Q'), -1);
}

TEST(KeyBindings, ListsOfNames) {
  struct Case {
    const char* text;
    bool buttons;
    std::vector<int32_t> codes;
    std::vector<std::string> ignored;
  };
  // Names are trimmed and matched in either case, and empty entries are skipped without a report.
  // A repeated name is reported as ignored, like an unknown one. The flag picks the set of names:
  // "a" is pad button A in a button list, and "Return" is unknown there.
  const Case cases[] = {
      {"Up, Keypad 8, W", false, {VK_UP, VK_NUMPAD8, 'W'}, {}},
      {"  Backspace ,z,, Nonsense ,Z", false, {VK_BACK, 'Z'}, {"Nonsense", "Z"}},
      {"", false, {}, {}},
      {"Alt+Return, Comma", false, {VK_RETURN | kKeyModAlt, 0xBC}, {}},
      {"a, x, dpup, jump", true, {PadCode(kPadA), PadCode(kPadX), PadCode(kPadDpadUp)}, {"jump"}},
      {"Return", true, {}, {"Return"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> ignored;
    EXPECT_EQ(ParseBindingList(c.text, c.buttons, &ignored), c.codes);
    EXPECT_EQ(ignored, c.ignored);
  }
  EXPECT_EQ(FormatBindingList({VK_UP, VK_NUMPAD8, 'W', VK_RETURN | kKeyModAlt, 0xBC}),
            "Up, Keypad 8, W, Alt+Return, Comma");
  EXPECT_EQ(FormatBindingList({PadCode(kPadLeftShoulder), PadCode(kPadDpadDown)}), "leftshoulder, dpdown");
  // What is written reads back the same, for every default.
  for (int32_t a = 0; a < kActionCount; ++a) {
    // The vectors compare in order, so a default list must keep its sequence as well as its
    // members. The report of ignored names is optional, hence nullptr.
    EXPECT_EQ(ParseBindingList(FormatBindingList(DefaultKeys(a)), false, nullptr), DefaultKeys(a));
    EXPECT_EQ(ParseBindingList(FormatBindingList(DefaultButtons(a)), true, nullptr), DefaultButtons(a));
  }
  EXPECT_EQ(ActionFromName("fullscreen"), kActionFullscreen);
  EXPECT_EQ(ActionFromName("Jump"), -1);
}

// The README's controls table is the defaults, action by action.
TEST(KeyBindings, ReadmeTableIsTheDefaults) {
  std::ifstream in(std::string(VATT_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(in.good());
  std::string line;
  // Without the marker the loop runs to the end of the file and leaves the stream failed, which
  // the next check reports.
  while (std::getline(in, line) && line.find("<!-- The key binding defaults") == std::string::npos) {}
  ASSERT_TRUE(in.good()) << "no controls table";
  std::getline(in, line);  // heading
  std::getline(in, line);  // rule
  const int32_t english = FindLanguage("en");
  int32_t rows = 0;
  while (std::getline(in, line) && !line.empty() && line[0] == '|') {
    std::vector<std::string> cells;
    // Dropping the leading bar keeps the first cell from being empty, so cells[0] is the action's
    // name.
    std::stringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) {
      while (!cell.empty() && cell.front() == ' ') cell.erase(cell.begin());
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      cells.push_back(cell);
    }
    ASSERT_GE(cells.size(), 3u) << line;
    const int32_t action = ActionFromName(cells[0]);
    ASSERT_EQ(action, rows) << line;  // every action, in order
    EXPECT_EQ(cells[1], FormatBindingList(DefaultKeys(action))) << line;
    std::string buttons;
    for (int32_t code : DefaultButtons(action)) {
      if (!buttons.empty()) buttons += ", ";
      // The table shows the English labels of the buttons, not the names FormatBindingList writes,
      // so each is looked up by its "pad." id.
      buttons += TextIn(english, ("pad." + PlatformPadButtonName(code)).c_str());
    }
    EXPECT_EQ(cells[2], buttons) << line;
    ++rows;
  }
  // The check on each row cannot notice rows missing from the end of the table; this count does.
  EXPECT_EQ(rows, kActionCount);
}
