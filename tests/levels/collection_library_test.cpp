// The collections folder: files listed with Pasted first, read again only
// when they change, pasted levels added once to Pasted, a file handed over
// kept under a safe name, and the solved count from the records.
#include "levels/collection_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../temp_folder.h"
#include "level_fixtures.h"
#include "levels/level_stage.h"
#include "text/text_catalogue.h"

namespace fs = std::filesystem;

namespace {

const char kTwo[] = "One\n\n#####\n#@$.#\n#####\n\nTwo\n\n######\n#@$ .#\n######\n";

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The messages in English, whatever the language before.
class CollectionLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CurrentLanguage();
    SetLanguage(FindLanguage("en"));
  }
  void TearDown() override { SetLanguage(saved_); }

 private:
  int32_t saved_ = 0;
};

}  // namespace

TEST_F(CollectionLibraryTest, ListsReadsAgainAndPastes) {
  const fs::path folder = testtemp::SuiteFolder("collection-library") / "collections";
  fs::remove_all(folder);
  CollectionLibrary library;
  library.SetFolder(folder.string());
  EXPECT_EQ(library.Refresh(), 0);
  EXPECT_FALSE(fs::exists(folder)) << "a look makes no folder";
  fs::create_directories(folder);

  fs::copy_file(levelfixtures::DataPath("every-syntax.xsb"), folder / "b-every.xsb");
  fs::copy_file(levelfixtures::DataPath("grigorusha-special.slc"), folder / "A.slc");
  Write(folder / "broken.txt", "no board here\n");
  Write(folder / "notes.md", "#####\n#@$.#\n#####\n");  // not a collection's extension
  EXPECT_EQ(library.Refresh(), 1);
  ASSERT_EQ(library.Collections().size(), 3u);
  EXPECT_EQ(library.Collections()[0].file, "A.slc");
  EXPECT_EQ(library.Collections()[0].title, "GRIGoRusha Special");
  EXPECT_EQ(library.Collections()[0].levels.size(), 19u);
  EXPECT_EQ(library.Collections()[1].file, "b-every.xsb");
  EXPECT_EQ(library.Collections()[2].title, "broken");
  EXPECT_EQ(library.Collections()[2].error, "no board in it");
  EXPECT_EQ(library.Refresh(), 0) << "nothing changed";

  // A file that changes is read again.
  std::ofstream(folder / "b-every.xsb", std::ios::app) << "\nSeventh\n\n5#|#@$.#|5#\n";
  fs::last_write_time(folder / "b-every.xsb", fs::last_write_time(folder / "b-every.xsb") + std::chrono::seconds(2));
  EXPECT_EQ(library.Refresh(), 1);
  EXPECT_EQ(library.Collections()[library.Find("b-every.xsb")].levels.size(), 7u);

  std::string message;
  EXPECT_EQ(library.AddPasted(kTwo, &message), 2) << message;
  EXPECT_EQ(message, "2 levels added to Pasted.");
  ASSERT_EQ(library.Collections()[0].file, kPastedCollectionFile);
  const LibraryCollection& pasted = library.Collections()[0];
  ASSERT_EQ(pasted.levels.size(), 2u);
  EXPECT_EQ(pasted.levels[1].title, "Two");
  EXPECT_EQ(library.AddPasted(kTwo, &message), 0);
  EXPECT_EQ(message, "The pasted levels are in Pasted already.");
  EXPECT_EQ(library.AddPasted("just some words", &message), 0);
  EXPECT_EQ(message, "The pasted text is no level (no board in it).");
  EXPECT_EQ(library.AddPasted("#####\n#@$$.#\n#####\n", &message), 0);
  EXPECT_EQ(message, "No pasted level can be played (level 1 (line 1): fewer goals (1) than boxes (2)).");
  EXPECT_EQ(library.AddPasted(std::string(kTwo) + "\n#######\n#@$ $..#\n#######\n", &message), 1);
  EXPECT_EQ(library.Collections()[0].levels.size(), 3u);

  // Solved: the records of two of the pasted levels' keys.
  CollectionRecords records;
  records.RecordClear(library.Collections()[0].keys[0], 1, 1, 30);
  records.RecordClear(library.Collections()[0].keys[2], 5, 2, 90);
  EXPECT_EQ(library.SolvedCount(0, records), 2);
  auto s = std::make_unique<Stage>();
  std::string error;
  ASSERT_EQ(library.StageOf(0, 1, 2, *s, &error), 1) << error;
  EXPECT_EQ(s->tileSetNumber, 2);
  EXPECT_EQ(LevelKey(*s), library.Collections()[0].keys[1]);
}

TEST_F(CollectionLibraryTest, AFileHandedOverIsKeptUnderASafeName) {
  const fs::path folder = testtemp::SuiteFolder("collection-library") / "handed";
  fs::remove_all(folder);
  CollectionLibrary library;
  library.SetFolder(folder.string());
  std::string message;
  ASSERT_EQ(library.AddFile("../../My levels!.sok", kTwo, &message), 1) << message;
  EXPECT_EQ(message, "The collection My_levels_.sok is added.");
  std::string kept;
  ASSERT_EQ(library.AddFile("My levels!.sok", kTwo, &message, &kept), 1);
  EXPECT_EQ(message, "The collection My_levels_-2.sok is added.");
  EXPECT_EQ(kept, "My_levels_-2.sok");
  EXPECT_GE(library.Find(kept), 0);
  ASSERT_EQ(library.AddFile(".hidden", kTwo, &message), 1);
  EXPECT_EQ(message, "The collection hidden.xsb is added.");
  EXPECT_EQ(library.AddFile("x.xsb", "no levels", &message), 0);
  EXPECT_EQ(library.Collections().size(), 3u);
  for (const auto& e : fs::directory_iterator(folder)) EXPECT_EQ(e.path().parent_path(), folder);
}
