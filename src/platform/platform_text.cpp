// Shift-JIS, the game's own text encoding, to and from UTF-8 at the edges:
// iconv's CP932 on the desktop. The browser build's C library converts no
// CP932, so there the browser's own Shift_JIS decoder (the Web's, which is
// CP932's mapping) gives the tables, and the conversion here goes as iconv's:
// a byte that does not convert becomes '?', one for each byte.
#ifdef __EMSCRIPTEN__
#include <cstdint>
#include <memory>
#else
#include <iconv.h>

#include <cerrno>
#endif
#include <string>

#include "platform/platform.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_page.h"
#endif

namespace {

#ifdef __EMSCRIPTEN__
struct SjisTables {
  uint16_t toUnicode[65536] = {};    // a code (a byte, or lead << 8 | trail): its character, 0 for none
  uint16_t fromUnicode[65536] = {};  // a character: its code, 0 for none
};

const SjisTables& Tables() {
  static const std::unique_ptr<SjisTables> tables = [] {
    auto t = std::make_unique<SjisTables>();
    WebSjisTables(t->toUnicode, t->fromUnicode);
    return t;
  }();
  return *tables;
}

bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

void PutUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The character of the UTF-8 sequence at `at` and its length; 0 for a byte
// that begins no whole, shortest sequence.
size_t TakeUtf8(const std::string& in, size_t at, uint32_t* c) {
  const auto b = static_cast<uint8_t>(in[at]);
  if (b < 0x80) {
    *c = b;
    return 1;
  }
  size_t length = 0;
  uint32_t value = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    value = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    value = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    value = b & 0x07u;
  } else {
    return 0;
  }
  if (at + length > in.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(in[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3Fu);
  }
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *c = value;
  return length;
}
#else
std::string Convert(const std::string& in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;  // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
  std::string out;
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen with the size above
    // A byte that does not convert becomes '?' so that nothing is lost silently.
    if (dstLeft == 0) break;
    *dst++ = '?';
    --dstLeft;
    ++src;
    --srcLeft;
  }
  out.resize(out.size() - dstLeft);
  iconv_close(cd);
  return out;
}

#endif

}  // namespace

#ifdef __EMSCRIPTEN__
std::string SjisToUtf8(const std::string& sjis) {
  const SjisTables& t = Tables();
  std::string out;
  out.reserve(sjis.size() * 2);
  for (size_t at = 0; at < sjis.size();) {
    const auto b = static_cast<uint8_t>(sjis[at]);
    uint32_t code = b;
    size_t length = 1;
    if (IsLead(b) && at + 1 < sjis.size()) {
      code = (static_cast<uint32_t>(b) << 8) | static_cast<uint8_t>(sjis[at + 1]);
      length = 2;
    }
    const uint32_t c = b < 0x80 ? b : t.toUnicode[code];
    if (c == 0 && b != 0) {
      out.push_back('?');
      ++at;
      continue;
    }
    PutUtf8(c, out);
    at += length;
  }
  return out;
}

std::string Utf8ToSjis(const std::string& utf8) {
  const SjisTables& t = Tables();
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    uint32_t c = 0;
    const size_t length = TakeUtf8(utf8, at, &c);
    const uint32_t code = length == 0 || c > 0xFFFF ? 0 : c < 0x80 ? c : t.fromUnicode[c];
    if (length == 0 || (code == 0 && c != 0)) {
      // Each byte of it, as iconv gives them back one at a time.
      for (size_t i = 0; i < (length == 0 ? 1 : length); ++i) out.push_back('?');
      at += length == 0 ? 1 : length;
      continue;
    }
    if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
    at += length;
  }
  return out;
}
#else
std::string SjisToUtf8(const std::string& sjis) { return Convert(sjis, "UTF-8", "CP932"); }
std::string Utf8ToSjis(const std::string& utf8) { return Convert(utf8, "CP932", "UTF-8"); }
#endif
