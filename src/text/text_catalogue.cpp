#include "text/text_catalogue.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "text/catalogue_images.h"

namespace {

constexpr uint32_t kMoMagic = 0x950412DEu;
constexpr uint32_t kMoMagicSwapped = 0xDE120495u;

struct Language {
  std::string code;
  std::map<std::string, std::string, std::less<>> texts;
};

// Built once, on first use, and kept for the whole run: the texts handed out
// stay where they are.
std::vector<Language>& Languages() {
  static std::vector<Language> languages = [] {
    std::vector<Language> list;
    for (int32_t i = 0; i < kCatalogueImageCount; ++i) {
      Language l;
      l.code = kCatalogueImages[i].code;
      std::vector<std::pair<std::string, std::string>> entries;
      if (!ReadCatalogueImage(kCatalogueImages[i].data, kCatalogueImages[i].size, &entries))
        std::fprintf(stderr, "vatterbine: the %s texts are damaged\n", l.code.c_str());
      for (auto& e : entries)
        if (!e.first.empty()) l.texts.emplace(std::move(e.first), std::move(e.second));
      list.push_back(std::move(l));
    }
    // Japanese first: it is the game's own language and the fallback.
    std::stable_sort(list.begin(), list.end(),
                     [](const Language& a, const Language& b) { return a.code == "ja" && b.code != "ja"; });
    if (list.empty()) list.push_back(Language{"ja", {}});
    return list;
  }();
  return languages;
}

// Chosen on the main thread; a message may be made on another.
std::atomic<int32_t> current{0};

uint32_t ReadWord(const uint8_t* p, bool swapped) {
  if (swapped) return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

// A string of the image: length and offset from a table entry, inside the
// image and followed by its terminating NUL.
bool ReadString(const uint8_t* data, size_t size, size_t entry, bool swapped, std::string* out) {
  if (entry > size || size - entry < 8) return false;
  const uint32_t length = ReadWord(data + entry, swapped);
  const uint32_t offset = ReadWord(data + entry + 4, swapped);
  if (offset > size || size - offset <= length) return false;
  out->assign(reinterpret_cast<const char*>(data + offset), length);
  return data[offset + length] == '\0';
}

}  // namespace

bool ReadCatalogueImage(const uint8_t* data, size_t size, std::vector<std::pair<std::string, std::string>>* entries) {
  entries->clear();
  if (data == nullptr || size < 28) return false;
  const uint32_t magic = ReadWord(data, false);
  if (magic != kMoMagic && magic != kMoMagicSwapped) return false;
  const bool swapped = magic == kMoMagicSwapped;
  if ((ReadWord(data + 4, swapped) >> 16) != 0) return false;  // a major revision we do not know
  const uint32_t count = ReadWord(data + 8, swapped);
  const uint32_t originals = ReadWord(data + 12, swapped);
  const uint32_t translations = ReadWord(data + 16, swapped);
  if (count > size / 16) return false;  // two 8-byte table entries per text
  for (uint32_t i = 0; i < count; ++i) {
    std::string id, text;
    if (!ReadString(data, size, size_t{originals} + size_t{i} * 8, swapped, &id) ||
        !ReadString(data, size, size_t{translations} + size_t{i} * 8, swapped, &text)) {
      entries->clear();
      return false;
    }
    // A context or a plural form is no id of ours; only plain texts count.
    if (id.find('\x04') != std::string::npos || id.find('\0') != std::string::npos) continue;
    entries->emplace_back(std::move(id), std::move(text));
  }
  return true;
}

int32_t LanguageCount() { return static_cast<int32_t>(Languages().size()); }

const std::string& LanguageCode(int32_t index) {
  static const std::string none;
  const auto& l = Languages();
  return index >= 0 && index < static_cast<int32_t>(l.size()) ? l[index].code : none;
}

int32_t FindLanguage(const std::string& code) {
  const auto& l = Languages();
  for (size_t i = 0; i < l.size(); ++i) {
    const std::string& c = l[i].code;
    if (code.size() >= c.size() && strncasecmp(code.c_str(), c.c_str(), c.size()) == 0 &&
        (code.size() == c.size() || code[c.size()] == '_' || code[c.size()] == '-' || code[c.size()] == '.'))
      return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CurrentLanguage() { return current.load(); }

void SetLanguage(int32_t index) {
  if (index >= 0 && index < LanguageCount()) current.store(index);
}

std::string LanguageFromLocale(const char* (*getenv)(const char* name)) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    if (value == nullptr || value[0] == '\0') continue;
    return std::strncmp(value, "ja", 2) == 0 ? "ja" : "en";
  }
  return "en";
}

const std::string& TextIn(int32_t language, const char* id) {
  const auto& l = Languages();
  if (language < 0 || language >= static_cast<int32_t>(l.size())) language = 0;
  auto found = l[language].texts.find(std::string_view(id));
  if (found != l[language].texts.end()) return found->second;
  found = l[0].texts.find(std::string_view(id));
  if (found != l[0].texts.end()) return found->second;
  // Kept so that the reference handed out stays valid.
  static std::mutex missingMutex;
  static std::map<std::string, std::string, std::less<>> missing;
  std::lock_guard<std::mutex> lock(missingMutex);
  auto it = missing.find(std::string_view(id));
  if (it == missing.end()) it = missing.emplace(id, id).first;
  return it->second;
}

const std::string& Text(const char* id) { return TextIn(current.load(), id); }

std::vector<std::string> TextIds(int32_t language) {
  std::vector<std::string> ids;
  const auto& l = Languages();
  if (language < 0 || language >= static_cast<int32_t>(l.size())) return ids;
  for (const auto& t : l[language].texts) ids.push_back(t.first);
  return ids;
}

namespace {

struct Directive {
  size_t start = 0, end = 0;  // the directive's bytes
  char kind = 0;              // 'd', 's' or '%'
  bool zero = false;
  int width = 0;
};

// Parses the directive starting at form[at] == '%'; false when it is none.
bool ParseDirective(const std::string& form, size_t at, Directive* d) {
  size_t i = at + 1;
  *d = Directive{};
  d->start = at;
  if (i < form.size() && form[i] == '%') {
    d->kind = '%';
    d->end = i + 1;
    return true;
  }
  if (i < form.size() && form[i] == '0') {
    d->zero = true;
    ++i;
  }
  while (i < form.size() && form[i] >= '0' && form[i] <= '9' && d->width < 100)
    d->width = d->width * 10 + (form[i++] - '0');
  if (i >= form.size() || (form[i] != 'd' && form[i] != 's') || d->width >= 100) return false;
  d->kind = form[i];
  d->end = i + 1;
  return true;
}

}  // namespace

bool FormDirectives(const std::string& form, std::string* letters) {
  letters->clear();
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] != '%') continue;
    Directive d;
    if (!ParseDirective(form, i, &d)) return false;
    if (d.kind != '%') *letters += d.kind;
    i = d.end - 1;
  }
  return true;
}

bool FormatWith(const std::string& form, const std::vector<TextArg>& args, std::string* out) {
  std::string letters;
  if (!FormDirectives(form, &letters) || letters.size() != args.size()) return false;
  for (size_t k = 0; k < args.size(); ++k)
    if ((letters[k] == 's') != args[k].isText) return false;
  out->clear();
  size_t next = 0;
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] != '%') {
      *out += form[i];
      continue;
    }
    Directive d;
    ParseDirective(form, i, &d);
    i = d.end - 1;
    if (d.kind == '%') {
      *out += '%';
      continue;
    }
    const TextArg& a = args[next++];
    std::string value;
    if (d.kind == 's') {
      value = a.text;
    } else {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, d.zero ? "%0*lld" : "%*lld", d.width, static_cast<long long>(a.number));
      value = buffer;
    }
    if (d.kind == 's' && static_cast<int>(value.size()) < d.width) value.insert(0, d.width - value.size(), ' ');
    *out += value;
  }
  return true;
}

std::string TextFormat(const char* id, std::initializer_list<TextArg> args) {
  const std::vector<TextArg> values(args);
  std::string out;
  if (FormatWith(Text(id), values, &out)) return out;
  if (FormatWith(TextIn(0, id), values, &out)) return out;
  return Text(id);
}
