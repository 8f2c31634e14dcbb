#include "stage/stage_file.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "display/display_device.h"
#include "display/surface_loader.h"
#include "packed/data_file_loader.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "play/stage.h"
#include "sound/music_player.h"
#include "stage/stage_file_format.h"

namespace {

std::string Format(const char* pattern, int32_t value) {
  char name[64];
  std::snprintf(name, sizeof name, pattern, static_cast<int>(value));
  return name;
}

// Ends the game over a stage file that exists but cannot be a stage, the same
// way as over a missing data file, but saying what is wrong with it.
void DamagedStageExit(const std::string& name, const std::string& reason) {
  const std::string text = "File: " + name +
                           " \xE3\x81\x8C\xE5\xA3\x8A\xE3\x82\x8C\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE"
                           "\xE3\x81\x99\xE3\x80\x82 (" +
                           reason +
                           ")\n"
                           "\xEF\xBE\x8C\xEF\xBE\x9F\xEF\xBE\x9B\xEF\xBD\xB8\xEF\xBE\x9E\xEF\xBE\x97\xEF\xBE\x91"
                           "\xE3\x81\x8C\xE5\xBC\xB7\xE5\x88\xB6\xE7\xB5\x82\xE4\xBA\x86\xE3\x81\x97\xE3\x81\xBE"
                           "\xE3\x81\x99\xE3\x80\x82OK\xE3\x82\x92\xE6\x8A\xBC\xE3\x81\x97\xE3\x81\xA6\xE4\xB8\x8B"
                           "\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82";
  // "ﾌｧｲﾙが壊れています。"
  const std::string caption =
      "\xEF\xBE\x8C\xEF\xBD\xA7\xEF\xBD\xB2\xEF\xBE\x99\xE3\x81\x8C\xE5\xA3\x8A\xE3\x82\x8C"
      "\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82";
  ForcedExitWithMessage(text, caption);
}

void LoadKeyedPicture(Surface& surface, Surface* alsoKeyed, const std::string& name, int32_t backup) {
  SurfaceLoader loader;
  loader.LoadBitmap(surface, name, 0, 0, 0, 0);
  surface.SetColorKey(static_cast<uint16_t>(loader.cornerColour));
  if (alsoKeyed) alsoKeyed->SetColorKey(static_cast<uint16_t>(loader.cornerColour));
  displayDevice.SaveBackup(backup);
}

}  // namespace

std::string StageFileName(int32_t stageNumber) { return Format("stage%03d.map.af", stageNumber); }
std::string TileSetFileName(int32_t tileSetNumber) { return Format("part%02d.bmp.af", tileSetNumber); }
std::string StageMusicName(int32_t tileSetNumber, int32_t musicNumber) {
  return Format("s%05d.mpw2.af3", musicNumber != 0 ? musicNumber : tileSetNumber + 1);
}

int ReadStageFile(const std::string& plainPath, std::string* reason) {
  std::FILE* f = std::fopen(plainPath.c_str(), "rb");
  if (!f) return 0;
  // Nothing after the largest possible stage matters.
  std::vector<uint8_t> data(kStageFileBaseSize + 4 * kMaxWarps);
  const size_t got = std::fread(data.data(), 1, data.size(), f);
  std::fclose(f);
  return ParseStageFile(data.data(), got, stage, reason) ? 1 : -1;
}

void LoadStage(int32_t stageNumber) {
  stage.stageNumber = stageNumber;
  const std::string name = StageFileName(stageNumber);
  std::string reason;
  int read = 0;
  {
    DataFileLoader loader;
    read = ReadStageFile(loader.Load(name), &reason);
    loader.Release();  // the temporary files go at once
  }
  if (read == 1) stage.MarkAllForRedraw();
  stage.animPhase = 0;
  if (read < 0) {
    // The game is ending over a damaged stage: its tile set and music are of
    // no use and could only add a second message.
    DamagedStageExit(name, reason);
    return;
  }
  LoadStageAssets();
}

void LoadStageAssets() {
  SurfaceLoader loader;
  loader.LoadBitmap(displayDevice.pictureSheet, TileSetFileName(stage.tileSetNumber), 0, 0, 0, 0);
  displayDevice.pictureSheet.SetColorKey(static_cast<uint16_t>(loader.cornerColour));
  displayDevice.viewSurface.SetColorKey(static_cast<uint16_t>(loader.cornerColour));
  displayDevice.SaveBackup(6);
  musicPlayer.Play(StageMusicName(stage.tileSetNumber, stage.musicNumber), 0);
}

void LoadTalkPicture(const std::string& name) {
  LoadKeyedPicture(displayDevice.talkSheet, &displayDevice.menuSurface, name, 5);
}

void LoadPicture(const std::string& name) { LoadKeyedPicture(displayDevice.pictureSheet, nullptr, name, 6); }

void LoadCharacterPicture(const std::string& name) {
  stage.characterPicture = name;
  LoadKeyedPicture(displayDevice.charSheet, nullptr, name, 7);
}
