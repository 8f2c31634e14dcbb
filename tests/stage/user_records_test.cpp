// The records of the player's stages: the layout written is the one read, a
// damaged file (every single byte changed, every cut) is refused and never
// crashes, a record belongs to its stage file, and a damaged file is kept
// aside before it is replaced.
#include "stage/user_records.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

Sha256Digest Hash(const char* text) { return Sha256Of(text, std::char_traits<char>::length(text)); }

std::vector<UserRecord> Sample() {
  return {{"tower", Hash("a"), 12, 340}, {"x", Hash("b"), 99999, 359999}, {std::string(32, 'n'), Hash("c"), 1, 2}};
}

}  // namespace

TEST(UserRecordsTest, LayoutRoundTripsAndDamageIsRefused) {
  const std::vector<uint8_t> bytes = BuildUserRecords(Sample());
  ASSERT_EQ(bytes.size(), 8u + (1 + 5 + 40) + (1 + 1 + 40) + (1 + 32 + 40) + 32);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
            (std::vector<uint8_t>{'V', 'U', 'R', 0x1A, 1, 0, 3, 0}));
  EXPECT_EQ(bytes[8], 5);
  EXPECT_EQ(bytes[8 + 1 + 5 + 32], 12);  // steps, little-endian
  std::vector<UserRecord> back;
  std::string reason;
  ASSERT_EQ(ParseUserRecords(bytes.data(), bytes.size(), &back, &reason), 1) << reason;
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].name, Sample()[i].name);
    EXPECT_EQ(back[i].stageHash, Sample()[i].stageHash);
    EXPECT_EQ(back[i].bestSteps, Sample()[i].bestSteps);
    EXPECT_EQ(back[i].bestTime, Sample()[i].bestTime);
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::vector<uint8_t> changed = bytes;
    changed[i] ^= 0x41;
    EXPECT_EQ(ParseUserRecords(changed.data(), changed.size(), &back, &reason), 0) << "byte " << i;
    EXPECT_EQ(ParseUserRecords(bytes.data(), i, &back, &reason), 0) << "cut at " << i;
  }
  const std::vector<uint8_t> none = BuildUserRecords({});
  ASSERT_EQ(ParseUserRecords(none.data(), none.size(), &back, &reason), 1);
  EXPECT_TRUE(back.empty());
}

TEST(UserRecordsTest, ARecordBelongsToItsStageFile) {
  UserRecords r;
  bool steps = false, time = false;
  r.RecordClear("tower", Hash("a"), 20, 500, &steps, &time);
  EXPECT_TRUE(steps && time);
  r.RecordClear("tower", Hash("a"), 18, 600, &steps, &time);
  EXPECT_TRUE(steps);
  EXPECT_FALSE(time);
  r.RecordClear("tower", Hash("a"), 18, 500, &steps, &time);  // equal is no better
  EXPECT_FALSE(steps || time);
  ASSERT_NE(r.Find("tower", Hash("a")), nullptr);
  EXPECT_EQ(r.Find("tower", Hash("a"))->bestSteps, 18u);
  EXPECT_EQ(r.Find("tower", Hash("b")), nullptr) << "the stage was changed since";
  EXPECT_EQ(r.Find("Tower", Hash("a")), nullptr);

  // The changed stage's first clear replaces the old record, however good it was.
  r.RecordClear("tower", Hash("b"), 40, 900, &steps, &time);
  EXPECT_TRUE(steps && time);
  EXPECT_EQ(r.Find("tower", Hash("a")), nullptr);
  EXPECT_EQ(r.Find("tower", Hash("b"))->bestSteps, 40u);
  EXPECT_EQ(r.Records().size(), 1u);
}

TEST(UserRecordsTest, FileWrittenReadAndDamagedOneKeptAside) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("user_records_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  UserRecords r;
  r.path = (dir / "save" / "user-records.dat").string();
  EXPECT_EQ(r.Read(), 1) << "no file: no records";
  bool steps, time;
  r.RecordClear("tower", Hash("a"), 7, 70, &steps, &time);
  ASSERT_EQ(r.Write(), 1) << "the folder is made";

  UserRecords again;
  again.path = r.path;
  ASSERT_EQ(again.Read(), 1);
  ASSERT_NE(again.Find("tower", Hash("a")), nullptr);
  EXPECT_EQ(again.Find("tower", Hash("a"))->bestTime, 70u);

  std::ofstream(r.path, std::ios::binary | std::ios::app) << "junk";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(again.Read(), 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(again.Records().empty());
  again.RecordClear("fresh", Hash("z"), 1, 1, &steps, &time);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(again.Write(), 1);
  ::testing::internal::GetCapturedStderr();
  int kept = 0;
  for (const auto& e : fs::directory_iterator(dir / "save"))
    kept += e.path().filename().string().rfind("user-records.dat.damaged-", 0) == 0;
  EXPECT_EQ(kept, 1) << "the damaged file is kept aside";
  UserRecords third;
  third.path = r.path;
  ASSERT_EQ(third.Read(), 1);
  EXPECT_NE(third.Find("fresh", Hash("z")), nullptr);
  fs::remove_all(dir);
}
