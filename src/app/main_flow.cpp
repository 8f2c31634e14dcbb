// The loop the game runs once its devices are up: the logo once, then the
// title screen and whatever is chosen there, until the player quits.
#include "app/main_flow.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "app/collection_play.h"
#include "app/game_hooks.h"
#include "display/display_device.h"
#include "display/picture_sheets.h"
#include "display/screen_effects.h"
#include "display/screen_ui.h"
#include "display/stage_view.h"
#include "game/event_loop.h"
#include "game/game.h"
#include "game/mouse_play.h"
#include "game/play_keys.h"
#include "game/replay_store.h"
#include "game/stage_file.h"
#include "input/input_devices.h"
#include "platform/harness.h"
#include "play/attempt_history.h"
#include "play/play_stage.h"
#include "play/stage.h"
#include "sound/music_player.h"
#include "stage/records_file.h"
#include "stage/replay_run.h"
#include "stage/sha256.h"
#include "stage/stage_file_format.h"
#include "stage/user_records.h"
#include "stage/user_stages.h"
#include "system/file_replace.h"
#include "text/text_catalogue.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kFull = 0xFFFFFF;

void FadeOut(Game& game) { game.events.Fade(kFull, kBlack, 1, 4); }
void FadeIn(Game& game) { game.events.Fade(kBlack, kFull, 1, 4); }

// Both pages of the display black.
void Blank(Game& game) {
  gDisplayDevice.backBuffer.Fill(0);
  game.events.Present();
  gDisplayDevice.backBuffer.Fill(0);
}

// The stage a run plays instead of the data set's (a player's own, or the
// editor's in test play), while one is set.
const Stage* ownStage = nullptr;

void SaveRecords(Game& game, bool withSuspend) {
  HarnessTrace("records-write suspend=%d", withSuspend ? 1 : 0);
  game.records.Write(withSuspend, game.progress, game.stage);
}

// The stage start and the zoom into the stage; returns the play result.
int32_t StartStage(Game& game, bool resumed) {
  if (!resumed) {
    game.progress.stepCount = 0;
    game.progress.pushCount = 0;
    game.progress.timeCount = 0;
  }
  game.stage.playerFrame = 0;
  game.stage.Reset();
  game.history.Clear();
  bool historyResumed = false;
  if (resumed) {
    auto loaded = std::make_unique<Stage>();
    ResumeSuspendedStage(game, loaded.get());
    game.suspendedStage = 0;
    historyResumed = game.replays.ResumeSuspended(*loaded, game.history, game.stage, game.progress, game.motion) == 1;
  } else if (ownStage != nullptr) {
    LoadOwnStage(game, *ownStage);
  } else {
    game.events.PlayMusic(LoadStage(game.stage, game.progress.currentStage), 0);
  }
  if (!resumed) NoteStageStart(game.stage);
  // A game resumed without its history has no line from the stage's start.
  game.replays.BeginAttempt(game.progress.currentStage, LoadedStageHash(), !resumed || historyResumed,
                            game.settings.scroll);
  HarnessTrace("stage-start %d", game.progress.currentStage);
  ShowStageIntro(game);
  if (game.settings.tips != 0) game.ShowStageTips();
  game.playKeys.BeginAttempt();
  game.mouse.BeginAttempt();
  return PlayStage(game.stage, game.motion, game.progress, *game.play);
}

void Ending(Game& game) {
  gMusicPlayer.Fade();
  FadeOut(game);
  gMusicPlayer.Stop();
  PlayEnding(game);
}

// After a clear: the replays of the bests that fell, then (the records
// already safe) the result over the last frame.
ClearFigures TakeClear(Game& game) {
  ClearFigures c;
  c.stageNumber = game.progress.currentStage;
  c.steps = game.progress.stepCount;
  c.pushes = game.progress.pushCount;
  c.time = game.progress.timeCount;
  NoteClearLine(game);
  game.replays.RecordClear(game.history, game.stage, game.progress, &c.bestSteps, &c.bestTime);
  return c;
}
void ShowResult(Game& game, const ClearFigures& c) {
  if (game.settings.resultBanner != 0) game.ResultBanner(c);
}

// A run of stages from game.progress.currentStage; returns at the title screen.
void RunStages(Game& game, bool resume) {
  FadeOut(game);
  game.playState = kPlayStatePlaying;
  Blank(game);
  bool resumed = resume;
  for (;;) {
    const int32_t result = StartStage(game, resumed);
    resumed = false;
    switch (result) {
      case kPlayCleared: {
        ClearFigures outcome;
        {
          // Another game may share the save folder: what it recorded meanwhile
          // is what this clear must beat, and the replays and the records are
          // written with nothing of its in between.
          FolderLock lock(game.records.saveDir);
          game.records.Refresh(game.progress);
          outcome = TakeClear(game);
          if (game.progress.currentStage != 0) {  // the custom stage records nothing
            RecordStageClear(game.progress);
            SaveRecords(game, false);
          }
        }
        if (outcome.stageNumber == 0) {
          ShowResult(game, outcome);
          return;
        }
        ShowResult(game, outcome);
        if (game.progress.currentStage > game.progress.maxStage) {
          gMusicPlayer.Fade();
          FadeOut(game);
          gMusicPlayer.Stop();
          game.settings.clear = 1;  // before the ending, so that closing the window during it keeps the flag
          PlayEnding(game);
          return;
        }
        FadeOut(game);
        Blank(game);
        break;
      }
      case kPlayPreviousStage:
      case kPlayNextStage:
      case kPlayRetry:
        FadeOut(game);
        Blank(game);
        break;
      case kPlaySuspend:
        HarnessTrace("camera %d %d", game.stage.viewX, game.stage.viewY);
        SaveRecords(game, true);
        game.replays.SaveSuspended(game.history, game.stage, game.progress);
        gMusicPlayer.Fade();
        FadeOut(game);
        Blank(game);
        return;
      default:  // back to the title
        gMusicPlayer.Fade();
        FadeOut(game);
        Blank(game);
        return;
    }
  }
}

}  // namespace

void ShowStageIntro(Game& game) {
  // A stage resumed with its history stands exactly where its line ends: the
  // intro's tile animation is only shown, not kept.
  std::unique_ptr<Stage> keep;
  if (game.history.Resumed()) keep = std::make_unique<Stage>(game.stage);
  game.stage.characterPicture = "char00.bmp.af";
  LoadCharacterPicture(game.stage.characterPicture);
  game.stage.SetView(15, 15, 0, 0);
  game.stage.PlaceCamera();
  // The zoom grows into the camera play goes on with.
  if (keep) {
    game.stage.viewX = keep->viewX;
    game.stage.viewY = keep->viewY;
  }
  HarnessTrace("camera %d %d", game.stage.viewX, game.stage.viewY);
  // The panel's background picture from the talk sheet, so the panel looks
  // the same from the first frame as it does after a display restore.
  gScreenUi.RestorePanelBackground();
  gScreenUi.DrawMiniMap(game.stage);
  gScreenUi.DrawPanel(game.stage, game.progress, 1);
  DrawSprites(game.stage, 0, 0);

  DisplayDevice& d = gDisplayDevice;
  game.events.WaitFrames(1, 1, 1);
  d.StartFade(kBlack, kFull, 1, 4);
  // The stage's name over the first two seconds of the zoom (the zoom waits
  // two refreshes a frame).
  bool named = game.settings.tips != 0;
  constexpr int32_t kNameFrames = 2 * 60 / 2;
  // The view grows from its central 42 x 42 pixels to nearly the whole square.
  for (int32_t k = 0; k < kStageIntroCalls; ++k) {
    const int32_t inset = 219 - 3 * k;
    const int32_t edge = 261 + 3 * k;
    game.stage.AnimateTiles(2);
    DrawView(game.stage, 0, 0, false, &d.savedScreen, false);
    d.backBuffer.ScaledCopy(Rect{0, 0, 480, 480}, d.savedScreen, Rect{inset, inset, edge, edge}, false);
    if (named && k < kNameFrames) {
      named = game.DrawStageName(game.progress.currentStage);
      if (named && k == 0) HarnessTrace("stage-name %d", game.progress.currentStage);
    }
    gScreenUi.DrawPanel(game.stage, game.progress, 0);
    game.events.Present();
    game.events.WaitFrames(2, 0, 1);
  }
  if (keep) {
    game.stage = *keep;
    game.stage.MarkAllForRedraw();
    DrawView(game.stage, 0, 0, false, &d.savedScreen, false);
  }
  d.backBuffer.Copy(0, 0, d.savedScreen, Rect{0, 0, 480, 480}, false);
  game.events.Present();
}

void LoadOwnStage(Game& game, const Stage& start) {
  game.stage = start;
  game.stage.stageNumber = 0;
  game.stage.animPhase = 0;
  game.stage.MarkAllForRedraw();
  game.events.PlayMusic(LoadStageAssets(game.stage), 0);
}

bool OwnStageAssetsExist(Game& game, const Stage& s, std::string* missing) {
  if (s.tileSetNumber >= game.dataSetTileSets) {
    *missing = TileSetFileName(s.tileSetNumber);
    return false;
  }
  if (s.musicNumber > game.dataSetTunes) {
    *missing = StageMusicName(s.tileSetNumber, s.musicNumber);
    return false;
  }
  return true;
}

int32_t PlayOwnStage(Game& game, const Stage& start, OwnStageClear recordClear) {
  const int32_t current = game.progress.currentStage;
  // As the custom stage: the pause menu offers no other stage and no suspend.
  game.progress.currentStage = 0;
  ownStage = &start;
  FadeOut(game);
  game.playState = kPlayStatePlaying;
  Blank(game);
  int32_t result = kPlayToTitle;
  for (;;) {
    result = StartStage(game, false);
    if (result != kPlayRetry && result != kPlayPreviousStage && result != kPlayNextStage) break;
    FadeOut(game);
    Blank(game);
  }
  if (result == kPlayCleared) {
    ClearFigures figures;
    figures.steps = game.progress.stepCount;
    figures.pushes = game.progress.pushCount;
    figures.time = game.progress.timeCount;
    NoteClearLine(game);
    if (recordClear != nullptr) recordClear(game, &figures);
    if (game.settings.resultBanner != 0) game.ResultBanner(figures);
  }
  ownStage = nullptr;
  game.progress.currentStage = current;
  FadeOut(game);
  Blank(game);
  game.playState = kPlayStateMenus;
  return result;
}

namespace {

// The player's stage in play, whose clear goes into its records.
std::string playedName;
Sha256Digest playedHash{};

void RecordUserClear(Game& game, ClearFigures* figures) {
  // Judged against the records as another game on the save folder may have
  // left them.
  FolderLock lock(game.records.saveDir);
  game.userRecords.Refresh();
  game.userRecords.RecordClear(playedName, playedHash, static_cast<uint32_t>(game.progress.stepCount),
                               game.progress.timeCount, &figures->bestSteps, &figures->bestTime);
  if (figures->bestSteps || figures->bestTime) {
    HarnessTrace("user-records-write %s steps=%d time=%u", playedName.c_str(), game.progress.stepCount,
                 game.progress.timeCount);
    game.userRecords.Write();
  }
  ShowOwnStageBests(game, playedName, playedHash);  // the new bests from here on
}

}  // namespace

void PlayUserStage(Game& game, const std::string& name) {
  const int32_t at = game.userStages.Find(name);
  if (at < 0 || !game.userStages.Stages()[at].error.empty()) return;
  const UserStage& own = game.userStages.Stages()[at];
  auto start = std::make_unique<Stage>();
  std::string why;
  if (!ParseStageFile(own.file.data(), own.file.size(), *start, &why)) return;
  if (!OwnStageAssetsExist(game, *start, &why)) {
    ShowPlayerNotice(TextFormat("message.own_stage_missing_data", {name, why}));
    return;
  }
  playedName = name;
  playedHash = Sha256Of(own.file.data(), own.file.size());
  ShowOwnStageBests(game, name, playedHash);
  HarnessTrace("user-stage-start %s best=%u", name.c_str(), game.progress.bestSteps[0]);
  PlayOwnStage(game, *start, RecordUserClear);
  ForgetOwnStageBests(game);
}

void ShowOwnStageBests(Game& game, const std::string& name, const Sha256Digest& hash) {
  const UserRecord* best = game.userRecords.Find(name, hash);
  game.progress.bestSteps[0] = best != nullptr ? best->bestSteps : kDefaultBestSteps;
  game.progress.bestTimes[0] = best != nullptr ? best->bestTime : kDefaultBestTimes;
}

void ForgetOwnStageBests(Game& game) {
  game.progress.bestSteps[0] = kDefaultBestSteps;
  game.progress.bestTimes[0] = kDefaultBestTimes;
}

// The suspended game's layers, positions and counts came from the records
// file, which holds neither warps nor the start camera; those come from the
// stage's own file, so that the resumed stage plays with its warps.
void ResumeSuspendedStage(Game& game, Stage* loaded) {
  auto saved = std::make_unique<Stage>(game.stage);
  game.events.PlayMusic(LoadStage(game.stage, game.progress.currentStage), 0);
  if (loaded != nullptr) *loaded = game.stage;
  std::copy(std::begin(saved->groundTiles), std::end(saved->groundTiles), game.stage.groundTiles);
  std::copy(std::begin(saved->objectTiles), std::end(saved->objectTiles), game.stage.objectTiles);
  std::copy(std::begin(saved->extraTiles), std::end(saved->extraTiles), game.stage.extraTiles);
  game.stage.MarkAllForRedraw();
  game.stage.playerX = saved->playerX;
  game.stage.playerY = saved->playerY;
  game.stage.viewX = saved->viewX;
  game.stage.viewY = saved->viewY;
  game.stage.stageWidth = saved->stageWidth;
  game.stage.stageHeight = saved->stageHeight;
  game.stage.tileSetNumber = saved->tileSetNumber;
  // The tile set and music of the suspended game itself.
  game.events.PlayMusic(LoadStageAssets(game.stage), 0);
}

void RecordStageClear(Progress& p) {
  const int32_t n = p.currentStage;
  if (n >= 1 && n < kMaxStages) {
    if (p.timeCount < p.bestTimes[n]) p.bestTimes[n] = p.timeCount;
    if (static_cast<uint32_t>(p.stepCount) < p.bestSteps[n]) p.bestSteps[n] = static_cast<uint32_t>(p.stepCount);
  }
  p.currentStage += 1;
  if (p.reachedStage < p.currentStage) {
    p.reachedStage += 1;
    if (p.reachedStage > p.maxStage) p.reachedStage = p.maxStage;
  }
}

int32_t LastStageStart(const Progress& p) { return p.reachedStage < p.maxStage ? p.reachedStage : p.maxStage; }

void MainFlow(Game& game) {
  game.records.saveDir = game.settings.saveDir;
  game.playState = kPlayStateMenus;
  PlayLogo(game);
  Blank(game);
  LoadTalkPicture("talk.bmp.af");
  // A stage code the game was handed to open (the browser's link) is played
  // before the title screen.
  const std::string startCode = TakeStartStageCode();
  if (!startCode.empty()) {
    game.records.Read(game.progress, game.stage);
    std::string message;
    if (!PlayStageCode(game, startCode, &message)) ShowPlayerNotice(message);
  }
  for (;;) {
    game.events.PlayMusic("menu.mpw2.af3", 0);
    game.suspendedStage = game.records.Read(game.progress, game.stage);
    LoadPicture("title.bmp.af2");
    gDisplayDevice.backBuffer.Copy(0, 0, gDisplayDevice.pictureSheet, Rect{0, 0, 640, 480}, false);
    game.events.Present();
    FadeIn(game);
    const int32_t choice = game.TitleMenu();
    game.events.ReadKey(1);
    switch (choice) {
      case kTitleFirstStage:
        game.progress.currentStage = 1;
        RunStages(game, false);
        break;
      case kTitleLastStage:
        game.progress.currentStage = LastStageStart(game.progress);
        RunStages(game, false);
        break;
      case kTitleCustomStage:
        game.progress.currentStage = 0;
        RunStages(game, false);
        break;
      case kTitleStageInfo:
        FadeOut(game);
        Blank(game);
        gDisplayDevice.viewSurface.Fill(0);
        game.StageInfo();
        FadeOut(game);
        Blank(game);
        break;
      case kTitleResume: {
        const bool resume = game.suspendedStage != 0;
        if (resume) {
          game.progress.currentStage = game.suspendedStage;
          // Its history first: the records give the game up only once that
          // is read.
          game.replays.TakeSuspended();
          SaveRecords(game, false);  // a suspended game is resumed once only
        }
        RunStages(game, resume);
        break;
      }
      case kTitleQuit:
        // The screen is black once faded; the display's release shows the
        // black page without waiting for a window the player has left.
        gMusicPlayer.Fade();
        FadeOut(game);
        return;
      case kTitleEnding: Ending(game); break;
      case kTitleEditor:
        FadeOut(game);
        Blank(game);
        game.StageEditor();
        FadeOut(game);
        Blank(game);
        break;
      case kTitleUserStage: PlayUserStage(game, game.chosenUserStage); break;
      case kTitleCollectionLevel:
        PlayCollectionLevel(game, static_cast<size_t>(game.chosenCollection), static_cast<size_t>(game.chosenLevel));
        break;
      case kTitleStageCode: {
        std::string message;
        if (!PlayStageCode(game, game.chosenCode, &message)) ShowPlayerNotice(message);
        break;
      }
      default:  // the chosen stage (2) or anything else: the stage already set
        RunStages(game, false);
        break;
    }
  }
}
