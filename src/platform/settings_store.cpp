#include "platform/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

}  // namespace

int SettingsStore::Load(const std::string& path) {
  path_ = path;
  entries_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return 1;  // no profile yet: defaults
    std::fprintf(stderr, "vatterbine: cannot read the settings file %s; using the defaults\n", path.c_str());
    return 0;
  }
  std::string line, section;
  int lineNumber = 0;
  std::vector<Entry> read;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    bool bad = false;
    if (t[0] == '[') {
      if (t.back() != ']' || t.size() < 3)
        bad = true;
      else
        section = Trim(t.substr(1, t.size() - 2));
    } else {
      const size_t eq = t.find('=');
      if (eq == std::string::npos || eq == 0 || section.empty())
        bad = true;
      else
        read.push_back(Entry{section, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))});
    }
    if (bad) {
      std::fprintf(stderr, "vatterbine: the settings file %s is not valid (line %d); using the defaults\n",
                   path.c_str(), lineNumber);
      return 0;
    }
  }
  for (const Entry& e : read) {
    // A later line wins over an earlier one with the same names.
    bool replaced = false;
    for (Entry& have : entries_)
      if (SameName(have.section, e.section) && SameName(have.key, e.key)) {
        have.value = e.value;
        replaced = true;
      }
    if (!replaced) entries_.push_back(e);
  }
  return 1;
}

const SettingsStore::Entry* SettingsStore::Find(const std::string& section, const std::string& key) const {
  for (const Entry& e : entries_)
    if (SameName(e.section, section) && SameName(e.key, key)) return &e;
  return nullptr;
}

bool SettingsStore::Has(const std::string& section, const std::string& key) const {
  return Find(section, key) != nullptr;
}

int32_t SettingsStore::GetInt(const std::string& section, const std::string& key, int32_t fallback) const {
  const Entry* e = Find(section, key);
  if (!e) return fallback;
  const char* s = e->value.c_str();
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  if (end == s || errno != 0) return fallback;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

std::string SettingsStore::GetString(const std::string& section, const std::string& key,
                                     const std::string& fallback) const {
  const Entry* e = Find(section, key);
  return e ? e->value : fallback;
}

void SettingsStore::SetInt(const std::string& section, const std::string& key, int32_t value) {
  for (Entry& e : entries_)
    if (SameName(e.section, section) && SameName(e.key, key)) {
      e.value = std::to_string(value);
      return;
    }
  entries_.push_back(Entry{section, key, std::to_string(value)});
}

int SettingsStore::Save() const {
  if (path_.empty()) return 0;
  // Sections in first-seen order, keys in first-seen order within them.
  std::vector<std::string> sections;
  for (const Entry& e : entries_) {
    bool seen = false;
    for (const std::string& s : sections) seen = seen || SameName(s, e.section);
    if (!seen) sections.push_back(e.section);
  }
  std::ostringstream text;
  for (const std::string& s : sections) {
    text << '[' << s << "]\n";
    for (const Entry& e : entries_)
      if (SameName(e.section, s)) text << e.key << '=' << e.value << '\n';
  }
  const std::string body = text.str();
  std::error_code ec;
  const std::filesystem::path target(path_);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  const std::string temp = path_ + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  if (ok) {
    size_t done = 0;
    while (ok && done < body.size()) {
      const ssize_t n = ::write(fd, body.data() + done, body.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        ok = false;
      else
        done += static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
  }
  if (ok && std::rename(temp.c_str(), path_.c_str()) != 0) ok = false;
  if (!ok) {
    std::remove(temp.c_str());
    std::fprintf(stderr, "vatterbine: cannot write the settings file %s\n", path_.c_str());
    return 0;
  }
  return 1;
}
