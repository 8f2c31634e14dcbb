#include "app/collection_play.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "app/game_hooks.h"
#include "app/main_flow.h"
#include "game/game.h"
#include "game/settings.h"
#include "help/printable_text.h"
#include "levels/fewest_search.h"
#include "levels/level_stage.h"
#include "levels/lurd.h"
#include "levels/stage_code.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "play/line_moves.h"
#include "solver/solver.h"
#include "stage/records_file.h"
#include "system/file_replace.h"
#include "text/text_catalogue.h"

namespace {

constexpr const char kSettingsSection[] = "Collections";
// How long the search of the fewest steps may run beside play.
constexpr double kFewestSeconds = 30;

// The level in play, whose clear goes into the records.
struct PlayedLevel {
  Sha256Digest key{};
  std::string collectionTitle;
  std::string levelTitle;
  int32_t number = 0;
  bool isLevel = false;  // a collection level, not a code's stage
  int32_t claimedFewest = 0;
};
PlayedLevel played;  // reset after each play, so that the game's stages are not taken for a level
FewestSearch fewestSearch;
std::string lastLurd, lastCode;
std::string startCode;

// Whether a file name can be a key of the settings file.
bool SettingsKeyOk(const std::string& file) {
  return !file.empty() && file.find_first_of("=;#[]\r\n") == std::string::npos && file.front() != ' ';
}

int32_t FewestMemoryMB(const Game& game) {
  return std::clamp(game.settingsStore.GetInt("Editor", "SolveMemoryMB", kDefaultSolveMemoryMB), 16, 1 << 20);
}

int WriteSolution(const Game& game, const Sha256Digest& key, const std::string& lurd, int32_t steps, int32_t pushes) {
  const std::string path = SolutionPath(game, key);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string text = "; " + played.collectionTitle + ", level " + std::to_string(played.number);
  if (!played.levelTitle.empty()) text += ": " + played.levelTitle;
  text += "\n; steps=" + std::to_string(steps) + " pushes=" + std::to_string(pushes) + "\n" + WrapLurd(lurd);
  std::string why;
  if (!ReplaceFileContents(path, text.data(), text.size(), &why)) {
    std::fprintf(stderr, "vatterbine: cannot write the solution %s (%s)\n", PrintableText(path).c_str(),
                 PrintableText(why).c_str());
    return 0;
  }
  HarnessTrace("solution-write %s", std::filesystem::path(path).filename().c_str());
  return 1;
}

// A clear of the level in play: the records, the solution, the banner's
// figures.
void RecordLevelClear(Game& game, ClearFigures* figures) {
  // The game's own search has the word: a claim it does not confirm is not
  // shown, what it proved is.
  figures->fewest = fewestSearch.Proved();
  if (played.claimedFewest > 0) {
    HarnessTrace("fewest-claim %d confirmed=%d", played.claimedFewest,
                 FewestConfirmed(fewestSearch, played.claimedFewest) ? 1 : 0);
  }
  if (!played.isLevel) return;
  figures->level = true;
  const CollectionClear c =
      game.collectionRecords.RecordClear(played.key, static_cast<uint32_t>(game.progress.stepCount),
                                         static_cast<uint32_t>(game.progress.pushCount), game.progress.timeCount);
  figures->bestSteps = c.newSteps;
  figures->bestPushes = c.newPushes;
  figures->bestTime = c.newTime;
  if (c.newSteps || c.newPushes || c.newTime) {
    HarnessTrace("collection-records-write steps=%d pushes=%d time=%u", game.progress.stepCount,
                 game.progress.pushCount, game.progress.timeCount);
    game.collectionRecords.Write();
  }
  if (c.newSteps && !lastLurd.empty())
    WriteSolution(game, played.key, lastLurd, game.progress.stepCount, game.progress.pushCount);
}

int32_t PlayPrepared(Game& game, const Stage& start) {
  std::string missing;
  if (!OwnStageAssetsExist(game, start, &missing)) {
    ShowPlayerNotice(TextFormat("message.own_stage_missing_data", {played.levelTitle, missing}));
    return kPlayToTitle;
  }
  if (game.settingsStore.GetInt("Play", "FewestSearch", 1) != 0)
    fewestSearch.Start(start, kFewestSeconds, FewestMemoryMB(game));
  const CollectionRecord* best = played.isLevel ? game.collectionRecords.Find(played.key) : nullptr;
  game.progress.bestSteps[0] = best != nullptr ? best->bestSteps : kDefaultBestSteps;
  game.progress.bestTimes[0] = best != nullptr ? best->bestTime : kDefaultBestTimes;
  const int32_t result = PlayOwnStage(game, start, RecordLevelClear);
  fewestSearch.Stop();
  played = PlayedLevel{};
  game.progress.bestSteps[0] = kDefaultBestSteps;
  game.progress.bestTimes[0] = kDefaultBestTimes;
  return result;
}

}  // namespace

void SetUpCollections(Game& game) {
  game.collections.SetFolder(PlatformDefaultSaveDir() + "/collections");
  game.collections.Refresh();
  for (const LibraryCollection& c : game.collections.Collections()) {
    HarnessTrace("collection %s levels=%zu refused=%zu", c.file.c_str(), c.levels.size(), c.refused.size());
    if (!c.error.empty())
      std::fprintf(stderr, "vatterbine: the collection %s: %s\n", PrintableText(c.file).c_str(),
                   PrintableText(c.error).c_str());
  }
  game.collectionRecords.path = game.settings.saveDir + "/collection-records.dat";
  game.collectionRecords.Read();
}

uint8_t CollectionTileSet(const Game& game, const std::string& file) {
  if (!SettingsKeyOk(file)) return 0;
  const int32_t n = game.settingsStore.GetInt(kSettingsSection, file, 0);
  return static_cast<uint8_t>(n >= 0 && n < game.dataSetTileSets && n < 256 ? n : 0);
}

void SetCollectionTileSet(Game& game, const std::string& file, uint8_t tileSet) {
  if (SettingsKeyOk(file)) game.settingsStore.SetInt(kSettingsSection, file, tileSet);
}

std::string SolutionPath(const Game& game, const Sha256Digest& key) {
  return game.settings.saveDir + "/solutions/" + DigestHex(key) + ".lurd";
}

int32_t PlayCollectionLevel(Game& game, size_t collection, size_t level) {
  const std::vector<LibraryCollection>& all = game.collections.Collections();
  if (collection >= all.size() || level >= all[collection].levels.size()) return kPlayToTitle;
  const LibraryCollection& c = all[collection];
  auto start = std::make_unique<Stage>();
  std::string why;
  if (!game.collections.StageOf(collection, level, CollectionTileSet(game, c.file), *start, &why)) return kPlayToTitle;
  played = PlayedLevel{};
  played.key = c.keys[level];
  played.collectionTitle = c.title;
  played.levelTitle = c.levels[level].title;
  played.number = c.levels[level].number;
  played.isLevel = true;
  HarnessTrace("collection-level-start %s %d", c.file.c_str(), played.number);
  return PlayPrepared(game, *start);
}

int RecordPastedSolution(Game& game, size_t collection, size_t level, const std::string& lurd, std::string* message) {
  const std::vector<LibraryCollection>& all = game.collections.Collections();
  if (collection >= all.size() || level >= all[collection].levels.size()) return 0;
  const LibraryCollection& c = all[collection];
  auto start = std::make_unique<Stage>();
  std::string why;
  if (!game.collections.StageOf(collection, level, 0, *start, &why)) return 0;
  LurdPlay play;
  if (!LurdToMoves(*start, lurd, &play, &why)) {
    *message = TextFormat("message.lurd_refused", {why});
    return 0;
  }
  if (!play.cleared) {
    *message = TextFormat("message.lurd_not_cleared", {play.steps});
    return 0;
  }
  // The line's LURD as the play loop takes it: pushes in upper case.
  LurdPlay back;
  std::string steps;
  MovesToLurd(*start, play.moves, 4, &back, &steps, &why);
  played = PlayedLevel{};
  played.key = c.keys[level];
  played.collectionTitle = c.title;
  played.levelTitle = c.levels[level].title;
  played.number = c.levels[level].number;
  played.isLevel = true;
  // A pasted line has no time of its own: the time record stays as it is.
  const CollectionClear clear = game.collectionRecords.RecordClear(
      played.key, static_cast<uint32_t>(play.steps), static_cast<uint32_t>(play.pushes), kDefaultBestTimes);
  HarnessTrace("lurd-pasted %d steps=%d pushes=%d", played.number, play.steps, play.pushes);
  if (clear.newSteps || clear.newPushes) {
    HarnessTrace("collection-records-write steps=%d pushes=%d time=-", play.steps, play.pushes);
    game.collectionRecords.Write();
  }
  if (clear.newSteps) WriteSolution(game, played.key, steps, play.steps, play.pushes);
  *message = TextFormat("message.lurd_recorded", {play.steps, play.pushes});
  return 1;
}

int PlayStageCode(Game& game, const std::string& code, std::string* message) {
  auto start = std::make_unique<Stage>();
  int32_t claimed = 0;
  std::string why;
  if (!OpenStageCode(code, *start, &claimed, &why)) {
    *message = TextFormat("message.code_refused", {why});
    HarnessTrace("code-refused %s", why.c_str());
    return 0;
  }
  played = PlayedLevel{};
  played.claimedFewest = claimed;
  HarnessTrace("code-open fewest-claimed=%d", claimed);
  PlayPrepared(game, *start);
  return 1;
}

int TakePastedText(Game& game, const std::string& text, std::string* message) {
  if (IsStageCode(text)) return PlayStageCode(game, text, message);
  return game.collections.AddPasted(text, message) > 0 ? 2 : 0;
}

void SetStartStageCode(const std::string& code) { startCode = code; }

std::string TakeStartStageCode() {
  std::string code;
  code.swap(startCode);
  return code;
}

int AddCollectionText(Game& game, const std::string& fileName, const std::string& text, std::string* message,
                      std::string* kept) {
  return game.collections.AddFile(fileName, text, message, kept);
}

void NoteStageStart(const Stage& loaded) { lastCode = StageCode(loaded, 0); }

void NoteClearLine(const Game& game) {
  const AttemptHistory& h = game.history;
  lastLurd.clear();
  if (!h.Active() || h.StartStage() == nullptr) return;
  lastLurd = StepsOfLine(*h.StartStage(), h.StartSteps(), h.StartSpeed(), h.Segment()).lurd;
}

std::string ClearCopyText(bool other) {
  const bool lurd = played.isLevel != other;
  return lurd ? lastLurd : lastCode;
}
