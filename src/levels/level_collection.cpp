#include "levels/level_collection.h"

#include <algorithm>
#include <cstdio>

#include "levels/level_text.h"
#include "system/file_read.h"

namespace {

bool IsPlayer(char c) { return c == '@' || c == '+'; }
bool IsBox(char c) { return c == '$' || c == '*'; }
bool IsGoal(char c) { return c == '.' || c == '*' || c == '+'; }

// The board without the blank columns every row begins with and without blank
// rows above and below; rows keep their file lines.
void CropBoard(std::vector<std::string>* rows, std::vector<int32_t>* lines) {
  while (!rows->empty() && rows->back().find_first_not_of(' ') == std::string::npos) {
    rows->pop_back();
    lines->pop_back();
  }
  size_t first = 0;
  while (first < rows->size() && (*rows)[first].find_first_not_of(' ') == std::string::npos) ++first;
  rows->erase(rows->begin(), rows->begin() + static_cast<std::ptrdiff_t>(first));
  lines->erase(lines->begin(), lines->begin() + static_cast<std::ptrdiff_t>(first));
  size_t indent = std::string::npos;
  for (const std::string& r : *rows) {
    const size_t lead = r.find_first_not_of(' ');
    if (lead != std::string::npos) indent = std::min(indent, lead);
  }
  if (indent == std::string::npos || indent == 0) return;
  for (std::string& r : *rows) r.erase(0, std::min(indent, r.size()));
}

}  // namespace

void AddLevel(Level level, const std::vector<int32_t>& cellLines, LevelCollection* out) {
  std::vector<int32_t> lines = cellLines;
  lines.resize(level.rows.size(), 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == 0) lines[i] = level.line + static_cast<int32_t>(i);
    std::string& r = level.rows[i];
    for (char& c : r)
      if (c == '-' || c == '_') c = ' ';
    r.erase(r.find_last_not_of(' ') + 1);
  }
  CropBoard(&level.rows, &lines);
  auto refuse = [&](int32_t line, const std::string& reason) {
    out->refused.push_back(LevelRefusal{level.number, line, reason});
  };
  if (level.rows.empty()) return refuse(level.line, "the board is empty");
  if (!lines.empty()) level.line = lines.front();
  size_t width = 0;
  for (const std::string& r : level.rows) width = std::max(width, r.size());
  if (width > static_cast<size_t>(kMaxLevelSide) || level.rows.size() > static_cast<size_t>(kMaxLevelSide)) {
    return refuse(level.line,
                  std::to_string(width) + " x " + std::to_string(level.rows.size()) + " cells, larger than 64 x 64");
  }
  int32_t players = 0, boxes = 0, goals = 0;
  for (size_t y = 0; y < level.rows.size(); ++y) {
    for (size_t x = 0; x < level.rows[y].size(); ++x) {
      const char c = level.rows[y][x];
      if (IsPlayer(c) && ++players == 2) {
        return refuse(lines[y], "more than one player (the second in column " + std::to_string(x + 1) + ")");
      }
      if (IsBox(c)) ++boxes;
      if (IsGoal(c)) ++goals;
    }
  }
  if (players == 0) return refuse(level.line, "no player");
  if (boxes == 0) return refuse(level.line, "no box");
  if (goals < boxes) {
    return refuse(level.line, "fewer goals (" + std::to_string(goals) + ") than boxes (" + std::to_string(boxes) + ")");
  }
  if (goals > boxes) {
    return refuse(level.line, "more goals (" + std::to_string(goals) + ") than boxes (" + std::to_string(boxes) +
                                  "): every goal must be covered here");
  }
  if (level.author.empty()) level.author = out->author;
  out->levels.push_back(std::move(level));
}

std::string DescribeRefusal(const LevelRefusal& refusal) {
  return "level " + std::to_string(refusal.number) + " (line " + std::to_string(refusal.line) + "): " + refusal.reason;
}

int ReadLevelCollection(const std::string& bytes, LevelCollection* out, std::string* error) {
  size_t at = 0;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
  while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
  if (at < bytes.size() && bytes[at] == '<') return ReadXmlCollection(bytes, out, error);
  return ReadTextCollection(bytes, out, error);
}

int ReadLevelCollectionFile(const std::string& path, LevelCollection* out, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  switch (ReadSmallFile(path, kMaxCollectionFileBytes, &bytes, &why)) {
    case kReadOk: break;
    case kReadTooLarge:
      *error = "larger than " + std::to_string(kMaxCollectionFileBytes >> 20) + " MB, not read";
      return 0;
    default: *error = "cannot be read: " + why; return 0;
  }
  return ReadLevelCollection(std::string(bytes.begin(), bytes.end()), out, error);
}
