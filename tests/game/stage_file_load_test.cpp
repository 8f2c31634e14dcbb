// A stage's files: their names, a stage file read from disk, and LoadStage
// through the data file loader: a damaged stage ends the game saying it is
// damaged, not missing, and leaves the record alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../temp_folder.h"
#include "../test_records.h"
#include "game/game.h"
#include "game/stage_file.h"
#include "loader/data_file_loader.h"
#include "packed/packed_codec.h"
#include "platform/platform.h"
#include "play/stage.h"
#include "sound/music_player.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"

namespace fs = std::filesystem;

namespace {

class StageFileLoad : public testing::Test {
 protected:
  void SetUp() override {
    dataDir_ = testtemp::MakeFolder("vatt-stage");
    ASSERT_FALSE(dataDir_.empty());
    oldDir_ = fs::current_path();
    fs::current_path(dataDir_);
    SetArchiveBase("");
    PlatformEvent e;
    while (PlatformPollEvent(&e)) {}
  }
  void TearDown() override {
    fs::current_path(oldDir_);
    fs::remove_all(dataDir_);
  }
  void WritePacked(const std::string& name, const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> packed;
    ASSERT_EQ(EncodePacked(plain, kPackedRun, &packed), 1);
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  }
  // Loads, and returns standard error; *quit tells whether the game is ending.
  std::string Load(int32_t number, bool* quit) {
    gForcedExitStarted = false;
    testing::internal::CaptureStderr();
    LoadStage(stage, number);
    std::string err = testing::internal::GetCapturedStderr();
    *quit = false;
    PlatformEvent e;
    while (PlatformPollEvent(&e)) {
      if (e.type == kEventQuit) *quit = true;
    }
    return err;
  }
  std::string dataDir_;
  fs::path oldDir_;
};

TEST_F(StageFileLoad, DamagedStageEndsTheGameSayingSo) {
  Stage text;
  std::string error;
  ASSERT_EQ(CompileStageText("map\n####\n#@x#\n####\nend\n", text, &error), 1) << error;
  std::vector<uint8_t> file = WriteStageFile(text);
  file.resize(12296);
  WritePacked("stage002.map.af", file);
  stage.playerX = 42;
  bool quit = false;
  const std::string err = Load(2, &quit);
  EXPECT_TRUE(quit);
  EXPECT_TRUE(gForcedExitStarted);  // nothing is written at the close request
  EXPECT_EQ(stage.playerX, 42);     // nothing of the damaged file was taken
  EXPECT_NE(err.find("File: stage002.map.af が壊れています"), std::string::npos) << err;
  EXPECT_NE(err.find("need 12300"), std::string::npos) << err;
  EXPECT_EQ(err.find("がありません"), std::string::npos) << err;  // not reported missing
}

// A stage that names a tune the data set lacks plays its tile set's own tune,
// says so once, and plays on.
TEST_F(StageFileLoad, ATuneTheDataSetLacksGivesWayToTheTileSets) {
  Stage text;
  std::string error;
  ASSERT_EQ(CompileStageText("tileset 0\nmusic 9\nmap\n####\n#@x#\n####\nend\n", text, &error), 1) << error;
  WritePacked("stage003.map.af", WriteStageFile(text));
  // The tile set: a 1 x 1 picture is enough.
  std::vector<uint8_t> bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                              0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
  bmp.resize(58, 0);
  WritePacked("part00.bmp.af", bmp);
  // The tile set's tune already plays: asked for again, it changes nothing.
  const std::string before = gMusicPlayer.currentName;
  gMusicPlayer.currentName = "s00001.mpw2.af3";
  bool quit = false;
  const std::string err = Load(3, &quit);
  const std::string playing = gMusicPlayer.currentName;
  gMusicPlayer.currentName = before;
  EXPECT_FALSE(quit) << err;
  EXPECT_EQ(playing, "s00001.mpw2.af3");
  EXPECT_NE(err.find("s00009.mpw2.af3, which the data set lacks; it plays s00001.mpw2.af3"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(StageFileNames, DerivedNames) {
  EXPECT_EQ(StageFileName(1), "stage001.map.af");
  EXPECT_EQ(StageFileName(120), "stage120.map.af");
  EXPECT_EQ(StageFileName(0), "stage000.map.af");
  EXPECT_EQ(TileSetFileName(0), "part00.bmp.af");
  EXPECT_EQ(TileSetFileName(3), "part03.bmp.af");
  EXPECT_EQ(StageMusicName(0), "s00001.mpw2.af3");
  EXPECT_EQ(StageMusicName(3), "s00004.mpw2.af3");
  // A stage's own tune wins over its tile set's.
  EXPECT_EQ(StageMusicName(0, 6), "s00006.mpw2.af3");
  EXPECT_EQ(StageMusicName(2, 0), "s00003.mpw2.af3");
}

TEST(StageFileRead, ReadsFromDiskIntoTheRecord) {
  const std::string path = testing::TempDir() + "stage_file_test.map";
  Stage written;
  std::string error;
  ASSERT_EQ(CompileStageText("map\n#####\n#x.@#\n#####\nend\n", written, &error), 1) << error;
  const std::vector<uint8_t> good = WriteStageFile(written);
  std::vector<uint8_t> truncated = good;
  truncated.resize(12000);
  struct Case {
    const std::vector<uint8_t>* bytes;
    int want;
  };
  const Case cases[] = {{&good, 1}, {&truncated, -1}, {nullptr, 0}};
  for (const Case& c : cases) {
    std::remove(path.c_str());
    if (c.bytes) {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(c.bytes->data(), 1, c.bytes->size(), f);
      std::fclose(f);
    }
    stage.playerX = 99;
    std::string reason;
    EXPECT_EQ(ReadStageFile(path, stage, &reason), c.want);
    EXPECT_EQ(stage.playerX, c.want == 1 ? written.playerX : 99);
  }
  std::remove(path.c_str());
}

}  // namespace
