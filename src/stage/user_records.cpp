#include "stage/user_records.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "help/printable_text.h"
#include "stage/records_file.h"
#include "stage/user_stages.h"
#include "system/file_read.h"
#include "system/file_replace.h"
#include "system/player_notice.h"
#include "text/text_catalogue.h"

namespace {

constexpr size_t kHeaderSize = 8;

uint32_t Little(const uint8_t* p, int32_t width) {
  uint32_t v = 0;
  for (int32_t i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void PutLittle(std::vector<uint8_t>& out, uint32_t v, int32_t width) {
  for (int32_t i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

int ParseUserRecords(const uint8_t* data, size_t size, std::vector<UserRecord>* out, std::string* reason) {
  auto fail = [reason](const std::string& why) {
    if (reason) *reason = why;
    return 0;
  };
  out->clear();
  if (data == nullptr || size < kHeaderSize + 32) return fail("too short to be a records file");
  if (std::memcmp(data, kUserRecordsMagic, 4) != 0) return fail("not a records file of the player's stages");
  if (Little(data + 4, 2) != kUserRecordsVersion)
    return fail("version " + std::to_string(Little(data + 4, 2)) + " is not known");
  const Sha256Digest sum = Sha256Of(data, size - 32);
  if (std::memcmp(sum.data(), data + size - 32, 32) != 0) return fail("its check sum differs");
  const size_t count = Little(data + 6, 2);
  if (count > kMaxUserRecords) return fail("more than " + std::to_string(kMaxUserRecords) + " records");
  const size_t end = size - 32;
  size_t at = kHeaderSize;
  for (size_t i = 0; i < count; ++i) {
    if (at + 1 > end) return fail("cut short");
    const size_t length = data[at++];
    if (length == 0 || length > kMaxStageNameLength || at + length + 32 + 8 > end) return fail("a record is damaged");
    UserRecord r;
    r.name.assign(reinterpret_cast<const char*>(data + at), length);
    at += length;
    std::memcpy(r.stageHash.data(), data + at, 32);
    at += 32;
    r.bestSteps = Little(data + at, 4);
    r.bestTime = Little(data + at + 4, 4);
    at += 8;
    out->push_back(std::move(r));
  }
  if (at != end) return fail("bytes after the last record");
  return 1;
}

std::vector<uint8_t> BuildUserRecords(const std::vector<UserRecord>& records) {
  std::vector<uint8_t> out(kUserRecordsMagic, kUserRecordsMagic + 4);
  PutLittle(out, kUserRecordsVersion, 2);
  const size_t count = records.size() < kMaxUserRecords ? records.size() : kMaxUserRecords;
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i)
    if (!records[i].name.empty() && records[i].name.size() <= kMaxStageNameLength) ++kept;
  PutLittle(out, static_cast<uint32_t>(kept), 2);
  for (size_t i = 0; i < count; ++i) {
    const UserRecord& r = records[i];
    if (r.name.empty() || r.name.size() > kMaxStageNameLength) continue;
    out.push_back(static_cast<uint8_t>(r.name.size()));
    out.insert(out.end(), r.name.begin(), r.name.end());
    out.insert(out.end(), r.stageHash.begin(), r.stageHash.end());
    PutLittle(out, r.bestSteps, 4);
    PutLittle(out, r.bestTime, 4);
  }
  const Sha256Digest sum = Sha256Of(out.data(), out.size());
  out.insert(out.end(), sum.begin(), sum.end());
  return out;
}

int UserRecords::Read() {
  records_.clear();
  pending_.clear();
  unreadable_ = false;
  std::vector<uint8_t> bytes;
  std::string why;
  const int32_t read = ReadSmallFile(path, kUserRecordsMaxFileSize, &bytes, &why);
  if (read == kReadMissing) return 1;  // no records yet
  // A file larger than any the game writes is damaged (kept aside before the
  // first write); one that is not a plain file or cannot be read is left alone.
  if (read == kReadFailed) {
    unreadable_ = true;
  } else if (read == kReadTooLarge || !ParseUserRecords(bytes.data(), bytes.size(), &records_, &why)) {
    records_.clear();
  } else {
    return 1;
  }
  std::fprintf(stderr, "vatterbine: the records of the player's stages %s %s (%s); they start empty\n",
               PrintableText(path).c_str(), unreadable_ ? "cannot be read" : "are damaged", PrintableText(why).c_str());
  TellPlayer(kNoticeUserRecordsUnreadable, TextFormat("message.user_records_unreadable", {path, why}));
  return 0;
}

void ApplyUserClear(std::vector<UserRecord>* records, const UserRecord& clear, bool* newSteps, bool* newTime) {
  *newSteps = *newTime = false;
  for (UserRecord& r : *records) {
    if (r.name != clear.name) continue;
    if (r.stageHash != clear.stageHash) {
      // The stage has changed since: its old record means nothing now.
      r = clear;
      *newSteps = *newTime = true;
      return;
    }
    if (clear.bestSteps < r.bestSteps) {
      r.bestSteps = clear.bestSteps;
      *newSteps = true;
    }
    if (clear.bestTime < r.bestTime) {
      r.bestTime = clear.bestTime;
      *newTime = true;
    }
    return;
  }
  records->push_back(clear);
  *newSteps = *newTime = true;
}

int UserRecords::Refresh() {
  if (unreadable_) return 0;
  FolderLock lock(std::filesystem::path(path).parent_path().string());
  std::vector<uint8_t> bytes;
  std::vector<UserRecord> disk;
  if (ReadSmallFile(path, kUserRecordsMaxFileSize, &bytes, nullptr) != kReadOk ||
      !ParseUserRecords(bytes.data(), bytes.size(), &disk, nullptr))
    return 0;
  bool steps = false, time = false;
  for (const UserRecord& clear : pending_) ApplyUserClear(&disk, clear, &steps, &time);
  records_ = std::move(disk);
  return 1;
}

int UserRecords::Write() {
  std::string failure;
  bool written = false;
  if (unreadable_) {
    failure = "the file could not be read, so it is not replaced";
  } else {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    FolderLock lock(folder.string());
    // What another game on this save folder wrote since, with this run's
    // clears taken in.
    std::vector<uint8_t> old;
    std::vector<UserRecord> merged = records_;
    std::string why;
    const int32_t read = ReadSmallFile(path, kUserRecordsMaxFileSize, &old, &why);
    bool damaged = read == kReadTooLarge;
    if (read == kReadOk) {
      std::vector<UserRecord> disk;
      if (ParseUserRecords(old.data(), old.size(), &disk, nullptr)) {
        bool steps = false, time = false;
        for (const UserRecord& clear : pending_) ApplyUserClear(&disk, clear, &steps, &time);
        merged = std::move(disk);
      } else {
        damaged = true;
      }
    }
    std::string kept;
    if (read == kReadFailed) {
      failure = "the file cannot be read now (" + why + "), so it is not replaced";
    } else if (damaged && !KeepDamagedFile(path, &kept, &failure)) {
      failure = "cannot keep the damaged file aside: " + failure;
    } else {
      if (!kept.empty()) {
        std::fprintf(stderr, "vatterbine: the damaged records file is kept as %s\n", PrintableText(kept).c_str());
      }
      const std::vector<uint8_t> bytes = BuildUserRecords(merged);
      written = ReplaceFileContents(path, bytes.data(), bytes.size(), &failure, kReplaceThroughLink) == 1;
      if (written) {
        records_ = std::move(merged);
        pending_.clear();
      }
    }
  }
  if (written) return 1;
  if (!warned_) {
    warned_ = true;
    std::fprintf(stderr,
                 "vatterbine: cannot write the records of the player's stages %s (%s); they are kept in memory only\n",
                 PrintableText(path).c_str(), PrintableText(failure).c_str());
    TellPlayer(kNoticeUserRecordsUnwritable, TextFormat("message.user_records_unwritable", {path, failure}));
  }
  return 0;
}

const UserRecord* UserRecords::Find(const std::string& name, const Sha256Digest& stageHash) const {
  for (const UserRecord& r : records_)
    if (r.name == name && r.stageHash == stageHash) return &r;
  return nullptr;
}

void UserRecords::RecordClear(const std::string& name, const Sha256Digest& stageHash, uint32_t steps, uint32_t time,
                              bool* newSteps, bool* newTime) {
  const UserRecord clear{name, stageHash, steps, time};
  ApplyUserClear(&records_, clear, newSteps, newTime);
  pending_.push_back(clear);
}
