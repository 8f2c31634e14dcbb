#include "levels/collection_records.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "stage/records_file.h"
#include "system/file_read.h"
#include "system/file_replace.h"
#include "system/player_notice.h"
#include "text/text_catalogue.h"

namespace {

constexpr size_t kHeaderSize = 10;

uint32_t Little(const uint8_t* p, int32_t width) {
  uint32_t v = 0;
  for (int32_t i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void PutLittle(std::vector<uint8_t>& out, uint32_t v, int32_t width) {
  for (int32_t i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

int ParseCollectionRecords(const uint8_t* data, size_t size, std::vector<CollectionRecord>* out, std::string* reason) {
  auto fail = [reason](const std::string& why) {
    if (reason) *reason = why;
    return 0;
  };
  out->clear();
  if (data == nullptr || size < kHeaderSize + 32) return fail("too short to be a records file");
  if (std::memcmp(data, kCollectionRecordsMagic, 4) != 0) return fail("not a records file of collection levels");
  if (Little(data + 4, 2) != kCollectionRecordsVersion)
    return fail("version " + std::to_string(Little(data + 4, 2)) + " is not known");
  const Sha256Digest sum = Sha256Of(data, size - 32);
  if (std::memcmp(sum.data(), data + size - 32, 32) != 0) return fail("its check sum differs");
  const size_t count = Little(data + 6, 4);
  if (count > kMaxCollectionRecords) return fail("more than " + std::to_string(kMaxCollectionRecords) + " records");
  if (size != kHeaderSize + count * kCollectionRecordSize + 32) return fail("its length does not fit its records");
  out->reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + kHeaderSize + i * kCollectionRecordSize;
    CollectionRecord r;
    std::memcpy(r.key.data(), p, 32);
    r.bestSteps = Little(p + 32, 4);
    r.bestPushes = Little(p + 36, 4);
    r.bestTime = Little(p + 40, 4);
    out->push_back(r);
  }
  return 1;
}

std::vector<uint8_t> BuildCollectionRecords(const std::vector<CollectionRecord>& records) {
  const size_t count = records.size() < kMaxCollectionRecords ? records.size() : kMaxCollectionRecords;
  std::vector<uint8_t> out(kCollectionRecordsMagic, kCollectionRecordsMagic + 4);
  out.reserve(kHeaderSize + count * kCollectionRecordSize + 32);
  PutLittle(out, kCollectionRecordsVersion, 2);
  PutLittle(out, static_cast<uint32_t>(count), 4);
  for (size_t i = 0; i < count; ++i) {
    const CollectionRecord& r = records[i];
    out.insert(out.end(), r.key.begin(), r.key.end());
    PutLittle(out, r.bestSteps, 4);
    PutLittle(out, r.bestPushes, 4);
    PutLittle(out, r.bestTime, 4);
  }
  const Sha256Digest sum = Sha256Of(out.data(), out.size());
  out.insert(out.end(), sum.begin(), sum.end());
  return out;
}

size_t CollectionRecords::KeyHash::operator()(const Sha256Digest& d) const {
  size_t h = 0;
  std::memcpy(&h, d.data(), sizeof h);
  return h;
}

int CollectionRecords::Read() {
  records_.clear();
  index_.clear();
  unreadable_ = damaged_ = false;
  std::vector<uint8_t> bytes;
  std::string why;
  const int32_t read = ReadSmallFile(path, kCollectionRecordsMaxFileSize, &bytes, &why);
  if (read == kReadMissing) return 1;
  if (read == kReadTooLarge) {
    damaged_ = true;
    why = "larger than any records file";
  } else if (read != kReadOk) {
    unreadable_ = true;
  } else if (!ParseCollectionRecords(bytes.data(), bytes.size(), &records_, &why)) {
    records_.clear();
    damaged_ = true;
  } else {
    for (size_t i = 0; i < records_.size(); ++i) index_[records_[i].key] = i;
    return 1;
  }
  std::fprintf(stderr, "vatterbine: the records of collection levels %s %s (%s); they start empty\n", path.c_str(),
               unreadable_ ? "cannot be read" : "are damaged", why.c_str());
  TellPlayer(kNoticeCollectionRecordsUnreadable, TextFormat("message.collection_records_unreadable", {path, why}));
  return 0;
}

int CollectionRecords::Write() {
  std::string failure;
  bool written = false;
  if (unreadable_) {
    failure = "the file could not be read, so it is not replaced";
  } else {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // Another game on this save folder may have written since: under the
    // folder's lock, the file is read again and each record keeps the better
    // of each figure.
    FolderLock lock(folder.string());
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    std::vector<uint8_t> old;
    std::string why;
    const int32_t read = ReadSmallFile(path, kCollectionRecordsMaxFileSize, &old, &why);
    bool damaged = damaged_ || read == kReadTooLarge;
    CollectionRecords merged;
    if (read == kReadOk && !damaged) {
      if (!ParseCollectionRecords(old.data(), old.size(), &merged.records_, nullptr)) {
        merged.records_.clear();
        damaged = true;
      }
      for (size_t i = 0; i < merged.records_.size(); ++i) merged.index_[merged.records_[i].key] = i;
    }
    for (const CollectionRecord& r : records_) merged.RecordClear(r.key, r.bestSteps, r.bestPushes, r.bestTime);
    std::string kept;
    if (read == kReadFailed) {
      failure = "the file cannot be read now (" + why + "), so it is not replaced";
    } else if (damaged && !KeepDamagedFile(path, &kept, &failure)) {
      failure = "cannot keep the damaged file aside: " + failure;
    } else {
      if (!kept.empty()) std::fprintf(stderr, "vatterbine: the damaged records file is kept as %s\n", kept.c_str());
      damaged_ = false;
      const std::vector<uint8_t> bytes = BuildCollectionRecords(merged.records_);
      written = ReplaceFileContents(path, bytes.data(), bytes.size(), &failure) == 1;
      if (written) {
        records_ = std::move(merged.records_);
        index_ = std::move(merged.index_);
      }
    }
  }
  if (written) return 1;
  if (!warned_) {
    warned_ = true;
    std::fprintf(stderr,
                 "vatterbine: cannot write the records of collection levels %s (%s); they are kept in memory only\n",
                 path.c_str(), failure.c_str());
    TellPlayer(kNoticeCollectionRecordsUnwritable,
               TextFormat("message.collection_records_unwritable", {path, failure}));
  }
  return 0;
}

const CollectionRecord* CollectionRecords::Find(const Sha256Digest& key) const {
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : &records_[it->second];
}

CollectionClear CollectionRecords::RecordClear(const Sha256Digest& key, uint32_t steps, uint32_t pushes,
                                               uint32_t time) {
  CollectionClear c;
  const auto it = index_.find(key);
  if (it == index_.end()) {
    index_[key] = records_.size();
    records_.push_back(CollectionRecord{key, steps, pushes, time});
    c.first = c.newSteps = c.newPushes = c.newTime = true;
    return c;
  }
  CollectionRecord& r = records_[it->second];
  if (steps < r.bestSteps) {
    r.bestSteps = steps;
    c.newSteps = true;
  }
  if (pushes < r.bestPushes) {
    r.bestPushes = pushes;
    c.newPushes = true;
  }
  if (time < r.bestTime) {
    r.bestTime = time;
    c.newTime = true;
  }
  return c;
}
