// The twelve settings of the per-user profile, and the [Play] section: read
// once at start-up (brought into the ranges the game offers), the twelve's
// written back at exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/key_bindings.h"
#include "platform/settings_store.h"
#include "sound/sound_settings.h"

// Every value of the settings file the game keeps, once: the screens change
// them here, the devices that follow them are handed them (the sound device
// and the music player this one's `sound`), and exit writes them back.
struct GameSettings {
  // "sasamimode", "BGMMode", "BGM", "Effect", "BGM_Vol", "Effect_Vol".
  SoundSettings sound;
  int32_t sasamiInter = 10;
  int32_t scroll = 0;
  // "maxstage" as read: the progress keeps it from then on (it is never
  // written).
  int32_t maxStage = 10;
  std::string saveDir;
  int32_t clear = 0;
  int32_t map = 0;
  // Read, never written: 1 shows the picture at whole multiples of its size
  // only, 0 at the largest size the screen holds; -1 (not in the file) at
  // whole multiples unless the largest fills less than 85 % of the screen's
  // height.
  int32_t integerScale = -1;
  // Read, never written: 0 shows a window over another with the texts of
  // both, as of old; 1 (the default) hides the text of the one beneath.
  int32_t stackedWindows = 1;
  // [Play]: a direction tapped during a step is kept for the next one; the
  // result is shown after a clear; the mouse plays (clicks walk and push).
  // 1 on, 0 off.
  int32_t inputBuffer = 1;
  int32_t resultBanner = 1;
  // [Play] Tips: a stage's name over its opening zoom, and on the first stage
  // that uses a kind the player has not met, a note of what it does.
  int32_t tips = 1;
  // [System] Palette: 0 each tile set's own colours, 1 the colour-safe ones.
  int32_t palette = 0;
  int32_t mouse = 1;
};

// Reads the settings in table order with their defaults, then brings values a
// person may have edited by hand into range. "maxstage" defaults to the
// number of stages the data set holds, given by the caller.
GameSettings ReadSettings(const SettingsStore& store, const std::string& defaultSaveDir, int32_t defaultMaxStage = 10);
// Writes the eight values the game writes back, and "Clear" only as 1.
void WriteSettings(SettingsStore& store, const GameSettings& values);

// Writes "Palette" once the player chose one on the settings screen; a value
// the game cannot read (it reads as 0) is otherwise left as it stands.
void WritePalette(SettingsStore& store, int32_t palette, bool chosen);

// The language: "Language" in [System] ("ja", "en", any catalogue's code),
// else the locale's. Returns the language's index; a value no catalogue has
// is named in *note (otherwise left empty) and the locale decides.
int32_t ReadLanguage(const SettingsStore& store, const char* (*getenv)(const char* name), std::string* note);
// Writes "Language" when the player chose one (the locale keeps deciding
// for a player who never did) or the file already names one.
void WriteLanguage(SettingsStore& store, int32_t language, bool chosen);

// The player's keys ([Keys]) and controller buttons ([Buttons]): one line
// per action, "Undo=Backspace, Z, U", names as SDL spells them. Names no key
// has, repeats, and keys another action already holds (the first action in
// the list keeps them) are ignored; an action left with none keeps its
// defaults. *notes gets one entry per thing ignored or fallen back on, for a
// single line on standard error.
void ReadBindings(const SettingsStore& store, KeyBindings* bindings, std::vector<std::string>* notes);
// Writes the lists of the actions whose bindings differ from those read, so
// the lines a player never changed stay as they were.
void WriteBindings(SettingsStore& store, const KeyBindings& now, const KeyBindings& asRead);
