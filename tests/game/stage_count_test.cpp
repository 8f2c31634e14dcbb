// Counting the stages of a data folder: archive entries and loose files alike,
// up to the first gap.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/stage_count.h"
#include "packed/archive.h"

namespace fs = std::filesystem;

namespace {

class StageCount : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vatt-stage-count-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "src");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string File(const std::string& folder, const std::string& name) {
    const fs::path p = dir_ / folder / name;
    std::ofstream(p) << "x";
    return p.string();
  }
  void Archive(const std::vector<std::string>& names) {
    std::vector<std::string> files;
    files.reserve(names.size());
    for (const std::string& n : names) files.push_back(File("src", n));
    std::string error;
    ASSERT_EQ(WriteArchive((dir_ / "Vatt_dat").string(), files, &error), 1) << error;
  }
  std::string Dir() const { return dir_.string(); }

  fs::path dir_;
};

TEST_F(StageCount, ArchiveAndLooseFilesCountUpToTheFirstGap) {
  Archive({"stage001.map.af", "STAGE002.MAP.AF", "stage003.map.af", "part00.bmp.af", "stage006.map.af"});
  File("", "stage004.map.af");  // loose beside the archive
  File("", "stage000.map.af");  // the custom stage is not one of the game's stages
  EXPECT_EQ(CountDataSetStages(Dir(), "Vatt_dat"), 4);
  // Without the archive only the loose files are there, and stage 1 is not.
  EXPECT_EQ(CountDataSetStages(Dir(), ""), 0);
}

TEST_F(StageCount, NoStagesNoArchiveOrAFolderInTheWay) {
  EXPECT_EQ(CountDataSetStages(Dir(), "Vatt_dat"), 0);
  EXPECT_EQ(CountDataSetStages((dir_ / "missing").string(), "Vatt_dat"), 0);
  File("", "stage001.map.af");
  fs::create_directories(dir_ / "stage002.map.af");  // a folder is not a stage file
  EXPECT_EQ(CountDataSetStages(Dir(), "Vatt_dat"), 1);
}

}  // namespace
