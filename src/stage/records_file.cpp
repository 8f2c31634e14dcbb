#include "stage/records_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "help/printable_text.h"
#include "system/file_read.h"
#include "system/file_replace.h"
#include "system/player_notice.h"
#include "text/text_catalogue.h"

namespace {

constexpr size_t kSparePairsOffset = 100;
constexpr size_t kSuspendNumberOffset = 180;

uint32_t ReadBig(const uint8_t* p, int32_t width) {
  uint32_t v = 0;
  for (int32_t i = 0; i < width; ++i) v = (v << 8) | p[i];
  return v;
}

// The largest records file read: far past what any "maxstage" writes, and
// small enough to read again before every write.
constexpr size_t kRecordsReadLimit = 1 << 20;

std::vector<uint8_t> NoSuspendPart() { return {0, 0}; }

// The suspend number S and, when S is not 0, the suspend block: the part of a
// whole file (one that does not look damaged) from offset 180 to the records.
std::vector<uint8_t> SuspendPart(const std::vector<uint8_t>& file) {
  if (file.size() < kRecordsFixedSize) return NoSuspendPart();
  const size_t end =
      kSuspendNumberOffset + 2 + (ReadBig(file.data() + kSuspendNumberOffset, 2) != 0 ? kRecordsSuspendSize : 0);
  if (end > file.size()) return NoSuspendPart();
  return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(kSuspendNumberOffset),
                              file.begin() + static_cast<std::ptrdiff_t>(end));
}

// Whether a read of the records file found one the game cannot have written.
bool FileLooksDamaged(int32_t read, const std::vector<uint8_t>& bytes) {
  if (read == kReadTooLarge) return true;
  if (read != kReadOk) return false;
  const int32_t suspended =
      bytes.size() >= kRecordsFixedSize ? static_cast<int32_t>(ReadBig(bytes.data() + kSuspendNumberOffset, 2)) : 0;
  return RecordsFile::LooksDamaged(bytes.size(), suspended);
}

void PutBig(std::vector<uint8_t>& out, uint32_t v, int32_t width) {
  for (int32_t i = width - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

int32_t RecordsEntryCount(int32_t maxStage) {
  if (maxStage < 1) return 0;
  return maxStage < kMaxStages - 1 ? maxStage : kMaxStages - 1;
}

RecordsFile::RecordsFile() {
  for (int32_t k = 0; k < kSpareTableSize; ++k) spareTableA[k] = spareTableB[k] = kDefaultSpare;
}

std::string RecordsFile::Path() const { return saveDir + "/common.sav"; }

void RecordsFile::SetDefaults(Progress& p) {
  p.currentStage = 1;
  p.reachedStage = 1;
  p.ClearBest();
  for (int32_t k = 0; k < kSpareTableSize; ++k) spareTableA[k] = spareTableB[k] = kDefaultSpare;
}

int32_t RecordsFile::Parse(const uint8_t* data, size_t size, Progress& p, Stage& s) {
  if (data == nullptr) size = 0;
  if (size >= 2) p.reachedStage = static_cast<int32_t>(ReadBig(data, 2));
  for (int32_t k = 1; k <= 10; ++k) {
    size_t at = kSparePairsOffset + static_cast<size_t>(k - 1) * 8;
    if (at + 8 > size) break;
    spareTableA[k] = ReadBig(data + at, 4);
    spareTableB[k] = ReadBig(data + at + 4, 4);
  }
  if (kSuspendNumberOffset + 2 > size) return 0;
  int32_t suspended = static_cast<int32_t>(ReadBig(data + kSuspendNumberOffset, 2));
  size_t at = kRecordsFixedSize;
  if (suspended != 0) {
    if (at + kRecordsSuspendSize > size) return 0;  // cut short: no suspended game, nothing after it
    const uint8_t* block = data + at;
    const uint8_t* pos = block + 3 * kGridCells;
    // A hand-edited or damaged block could put the character or the camera
    // outside the grid, which play would then index with; such a game is not
    // offered, but the records after it still count.
    bool inGrid = pos[0] < kGridSize && pos[1] < kGridSize && pos[2] < kGridSize && pos[3] < kGridSize &&
                  pos[4] <= kGridSize && pos[5] <= kGridSize;
    if (inGrid) {
      p.currentStage = suspended;
      std::memcpy(s.groundTiles, block, kGridCells);
      std::memcpy(s.objectTiles, block + kGridCells, kGridCells);
      std::memcpy(s.extraTiles, block + 2 * kGridCells, kGridCells);
      s.MarkAllForRedraw();
      s.playerX = pos[0];
      s.playerY = pos[1];
      s.viewX = pos[2];
      s.viewY = pos[3];
      s.stageWidth = pos[4];
      s.stageHeight = pos[5];
      s.tileSetNumber = pos[6];
      p.stepCount = static_cast<int32_t>(ReadBig(pos + 7, 3));
      p.timeCount = ReadBig(pos + 10, 3);
    } else {
      std::fprintf(stderr, "vatterbine: the suspended game in the records file is damaged and is not offered\n");
      suspended = 0;
    }
    at += kRecordsSuspendSize;
  }
  int32_t count = RecordsEntryCount(p.maxStage);
  for (int32_t k = 1; k <= count; ++k, at += kRecordsEntrySize) {
    if (at + kRecordsEntrySize > size) break;  // an entry not read whole keeps its default
    p.bestSteps[k] = ReadBig(data + at, 3);
    p.bestTimes[k] = ReadBig(data + at + 3, 3);
  }
  return suspended;
}

std::vector<uint8_t> RecordsFile::Build(bool withSuspend, const Progress& p, const Stage& s) const {
  int32_t count = RecordsEntryCount(p.maxStage);
  std::vector<uint8_t> out;
  out.reserve(kRecordsFixedSize + kRecordsSuspendSize + kRecordsEntrySize * static_cast<size_t>(count));
  PutBig(out, static_cast<uint32_t>(p.reachedStage), 2);
  out.insert(out.end(), 98, 0);
  for (int32_t k = 1; k <= 10; ++k) {
    PutBig(out, spareTableA[k], 4);
    PutBig(out, spareTableB[k], 4);
  }
  // A suspend number that reads as 0 means no block: such a file would be
  // one no reader can make sense of.
  if (withSuspend && (p.currentStage & 0xFFFF) != 0) {
    PutBig(out, static_cast<uint32_t>(p.currentStage), 2);
    out.insert(out.end(), s.groundTiles, s.groundTiles + kGridCells);
    out.insert(out.end(), s.objectTiles, s.objectTiles + kGridCells);
    out.insert(out.end(), s.extraTiles, s.extraTiles + kGridCells);
    for (int32_t v :
         {s.playerX, s.playerY, s.viewX, s.viewY, s.stageWidth, s.stageHeight, static_cast<int32_t>(s.tileSetNumber)})
      out.push_back(static_cast<uint8_t>(v));
    PutBig(out, static_cast<uint32_t>(p.stepCount), 3);
    PutBig(out, p.timeCount, 3);
  } else {
    PutBig(out, 0, 2);
  }
  for (int32_t k = 1; k <= count; ++k) {
    PutBig(out, p.bestSteps[k], 3);
    PutBig(out, p.bestTimes[k], 3);
  }
  return out;
}

bool RecordsFile::LooksDamaged(size_t size, int32_t suspended) {
  if (size < kRecordsFixedSize) return true;
  const size_t base = kRecordsFixedSize + (suspended != 0 ? kRecordsSuspendSize : 0);
  return size < base || (size - base) % kRecordsEntrySize != 0;
}

int32_t RecordsFile::Read(Progress& p, Stage& s) {
  SetDefaults(p);
  if (!unsaved_.empty()) return Parse(unsaved_.data(), unsaved_.size(), p, s);
  const std::string path = Path();
  std::vector<uint8_t> bytes;
  std::string reason;
  // A pipe or a device in its place is unreadable at once, never waited on.
  const int32_t read = ReadSmallFile(path, kRecordsReadLimit, &bytes, &reason);
  if (read == kReadMissing) {  // a new player
    seenSuspend_ = NoSuspendPart();
    return 0;
  }
  if (read == kReadFailed) {
    // Taking this for a new player would let the next clear put an empty
    // record over the real one.
    leftAlone_ = true;
    warned_ = true;  // the writes that cannot happen need no second word
    std::fprintf(stderr,
                 "vatterbine: cannot read the records file %s (%s); it is left as it is and this run's progress is "
                 "kept in memory only\n",
                 PrintableText(path).c_str(), PrintableText(reason).c_str());
    TellPlayer(kNoticeRecordsUnreadable, TextFormat("message.records_unreadable", {path, reason}));
    return 0;
  }
  if (FileLooksDamaged(read, bytes)) {
    std::fprintf(stderr, "vatterbine: the records file %s is damaged (%s); it is kept before it is replaced\n",
                 PrintableText(path).c_str(),
                 read == kReadTooLarge ? reason.c_str() : (std::to_string(bytes.size()) + " bytes").c_str());
  }
  seenSuspend_ = SuspendPart(bytes);
  return Parse(bytes.data(), bytes.size(), p, s);
}

int RecordsFile::Refresh(Progress& p) {
  if (leftAlone_ || !unsaved_.empty()) return 0;
  FolderLock lock(saveDir);
  std::vector<uint8_t> bytes;
  const int32_t read = ReadSmallFile(Path(), kRecordsReadLimit, &bytes, nullptr);
  if (read != kReadOk || FileLooksDamaged(read, bytes)) return 0;
  RecordsFile disk;
  auto theirs = std::make_unique<Progress>();
  auto scratch = std::make_unique<Stage>();
  theirs->maxStage = p.maxStage;
  disk.SetDefaults(*theirs);
  disk.Parse(bytes.data(), bytes.size(), *theirs, *scratch);
  p.reachedStage = std::max(p.reachedStage, theirs->reachedStage);
  for (int32_t k = 1; k <= RecordsEntryCount(p.maxStage); ++k) {
    p.bestSteps[k] = std::min(p.bestSteps[k], theirs->bestSteps[k]);
    p.bestTimes[k] = std::min(p.bestTimes[k], theirs->bestTimes[k]);
  }
  return 1;
}

int KeepDamagedFile(const std::string& path, std::string* kept, std::string* failure, int32_t rule) {
  const std::string target = ReplaceTargetOf(path, rule);
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = target + ".damaged-" + stamp;
  for (int n = 1; n < 100; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    // A second name for the same bytes: the replace that follows leaves them
    // under this one.
    if (::link(target.c_str(), name.c_str()) == 0) {
      *kept = name;
      return 1;
    }
    if (errno == ENOENT) return 1;  // gone meanwhile: nothing left to keep
    if (errno == EEXIST) continue;
    // A file system without hard links: a copy.
    std::vector<uint8_t> bytes;
    if (FILE* f = OpenRegularFileStream(target)) {
      uint8_t chunk[4096];
      size_t n2;
      while ((n2 = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n2);
      const bool bad = std::ferror(f);
      std::fclose(f);
      if (bad) {
        *failure = std::strerror(EIO);
        return 0;
      }
    }
    struct stat st;
    if (::stat(name.c_str(), &st) == 0) continue;
    if (!ReplaceFileContents(name, bytes.data(), bytes.size(), failure)) return 0;
    *kept = name;
    return 1;
  }
  *failure = std::strerror(EEXIST);
  return 0;
}

std::vector<uint8_t> RecordsFile::Merge(const std::vector<uint8_t>& mine, bool withSuspend,
                                        const std::vector<uint8_t>& disk) const {
  const std::vector<uint8_t> mineSuspend = SuspendPart(mine), diskSuspend = SuspendPart(disk);
  std::vector<uint8_t> out(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(kSparePairsOffset));
  const uint32_t reached = std::max(ReadBig(mine.data(), 2), ReadBig(disk.data(), 2));
  out[0] = static_cast<uint8_t>(reached >> 8);
  out[1] = static_cast<uint8_t>(reached);
  // The spare tables are only ever carried: the file's own.
  out.insert(out.end(), disk.begin() + static_cast<std::ptrdiff_t>(kSparePairsOffset),
             disk.begin() + static_cast<std::ptrdiff_t>(kSuspendNumberOffset));
  // A suspended game the other game wrote since this one last saw the file is
  // the newer one: a write without a suspended game leaves it.
  const bool keepTheirs =
      !withSuspend && !seenSuspend_.empty() && diskSuspend != seenSuspend_ && ReadBig(diskSuspend.data(), 2) != 0;
  const std::vector<uint8_t>& suspend = keepTheirs ? diskSuspend : mineSuspend;
  out.insert(out.end(), suspend.begin(), suspend.end());
  // Each best record the better of the two; those beyond this game's
  // "maxstage" (of a larger data set, or written with a larger value) carried
  // through as they are, so the file never shrinks.
  const size_t mineAt = kSuspendNumberOffset + mineSuspend.size(), diskAt = kSuspendNumberOffset + diskSuspend.size();
  const size_t mineCount = (mine.size() - mineAt) / kRecordsEntrySize;
  const size_t diskCount = (disk.size() - diskAt) / kRecordsEntrySize;
  for (size_t k = 0; k < std::max(mineCount, diskCount); ++k) {
    const uint8_t* a = k < mineCount ? mine.data() + mineAt + k * kRecordsEntrySize : nullptr;
    const uint8_t* b = k < diskCount ? disk.data() + diskAt + k * kRecordsEntrySize : nullptr;
    for (size_t half = 0; half < kRecordsEntrySize; half += 3) {
      const uint8_t* better = a == nullptr                                  ? b + half
                              : b == nullptr                                ? a + half
                              : ReadBig(b + half, 3) < ReadBig(a + half, 3) ? b + half
                                                                            : a + half;
      out.insert(out.end(), better, better + 3);
    }
  }
  return out;
}

int RecordsFile::Write(bool withSuspend, const Progress& p, const Stage& s) {
  std::vector<uint8_t> bytes = Build(withSuspend, p, s);
  const std::string path = Path();
  std::string failure;
  bool written = false;
  if (leftAlone_) {
    failure = "the file could not be read, so it is not replaced";
  } else {
    std::error_code ec;
    if (!saveDir.empty()) std::filesystem::create_directories(saveDir, ec);
    // Another game on this save folder may have written since: its file is
    // read again and merged, and nothing else writes meanwhile.
    FolderLock lock(saveDir);
    std::vector<uint8_t> disk;
    std::string why;
    const int32_t read = ReadSmallFile(path, kRecordsReadLimit, &disk, &why);
    const bool damaged = FileLooksDamaged(read, disk);
    std::string kept;
    if (read == kReadFailed) {
      failure = "the file cannot be read now (" + why + "), so it is not replaced";
    } else if (damaged && !KeepDamagedFile(path, &kept, &failure)) {
      failure = "cannot keep the damaged file aside: " + failure;
    } else {
      if (damaged && !kept.empty()) {
        std::fprintf(stderr, "vatterbine: the damaged records file is kept as %s\n", PrintableText(kept).c_str());
        TellPlayer(kNoticeRecordsDamaged, TextFormat("message.records_damaged", {kept}));
      }
      if (read == kReadOk && !damaged) bytes = Merge(bytes, withSuspend, disk);
      written = ReplaceFileContents(path, bytes.data(), bytes.size(), &failure, kReplaceThroughLink) == 1;
    }
  }
  if (written) {
    unsaved_.clear();
    seenSuspend_ = SuspendPart(bytes);
    return 1;
  }
  unsaved_ = std::move(bytes);
  if (!warned_) {
    warned_ = true;
    std::fprintf(stderr, "vatterbine: cannot write the records file %s (%s); progress is kept in memory only\n",
                 PrintableText(path).c_str(), PrintableText(failure).c_str());
    TellPlayer(kNoticeRecordsUnwritable, TextFormat("message.records_unwritable", {path, failure}));
  }
  return 0;
}
