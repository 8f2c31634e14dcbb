#include "stage/seen_kinds.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "help/printable_text.h"
#include "play/stage.h"
#include "play/tile_kinds.h"
#include "system/file_read.h"
#include "system/file_replace.h"

std::vector<int32_t> ParseSeenKinds(const std::string& text) {
  std::vector<int32_t> kinds;
  std::vector<bool> listed(kTileKindCount, false);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.find('\0') != std::string::npos) continue;  // a name is plain text
    const int32_t kind = FindTileKind(line.c_str());
    if (kind < 0 || listed[kind]) continue;
    listed[kind] = true;
    kinds.push_back(kind);
  }
  return kinds;
}

std::string BuildSeenKinds(const std::vector<bool>& seen) {
  std::string text;
  for (int32_t k = 0; k < kTileKindCount && k < static_cast<int32_t>(seen.size()); ++k)
    if (seen[k]) text += std::string(kTileKinds[k].name) + "\n";
  return text;
}

SeenKinds::SeenKinds() : seen_(kTileKindCount, false) {}

int SeenKinds::Read() {
  seen_.assign(kTileKindCount, false);
  unreadable_ = false;
  std::vector<uint8_t> bytes;
  std::string why;
  const int32_t read = ReadSmallFile(path, kSeenKindsMaxFileSize, &bytes, &why);
  if (read == kReadMissing) return 1;
  if (read != kReadOk) {
    unreadable_ = true;
    std::fprintf(stderr, "vatterbine: the kinds met so far %s cannot be read (%s); the tips start again\n",
                 PrintableText(path).c_str(), PrintableText(why).c_str());
    return 0;
  }
  for (int32_t k : ParseSeenKinds(std::string(bytes.begin(), bytes.end()))) seen_[k] = true;
  return 1;
}

int SeenKinds::Write() {
  // A file that is there but could not be read is the player's to mend: it
  // is never written over.
  if (unreadable_) return 0;
  const std::string text = BuildSeenKinds(seen_);
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  std::string failure;
  if (ReplaceFileContents(path, text.data(), text.size(), &failure, kReplaceThroughLink) == 1) return 1;
  if (!warned_) {
    warned_ = true;
    std::fprintf(stderr, "vatterbine: cannot write the kinds met so far %s (%s)\n", PrintableText(path).c_str(),
                 PrintableText(failure).c_str());
  }
  return 0;
}

bool SeenKinds::Seen(int32_t kind) const { return kind >= 0 && kind < kTileKindCount && seen_[kind]; }

void SeenKinds::Mark(int32_t kind) {
  if (kind >= 0 && kind < kTileKindCount) seen_[kind] = true;
}

std::vector<int32_t> SeenKinds::NewKindsOf(const Stage& s) const {
  std::vector<int32_t> kinds;
  const auto used = std::make_unique<bool[]>(kTileKindCount);
  KindsOfStage(s, used.get());
  const int32_t floor = FindTileKind("floor"), wall = FindTileKind("wall");
  for (int32_t k = 0; k < kTileKindCount; ++k)
    if (used[k] && !seen_[k] && k != floor && k != wall) kinds.push_back(k);
  return kinds;
}
