#include "input/key_bindings.h"

#include <strings.h>

#include <algorithm>

#include "platform/joystick_source.h"
#include "platform/platform.h"

KeyBindings gKeyBindings;

namespace {

const char* const kActionNames[kActionCount] = {"Up",   "Down",    "Left", "Right", "Confirm",    "Cancel", "Undo",
                                                "Redo", "Restart", "Hint", "Help",  "Fullscreen", "Look"};
constexpr int32_t kKeyTab = 0x09;

constexpr int32_t Key(int32_t vk) { return vk; }
constexpr int32_t Pad(int32_t button) { return kKeyPadBase + button; }

bool ValidAction(int32_t action) { return action >= 0 && action < kActionCount; }

bool KeyMatches(int32_t pressed, int32_t bound) {
  if ((pressed & kKeyCodeMask) != (bound & kKeyCodeMask)) return false;
  constexpr int32_t kStrict = kKeyModAlt | kKeyModCtrl;
  if ((pressed & kStrict) != (bound & kStrict)) return false;
  return (bound & kKeyModShift) == 0 || (pressed & kKeyModShift) != 0;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

}  // namespace

const char* ActionName(int32_t action) { return ValidAction(action) ? kActionNames[action] : ""; }

int32_t ActionFromName(const std::string& name) {
  for (int32_t a = 0; a < kActionCount; ++a)
    if (strcasecmp(name.c_str(), kActionNames[a]) == 0) return a;
  return -1;
}

std::vector<int32_t> DefaultKeys(int32_t action) {
  switch (action) {
    case kActionUp: return {Key(VK_UP), Key(VK_NUMPAD8), Key('W')};
    case kActionDown: return {Key(VK_DOWN), Key(VK_NUMPAD2), Key('S')};
    case kActionLeft: return {Key(VK_LEFT), Key(VK_NUMPAD4), Key('A')};
    case kActionRight: return {Key(VK_RIGHT), Key(VK_NUMPAD6), Key('D')};
    case kActionConfirm: return {Key(VK_RETURN), Key(VK_SPACE), PlatformKeyFromName("Keypad Enter")};
    case kActionCancel: return {Key(VK_ESCAPE), Key(VK_NUMPAD0)};
    case kActionUndo: return {Key(VK_BACK), Key('Z'), Key('U')};
    case kActionRedo: return {Key('Y')};
    case kActionRestart: return {Key('R')};
    case kActionHint: return {Key('H')};
    case kActionHelp: return {Key(VK_F1)};
    case kActionFullscreen: return {Key(VK_RETURN) | kKeyModAlt};
    case kActionLook: return {Key(kKeyTab)};
    default: return {};
  }
}

std::vector<int32_t> DefaultButtons(int32_t action) {
  switch (action) {
    case kActionUp: return {Pad(kPadDpadUp)};
    case kActionDown: return {Pad(kPadDpadDown)};
    case kActionLeft: return {Pad(kPadDpadLeft)};
    case kActionRight: return {Pad(kPadDpadRight)};
    case kActionConfirm: return {Pad(kPadA), Pad(kPadX)};
    case kActionCancel: return {Pad(kPadB), Pad(kPadY), Pad(kPadStart)};
    case kActionUndo: return {Pad(kPadLeftShoulder)};
    case kActionRedo: return {Pad(kPadRightShoulder)};
    case kActionRestart: return {Pad(kPadBack)};
    case kActionHint: return {Pad(kPadRightStick)};
    case kActionHelp: return {Pad(kPadLeftStick)};
    default: return {};
  }
}

bool IsPadCode(int32_t code) {
  const int32_t base = code & kKeyCodeMask;
  return base >= kKeyPadBase && base < kKeyPadBase + kPadButtonCount;
}

std::string BindingName(int32_t code) {
  if (IsPadCode(code)) return PlatformPadButtonName(code);
  std::string name = PlatformKeyName(code);
  // A comma would end the item in a list of names.
  if (!name.empty() && name.back() == ',') name.replace(name.size() - 1, 1, "Comma");
  return name;
}

void KeyBindings::SetDefaults() {
  for (int32_t a = 0; a < kActionCount; ++a) {
    keys_[a] = DefaultKeys(a);
    buttons_[a] = DefaultButtons(a);
  }
}

const std::vector<int32_t>& KeyBindings::Keys(int32_t action) const {
  static const std::vector<int32_t> none;
  return ValidAction(action) ? keys_[action] : none;
}

const std::vector<int32_t>& KeyBindings::Buttons(int32_t action) const {
  static const std::vector<int32_t> none;
  return ValidAction(action) ? buttons_[action] : none;
}

void KeyBindings::SetKeys(int32_t action, const std::vector<int32_t>& keys) {
  if (ValidAction(action)) keys_[action] = keys;
}

void KeyBindings::SetButtons(int32_t action, const std::vector<int32_t>& buttons) {
  if (ValidAction(action)) buttons_[action] = buttons;
}

bool KeyBindings::Is(int32_t key, int32_t action) const {
  if (!ValidAction(action) || key == 0) return false;
  key &= ~kKeyRepeat;
  const int32_t base = key & kKeyCodeMask;
  if (base >= kKeyStickBase && base < kKeyStickBase + 4) {
    static const int32_t stickActions[4] = {kActionUp, kActionDown, kActionLeft, kActionRight};
    return stickActions[base - kKeyStickBase] == action;
  }
  if (IsPadCode(key))
    return std::find(buttons_[action].begin(), buttons_[action].end(), base) != buttons_[action].end();
  for (int32_t bound : keys_[action])
    if (KeyMatches(key, bound)) return true;
  return false;
}

int32_t KeyBindings::ActionOf(int32_t key) const {
  for (int32_t a = 0; a < kActionCount; ++a)
    if (Is(key, a)) return a;
  return -1;
}

bool KeyBindings::KeysHeld(int32_t action, bool (*keyHeld)(int32_t code)) const {
  if (!ValidAction(action)) return false;
  for (int32_t bound : keys_[action]) {
    const int32_t base = bound & kKeyCodeMask;
    if (base == VK_ESCAPE || !keyHeld(base)) continue;
    if ((bound & kKeyModShift) && !keyHeld(VK_LSHIFT) && !keyHeld(VK_RSHIFT)) continue;
    if ((bound & kKeyModCtrl) && !keyHeld(VK_LCONTROL) && !keyHeld(VK_RCONTROL)) continue;
    if ((bound & kKeyModAlt) && !keyHeld(VK_LMENU) && !keyHeld(VK_RMENU)) continue;
    return true;
  }
  return false;
}

bool KeyBindings::ButtonsHeld(int32_t action, uint32_t padBits) const {
  if (!ValidAction(action)) return false;
  for (int32_t bound : buttons_[action]) {
    const int32_t n = (bound & kKeyCodeMask) - kKeyPadBase;
    if (n >= 0 && n < kPadButtonCount && (padBits & (1u << n)) != 0) return true;
  }
  return false;
}

int32_t KeyBindings::Bind(int32_t action, int32_t code) {
  if (!ValidAction(action) || code == 0) return -1;
  code &= ~kKeyRepeat;
  const bool pad = IsPadCode(code);
  if (pad) code &= kKeyCodeMask;
  int32_t takenFrom = -1;
  for (int32_t a = 0; a < kActionCount; ++a) {
    std::vector<int32_t>& list = pad ? buttons_[a] : keys_[a];
    const auto end = std::remove(list.begin(), list.end(), code);
    if (end != list.end()) {
      list.erase(end, list.end());
      if (a != action) takenFrom = a;
    }
  }
  std::vector<int32_t>& list = pad ? buttons_[action] : keys_[action];
  list.insert(list.begin(), code);
  if (list.size() > kMaxPerAction) list.resize(kMaxPerAction);
  return takenFrom;
}

std::vector<int32_t> ParseBindingList(const std::string& text, bool buttons, std::vector<std::string>* ignored) {
  std::vector<int32_t> codes;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string item = Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!item.empty()) {
      int32_t code = 0;
      code = buttons ? PlatformPadButtonFromName(item) : PlatformKeyFromName(item);
      if (code == 0 || std::find(codes.begin(), codes.end(), code) != codes.end()) {
        if (ignored) ignored->push_back(item);
      } else {
        codes.push_back(code);
      }
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return codes;
}

std::string SettingName(int32_t code) {
  std::string name = BindingName(code);
  const bool buttons = IsPadCode(code);
  if (name.empty() || ParseBindingList(name, buttons, nullptr) == std::vector<int32_t>{code}) return name;
  // A name that reads back as another key, or as none ("Keypad ," would be
  // cut at its comma), would lose the binding at the next start.
  return buttons ? std::string() : PlatformKeyScancodeName(code);
}

std::string FormatBindingList(const std::vector<int32_t>& codes) {
  std::string text;
  for (int32_t code : codes) {
    const std::string name = SettingName(code);
    if (name.empty()) continue;
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}
