#include "levels/collection_library.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include "levels/level_stage.h"
#include "system/file_read.h"
#include "system/file_replace.h"
#include "text/text_catalogue.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

bool CollectionFileName(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;  // hidden files and the writers' temporaries
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string ext = Lower(name.substr(dot + 1));
  return ext == "xsb" || ext == "sok" || ext == "txt" || ext == "slc";
}

// Pasted first, then by name without regard to case.
bool Before(const std::string& a, const std::string& b) {
  if ((a == kPastedCollectionFile) != (b == kPastedCollectionFile)) return a == kPastedCollectionFile;
  const std::string la = Lower(a), lb = Lower(b);
  return la != lb ? la < lb : a < b;
}

void ReadCollection(const std::string& path, LibraryCollection* c) {
  LevelCollection read;
  c->levels.clear();
  c->keys.clear();
  c->refused.clear();
  c->error.clear();
  if (!ReadLevelCollectionFile(path, &read, &c->error)) return;
  c->title = read.title;
  c->author = read.author;
  c->refused = std::move(read.refused);
  auto s = std::make_unique<Stage>();
  std::string why;
  for (Level& l : read.levels) {
    if (!LevelToStage(l, 0, *s, &why)) continue;
    c->keys.push_back(LevelKey(*s));
    c->levels.push_back(std::move(l));
  }
  if (c->levels.empty() && c->error.empty()) c->error = "no level in it can be played";
}

// A bare file name that is safe to write into the folder: letters, digits,
// '-', '_' and '.', not beginning with '.'; a collection's extension.
std::string SafeName(const std::string& name) {
  std::string base = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
  std::string out;
  for (char c : base) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    out.push_back(ok ? c : '_');
  }
  while (!out.empty() && out[0] == '.') out.erase(0, 1);
  if (out.size() > 64) out.erase(0, out.size() - 64);
  if (!CollectionFileName(out)) out += ".xsb";
  return out;
}

}  // namespace

int CollectionLibrary::Refresh() {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder_.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (CollectionFileName(n) && names.size() < kMaxLibraryFiles) names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end(), Before);
  bool changed = names.size() != collections_.size();
  std::vector<LibraryCollection> next;
  next.reserve(names.size());
  for (const std::string& n : names) {
    const std::string path = folder_ + "/" + n;
    struct stat st {};
    const bool there = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const int64_t size = there ? static_cast<int64_t>(st.st_size) : -1;
    const int64_t when = there ? static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
    const int32_t old = Find(n);
    LibraryCollection c;
    if (old >= 0) c = std::move(collections_[static_cast<size_t>(old)]);
    if (old < 0 || c.size != size || c.changed != when) {
      c.file = n;
      c.size = size;
      c.changed = when;
      ReadCollection(path, &c);
      if (c.title.empty()) c.title = n.substr(0, n.find_last_of('.'));
      changed = true;
    }
    next.push_back(std::move(c));
  }
  collections_ = std::move(next);
  return changed ? 1 : 0;
}

int32_t CollectionLibrary::Find(const std::string& file) const {
  for (size_t i = 0; i < collections_.size(); ++i)
    if (collections_[i].file == file) return static_cast<int32_t>(i);
  return -1;
}

int32_t CollectionLibrary::SolvedCount(size_t collection, const CollectionRecords& records) const {
  if (collection >= collections_.size()) return 0;
  int32_t n = 0;
  for (const Sha256Digest& k : collections_[collection].keys) n += records.Find(k) != nullptr ? 1 : 0;
  return n;
}

int CollectionLibrary::StageOf(size_t collection, size_t level, uint8_t tileSet, Stage& out, std::string* error) const {
  if (collection >= collections_.size() || level >= collections_[collection].levels.size()) {
    *error = "no such level";
    return 0;
  }
  return LevelToStage(collections_[collection].levels[level], tileSet, out, error);
}

int CollectionLibrary::AddPasted(const std::string& text, std::string* message) {
  LevelCollection pasted;
  std::string why;
  if (!ReadLevelCollection(text, &pasted, &why)) {
    *message = TextFormat("message.paste_no_level", {why});
    return 0;
  }
  Refresh();
  const int32_t at = Find(kPastedCollectionFile);
  std::vector<Sha256Digest> have;
  if (at >= 0) have = collections_[static_cast<size_t>(at)].keys;
  const std::string path = folder_ + "/" + kPastedCollectionFile;
  std::string file;
  if (at >= 0) {
    std::vector<uint8_t> bytes;
    if (ReadSmallFile(path, kMaxCollectionFileBytes, &bytes, &why) != kReadOk) {
      *message = TextFormat("message.paste_unwritable", {why});
      return 0;
    }
    file.assign(bytes.begin(), bytes.end());
    if (!file.empty() && file.back() != '\n') file += '\n';
  } else {
    file = "Collection: Pasted\n";
  }
  auto s = std::make_unique<Stage>();
  int32_t added = 0, known = 0;
  for (const Level& l : pasted.levels) {
    std::vector<std::string> rows;
    if (!LevelToStage(l, 0, *s, &why) || !StageToBoard(*s, &rows, &why)) continue;
    const Sha256Digest key = LevelKey(*s);
    if (std::find(have.begin(), have.end(), key) != have.end()) {
      ++known;
      continue;
    }
    have.push_back(key);
    file += "\n" + BoardText(rows, l.title.empty() ? "Pasted level" : l.title, l.author);
    ++added;
  }
  if (added == 0) {
    *message = known > 0 ? Text("message.paste_known")
                         : TextFormat("message.paste_none_playable",
                                      {pasted.refused.empty() ? std::string() : DescribeRefusal(pasted.refused[0])});
    return 0;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (!ReplaceFileContents(path, file.data(), file.size(), &why)) {
    *message = TextFormat("message.paste_unwritable", {why});
    return 0;
  }
  Refresh();
  *message = pasted.refused.empty()
                 ? TextFormat("message.paste_added", {added})
                 : TextFormat("message.paste_added_refused", {added, static_cast<int32_t>(pasted.refused.size())});
  return added;
}

int CollectionLibrary::AddFile(const std::string& name, const std::string& bytes, std::string* message,
                               std::string* kept) {
  LevelCollection c;
  std::string why;
  if (bytes.size() > kMaxCollectionFileBytes || !ReadLevelCollection(bytes, &c, &why)) {
    *message = TextFormat("message.collection_not_collection", {why.empty() ? std::string("too large") : why});
    return 0;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const std::string safe = SafeName(name);
  const size_t dot = safe.find_last_of('.');
  std::string target = safe;
  for (int32_t n = 2; n < 1000 && std::filesystem::exists(folder_ + "/" + target, ec); ++n)
    target = safe.substr(0, dot) + "-" + std::to_string(n) + safe.substr(dot);
  if (!ReplaceFileContents(folder_ + "/" + target, bytes.data(), bytes.size(), &why)) {
    *message = TextFormat("message.collection_unwritable", {why});
    return 0;
  }
  Refresh();
  *message = TextFormat("message.collection_added", {target});
  if (kept != nullptr) *kept = target;
  return 1;
}
