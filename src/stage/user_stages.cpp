#include "stage/user_stages.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "play/stage.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"
#include "system/file_read.h"
#include "system/file_replace.h"

namespace {

constexpr size_t kMaxStageFileBytes = kStageFileBaseSize + 4 * kMaxWarps;
constexpr size_t kSolutionLineLetters = 64;

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int Write(const std::string& path, const void* data, size_t size, std::string* failure) {
  std::string why;
  if (ReplaceFileContents(path, data, size, &why)) return 1;
  if (failure) *failure = path + ": " + why;
  return 0;
}

// The stage file of a text, or its first error.
bool CompileText(const std::string& text, std::vector<uint8_t>* file, std::string* error) {
  auto s = std::make_unique<Stage>();
  if (!CompileStageText(text, *s, error)) return false;
  *file = WriteStageFile(*s);
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool ValidStageName(const std::string& name) {
  if (name.empty() || name.size() > kMaxStageNameLength || name[0] == '-') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool SameStageName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

int UserStageFolder::Scan(std::string* failure) {
  stages_.clear();
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    if (failure) *failure = folder_ + ": " + ec.message();
    return 0;
  }
  // What saves of a killed run left, of any stage (also of one whose text
  // never came, or no longer compiles): only files whose writer has ended.
  RemoveStaleReplaceTemporariesIn(folder_);
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.empty() || file[0] == '.' || !EndsWith(file, ".txt") || file.size() == 4) continue;
    names.push_back(file.substr(0, file.size() - 4));
  }
  if (ec) {
    if (failure) *failure = folder_ + ": " + ec.message();
    return 0;
  }
  std::sort(names.begin(), names.end());
  bool told = false;
  for (const std::string& name : names) {
    UserStage entry;
    entry.name = name;
    const int32_t earlier = Find(name);
    std::string text;
    if (earlier >= 0) {
      entry.error = "the same name as " + stages_[earlier].name;
    } else if (!ValidStageName(name)) {
      entry.error = "a stage name is 1 to 32 letters, digits, - and _";
    } else if (!ReadText(name, &text, &entry.error)) {
      // The reason stays in entry.error.
    } else if (CompileText(text, &entry.file, &entry.error)) {
      std::vector<uint8_t> old;
      std::string why;
      const bool same = ReadSmallFile(MapPath(name), kMaxStageFileBytes, &old, &why) == kReadOk && old == entry.file;
      if (!same && !Write(MapPath(name), entry.file.data(), entry.file.size(), told ? nullptr : failure)) told = true;
    }
    if (!entry.error.empty()) entry.file.clear();
    entry.hasSolution = entry.error.empty() && FileExists(SolutionPath(name));
    stages_.push_back(std::move(entry));
  }
  return 1;
}

int32_t UserStageFolder::Find(const std::string& name) const {
  for (size_t i = 0; i < stages_.size(); ++i)
    if (SameStageName(stages_[i].name, name)) return static_cast<int32_t>(i);
  return -1;
}

int UserStageFolder::ReadText(const std::string& name, std::string* text, std::string* failure) const {
  std::vector<uint8_t> bytes;
  std::string why;
  if (ReadSmallFile(TextPath(name), kMaxStageTextBytes, &bytes, &why) != kReadOk) {
    if (failure) *failure = name + ".txt: " + why;
    return 0;
  }
  text->assign(bytes.begin(), bytes.end());
  return 1;
}

int UserStageFolder::Save(const std::string& name, const std::string& text, std::string* failure) {
  UserStage entry;
  entry.name = name;
  std::string error;
  if (!ValidStageName(name)) {
    if (failure) *failure = "\"" + name + "\" is no stage name";
    return 0;
  }
  if (!CompileText(text, &entry.file, &error)) {
    if (failure) *failure = name + ".txt: " + error;
    return 0;
  }
  const int32_t at = Find(name);
  if (at >= 0 && stages_[at].name != name) {
    // A second file whose name differs only in case would be one stage too
    // many, and the next start would leave one of the two out.
    if (failure) *failure = "\"" + name + "\" differs only in case from the stage " + stages_[at].name;
    return 0;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // Both files complete before either is replaced, the text last: a crash
  // between the two leaves the new stage file beside the old text, which
  // the next start compiles again; never a text whose stage file is gone.
  const std::vector<FileContents> files = {{MapPath(name), entry.file},
                                           {TextPath(name), std::vector<uint8_t>(text.begin(), text.end())}};
  std::string why;
  size_t renamed = 0;
  if (!ReplaceFileGroup(files, &why, &renamed)) {
    if (renamed == 1) RestoreStageFile(name);
    if (failure) *failure = why;
    return 0;
  }
  if (at >= 0) {
    entry.hasSolution = stages_[at].hasSolution;
    stages_[at] = std::move(entry);
  } else {
    auto place = std::lower_bound(stages_.begin(), stages_.end(), name,
                                  [](const UserStage& s, const std::string& n) { return s.name < n; });
    stages_.insert(place, std::move(entry));
  }
  return 1;
}

void UserStageFolder::RestoreStageFile(const std::string& name) const {
  std::string text, why;
  std::vector<uint8_t> file;
  if (ReadText(name, &text, &why) && CompileText(text, &file, &why)) {
    Write(MapPath(name), file.data(), file.size(), nullptr);
  } else {
    // No text that plays (a new stage, whose text never came): the stage
    // file just put there stands for nothing.
    ::unlink(MapPath(name).c_str());
  }
}

int UserStageFolder::SaveSolution(const std::string& name, const std::string& moves, int32_t steps,
                                  std::string* failure) {
  std::string text = "# " + name + ": " + std::to_string(steps) + " steps\n";
  for (size_t i = 0; i < moves.size(); i += kSolutionLineLetters) text += moves.substr(i, kSolutionLineLetters) + "\n";
  if (!Write(SolutionPath(name), text.data(), text.size(), failure)) return 0;
  const int32_t at = Find(name);
  if (at >= 0) stages_[at].hasSolution = true;
  return 1;
}
