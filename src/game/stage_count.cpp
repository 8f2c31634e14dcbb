#include "game/stage_count.h"

#include <sys/stat.h>

#include <set>
#include <vector>

#include "game/stage_file.h"
#include "packed/archive.h"
#include "play/stage.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

int32_t CountDataFiles(const std::string& dataDir, const std::string& archiveBase, std::string (*nameOf)(int32_t),
                       int32_t first) {
  const std::string folder = dataDir.empty() ? std::string(".") : dataDir;
  // A damaged list keeps the records before the damage; the loader reports
  // the damage itself when a stage beyond them is asked for.
  std::vector<ArchiveRecord> records;
  if (!archiveBase.empty()) ReadArchiveList(folder + "/" + archiveBase, &records);
  std::set<std::string> inArchive;
  for (const ArchiveRecord& r : records) inArchive.insert(Lower(r.name));
  int32_t count = 0;
  while (count + 1 < kMaxStages) {
    const std::string name = nameOf(first + count);
    struct stat st;
    const bool loose = ::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (!loose && inArchive.count(Lower(name)) == 0) break;
    ++count;
  }
  return count;
}

int32_t CountDataSetStages(const std::string& dataDir, const std::string& archiveBase) {
  return CountDataFiles(dataDir, archiveBase, StageFileName, 1);
}

int32_t CountDataSetTileSets(const std::string& dataDir, const std::string& archiveBase) {
  return CountDataFiles(dataDir, archiveBase, TileSetFileName, 0);
}

int32_t CountDataSetPaletteTileSets(const std::string& dataDir, const std::string& archiveBase) {
  return CountDataFiles(
      dataDir, archiveBase, [](int32_t n) { return TileSetFileName(n, 1); }, 0);
}

int32_t CountDataSetTunes(const std::string& dataDir, const std::string& archiveBase) {
  return CountDataFiles(
      dataDir, archiveBase, [](int32_t n) { return StageMusicName(0, n); }, 1);
}
