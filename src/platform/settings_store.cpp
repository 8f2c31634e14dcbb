#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "help/printable_text.h"
#include "system/file_read.h"
#include "system/file_replace.h"

namespace {

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string LookupKey(const std::string& section, const std::string& key) { return Lower(section) + '\n' + Lower(key); }

// A CR left before the line end (a file whose line ends were converted twice)
// is blank too, so it never becomes part of a value or a section name.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The first and one-past-last non-blank positions of s[from, to).
void TrimRange(const std::string& s, size_t* from, size_t* to) {
  while (*from < *to && IsBlank(s[*from])) ++*from;
  while (*to > *from && IsBlank(s[*to - 1])) --*to;
}

// The leading integer of a value, as the game reads it: 1 with *out set, 0
// when the value does not start with a number.
int LeadingInteger(const std::string& s, long long* out) {
  const char* begin = s.c_str();
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(begin, &end, 10);
  if (end == begin) return 0;
  if (errno == ERANGE) {
    *out = v;  // LLONG_MIN or LLONG_MAX, clamped again by the caller
    return 1;
  }
  *out = v;
  return 1;
}

// The length of a number followed by a comment ("3  ; quiet"), so that a
// rewrite of the number keeps the comment; 0 for any other value.
size_t NumberBeforeComment(const std::string& value) {
  size_t i = 0;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
  const size_t digits = i;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
  if (i == digits) return 0;
  size_t j = i;
  while (j < value.size() && IsBlank(value[j])) ++j;
  if (j == i || j >= value.size() || (value[j] != ';' && value[j] != '#')) return 0;
  return i;
}

}  // namespace

int SettingsStore::ReadFile(std::string* text) {
  text->clear();
  // A pipe or a device in its place is refused, never waited on.
  std::string why;
  const int fd = OpenRegularFile(path_, &why);
  if (fd < 0) {
    if (errno == ENOENT) return -1;
    error_ = why;
    return 0;
  }
  struct stat st;
  int result = 1;
  if (::fstat(fd, &st) != 0) {
    error_ = std::strerror(errno);
    result = 0;
  } else if (static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
    error_ = "larger than " + std::to_string(kMaxFileSize >> 20) + " MB";
    result = 0;
  } else {
    text->reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error_ = std::strerror(errno);
        result = 0;
        break;
      }
      if (n == 0) break;
      text->append(chunk, static_cast<size_t>(n));
      if (text->size() > kMaxFileSize) {
        error_ = "larger than " + std::to_string(kMaxFileSize >> 20) + " MB";
        result = 0;
        break;
      }
    }
  }
  ::close(fd);
  if (result == 0) text->clear();
  return result;
}

void SettingsStore::Parse(const std::string& text) {
  lines_.clear();
  values_.clear();
  sections_.clear();
  unread_.clear();
  head_ = tail_ = kNone;
  byteOrderMark_ = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
  lineEnd_ = kEndLf;
  bool sawEnd = false;
  size_t count = 0;
  for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) ++count;
  lines_.reserve(count + 1);
  values_.reserve(count + 1);
  std::string section;  // lower case; empty before the first header
  size_t at = byteOrderMark_ ? 3 : 0;
  int number = 0;
  while (at < text.size()) {
    size_t stop = text.find('\n', at);
    Line line;
    if (stop == std::string::npos) {
      line.text = text.substr(at);
      at = text.size();
    } else {
      line.text = text.substr(at, stop - at);
      line.end = kEndLf;
      at = stop + 1;
    }
    // A CR at the very end of the file (a CRLF file cut short) is a line end
    // too, and is written back as it was.
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.end = line.end == kEndNone ? kEndCr : kEndCrLf;
      if (!sawEnd) lineEnd_ = kEndCrLf;
    }
    if (!sawEnd && (line.end == kEndLf || line.end == kEndCrLf)) {
      lineEnd_ = line.end;  // new lines follow the file's own style
      sawEnd = true;
    }
    ++number;
    std::string key;
    size_t b = 0, e = line.text.size();
    TrimRange(line.text, &b, &e);
    const std::string& t = line.text;
    if (b == e || t[b] == ';' || t[b] == '#') {
      line.kind = kOther;
    } else if (t[b] == '[') {
      const size_t close = t.find(']', b);
      size_t nameB = b + 1, nameE = close == std::string::npos ? b : close;
      TrimRange(t, &nameB, &nameE);
      size_t restB = close == std::string::npos ? e : close + 1, restE = e;
      TrimRange(t, &restB, &restE);
      const bool restIsComment = restB == restE || t[restB] == ';' || t[restB] == '#';
      if (close == std::string::npos || nameB == nameE || !restIsComment) {
        // The keys under a header that cannot be read belong to no section
        // the game could name: they are kept, not read.
        line.kind = kUnread;
        section.clear();
      } else {
        line.kind = kSection;
        section = Lower(t.substr(nameB, nameE - nameB));
      }
    } else {
      const size_t eq = t.find('=', b);
      size_t keyB = b, keyE = eq == std::string::npos ? b : eq;
      TrimRange(t, &keyB, &keyE);
      if (eq == std::string::npos || keyB == keyE || section.empty()) {
        line.kind = kUnread;
      } else {
        line.kind = kValue;
        line.valueBegin = eq + 1;
        line.valueEnd = e;
        TrimRange(t, &line.valueBegin, &line.valueEnd);
        key = Lower(t.substr(keyB, keyE - keyB));
      }
    }
    const size_t index = lines_.size();
    if (line.kind == kUnread) unread_.push_back(number);
    if (line.kind == kSection) sections_[section] = index;
    if (line.kind == kValue) {
      // A later line wins over an earlier one with the same names, and a new
      // key goes after the last line of its section.
      values_[section + '\n' + key] = index;
      sections_[section] = index;
    }
    if (tail_ != kNone) lines_[tail_].next = index;
    if (head_ == kNone) head_ = index;
    tail_ = index;
    lines_.push_back(std::move(line));
  }
}

void SettingsStore::LoadText(const std::string& text) {
  path_.clear();
  error_.clear();
  changes_.clear();
  changeOf_.clear();
  Parse(text);
}

int SettingsStore::Load(const std::string& path) {
  path_ = path;
  error_.clear();
  changes_.clear();
  changeOf_.clear();
  std::string text;
  const int read = ReadFile(&text);
  Parse(text);
  if (read == 0) {
    std::fprintf(stderr,
                 "vatterbine: cannot read the settings file %s (%s); using the defaults, and the file is left as it "
                 "is\n",
                 PrintableText(path).c_str(), PrintableText(error_).c_str());
    return 0;
  }
  if (!unread_.empty()) {
    std::string list;
    for (size_t i = 0; i < unread_.size() && i < 10; ++i) list += (i ? ", " : "") + std::to_string(unread_[i]);
    if (unread_.size() > 10) list += " and " + std::to_string(unread_.size() - 10) + " more";
    std::fprintf(stderr, "vatterbine: the settings file %s: line%s %s not understood; kept as %s\n",
                 PrintableText(path).c_str(), unread_.size() == 1 ? "" : "s", list.c_str(),
                 unread_.size() == 1 ? "it is" : "they are");
  }
  return 1;
}

const SettingsStore::Line* SettingsStore::Find(const std::string& section, const std::string& key) const {
  const auto it = values_.find(LookupKey(section, key));
  return it == values_.end() ? nullptr : &lines_[it->second];
}

bool SettingsStore::Has(const std::string& section, const std::string& key) const {
  return Find(section, key) != nullptr;
}

int32_t SettingsStore::GetInt(const std::string& section, const std::string& key, int32_t fallback) const {
  const Line* line = Find(section, key);
  if (!line) return fallback;
  long long v = 0;
  if (!LeadingInteger(line->text.substr(line->valueBegin, line->valueEnd - line->valueBegin), &v)) return fallback;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

std::string SettingsStore::GetString(const std::string& section, const std::string& key,
                                     const std::string& fallback) const {
  const Line* line = Find(section, key);
  return line ? line->text.substr(line->valueBegin, line->valueEnd - line->valueBegin) : fallback;
}

size_t SettingsStore::InsertAfter(size_t at, Line line) {
  const size_t index = lines_.size();
  if (at == kNone) {
    // At the end of the file.
    if (tail_ != kNone && (lines_[tail_].end == kEndNone || lines_[tail_].end == kEndCr)) lines_[tail_].end = lineEnd_;
    if (tail_ != kNone) lines_[tail_].next = index;
    if (head_ == kNone) head_ = index;
    tail_ = index;
  } else {
    if (lines_[at].end == kEndNone || lines_[at].end == kEndCr) lines_[at].end = lineEnd_;
    line.next = lines_[at].next;
    lines_[at].next = index;
    if (tail_ == at) tail_ = index;
  }
  line.end = lineEnd_;
  lines_.push_back(std::move(line));
  return index;
}

void SettingsStore::Apply(const Change& c) {
  const std::string lookup = LookupKey(c.section, c.key);
  const auto found = values_.find(lookup);
  if (found != values_.end()) {
    Line& line = lines_[found->second];
    const std::string old = line.text.substr(line.valueBegin, line.valueEnd - line.valueBegin);
    if (c.number) {
      long long have = 0;
      if (LeadingInteger(old, &have) && std::to_string(have) == c.value) return;  // "08" stays "08"
      const size_t digits = NumberBeforeComment(old);
      if (digits > 0) {
        line.text.replace(line.valueBegin, digits, c.value);
        line.valueEnd = line.valueEnd - digits + c.value.size();
        return;
      }
    } else if (old == c.value) {
      return;
    }
    line.text.replace(line.valueBegin, line.valueEnd - line.valueBegin, c.value);
    line.valueEnd = line.valueBegin + c.value.size();
    return;
  }
  const std::string section = Lower(c.section);
  auto anchor = sections_.find(section);
  if (anchor == sections_.end()) {
    Line header;
    header.text = "[" + c.section + "]";
    header.kind = kSection;
    const size_t index = InsertAfter(kNone, std::move(header));
    anchor = sections_.emplace(section, index).first;
  }
  Line line;
  line.text = c.key + "=" + c.value;
  line.kind = kValue;
  line.valueBegin = c.key.size() + 1;
  line.valueEnd = line.text.size();
  const size_t index = InsertAfter(anchor->second, std::move(line));
  anchor->second = index;
  values_[lookup] = index;
}

void SettingsStore::Set(const std::string& section, const std::string& key, const std::string& value, bool number) {
  Change c{section, key, value.substr(0, value.find_first_of("\r\n")), number};
  // Spaces at either end would not survive the next read.
  size_t b = 0, e = c.value.size();
  TrimRange(c.value, &b, &e);
  c.value = c.value.substr(b, e - b);
  const std::string lookup = LookupKey(section, key);
  const auto it = changeOf_.find(lookup);
  if (it == changeOf_.end()) {
    changeOf_[lookup] = changes_.size();
    changes_.push_back(c);
  } else {
    changes_[it->second] = c;
  }
  Apply(c);
}

void SettingsStore::SetInt(const std::string& section, const std::string& key, int32_t value) {
  Set(section, key, std::to_string(value), true);
}

void SettingsStore::SetString(const std::string& section, const std::string& key, const std::string& value) {
  Set(section, key, value, false);
}

std::string SettingsStore::Text() const {
  size_t size = 3;
  for (size_t i = head_; i != kNone; i = lines_[i].next) size += lines_[i].text.size() + 2;
  std::string out;
  out.reserve(size);
  if (byteOrderMark_) out.append("\xEF\xBB\xBF");
  for (size_t i = head_; i != kNone; i = lines_[i].next) {
    out += lines_[i].text;
    if (lines_[i].end == kEndCrLf || lines_[i].end == kEndCr) out += '\r';
    if (lines_[i].end == kEndLf || lines_[i].end == kEndCrLf) out += '\n';
  }
  return out;
}

int SettingsStore::Save() {
  if (path_.empty()) return 0;
  error_.clear();
  // The file as it is now, with this run's values put into it.
  std::string now;
  const int read = ReadFile(&now);
  if (read == 0) {
    std::fprintf(stderr, "vatterbine: cannot read the settings file %s (%s), so it is not rewritten\n",
                 PrintableText(path_).c_str(), PrintableText(error_).c_str());
    return 0;
  }
  const std::vector<int> unread = unread_;
  Parse(now);
  unread_ = unread;
  for (const Change& c : changes_) Apply(c);
  const std::string body = Text();
  if (read == 1 && body == now) return 1;  // nothing to change
  std::error_code ec;
  const std::filesystem::path target(ResolveWriteTarget(path_));
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  if (!ReplaceFileContents(path_, body.data(), body.size(), &error_, kReplaceThroughLink)) {
    std::fprintf(stderr, "vatterbine: cannot write the settings file %s (%s)\n", PrintableText(path_).c_str(),
                 PrintableText(error_).c_str());
    return 0;
  }
  return 1;
}
