#include "game/stage_file.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "display/display_device.h"
#include "display/surface_loader.h"
#include "loader/data_file_loader.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "play/stage.h"
#include "stage/sha256.h"
#include "stage/stage_file_format.h"
#include "system/file_read.h"

namespace {

std::string Format(const char* pattern, int32_t value) {
  char name[64];
  std::snprintf(name, sizeof name, pattern, static_cast<int>(value));
  return name;
}

// The loader caps a stage file's unpacked size by the largest stage there is.
static_assert(kStageFileMaxSize == kStageFileBaseSize + 4 * kMaxWarps);

}  // namespace

std::string StageFileName(int32_t stageNumber) { return Format("stage%03d.map.af", stageNumber); }
std::string TileSetFileName(int32_t tileSetNumber) { return Format("part%02d.bmp.af", tileSetNumber); }
std::string TileSetFileName(int32_t tileSetNumber, int32_t palette) {
  return palette == 1 ? Format("part%02dp1.bmp.af", tileSetNumber) : TileSetFileName(tileSetNumber);
}
std::string StageMusicName(int32_t tileSetNumber, int32_t musicNumber) {
  return Format("s%05d.mpw2.af3", musicNumber != 0 ? musicNumber : tileSetNumber + 1);
}

namespace {
Sha256Digest loadedStageHash{};
}

int ReadStageFile(const std::string& plainPath, Stage& stage, std::string* reason) {
  std::FILE* f = OpenRegularFileStream(plainPath);
  if (!f) return 0;
  // Nothing after the largest possible stage matters to play; the whole file
  // goes into the hash that tells a replay whether this is its stage.
  std::vector<uint8_t> data(kStageFileBaseSize + 4 * kMaxWarps);
  const size_t got = std::fread(data.data(), 1, data.size(), f);
  Sha256 hash;
  hash.Update(data.data(), got);
  uint8_t rest[4096];
  size_t n = 0;
  while (got == data.size() && (n = std::fread(rest, 1, sizeof rest, f)) > 0) hash.Update(rest, n);
  std::fclose(f);
  const int parsed = ParseStageFile(data.data(), got, stage, reason) ? 1 : -1;
  if (parsed == 1) loadedStageHash = hash.Final();
  return parsed;
}

const Sha256Digest& LoadedStageHash() { return loadedStageHash; }

std::string LoadStage(Stage& stage, int32_t stageNumber) {
  stage.stageNumber = stageNumber;
  const std::string name = StageFileName(stageNumber);
  std::string reason;
  int read = 0;
  {
    DataFileLoader loader;
    read = ReadStageFile(loader.Load(name), stage, &reason);
    loader.Release();  // the temporary files go at once
  }
  if (read == 1) stage.MarkAllForRedraw();
  stage.animPhase = 0;
  if (read < 0) {
    // The game is ending over a damaged stage: its tile set and music are of
    // no use and could only add a second message.
    ForcedExitDamaged(name, reason);
    return std::string();
  }
  return LoadStageAssets(stage);
}

namespace {

// The palette in force and the tile sets that have a picture in it.
int32_t tileSetPalette = 0;
int32_t setsInTileSetPalette = 0;

}  // namespace

void SetTileSetPalette(int32_t palette) { tileSetPalette = palette == 1 ? 1 : 0; }

void SetPaletteTileSets(int32_t setsInPalette) { setsInTileSetPalette = setsInPalette; }

int32_t TileSetPalette() { return tileSetPalette; }

void LoadTileSetPicture(int32_t tileSetNumber) {
  const int32_t palette = tileSetNumber < setsInTileSetPalette ? tileSetPalette : 0;
  SurfaceLoader loader;
  loader.LoadBitmap(gDisplayDevice.pictureSheet, TileSetFileName(tileSetNumber, palette), 0, 0, 0, 0);
  gDisplayDevice.pictureSheet.SetColorKey(static_cast<uint16_t>(loader.cornerColour));
  gDisplayDevice.viewSurface.SetColorKey(static_cast<uint16_t>(loader.cornerColour));
}

std::string LoadStageAssets(const Stage& stage) {
  LoadTileSetPicture(stage.tileSetNumber);
  gDisplayDevice.SaveBackup(6);
  // A stage that names a tune the data set lacks (one made for another data
  // set) plays its tile set's own, rather than ending the game over it.
  std::string tune = StageMusicName(stage.tileSetNumber, stage.musicNumber);
  if (stage.musicNumber != 0 && !DataFileFound(tune)) {
    const std::string own = StageMusicName(stage.tileSetNumber);
    std::fprintf(stderr, "vatterbine: stage %d names the tune %s, which the data set lacks; it plays %s\n",
                 stage.stageNumber, tune.c_str(), own.c_str());
    tune = own;
  }
  return tune;
}
