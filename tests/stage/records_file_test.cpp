#include "stage/records_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../temp_folder.h"
#include "system/player_notice.h"

namespace fs = std::filesystem;

namespace {

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testtemp::MakeFolder("vatt_records");
    ASSERT_FALSE(dir.empty());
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
// stage 0 (the custom stage) is never stored. Records beyond the "maxstage"
// of the game that writes are carried through: a write used to drop them.
TEST_F(RecordsTest, BestRecordsFollowMaxStage) {
  struct Case {
    int32_t writeMax, readMax;
    size_t rewrittenSize;
  };
  for (Case c : {Case{10, 20, 302}, Case{10, 5, 242}, Case{10, 10, 242}}) {
    SCOPED_TRACE(c.readMax);
    fs::remove(file.Path());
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
    const std::vector<uint8_t> before = FileBytes();
    ASSERT_EQ(file.Write(false, *r, *stage), 1);
    EXPECT_EQ(FileBytes().size(), c.rewrittenSize);
    const std::vector<uint8_t> after = FileBytes();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));  // nothing changed, nothing lost
  }
}

// A 30-stage records file read by a game with "maxstage" 10 (or a 10-stage
// data set) was rewritten at 242 bytes: the records of stages 11 to 30 were
// gone without a word. They are carried through as they are; the first 242
// bytes keep their layout.
TEST_F(RecordsTest, RecordsBeyondMaxStageAreCarriedThrough) {
  auto thirty = std::make_unique<Progress>();
  thirty->maxStage = 30;
  file.SetDefaults(*thirty);
  thirty->reachedStage = 30;
  for (int32_t k = 1; k <= 30; ++k) {
    thirty->bestSteps[k] = 100 + k;
    thirty->bestTimes[k] = 5000 + k;
  }
  PutFile(file.Build(false, *thirty, *stage));
  const std::vector<uint8_t> old = FileBytes();
  ASSERT_EQ(old.size(), 362u);
  RecordsFile game;
  game.saveDir = dir;
  auto ten = std::make_unique<Progress>();
  ten->maxStage = 10;
  ASSERT_EQ(game.Read(*ten, *stage), 0);
  ten->bestSteps[1] = 50;  // a better clear of stage 1
  ten->reachedStage = 10;
  ASSERT_EQ(game.Write(false, *ten, *stage), 1);
  const std::vector<uint8_t> now = FileBytes();
  ASSERT_EQ(now.size(), 362u);
  EXPECT_EQ(now[0] << 8 | now[1], 30);                                       // the higher reached stage
  EXPECT_EQ(now[182] << 16 | now[183] << 8 | now[184], 50);                  // stage 1's steps, where they always were
  EXPECT_TRUE(std::equal(old.begin() + 185, old.end(), now.begin() + 185));  // the rest as it was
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

std::vector<std::string> Told;
void RecordNotice(const std::string& text) { Told.push_back(text); }

// Only a missing file means a new player. A file that is there but cannot be
// read used to count as "no file", and the next clear put a fresh file over it.
TEST_F(RecordsTest, UnreadableRecordsFileIsUnchangedAfterAClear) {
  struct Case {
    const char* name;
    bool (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"a link that loops", [](const std::string& path) { return ::symlink("common.sav", path.c_str()) == 0; }},
      {"a folder", [](const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }},
      {"no read permission",
       [](const std::string& path) {
         if (::geteuid() == 0) return false;  // root reads it anyway
         std::ofstream(path) << std::string(242, '\1');
         return ::chmod(path.c_str(), 0200) == 0;
       }},
      // A pipe used to hang the title screen until someone wrote to it.
      {"a pipe", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
      {"a device", [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::alarm(60);  // a read that waits ends the test instead of hanging it
    RecordsFile records;
    records.saveDir = dir;
    fs::remove_all(records.Path());
    if (!c.make(records.Path())) continue;
    const fs::file_status before = fs::symlink_status(records.Path());
    Told.clear();
    ResetPlayerNotices();
    SetPlayerNoticeHook(RecordNotice);
    testing::internal::CaptureStderr();
    auto p = std::make_unique<Progress>();
    EXPECT_EQ(records.Read(*p, *stage), 0);
    p->reachedStage = 2;
    p->bestSteps[1] = 30;
    EXPECT_EQ(records.Write(false, *p, *stage), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    SetPlayerNoticeHook(nullptr);
    EXPECT_NE(err.find("cannot read the records file"), std::string::npos) << err;
    EXPECT_EQ(fs::symlink_status(records.Path()).type(), before.type());
    if (before.type() == fs::file_type::symlink && std::string(c.name) != "a device") {
      EXPECT_EQ(fs::read_symlink(records.Path()), "common.sav");
    }
    EXPECT_EQ(Told.size(), 1u);  // told once, when it could not be read
    // The progress lives on in memory for the rest of the run.
    auto again = std::make_unique<Progress>();
    EXPECT_EQ(records.Read(*again, *stage), 0);
    EXPECT_EQ(again->reachedStage, 2);
    EXPECT_EQ(again->bestSteps[1], 30u);
    ::chmod(records.Path().c_str(), 0600);
    fs::remove_all(records.Path());
    ::alarm(0);
  }
}

// The records kept elsewhere through a link stay there, and a private file
// stays private.
TEST_F(RecordsTest, WriteGoesThroughALinkAndKeepsTheMode) {
  fs::create_directory(dir + "/real");
  const std::string real = dir + "/real/mine.sav";
  { std::ofstream(real, std::ios::binary) << std::string(242, '\0'); }
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  fs::create_symlink("real/mine.sav", file.Path());
  ASSERT_EQ(file.Read(*progress, *stage), 0);
  progress->reachedStage = 9;
  ASSERT_EQ(file.Write(false, *progress, *stage), 1);
  EXPECT_TRUE(fs::is_symlink(file.Path()));
  EXPECT_EQ(FileBytes()[1], 9);
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A damaged file used to be taken as empty and overwritten by the next clear.
TEST_F(RecordsTest, DamagedFileIsKeptAsideBeforeTheFirstWrite) {
  std::vector<uint8_t> garbage(5000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"cut before its tables", std::vector<uint8_t>(100, 0)},
      {"garbage", garbage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    RecordsFile records;
    records.saveDir = dir;
    std::ofstream(records.Path(), std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    Told.clear();
    ResetPlayerNotices();
    SetPlayerNoticeHook(RecordNotice);
    testing::internal::CaptureStderr();
    auto p = std::make_unique<Progress>();
    records.Read(*p, *stage);
    ASSERT_EQ(records.Write(false, *p, *stage), 1);
    ASSERT_EQ(records.Write(false, *p, *stage), 1);  // one copy, before the first write only
    testing::internal::GetCapturedStderr();
    SetPlayerNoticeHook(nullptr);
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != "common.sav") kept.push_back(e.path().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fs::path(kept[0]).filename().string().rfind("common.sav.damaged-", 0), 0u) << kept[0];
    std::ifstream in(kept[0], std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), c.bytes);
    EXPECT_EQ(fs::file_size(records.Path()), 242u);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_NE(Told[0].find(kept[0]), std::string::npos);
  }
}

TEST_F(RecordsTest, WhatTheGameWritesNeverLooksDamaged) {
  for (int32_t maxStage : {1, 10, 999})
    for (bool withSuspend : {false, true}) {
      progress->maxStage = maxStage;
      progress->currentStage = 4;
      const std::vector<uint8_t> bytes = file.Build(withSuspend, *progress, *stage);
      EXPECT_FALSE(RecordsFile::LooksDamaged(bytes.size(), withSuspend ? 4 : 0)) << maxStage;
    }
  // A file written with another "maxstage" is whole records all the same.
  EXPECT_FALSE(RecordsFile::LooksDamaged(182 + 6 * 20, 0));
  EXPECT_TRUE(RecordsFile::LooksDamaged(182 + 6 * 20 + 1, 0));
  EXPECT_TRUE(RecordsFile::LooksDamaged(12482, 3));
}

}  // namespace

namespace {

// One game on the save folder: its own records object, progress and stage.
struct Game {
  explicit Game(const std::string& dir) : progress(std::make_unique<Progress>()), stage(std::make_unique<Stage>()) {
    records.saveDir = dir;
    progress->maxStage = 10;
  }
  void Title() { records.Read(*progress, *stage); }
  void Clear(int32_t n, uint32_t steps, uint32_t time) {
    if (steps < progress->bestSteps[n]) progress->bestSteps[n] = steps;
    if (time < progress->bestTimes[n]) progress->bestTimes[n] = time;
    progress->reachedStage = std::max(progress->reachedStage, n + 1);
    ASSERT_EQ(records.Write(false, *progress, *stage), 1);
  }
  void Suspend(int32_t n, int32_t x) {
    progress->currentStage = n;
    stage->playerX = x;
    ASSERT_EQ(records.Write(true, *progress, *stage), 1);
  }
  void Resume() { ASSERT_EQ(records.Write(false, *progress, *stage), 1); }
  RecordsFile records;
  std::unique_ptr<Progress> progress;
  std::unique_ptr<Stage> stage;
};

}  // namespace

// Two games on one save folder: game A waits at the title while game B
// clears stage 1 in 56 steps; A then clears it in 58, and the records ended at
// 58 (and a clear of another stage by B vanished when A wrote). Every write
// reads the file again and merges: the better of each record, the higher
// reached stage, the newer suspended game.
TEST_F(RecordsTest, TwoGamesOnOneSaveFolderLoseNothingOfEachOther) {
  struct Case {
    const char* name;
    void (*play)(Game& a, Game& b);
    uint32_t steps1, time1, steps3;
    int32_t reached, suspended, playerX;
  };
  const Case cases[] = {
      {"B clears in 56 while A waits, then A clears in 58 but faster",
       [](Game& a, Game& b) {
         a.Title();
         b.Title();
         b.Clear(1, 56, 900);
         a.Clear(1, 58, 800);
       },
       56, 800, kDefaultBestSteps, 2, 0, 0},
      {"B clears stage 3, A then clears stage 1",
       [](Game& a, Game& b) {
         a.Title();
         b.Title();
         b.Clear(3, 40, 700);
         a.Clear(1, 60, 1000);
       },
       60, 1000, 40, 4, 0, 0},
      {"B suspends while A plays; A's clear keeps B's suspended game",
       [](Game& a, Game& b) {
         a.Title();
         b.Title();
         b.Suspend(5, 7);
         a.Clear(1, 60, 1000);
       },
       60, 1000, kDefaultBestSteps, 2, 5, 7},
      {"A resumes its suspended game: it is used once",
       [](Game& a, Game& b) {
         a.Title();
         a.Suspend(5, 7);
         b.Title();
         a.Title();
         a.Resume();
       },
       kDefaultBestSteps, kDefaultBestTimes, kDefaultBestSteps, 1, 0, 0},
      {"both suspend: the later one stays",
       [](Game& a, Game& b) {
         a.Title();
         b.Title();
         b.Suspend(5, 7);
         a.Suspend(6, 9);
       },
       kDefaultBestSteps, kDefaultBestTimes, kDefaultBestSteps, 1, 6, 9},
      {"B resumes A's suspended game and suspends another; A's clear keeps it",
       [](Game& a, Game& b) {
         a.Title();
         a.Suspend(5, 7);
         a.Title();
         b.Title();
         b.Resume();
         b.Suspend(8, 3);
         a.Clear(2, 30, 500);
       },
       kDefaultBestSteps, kDefaultBestTimes, kDefaultBestSteps, 3, 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file.Path());
    Game a(dir), b(dir);
    c.play(a, b);
    Game reader(dir);
    reader.Title();
    const Progress& p = *reader.progress;
    EXPECT_EQ(p.bestSteps[1], c.steps1);
    EXPECT_EQ(p.bestTimes[1], c.time1);
    EXPECT_EQ(p.bestSteps[3], c.steps3);
    EXPECT_EQ(p.reachedStage, c.reached);
    EXPECT_EQ(reader.records.Read(*reader.progress, *reader.stage), c.suspended);
    if (c.suspended != 0) {
      EXPECT_EQ(reader.stage->playerX, c.playerX);
    }
  }
  // What a clear must beat is the merged best: A learns B's 56 before it
  // judges its own 58.
  fs::remove(file.Path());
  Game a(dir), b(dir);
  a.Title();
  b.Title();
  b.Clear(1, 56, 900);
  ASSERT_EQ(a.records.Refresh(*a.progress), 1);
  EXPECT_EQ(a.progress->bestSteps[1], 56u);
  EXPECT_EQ(a.progress->bestTimes[1], 900u);
}
