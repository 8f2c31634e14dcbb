#include "app/settings.h"

SettingsStore settingsStore;

namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

GameSettings ReadSettings(const SettingsStore& store, const std::string& defaultSaveDir, int32_t defaultMaxStage) {
  GameSettings s;
  s.sasamiMode = store.GetInt("system", "sasamimode", 3);
  s.sasamiInter = store.GetInt("system", "sasamiinter", 10);
  s.scroll = store.GetInt("system", "scroll", 0);
  s.bgmMode = store.GetInt("System", "BGMMode", 2);
  s.bgm = store.GetInt("System", "BGM", 1);
  s.effect = store.GetInt("System", "Effect", 1);
  s.bgmVol = store.GetInt("System", "BGM_Vol", 8);
  s.effectVol = store.GetInt("System", "Effect_Vol", 8);
  s.maxStage = store.GetInt("System", "maxstage", defaultMaxStage);
  s.saveDir = store.GetString("System", "SaveDir", defaultSaveDir);
  s.clear = store.GetInt("System", "Clear", 0);
  s.map = store.GetInt("System", "map", 0);
  s.integerScale = store.GetInt("System", "IntegerScale", 1);

  // Hand-edited values are brought onto the grid the settings screen offers,
  // so every screen starts from a value it knows.
  s.sasamiMode = Clamp(s.sasamiMode, -1, 3);
  s.sasamiInter = Clamp(s.sasamiInter, 2, 16);
  if (s.sasamiInter % 2 != 0) s.sasamiInter -= 1;
  s.scroll = Clamp(s.scroll, 0, 6);
  if (s.bgmMode != 0) s.bgmMode = 2;  // 1 (and anything unknown) streams WAV
  s.bgm = s.bgm != 0 ? 1 : 0;
  s.effect = s.effect != 0 ? 1 : 0;
  s.bgmVol = Clamp(s.bgmVol, 1, 8);
  s.effectVol = Clamp(s.effectVol, 1, 8);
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
  s.integerScale = s.integerScale != 0 ? 1 : 0;
  return s;
}

void WriteSettings(SettingsStore& store, const GameSettings& v) {
  store.SetInt("system", "sasamimode", v.sasamiMode);
  store.SetInt("system", "sasamiinter", v.sasamiInter);
  store.SetInt("system", "scroll", v.scroll);
  store.SetInt("System", "BGMMode", v.bgmMode);
  store.SetInt("System", "BGM", v.bgm);
  store.SetInt("System", "Effect", v.effect);
  store.SetInt("System", "BGM_Vol", v.bgmVol);
  store.SetInt("System", "Effect_Vol", v.effectVol);
  if (v.clear == 1) store.SetInt("System", "Clear", 1);
}
