#include "stage/records_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vatt_records_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    file.saveDir = dir;
    progress = std::make_unique<Progress>();
    stage = std::make_unique<Stage>();
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<uint8_t> FileBytes() const {
    std::ifstream in(file.Path(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void PutFile(const std::vector<uint8_t>& bytes) const {
    std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A stage in play worth suspending.
  void FillStage() {
    for (int32_t i = 0; i < kGridCells; ++i) {
      stage->groundTiles[i] = static_cast<uint8_t>(i * 7);
      stage->objectTiles[i] = static_cast<uint8_t>(i * 13 + 1);
      stage->extraTiles[i] = static_cast<uint8_t>(i >> 4);
    }
    stage->playerX = 12;
    stage->playerY = 40;
    stage->viewX = 5;
    stage->viewY = 33;
    stage->stageWidth = 30;
    stage->stageHeight = 50;
    stage->tileSetNumber = 3;
    progress->stepCount = 0x123456;
    progress->timeCount = 0xABCDEF;
  }

  std::string dir;
  RecordsFile file;
  std::unique_ptr<Progress> progress;
  std::unique_ptr<Stage> stage;
};

TEST_F(RecordsTest, LayoutSizesAndFieldsAreBigEndian) {
  file.SetDefaults(*progress);
  progress->reachedStage = 0x0203;
  progress->bestSteps[1] = 0x010203;
  progress->bestTimes[1] = 0x040506;
  progress->bestSteps[10] = 77;
  file.spareTableA[1] = 0x11223344;
  file.spareTableB[10] = 0x55667788;
  std::vector<uint8_t> plain = file.Build(false, *progress, *stage);
  ASSERT_EQ(plain.size(), 242u);
  EXPECT_EQ(plain[0], 0x02);
  EXPECT_EQ(plain[1], 0x03);
  for (size_t i = 2; i < 100; ++i) ASSERT_EQ(plain[i], 0) << i;
  EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 100, plain.begin() + 108),
            (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x05, 0xF5, 0xE0, 0xFF}));
  EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 176, plain.begin() + 180),
            (std::vector<uint8_t>{0x55, 0x66, 0x77, 0x88}));
  EXPECT_EQ(plain[180], 0);
  EXPECT_EQ(plain[181], 0);
  EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 182, plain.begin() + 188), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 236, plain.begin() + 242),
            (std::vector<uint8_t>{0, 0, 77, 0x05, 0x7E, 0x3F}));  // 359999

  FillStage();
  progress->currentStage = 300;  // two bytes, above 255
  std::vector<uint8_t> suspended = file.Build(true, *progress, *stage);
  ASSERT_EQ(suspended.size(), 12543u);
  EXPECT_EQ(suspended[180], 0x01);
  EXPECT_EQ(suspended[181], 0x2C);
  const uint8_t* pos = suspended.data() + 182 + 3 * kGridCells;
  EXPECT_EQ(std::vector<uint8_t>(pos, pos + 13),
            (std::vector<uint8_t>{12, 40, 5, 33, 30, 50, 3, 0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF}));
}

TEST_F(RecordsTest, MissingFileGivesDefaults) {
  progress->reachedStage = 9;
  progress->bestSteps[4] = 1;
  EXPECT_EQ(file.Read(*progress, *stage), 0);
  EXPECT_EQ(progress->currentStage, 1);
  EXPECT_EQ(progress->reachedStage, 1);
  for (int32_t k = 0; k < kMaxStages; ++k) {
    ASSERT_EQ(progress->bestSteps[k], kDefaultBestSteps);
    ASSERT_EQ(progress->bestTimes[k], kDefaultBestTimes);
  }
  for (int32_t k = 0; k < kSpareTableSize; ++k) EXPECT_EQ(file.spareTableA[k], kDefaultSpare);
}

TEST_F(RecordsTest, SuspendedGameRoundTrips) {
  FillStage();
  progress->reachedStage = 4;
  progress->currentStage = 300;
  stage->warpCount = 2;
  stage->warps[0].toX = 9;
  file.spareTableA[3] = 5;
  ASSERT_EQ(file.Write(true, *progress, *stage), 1);
  EXPECT_EQ(FileBytes().size(), 12543u);

  auto savedStage = std::make_unique<Stage>(*stage);
  auto readStage = std::make_unique<Stage>();
  readStage->warpCount = 5;  // whatever the last loaded stage left
  file.spareTableA[3] = 0;
  auto readProgress = std::make_unique<Progress>();
  ASSERT_EQ(file.Read(*readProgress, *readStage), 300);
  EXPECT_EQ(readProgress->currentStage, 300);
  EXPECT_EQ(readProgress->reachedStage, 4);
  EXPECT_EQ(readProgress->stepCount, 0x123456);
  EXPECT_EQ(readProgress->timeCount, 0xABCDEFu);
  EXPECT_EQ(file.spareTableA[3], 5u);
  EXPECT_EQ(0, std::memcmp(readStage->groundTiles, savedStage->groundTiles, kGridCells));
  EXPECT_EQ(0, std::memcmp(readStage->objectTiles, savedStage->objectTiles, kGridCells));
  EXPECT_EQ(0, std::memcmp(readStage->extraTiles, savedStage->extraTiles, kGridCells));
  for (int32_t i = 0; i < kGridCells; ++i) {
    ASSERT_EQ(readStage->drawnGround[i], 255);
    ASSERT_EQ(readStage->drawnObjects[i], 255);
    ASSERT_EQ(readStage->drawnExtra[i], 255);
  }
  EXPECT_EQ(readStage->playerX, 12);
  EXPECT_EQ(readStage->playerY, 40);
  EXPECT_EQ(readStage->viewX, 5);
  EXPECT_EQ(readStage->viewY, 33);
  EXPECT_EQ(readStage->stageWidth, 30);
  EXPECT_EQ(readStage->stageHeight, 50);
  EXPECT_EQ(readStage->tileSetNumber, 3);
  EXPECT_EQ(readStage->warpCount, 5);  // the file holds no warps

  // Resuming rewrites the file without the block.
  ASSERT_EQ(file.Write(false, *readProgress, *readStage), 1);
  EXPECT_EQ(FileBytes().size(), 242u);
  EXPECT_EQ(file.Read(*readProgress, *readStage), 0);
}

TEST_F(RecordsTest, SuspendedSevenSetsCurrentStage) {
  FillStage();
  progress->currentStage = 7;
  ASSERT_EQ(file.Write(true, *progress, *stage), 1);
  auto p = std::make_unique<Progress>();
  EXPECT_EQ(file.Read(*p, *stage), 7);
  EXPECT_EQ(p->currentStage, 7);
}

// The best records follow "maxstage" as it is when writing and when reading;
// stage 0 (the custom stage) is never stored.
TEST_F(RecordsTest, BestRecordsFollowMaxStage) {
  struct Case {
    int32_t writeMax, readMax;
    size_t rewrittenSize;
  };
  for (Case c : {Case{10, 20, 302}, Case{10, 5, 212}, Case{10, 10, 242}}) {
    SCOPED_TRACE(c.readMax);
    auto p = std::make_unique<Progress>();
    p->maxStage = c.writeMax;
    for (int32_t k = 0; k < kMaxStages; ++k) {
      p->bestSteps[k] = 1000 + k;
      p->bestTimes[k] = 2000 + k;
    }
    ASSERT_EQ(file.Write(false, *p, *stage), 1);
    auto r = std::make_unique<Progress>();
    r->maxStage = c.readMax;
    ASSERT_EQ(file.Read(*r, *stage), 0);
    EXPECT_EQ(r->bestSteps[0], kDefaultBestSteps);
    EXPECT_EQ(r->bestTimes[0], kDefaultBestTimes);
    for (int32_t k = 1; k <= 25; ++k) {
      bool stored = k <= c.writeMax && k <= c.readMax;
      ASSERT_EQ(r->bestSteps[k], stored ? 1000u + k : kDefaultBestSteps) << k;
      ASSERT_EQ(r->bestTimes[k], stored ? 2000u + k : kDefaultBestTimes) << k;
    }
    ASSERT_EQ(file.Write(false, *r, *stage), 1);
    EXPECT_EQ(FileBytes().size(), c.rewrittenSize);
  }
}

TEST_F(RecordsTest, IgnoredBytesMayHoldAnythingAndAreWrittenAsZeros) {
  file.SetDefaults(*progress);
  std::vector<uint8_t> bytes = file.Build(false, *progress, *stage);
  for (size_t i = 2; i < 100; ++i) bytes[i] = 0xA5;
  bytes[1] = 6;
  PutFile(bytes);
  EXPECT_EQ(file.Read(*progress, *stage), 0);
  EXPECT_EQ(progress->reachedStage, 6);
  ASSERT_EQ(file.Write(false, *progress, *stage), 1);
  std::vector<uint8_t> rewritten = FileBytes();
  ASSERT_EQ(rewritten.size(), 242u);
  for (size_t i = 2; i < 100; ++i) ASSERT_EQ(rewritten[i], 0) << i;
}

// A file cut short anywhere: what it still holds is read, the rest keeps its
// default, and a suspend block that is not whole is no suspended game.
TEST_F(RecordsTest, TruncatedFilesKeepDefaultsForWhatIsMissing) {
  FillStage();
  progress->reachedStage = 0x0102;
  progress->currentStage = 7;
  for (int32_t k = 1; k <= 10; ++k) progress->bestSteps[k] = static_cast<uint32_t>(k);
  for (int32_t k = 1; k <= 10; ++k) file.spareTableA[k] = static_cast<uint32_t>(k);
  const std::vector<uint8_t> plain = file.Build(false, *progress, *stage);
  const std::vector<uint8_t> suspended = file.Build(true, *progress, *stage);

  struct Case {
    bool withSuspend;
    size_t length;
    int32_t reached, spareRead, result, bestRead;
  };
  const Case cases[] = {
      {false, 0, 1, 0, 0, 0},          {false, 1, 1, 0, 0, 0},          {false, 2, 0x0102, 0, 0, 0},
      {false, 107, 0x0102, 0, 0, 0},   {false, 108, 0x0102, 1, 0, 0},   {false, 181, 0x0102, 10, 0, 0},
      {false, 187, 0x0102, 10, 0, 0},  {false, 188, 0x0102, 10, 0, 1},  {false, 241, 0x0102, 10, 0, 9},
      {true, 183, 0x0102, 10, 0, 0},   {true, 12482, 0x0102, 10, 0, 0}, {true, 12483, 0x0102, 10, 7, 0},
      {true, 12500, 0x0102, 10, 7, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::vector<uint8_t>& full = c.withSuspend ? suspended : plain;
    PutFile(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(c.length)));
    auto p = std::make_unique<Progress>();
    auto s = std::make_unique<Stage>();
    EXPECT_EQ(file.Read(*p, *s), c.result);
    EXPECT_EQ(p->reachedStage, c.reached);
    EXPECT_EQ(p->currentStage, c.result ? c.result : 1);
    EXPECT_EQ(s->playerX, c.result ? 12 : 0);  // an incomplete block leaves the stage alone
    for (int32_t k = 1; k <= 10; ++k) {
      ASSERT_EQ(file.spareTableA[k], k <= c.spareRead ? static_cast<uint32_t>(k) : kDefaultSpare) << k;
      ASSERT_EQ(p->bestSteps[k], k <= c.bestRead ? static_cast<uint32_t>(k) : kDefaultBestSteps) << k;
    }
  }
}

TEST_F(RecordsTest, BlockWithPositionsOutsideTheGridIsNotOffered) {
  FillStage();
  progress->currentStage = 3;
  progress->bestSteps[2] = 42;
  std::vector<uint8_t> bytes = file.Build(true, *progress, *stage);
  const size_t positions = 182 + 3 * kGridCells;
  for (size_t field : {0, 1, 2, 3}) {
    std::vector<uint8_t> bad = bytes;
    bad[positions + field] = 64;
    PutFile(bad);
    auto p = std::make_unique<Progress>();
    auto s = std::make_unique<Stage>();
    EXPECT_EQ(file.Read(*p, *s), 0) << field;
    EXPECT_EQ(p->currentStage, 1);
    EXPECT_EQ(p->bestSteps[2], 42u);  // the records after the block still count
    EXPECT_EQ(s->objectTiles[1], 0);
  }
}

TEST_F(RecordsTest, MaxStageBeyondTheTablesIsSafe) {
  for (int32_t maxStage : {-5, 0, 999, 5000}) {
    auto p = std::make_unique<Progress>();
    p->maxStage = maxStage;
    ASSERT_EQ(file.Write(false, *p, *stage), 1);
    EXPECT_EQ(FileBytes().size(), 182u + 6u * static_cast<size_t>(RecordsEntryCount(maxStage)));
    EXPECT_EQ(file.Read(*p, *stage), 0);
  }
  EXPECT_EQ(RecordsEntryCount(5000), kMaxStages - 1);
}

TEST_F(RecordsTest, WriteReplacesWholeAndLeavesNoTemporaryFiles) {
  progress->reachedStage = 3;
  ASSERT_EQ(file.Write(true, *progress, *stage), 1);
  progress->reachedStage = 4;
  ASSERT_EQ(file.Write(false, *progress, *stage), 1);
  std::vector<uint8_t> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 242u);
  EXPECT_EQ(bytes[1], 4);
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    EXPECT_EQ(e.path().filename(), "common.sav");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(RecordsTest, MissingFolderIsMade) {
  file.saveDir = dir + "/a/b";
  ASSERT_EQ(file.Write(false, *progress, *stage), 1);
  EXPECT_TRUE(fs::exists(dir + "/a/b/common.sav"));
}

// A folder that cannot be made or written: the old file stays as it was and the
// progress made is kept in memory across the next reads.
TEST_F(RecordsTest, UnwritableFolderKeepsProgressInMemory) {
  progress->reachedStage = 2;
  ASSERT_EQ(file.Write(false, *progress, *stage), 1);
  std::vector<uint8_t> before = FileBytes();

  RecordsFile blocked;
  { std::ofstream(dir + "/plainfile") << "x"; }
  blocked.saveDir = dir + "/plainfile";  // a file where the folder should be
  progress->reachedStage = 5;
  progress->bestTimes[3] = 100;
  testing::internal::CaptureStderr();
  EXPECT_EQ(blocked.Write(false, *progress, *stage), 0);
  EXPECT_EQ(blocked.Write(false, *progress, *stage), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("records file"), std::string::npos);
  EXPECT_EQ(err.find('\n'), err.size() - 1);  // one line, not one per write
  auto p = std::make_unique<Progress>();
  EXPECT_EQ(blocked.Read(*p, *stage), 0);
  EXPECT_EQ(p->reachedStage, 5);
  EXPECT_EQ(p->bestTimes[3], 100u);
  EXPECT_EQ(FileBytes(), before);
}

}  // namespace
