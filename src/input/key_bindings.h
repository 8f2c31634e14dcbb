// What the player's keys and controller buttons mean: each action of the game
// with the keys and buttons bound to it. Menus and play ask these questions
// instead of naming keys, so that a player's own bindings work everywhere.
//
// Keys are key codes (platform/platform.h), with modifiers where a binding
// names them ("Alt+Return"); buttons are controller codes (kKeyPadBase + n).
// The left stick always means the four directions, the right stick always
// looks around the stage.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum Action : int32_t {
  kActionUp = 0,
  kActionDown,
  kActionLeft,
  kActionRight,
  kActionConfirm,
  kActionCancel,
  kActionUndo,
  kActionRedo,
  kActionRestart,
  kActionHint,
  kActionHelp,
  kActionFullscreen,
  kActionLook,
  kActionCount
};

// The action's name as the settings file spells it ("Up", "Confirm", ...);
// "" for none.
const char* ActionName(int32_t action);
// The action of a name (without regard to case), or -1.
int32_t ActionFromName(const std::string& name);

// The keys and buttons an action has when the player has bound nothing.
std::vector<int32_t> DefaultKeys(int32_t action);
std::vector<int32_t> DefaultButtons(int32_t action);

class KeyBindings {
 public:
  KeyBindings() { SetDefaults(); }
  void SetDefaults();

  const std::vector<int32_t>& Keys(int32_t action) const;
  const std::vector<int32_t>& Buttons(int32_t action) const;
  void SetKeys(int32_t action, const std::vector<int32_t>& keys);
  void SetButtons(int32_t action, const std::vector<int32_t>& buttons);

  // Whether a key read's result (a keyboard key-down with its modifiers, a
  // controller button or a stick direction) stands for the action. A binding
  // without Alt or Ctrl does not match a key pressed with them (Alt+Return is
  // not Return); Shift matters only where a binding names it.
  bool Is(int32_t key, int32_t action) const;
  // The action a key read's result stands for, first in action order; -1
  // for none.
  int32_t ActionOf(int32_t key) const;
  // Whether one of the action's keys is held, by a key-state query (codes
  // without modifiers; a binding's modifiers must be held too). Escape is
  // left out of the held read: it reaches the game only as a key press.
  bool KeysHeld(int32_t action, bool (*keyHeld)(int32_t code)) const;
  // Whether one of the action's buttons is down in a controller's button
  // bits (bit n for button n).
  bool ButtonsHeld(int32_t action, uint32_t padBits) const;

  // Binds a key or a button (told by its code) to the action, taking it from
  // any other action that had it. Returns the action it was taken from, or
  // -1. An action's list never grows past kMaxPerAction: the oldest goes.
  int32_t Bind(int32_t action, int32_t code);
  static constexpr size_t kMaxPerAction = 4;

 private:
  std::array<std::vector<int32_t>, kActionCount> keys_;
  std::array<std::vector<int32_t>, kActionCount> buttons_;
};

// Whether a code is a controller button (else a keyboard key).
bool IsPadCode(int32_t code);
// The name of a key or button code as the player reads it.
std::string BindingName(int32_t code);
// The name the settings file keeps for it: BindingName's, unless that would
// read back as another key or none ("scancode:N" then); "" for no key.
std::string SettingName(int32_t code);

// A list of key (or, with buttons, button) names separated by commas, as in
// the settings file ("Up, Keypad 8, W"). Names no key has, repeats within the
// list and empty items are left out and named in ignored.
std::vector<int32_t> ParseBindingList(const std::string& text, bool buttons, std::vector<std::string>* ignored);
std::string FormatBindingList(const std::vector<int32_t>& codes);

// The bindings in force.
extern KeyBindings gKeyBindings;
inline bool KeyIsAction(int32_t key, int32_t action) { return gKeyBindings.Is(key, action); }
