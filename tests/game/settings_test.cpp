#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../temp_folder.h"
#include "game/settings.h"
#include "platform/joystick_source.h"
#include "platform/platform.h"
#include "text/text_catalogue.h"

namespace {

std::string Write(const std::string& name, const std::string& text) {
  const auto dir = testtemp::SuiteFolder("vatt-app");
  std::string path = (dir / name).string();
  std::ofstream(path) << text;
  return path;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(GameSettings, EmptyProfileGivesTheDefaultsAndWritesEightValues) {
  const std::string path = Write("empty.ini", "");
  SettingsStore store;
  ASSERT_EQ(store.Load(path), 1);
  const GameSettings s = ReadSettings(store, "/saves");
  EXPECT_EQ(s.sound.sasamiMode, 3);
  EXPECT_EQ(s.sasamiInter, 10);
  EXPECT_EQ(s.scroll, 0);
  EXPECT_EQ(s.sound.bgmMode, 2);
  EXPECT_EQ(s.sound.bgm, 1);
  EXPECT_EQ(s.sound.effect, 1);
  EXPECT_EQ(s.sound.bgmVol, 8);
  EXPECT_EQ(s.sound.effectVol, 8);
  EXPECT_EQ(s.maxStage, 10);
  EXPECT_EQ(s.saveDir, "/saves");
  EXPECT_EQ(s.clear, 0);
  EXPECT_EQ(s.map, 0);
  WriteSettings(store, s);
  ASSERT_EQ(store.Save(), 1);
  EXPECT_EQ(ReadAll(path),
            "[system]\nsasamimode=3\nsasamiinter=10\nscroll=0\nBGMMode=2\nBGM=1\nEffect=1\nBGM_Vol=8\n"
            "Effect_Vol=8\n");
}

TEST(GameSettings, ClearSurvivesAndUnwrittenKeysStayAsTheyWere) {
  const std::string path =
      Write("kept.ini", "[System]\nClear=1\nmaxstage=4\nSaveDir=/elsewhere\nmap=1\n[system]\nscroll=3\n");
  SettingsStore store;
  ASSERT_EQ(store.Load(path), 1);
  GameSettings s = ReadSettings(store, "/saves");
  EXPECT_EQ(s.clear, 1);
  EXPECT_EQ(s.maxStage, 4);
  EXPECT_EQ(s.saveDir, "/elsewhere");
  EXPECT_EQ(s.map, 1);
  s.maxStage = 7;  // never written back
  s.map = 0;
  WriteSettings(store, s);
  ASSERT_EQ(store.Save(), 1);
  const std::string text = ReadAll(path);
  EXPECT_NE(text.find("Clear=1"), std::string::npos);
  EXPECT_NE(text.find("maxstage=4"), std::string::npos);
  EXPECT_NE(text.find("map=1"), std::string::npos);
  EXPECT_NE(text.find("scroll=3"), std::string::npos);
}

TEST(GameSettings, MaxStageDefaultsToTheDataSetAndAHandSetValueWins) {
  SettingsStore store;
  store.Load(Write("nomax.ini", "[System]\nBGM=1\n"));
  EXPECT_EQ(ReadSettings(store, "/s", 30).maxStage, 30);
  store.Load(Write("max.ini", "[System]\nmaxstage=12\n"));
  EXPECT_EQ(ReadSettings(store, "/s", 30).maxStage, 12);
}

TEST(GameSettings, ClearZeroIsNeverWritten) {
  const std::string path = Write("noclear.ini", "");
  SettingsStore store;
  store.Load(path);
  WriteSettings(store, ReadSettings(store, "/s"));
  store.Save();
  EXPECT_EQ(ReadAll(path).find("Clear"), std::string::npos);
}

TEST(GameSettings, HandEditedValuesAreBroughtIntoRange) {
  struct Case {
    const char* line;
    int32_t GameSettings::*field;  // or, for the sound's, soundField
    int32_t expected;
    int32_t SoundSettings::*soundField = nullptr;
  } cases[] = {
      {"[system]\nsasamiinter=7", &GameSettings::sasamiInter, 6},
      {"[system]\nsasamiinter=1", &GameSettings::sasamiInter, 2},
      {"[system]\nsasamiinter=40", &GameSettings::sasamiInter, 16},
      {"[system]\nscroll=9", &GameSettings::scroll, 6},
      {"[system]\nscroll=-2", &GameSettings::scroll, 0},
      {"[System]\nBGM_Vol=0", nullptr, 1, &SoundSettings::bgmVol},
      {"[System]\nEffect_Vol=12", nullptr, 8, &SoundSettings::effectVol},
      {"[system]\nsasamimode=-5", nullptr, -1, &SoundSettings::sasamiMode},
      {"[system]\nsasamimode=4", nullptr, 3, &SoundSettings::sasamiMode},
      {"[System]\nBGMMode=1", nullptr, 2, &SoundSettings::bgmMode},
      {"[System]\nBGMMode=0", nullptr, 0, &SoundSettings::bgmMode},
      {"[System]\nmaxstage=0", &GameSettings::maxStage, 0},
      {"[System]\nmaxstage=5000", &GameSettings::maxStage, 999},
      {"[System]\nIntegerScale=0", &GameSettings::integerScale, 0},
      {"[System]\nIntegerScale=7", &GameSettings::integerScale, 1},
      {"[System]\nmap=1", &GameSettings::integerScale, -1},  // absent: readable whole multiples
      {"[System]\nPalette=1", &GameSettings::palette, 1},
      {"[System]\nPalette=0", &GameSettings::palette, 0},
      {"[System]\nPalette=2", &GameSettings::palette, 0},
      {"[System]\nPalette=-1", &GameSettings::palette, 0},
      {"[System]\nPalette=1x", &GameSettings::palette, 0},
      {"[System]\nPalette=", &GameSettings::palette, 0},
      {"[System]\nBGM=1", &GameSettings::tips, 1},
      {"[Play]\nTips=0", &GameSettings::tips, 0},
      {"[Play]\nTips=5", &GameSettings::tips, 1},
  };
  for (const Case& c : cases) {
    SettingsStore store;
    ASSERT_EQ(store.Load(Write("range.ini", std::string(c.line) + "\n")), 1) << c.line;
    const GameSettings read = ReadSettings(store, "/s");
    EXPECT_EQ(c.soundField != nullptr ? read.sound.*c.soundField : read.*c.field, c.expected) << c.line;
  }
}

// One line the reader did not understand used to put the game on its defaults
// and make the save at exit drop "Clear", "map", "maxstage", "SaveDir" and
// every comment, so that the records seemed to vanish with "SaveDir".
// A palette value the game cannot read stays in the file as the player wrote
// it until they choose one on the settings screen.
TEST(GameSettings, PaletteIsWrittenOnlyOnceChosen) {
  const std::string path = Write("palette.ini", "[System]\nPalette=blue\n");
  SettingsStore store;
  ASSERT_EQ(store.Load(path), 1);
  GameSettings s = ReadSettings(store, "/s");
  EXPECT_EQ(s.palette, 0);
  WriteSettings(store, s);
  WritePalette(store, s.palette, false);
  ASSERT_EQ(store.Save(), 1);
  EXPECT_NE(ReadAll(path).find("Palette=blue"), std::string::npos);
  WritePalette(store, 1, true);
  ASSERT_EQ(store.Save(), 1);
  EXPECT_NE(ReadAll(path).find("Palette=1"), std::string::npos);
  EXPECT_EQ(ReadAll(path).find("blue"), std::string::npos);
  SettingsStore again;
  ASSERT_EQ(again.Load(path), 1);
  EXPECT_EQ(ReadSettings(again, "/s").palette, 1);
}

TEST(GameSettings, BadLineKeepsClearMapMaxstageSaveDirAndComments) {
  const std::string text =
      "\xEF\xBB\xBF; my settings\r\n"
      "[System] ; by hand\r\n"
      "Clear = 1\r\n"
      "map=1\r\n"
      "maxstage=12\r\n"
      "SaveDir=/home/p/vatt saves\r\n"
      "oops no equals sign\r\n"
      "[system]\r\n"
      "scroll=2\r\n";
  const std::string path = Write("badline.ini", text);
  SettingsStore store;
  ASSERT_EQ(store.Load(path), 1);
  GameSettings s = ReadSettings(store, "/saves");
  EXPECT_EQ(s.clear, 1);
  EXPECT_EQ(s.map, 1);
  EXPECT_EQ(s.maxStage, 12);
  EXPECT_EQ(s.saveDir, "/home/p/vatt saves");
  EXPECT_EQ(s.scroll, 2);
  s.scroll = 3;
  WriteSettings(store, s);
  ASSERT_EQ(store.Save(), 1);
  EXPECT_EQ(ReadAll(path),
            "\xEF\xBB\xBF; my settings\r\n"
            "[System] ; by hand\r\n"
            "Clear = 1\r\n"
            "map=1\r\n"
            "maxstage=12\r\n"
            "SaveDir=/home/p/vatt saves\r\n"
            "oops no equals sign\r\n"
            "[system]\r\n"
            "scroll=3\r\n"
            "sasamimode=3\r\n"
            "sasamiinter=10\r\n"
            "BGMMode=2\r\n"
            "BGM=1\r\n"
            "Effect=1\r\n"
            "BGM_Vol=8\r\n"
            "Effect_Vol=8\r\n");
}

// The game works inside its data folder, so a relative "SaveDir" used to land
// there, and the records seemed to vanish.
TEST(GameSettings, RelativeSaveDirIsBesideTheSettingsFile) {
  const std::string path = Write("relative.ini", "[System]\nSaveDir=saves/mine\n");
  SettingsStore store;
  ASSERT_EQ(store.Load(path), 1);
  const std::string folder = std::filesystem::path(path).parent_path().string();
  EXPECT_EQ(ReadSettings(store, "/default").saveDir, folder + "/saves/mine");
  SettingsStore absolute;
  ASSERT_EQ(absolute.Load(Write("absolute.ini", "[System]\nSaveDir=/srv/saves\n")), 1);
  EXPECT_EQ(ReadSettings(absolute, "/default").saveDir, "/srv/saves");
}

namespace {

const char* NoLocale(const char*) { return nullptr; }
const char* JapaneseLocale(const char* name) { return std::string(name) == "LANG" ? "ja_JP.UTF-8" : nullptr; }

}  // namespace

TEST(LanguageSetting, FromTheFileElseTheLocale) {
  struct Case {
    const char* file;
    const char* (*getenv)(const char*);
    const char* language;
    bool note;
  };
  const Case cases[] = {
      {"", NoLocale, "en", false},
      {"", JapaneseLocale, "ja", false},
      {"[System]\nLanguage=ja\n", NoLocale, "ja", false},
      {"[system]\nlanguage=EN\n", JapaneseLocale, "en", false},
      {"[System]\nLanguage=tlh\n", JapaneseLocale, "ja", true},
      {"[System]\nLanguage=\n", NoLocale, "en", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SettingsStore store;
    store.LoadText(c.file);
    std::string note;
    EXPECT_EQ(LanguageCode(ReadLanguage(store, c.getenv, &note)), c.language);
    EXPECT_EQ(!note.empty(), c.note);
  }
}

TEST(LanguageSetting, WrittenOnlyWhenChosenOrAlreadyThere) {
  const int32_t en = FindLanguage("en");
  struct Case {
    const char* file;
    bool chosen;
    const char* written;  // nullptr: no Language line
  };
  const Case cases[] = {
      {"[System]\nBGM=1\n", false, nullptr},
      {"[System]\nBGM=1\n", true, "en"},
      {"[System]\nLanguage=ja\n", false, "en"},
      {"[System]\nLanguage=tlh\n", false, "tlh"},  // kept as the player wrote it
      {"[System]\nLanguage=tlh\n", true, "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SettingsStore store;
    store.LoadText(c.file);
    WriteLanguage(store, en, c.chosen);
    EXPECT_EQ(store.Has("System", "Language"), c.written != nullptr);
    if (c.written) {
      EXPECT_EQ(store.GetString("System", "Language", ""), c.written);
    }
  }
}

TEST(KeySettings, HandEditedSectionsKeepWhatIsValid) {
  struct Case {
    const char* file;
    std::vector<std::pair<int32_t, std::vector<int32_t>>> keys;  // actions to look at
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"", {{kActionUp, {VK_UP, VK_NUMPAD8, 'W'}}, {kActionUndo, {VK_BACK, 'Z', 'U'}}}, {}},
      {"[Keys]\nUp=Z, Up\n",
       {{kActionUp, {'Z', VK_UP}}, {kActionUndo, {VK_BACK, 'U'}}},  // Z went to Up: Undo keeps the rest
       {}},
      {"[Keys]\nUp=Up, Nonsense, Up\nDown=S, Up\n",
       {{kActionUp, {VK_UP}}, {kActionDown, {'S'}}},
       {"Keys Up: Nonsense", "Keys Up: Up", "Keys Down: Up (bound twice)"}},
      {"[Keys]\nHint=\n", {{kActionHint, {'H'}}}, {"Keys Hint: none given, defaults kept"}},
      // The first action in the list keeps a key named twice; the other, its
      // default taken, stays without.
      {"[Keys]\nHint=H\nRedo=H\n", {{kActionRedo, {'H'}}, {kActionHint, {}}}, {"Keys Hint: H (bound twice)"}},
      // Every Confirm key given away: Confirm takes its defaults back.
      {"[Keys]\nUndo=Return, Space, Keypad Enter\nConfirm=\n",
       {{kActionConfirm, DefaultKeys(kActionConfirm)}, {kActionUndo, {}}},
       {"Keys Undo: Return given back to Confirm", "Keys Undo: Space given back to Confirm",
        "Keys Undo: Keypad Enter given back to Confirm"}},
      // ... and when that empties Up in turn, Up takes its own back, and so on.
      {"[Keys]\nUp=Return, Space, Keypad Enter\nConfirm=\nDown=Up, Keypad 8, W\n",
       {{kActionConfirm, DefaultKeys(kActionConfirm)},
        {kActionUp, DefaultKeys(kActionUp)},
        {kActionDown, DefaultKeys(kActionDown)}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SettingsStore store;
    store.LoadText(c.file);
    KeyBindings b;
    std::vector<std::string> notes;
    ReadBindings(store, &b, &notes);
    for (const auto& [action, keys] : c.keys) EXPECT_EQ(b.Keys(action), keys) << ActionName(action);
    for (const std::string& n : c.notes) EXPECT_NE(std::find(notes.begin(), notes.end(), n), notes.end()) << n;
    // No key means two actions.
    for (int32_t a = 0; a < kActionCount; ++a)
      for (int32_t k : b.Keys(a)) EXPECT_EQ(b.ActionOf(k), a) << ActionName(a);
  }
}

TEST(KeySettings, OnlyChangedActionsAreWritten) {
  SettingsStore store;
  store.LoadText("[Keys]\nUp=W, Nonsense\n; the player's note\n");
  KeyBindings read;
  std::vector<std::string> notes;
  ReadBindings(store, &read, &notes);
  KeyBindings now = read;
  now.Bind(kActionHint, 'Q');
  now.Bind(kActionConfirm, kKeyPadBase + kPadStart);
  WriteBindings(store, now, read);
  const std::string text = store.Text();
  EXPECT_NE(text.find("Up=W, Nonsense\n"), std::string::npos) << text;  // untouched, names and all
  EXPECT_NE(text.find("; the player's note\n"), std::string::npos);
  EXPECT_NE(text.find("Hint=Q, H\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Buttons]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Confirm=start, a, x\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Cancel=b, y\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Down="), std::string::npos) << text;
  // What was written reads back as it was bound.
  SettingsStore again;
  again.LoadText(text);
  KeyBindings back;
  ReadBindings(again, &back, &notes);
  for (int32_t a = 0; a < kActionCount; ++a) {
    EXPECT_EQ(back.Keys(a), now.Keys(a)) << ActionName(a);
    EXPECT_EQ(back.Buttons(a), now.Buttons(a)) << ActionName(a);
  }
}

// A key bound in the settings screen must be the same key after a restart:
// some names did not read back (the non-US "#", "Keypad ,", written as
// "Keypad Comma", and the second Return, read back as Return), so the key
// was lost or became another. Every key the game can hold is bound, alone
// and with modifiers, written, and read back.
TEST(KeySettings, EveryKeyBindingSurvivesARestart) {
  std::vector<int32_t> codes;
  for (int32_t code = 1; code < kKeyOtherBase; ++code)
    if (!PlatformKeyName(code).empty()) codes.push_back(code);
  // Scancode 0 is no key; every other one of SDL's 512 is, with or without
  // a name of SDL's.
  for (int32_t scancode = 1; scancode < 512; ++scancode) codes.push_back(kKeyOtherBase + scancode);
  std::vector<std::string> lost;
  for (int32_t base : codes) {
    for (int32_t mods : {0, kKeyModCtrl | kKeyModShift}) {
      // A modifier key is never held with modifiers of its own.
      if (mods != 0 && base >= VK_LSHIFT && base <= VK_RMENU) continue;
      const int32_t code = base | mods;
      KeyBindings now;
      now.Bind(kActionHint, code);
      KeyBindings none;  // every action differs from it, so every action is written
      for (int32_t a = 0; a < kActionCount; ++a) none.SetKeys(a, {});
      SettingsStore store;
      WriteBindings(store, now, none);
      SettingsStore again;
      again.LoadText(store.Text());
      KeyBindings back;
      std::vector<std::string> notes;
      ReadBindings(again, &back, &notes);
      bool same = notes.empty();
      for (int32_t a = 0; a < kActionCount; ++a) same = same && back.Keys(a) == now.Keys(a);
      if (!same) lost.push_back(std::to_string(code) + " written as \"" + BindingName(code) + "\"");
    }
  }
  std::string list;
  for (const std::string& l : lost) list += l + "\n";
  EXPECT_TRUE(lost.empty()) << lost.size() << " keys do not survive a restart:\n" << list;
}
