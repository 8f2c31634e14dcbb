#include "stage/records_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

RecordsFile recordsFile;

namespace {

constexpr size_t kSparePairsOffset = 100;
constexpr size_t kSuspendNumberOffset = 180;

uint32_t ReadBig(const uint8_t* p, int32_t width) {
  uint32_t v = 0;
  for (int32_t i = 0; i < width; ++i) v = (v << 8) | p[i];
  return v;
}

void PutBig(std::vector<uint8_t>& out, uint32_t v, int32_t width) {
  for (int32_t i = width - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes all of the bytes, retrying short writes.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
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
  if (withSuspend) {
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

int32_t RecordsFile::Read(Progress& p, Stage& s) {
  SetDefaults(p);
  if (!unsaved_.empty()) return Parse(unsaved_.data(), unsaved_.size(), p, s);
  FILE* f = std::fopen(Path().c_str(), "rb");
  if (f == nullptr) return 0;
  // Never more than the largest file the current "maxstage" can give.
  size_t limit =
      kRecordsFixedSize + kRecordsSuspendSize + kRecordsEntrySize * static_cast<size_t>(RecordsEntryCount(p.maxStage));
  std::vector<uint8_t> bytes(limit);
  size_t got = std::fread(bytes.data(), 1, limit, f);
  std::fclose(f);
  return Parse(bytes.data(), got, p, s);
}

int RecordsFile::Write(bool withSuspend, const Progress& p, const Stage& s) {
  std::vector<uint8_t> bytes = Build(withSuspend, p, s);
  std::string path = Path();
  std::string failure;
  std::error_code ec;
  if (!saveDir.empty()) std::filesystem::create_directories(saveDir, ec);
  std::string temp = path + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    failure = std::strerror(errno);
  } else {
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (!ok) failure = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
      ok = false;
      failure = std::strerror(errno);
    }
    if (ok && std::rename(name.data(), path.c_str()) != 0) {
      ok = false;
      failure = std::strerror(errno);
    }
    if (!ok) {
      ::unlink(name.data());
    } else {
      // Make the rename itself durable.
      int dir = ::open(saveDir.empty() ? "." : saveDir.c_str(), O_RDONLY | O_DIRECTORY);
      if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
      }
      unsaved_.clear();
      return 1;
    }
  }
  unsaved_ = std::move(bytes);
  if (!warned_) {
    warned_ = true;
    std::fprintf(stderr, "vatterbine: cannot write the records file %s (%s); progress is kept in memory only\n",
                 path.c_str(), failure.c_str());
  }
  return 0;
}

int32_t ReadRecords() { return recordsFile.Read(progress, stage); }

void WriteRecords(bool withSuspend) { recordsFile.Write(withSuspend, progress, stage); }
