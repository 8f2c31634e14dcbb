#include "game/settings.h"

#include <algorithm>

#include "text/text_catalogue.h"

namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

GameSettings ReadSettings(const SettingsStore& store, const std::string& defaultSaveDir, int32_t defaultMaxStage) {
  GameSettings s;
  s.sound.sasamiMode = store.GetInt("system", "sasamimode", 3);
  s.sasamiInter = store.GetInt("system", "sasamiinter", 10);
  s.scroll = store.GetInt("system", "scroll", 0);
  s.sound.bgmMode = store.GetInt("System", "BGMMode", 2);
  s.sound.bgm = store.GetInt("System", "BGM", 1);
  s.sound.effect = store.GetInt("System", "Effect", 1);
  s.sound.bgmVol = store.GetInt("System", "BGM_Vol", 8);
  s.sound.effectVol = store.GetInt("System", "Effect_Vol", 8);
  s.maxStage = store.GetInt("System", "maxstage", defaultMaxStage);
  s.saveDir = store.GetString("System", "SaveDir", defaultSaveDir);
  s.clear = store.GetInt("System", "Clear", 0);
  s.map = store.GetInt("System", "map", 0);
  s.integerScale = store.GetInt("System", "IntegerScale", -1);
  s.stackedWindows = store.GetInt("System", "StackedWindows", 1) != 0 ? 1 : 0;
  // Play, read only: a new section is never written, so the file stays as
  // the player has it.
  s.inputBuffer = store.GetInt("Play", "InputBuffer", 1) != 0 ? 1 : 0;
  s.resultBanner = store.GetInt("Play", "ResultBanner", 1) != 0 ? 1 : 0;
  s.tips = store.GetInt("Play", "Tips", 1) != 0 ? 1 : 0;
  // Anything but a plain 1 (a typing slip, a palette this game lacks) is the
  // sets' own colours.
  s.palette = store.GetString("System", "Palette", "0") == "1" ? 1 : 0;
  s.mouse = store.GetInt("Play", "Mouse", 1) != 0 ? 1 : 0;

  // Hand-edited values are brought onto the grid the settings screen offers,
  // so every screen starts from a value it knows.
  s.sound.sasamiMode = Clamp(s.sound.sasamiMode, -1, 3);
  s.sasamiInter = Clamp(s.sasamiInter, 2, 16);
  if (s.sasamiInter % 2 != 0) s.sasamiInter -= 1;
  s.scroll = Clamp(s.scroll, 0, 6);
  if (s.sound.bgmMode != 0) s.sound.bgmMode = 2;  // 1 (and anything unknown) streams WAV
  s.sound.bgm = s.sound.bgm != 0 ? 1 : 0;
  s.sound.effect = s.sound.effect != 0 ? 1 : 0;
  s.sound.bgmVol = Clamp(s.sound.bgmVol, 1, 8);
  s.sound.effectVol = Clamp(s.sound.effectVol, 1, 8);
  // 0 ends the game at once; otherwise the per-stage tables hold stages up
  // to 999.
  if (s.maxStage < 0) s.maxStage = 0;
  if (s.maxStage > 999) s.maxStage = 999;
  if (s.saveDir.empty()) s.saveDir = defaultSaveDir;
  // The game runs inside its data folder, so a relative folder is taken from
  // where the person who wrote it was looking: beside the settings file.
  if (!s.saveDir.empty() && s.saveDir[0] != '/' && !store.Path().empty()) {
    const size_t slash = store.Path().find_last_of('/');
    s.saveDir = (slash == std::string::npos ? std::string(".") : store.Path().substr(0, slash)) + "/" + s.saveDir;
  }
  s.clear = s.clear == 1 ? 1 : 0;
  if (store.Has("System", "IntegerScale")) s.integerScale = s.integerScale != 0 ? 1 : 0;
  return s;
}

void WriteSettings(SettingsStore& store, const GameSettings& v) {
  store.SetInt("system", "sasamimode", v.sound.sasamiMode);
  store.SetInt("system", "sasamiinter", v.sasamiInter);
  store.SetInt("system", "scroll", v.scroll);
  store.SetInt("System", "BGMMode", v.sound.bgmMode);
  store.SetInt("System", "BGM", v.sound.bgm);
  store.SetInt("System", "Effect", v.sound.effect);
  store.SetInt("System", "BGM_Vol", v.sound.bgmVol);
  store.SetInt("System", "Effect_Vol", v.sound.effectVol);
  if (v.clear == 1) store.SetInt("System", "Clear", 1);
}

void WritePalette(SettingsStore& store, int32_t palette, bool chosen) {
  if (chosen) store.SetInt("System", "Palette", palette == 1 ? 1 : 0);
}

int32_t ReadLanguage(const SettingsStore& store, const char* (*getenv)(const char* name), std::string* note) {
  note->clear();
  const std::string code = store.GetString("System", "Language", "");
  if (!code.empty()) {
    const int32_t index = FindLanguage(code);
    if (index >= 0) return index;
    *note = "Language=" + code + " (no such language)";
  }
  const int32_t index = FindLanguage(LanguageFromLocale(getenv));
  return index >= 0 ? index : 0;
}

void WriteLanguage(SettingsStore& store, int32_t language, bool chosen) {
  if (!chosen && !store.Has("System", "Language")) return;
  // A value no catalogue has stays as the player wrote it until they choose.
  if (!chosen && FindLanguage(store.GetString("System", "Language", "")) < 0) return;
  store.SetString("System", "Language", LanguageCode(language));
}

namespace {

// One section of bindings: keys (buttons false) or controller buttons.
void ReadBindingSection(const SettingsStore& store, bool buttons, KeyBindings* bindings,
                        std::vector<std::string>* notes) {
  const char* section = buttons ? "Buttons" : "Keys";
  const auto defaults = [buttons](int32_t a) { return buttons ? DefaultButtons(a) : DefaultKeys(a); };
  const auto holds = [](const std::vector<int32_t>& list, int32_t code) {
    return std::find(list.begin(), list.end(), code) != list.end();
  };
  std::vector<int32_t> lists[kActionCount];
  bool named[kActionCount] = {};
  // What the player wrote comes first: the first action to name a key keeps it.
  std::vector<int32_t> taken;
  for (int32_t a = 0; a < kActionCount; ++a) {
    named[a] = store.Has(section, ActionName(a));
    if (!named[a]) continue;
    std::vector<std::string> ignored;
    for (int32_t code : ParseBindingList(store.GetString(section, ActionName(a), ""), buttons, &ignored)) {
      if (holds(taken, code)) {
        ignored.push_back(BindingName(code) + " (bound twice)");
        continue;
      }
      lists[a].push_back(code);
      taken.push_back(code);
    }
    for (const std::string& i : ignored) notes->push_back(std::string(section) + " " + ActionName(a) + ": " + i);
  }
  // Actions the file does not name keep their defaults, but not a key the
  // player gave to another action.
  for (int32_t a = 0; a < kActionCount; ++a) {
    if (named[a]) continue;
    for (int32_t code : defaults(a))
      if (!holds(taken, code)) lists[a].push_back(code);
  }
  for (int32_t a = 0; a < kActionCount; ++a)
    if (!named[a]) taken.insert(taken.end(), lists[a].begin(), lists[a].end());
  // An action the file left with nothing falls back on its defaults.
  for (int32_t a = 0; a < kActionCount; ++a) {
    if (!named[a] || !lists[a].empty()) continue;
    for (int32_t code : defaults(a))
      if (!holds(taken, code)) lists[a].push_back(code);
    taken.insert(taken.end(), lists[a].begin(), lists[a].end());
    // (An action whose defaults other actions hold stays without: that is
    // where the player put them.)
    if (!lists[a].empty()) notes->push_back(std::string(section) + " " + ActionName(a) + ": none given, defaults kept");
  }
  // The menus cannot be left without a way to move, confirm and cancel: such
  // an action takes its defaults back from whatever holds them.
  // (Taking back can empty another such action, whose own defaults then
  // come back in the next pass; the defaults of these actions never share a
  // key, so two passes settle it.)
  for (int32_t pass = 0; pass < 2 * (kActionCancel + 1) && !buttons; ++pass) {
    const int32_t a = pass % (kActionCancel + 1);
    if (!lists[a].empty()) continue;
    lists[a] = defaults(a);
    for (int32_t other = 0; other < kActionCount; ++other) {
      if (other == a) continue;
      for (int32_t code : lists[a]) {
        auto& o = lists[other];
        if (!holds(o, code)) continue;
        o.erase(std::remove(o.begin(), o.end(), code), o.end());
        notes->push_back(std::string(section) + " " + ActionName(other) + ": " + BindingName(code) + " given back to " +
                         ActionName(a));
      }
    }
  }
  for (int32_t a = 0; a < kActionCount; ++a) {
    if (buttons) {
      bindings->SetButtons(a, lists[a]);
    } else {
      bindings->SetKeys(a, lists[a]);
    }
  }
}

}  // namespace

void ReadBindings(const SettingsStore& store, KeyBindings* bindings, std::vector<std::string>* notes) {
  notes->clear();
  ReadBindingSection(store, false, bindings, notes);
  ReadBindingSection(store, true, bindings, notes);
}

void WriteBindings(SettingsStore& store, const KeyBindings& now, const KeyBindings& asRead) {
  for (int32_t a = 0; a < kActionCount; ++a) {
    if (now.Keys(a) != asRead.Keys(a)) store.SetString("Keys", ActionName(a), FormatBindingList(now.Keys(a)));
    if (now.Buttons(a) != asRead.Buttons(a))
      store.SetString("Buttons", ActionName(a), FormatBindingList(now.Buttons(a)));
  }
}
