// Start-up, shutdown and the close request.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/collection_play.h"
#include "app/game_hooks.h"
#include "display/display_device.h"
#include "display/screen_ui.h"
#include "game/app_options.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "game/mouse_play.h"
#include "game/play_keys.h"
#include "game/replay_store.h"
#include "game/settings.h"
#include "game/stage_count.h"
#include "game/stage_file.h"
#include "help/printable_text.h"
#include "input/input_devices.h"
#include "input/key_bindings.h"
#include "loader/data_file_loader.h"
#include "platform/audio_synth.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "sound/music_player.h"
#include "sound/sound_device.h"
#include "stage/seen_kinds.h"
#include "stage/user_records.h"
#include "stage/user_stages.h"
#include "system/file_replace.h"
#include "system/player_notice.h"
#include "text/text_catalogue.h"

namespace {

constexpr uint32_t kControlsHintMs = 60000;

// The music mode to play with, from the one the settings file gave (kept
// to be written back): a build without a MIDI synthesiser plays WAV music
// whatever the file asks for, and writes back what it read.
void SetMusicMode(Game& game) {
  game.bgmModeAsRead = game.settings.sound.bgmMode;
  if (!AudioSynthAvailable()) game.settings.sound.bgmMode = 2;
}

// The settings as they are written back at exit.
GameSettings SettingsToWrite(const Game& game) {
  GameSettings s = game.settings;
  if (!AudioSynthAvailable()) s.sound.bgmMode = game.bgmModeAsRead;
  return s;
}

// How the screen looks: the picture's scale, stacked windows, the tile sets'
// palette, and the tips with the kinds met so far (in the save folder, which
// is known by now).
void ReadLooks(Game& game) {
  const GameSettings& s = game.settings;
  PlatformSetIntegerScale(s.integerScale);
  gScreenUi.stackedWindows = s.stackedWindows != 0;
  SetTileSetPalette(s.palette);
  SetPaletteTileSets(CountDataSetPaletteTileSets(game.options.dataDir, gArchiveBase));
  const std::string seen = s.saveDir + "/seen-kinds.txt";
  RemoveStaleReplaceTemporaries(seen);
  game.seenKinds.path = seen;
  if (s.tips != 0) game.seenKinds.Read();
}

// The player's own stages: their folder read (texts dropped in by hand are
// compiled now) and their records.
void ReadUserStages(Game& game) {
  UserStageFolder& userStageFolder = game.userStages;
  userStageFolder.SetFolder(PlatformDefaultSaveDir() + "/stages");
  std::string failure;
  if (!userStageFolder.Scan(&failure) || !failure.empty())
    std::fprintf(stderr, "vatterbine: the folder of the player's stages: %s\n", PrintableText(failure).c_str());
  for (const UserStage& s : userStageFolder.Stages()) {
    if (s.error.empty()) {
      HarnessTrace("user-stage %s ok", s.name.c_str());
    } else {
      HarnessTrace("user-stage %s error %s", s.name.c_str(), s.error.c_str());
      std::fprintf(stderr, "vatterbine: the player's stage %s is left out: %s\n", PrintableText(s.name).c_str(),
                   PrintableText(s.error).c_str());
    }
  }
  game.userRecords.path = game.settings.saveDir + "/user-records.dat";
  game.userRecords.Read();
  SetUpCollections(game);
}

}  // namespace

void ShowPlayerNotice(const std::string& text) {
  PlatformMessageBox(text, "Vatterbine Version 2");
  std::string traced = text;
  for (char& c : traced)
    if (c == '\n') c = ' ';
  HarnessTrace("message %s", traced.c_str());
}

void EndProcess(int code) {
  // Whatever way the game ends (a forced exit skips Shutdown), no thread is
  // left running into the exit: each of these is harmless when already done.
  // No thread waits out its period or its fade first.
  PlatformBeginClosing();
  gSoundDevice.BeginRelease();
  gInputDevices.Shutdown();
  gMusicPlayer.Close();
  gDisplayDevice.StopFade();
  code = HarnessExitCode(code);
  HarnessTrace("exit %d", code);
  HarnessShutdown();
  PlatformQuit();
  // Last, so that the sound device plays out while the window goes.
  gSoundDevice.Release();
  std::fflush(stdout);
  std::exit(code);
}

Game::Game() : events(*this), play(std::make_unique<GamePlayServices>(*this)), look(*this) {}

Game::~Game() = default;

int Game::Startup() {
  InstallGameHooks(*this);
  SetArchiveBase("Vatt_dat");

  {
    std::error_code ec;
    firstStart = std::filesystem::exists(options.configPath, ec) ? 0 : 1;
  }
  SetPlayerNoticeHook(ShowPlayerNotice);
  const bool settingsRead = settingsStore.Load(options.configPath) == 1;
  // The language first, so that everything said from here on is said in it.
  std::string languageNote;
  SetLanguage(ReadLanguage(
      settingsStore, [](const char* name) -> const char* { return std::getenv(name); }, &languageNote));
  HarnessTrace("language %s", LanguageCode(CurrentLanguage()).c_str());
  if (!settingsRead) {
    settingsUnreadable = true;
    TellPlayer(kNoticeSettingsUnreadable,
               TextFormat("message.settings_unreadable", {options.configPath, settingsStore.Error()}));
  }
  std::vector<std::string> bindingNotes;
  ReadBindings(settingsStore, &gKeyBindings, &bindingNotes);
  bindingsAsRead = gKeyBindings;
  if (!languageNote.empty()) bindingNotes.insert(bindingNotes.begin(), languageNote);
  if (!bindingNotes.empty()) {
    // Once, in one line: what of the settings file was passed over.
    std::string line;
    for (const std::string& n : bindingNotes) line += (line.empty() ? "" : "; ") + n;
    std::fprintf(stderr, "vatterbine: settings ignored: %s\n", PrintableText(line).c_str());
  }
  // The settings the game writes never hold "maxstage", so the whole data
  // set is played unless a player sets it by hand. A data folder without
  // stages keeps the old default: the loader then says what is missing.
  int32_t dataSetStages = CountDataSetStages(options.dataDir, gArchiveBase);
  if (dataSetStages < 1) dataSetStages = 10;
  dataSetTileSets = std::max(1, CountDataSetTileSets(options.dataDir, gArchiveBase));
  dataSetTunes = std::max(1, CountDataSetTunes(options.dataDir, gArchiveBase));
  settings = ReadSettings(settingsStore, PlatformDefaultSaveDir(), dataSetStages);
  const GameSettings& s = settings;
  SetMusicMode(*this);
  // The devices follow the one copy of the settings from here on.
  gSoundDevice.UseSettings(&settings.sound);
  gMusicPlayer.UseSettings(&settings.sound);
  progress.maxStage = s.maxStage;
  const std::string& saveDir = s.saveDir;
  records.saveDir = saveDir;
  replays.saveDir = saveDir;
  playKeys.inputBuffer = s.inputBuffer != 0;
  mouse.enabled = s.mouse != 0;
  if (progress.maxStage == 0) EndProcess(0);
  if (saveDir == PlatformDefaultSaveDir()) {
    std::error_code ec;
    std::filesystem::create_directories(saveDir, ec);
  }
  // What a killed run left: the temporary files of an unfinished save and its
  // private temporary folder (only those whose writer no longer runs).
  RemoveStaleReplaceTemporaries(options.configPath);
  RemoveStaleReplaceTemporaries(saveDir + "/common.sav");
  ReplayStore::RemoveStaleTemporaries(saveDir);
  RemoveStaleReplaceTemporaries(saveDir + "/user-records.dat");
  ReadLooks(*this);
  ReadUserStages(*this);
  PlatformRemoveStaleTempDirs();

  events.Pump();
  PlatformShowCursor(false);

  if (gDisplayDevice.Init() == 0) EndProcess(0);

  if (chdir(options.dataDir.c_str()) != 0)
    std::fprintf(stderr, "vatterbine: cannot enter the data folder %s\n", PrintableText(options.dataDir).c_str());

  std::srand(0);
  motion.moveX = 0;
  motion.moveY = 0;
  button = 0;

  gInputDevices.Init();
  gMusicPlayer.Open(s.sasamiInter);
  gMusicPlayer.SetModule(s.sound.sasamiMode);
  events.Pump();
  events.Pump();
  gSoundDevice.Init();
  events.Pump();
  static const char* const effects[] = {"ok.wav.af3",     "cancel.wav.af3",   "menuopen.wav.af3",
                                        "select.wav.af3", "jump.wav.af3",     "ice.wav.af3",
                                        "gomu.wav.af3",   "icebreak.wav.af3", "magnet.wav.af3"};
  for (int32_t slot = 0; slot < 9; ++slot) gSoundDevice.LoadEffect(effects[slot], slot);
  gScreenUi.InitCursor();
  // A first start tells where the controls are, for its first minute.
  if (firstStart != 0) controlsHintUntil = PlatformTicks() + kControlsHintMs;
  // A data file missing during start-up has already ended the game; it only
  // waits for its close request.
  if (!gForcedExitStarted) initComplete = 1;
  return 1;
}

void Game::KeepSettings() {
  WriteSettings(settingsStore, SettingsToWrite(*this));
  WriteLanguage(settingsStore, CurrentLanguage(), languageChosen != 0);
  WritePalette(settingsStore, settings.palette, paletteChosen != 0);
  WriteBindings(settingsStore, gKeyBindings, bindingsAsRead);
  // A file that could not be read was already reported: it is kept as it is.
  if (settingsStore.Save()) {
    HarnessTrace("settings-write");
  } else if (!settingsUnreadable) {
    TellPlayer(kNoticeSettingsUnsaved,
               TextFormat("message.settings_unsaved", {settingsStore.Path(), settingsStore.Error()}));
  }
}

void Game::Shutdown() {
  // After a forced exit nothing is written and the devices are already down.
  if (initComplete == 0 || gForcedExitStarted) return;
  // The sound goes with the window: its device closes while the rest does.
  gSoundDevice.BeginRelease();
  initComplete = 0;
  KeepSettings();
  PlatformBeginClosing();
  gInputDevices.Shutdown();
  gMusicPlayer.Close();
  events.ReleaseDisplay();
  if (chdir("..") != 0) {
    // Nothing depends on the folder any more.
  }
  EndProcess(0);
}

void Game::OnDestroy() {
  // The close request: settings written, devices down, process ends. After
  // Shutdown has run once this does nothing more than end the process.
  if (initComplete) Shutdown();
  EndProcess(0);
}
