#include "platform/web/web_page.h"

#include <emscripten/emscripten.h>

#include "platform/frame_scaler.h"

namespace {

EM_JS(void, PutPicture, (const uint8_t* rgba, int width, int height, int first, int end), {
  if (Module.vattPutPicture)
    Module.vattPutPicture(HEAPU8.subarray(rgba + first * width * 4, rgba + end * width * 4), width, height, first);
});

EM_JS(void, ToggleFullscreen, (), {
  if (Module.vattToggleFullscreen) Module.vattToggleFullscreen();
});

EM_JS(void, SetSoundNote, (const char* text), {
  if (Module.vattSetSoundNote) Module.vattSetSoundNote(UTF8ToString(text));
});

EM_JS(void, SetStripLabels, (const char* a, const char* b, const char* c, const char* d), {
  if (Module.vattSetStripLabels)
    Module.vattSetStripLabels([ UTF8ToString(a), UTF8ToString(b), UTF8ToString(c), UTF8ToString(d) ]);
});

EM_JS(int, StorageAvailable, (), { return Module.vattStorageFailed ? 0 : 1; });

// Strings and bytes go from the page into the program by size first, then
// copied into memory the program holds.
EM_JS(int, PastedTextSize, (), { return lengthBytesUTF8(Module.vattPasted || ""); });
EM_JS(void, CopyPastedText, (char* to, int size), { stringToUTF8(Module.vattPasted || "", to, size); });

EM_JS(void, CopyText, (const char* text), {
  if (Module.vattCopy) Module.vattCopy(UTF8ToString(text));
});

EM_JS(int, LinkedCodeSize, (), { return lengthBytesUTF8(Module.vattLinkedCode || ""); });
EM_JS(void, TakeLinkedCode, (char* to, int size), {
  stringToUTF8(Module.vattLinkedCode || "", to, size);
  Module.vattLinkedCode = "";
});

EM_JS(void, OfferFileOpen, (const char* label, double maxBytes), {
  if (Module.vattOfferFileOpen) Module.vattOfferFileOpen(UTF8ToString(label), maxBytes);
});

// The first file waiting: its size (-1 when none) and its name's.
EM_JS(int, OpenedFileSize, (), {
  var f = Module.vattOpenedFiles && Module.vattOpenedFiles[0];
  return f ? f.bytes.length : -1;
});
EM_JS(int, OpenedNameSize, (), {
  var f = Module.vattOpenedFiles && Module.vattOpenedFiles[0];
  return f ? lengthBytesUTF8(f.name) : 0;
});
EM_JS(void, TakeOpenedFile, (char* name, int nameSize, uint8_t* bytes), {
  var f = Module.vattOpenedFiles.shift();
  stringToUTF8(f.name, name, nameSize);
  HEAPU8.set(f.bytes, bytes);
});

// Every code decoded at once, each followed by a line feed: a code that is no
// character decodes to the replacement character (and its second byte on
// its own), so only lines of one character other than that count. Where two
// codes give one character its code is the first, but for the IBM
// extensions, which have the codes of IBM's own rows (0xFA..0xFC) rather
// than NEC's copies of them (0xED, 0xEE).
EM_JS(void, FillSjisTables, (uint16_t * toUnicode, uint16_t* fromUnicode), {
  var codes = [];
  var bytes = [];
  for (var b = 0xA1; b <= 0xDF; ++b) {
    codes.push(b);
    bytes.push(b, 10);
  }
  for (var lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead <= 0xDF) continue;
    for (var trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      codes.push(lead * 256 + trail);
      bytes.push(lead, trail, 10);
    }
  }
  var lines = new TextDecoder("shift_jis").decode(new Uint8Array(bytes)).split(String.fromCharCode(10));
  var to = HEAPU16.subarray(toUnicode >> 1, (toUnicode >> 1) + 65536);
  var from = HEAPU16.subarray(fromUnicode >> 1, (fromUnicode >> 1) + 65536);
  for (var i = 0; i < codes.length; ++i) {
    var line = lines[i];
    var c = line.charCodeAt(0);
    if (line.length != 1 || c == 0xFFFD) continue;
    to[codes[i]] = c;
    var nec = codes[i] >= 0xED00 && codes[i] < 0xEF00;
    if (from[c] == 0 || (from[c] >= 0xED00 && from[c] < 0xEF00 && !nec)) from[c] = codes[i];
  }
});

// A string of the page's, of `size` bytes of UTF-8, read by `copy`.
std::string PageString(int size, void (*copy)(char*, int)) {
  if (size <= 0) return std::string();
  std::string text(static_cast<size_t>(size) + 1, '\0');
  copy(text.data(), size + 1);
  text.resize(static_cast<size_t>(size));
  return text;
}

}  // namespace

void WebShowPicture(const uint32_t* rgba, int32_t firstRow, int32_t endRow) {
  if (firstRow >= endRow) return;
  PutPicture(reinterpret_cast<const uint8_t*>(rgba), kPictureWidth, kPictureHeight, firstRow, endRow);
}

void WebToggleFullscreen() { ToggleFullscreen(); }
void WebSetStripLabels(const std::string labels[4]) {
  SetStripLabels(labels[0].c_str(), labels[1].c_str(), labels[2].c_str(), labels[3].c_str());
}
void WebSetSoundNote(const std::string& utf8) { SetSoundNote(utf8.c_str()); }
bool WebStorageAvailable() { return StorageAvailable() != 0; }
std::string WebPastedText() { return PageString(PastedTextSize(), CopyPastedText); }
void WebCopyText(const std::string& utf8) { CopyText(utf8.c_str()); }
std::string WebTakeLinkedStageCode() { return PageString(LinkedCodeSize(), TakeLinkedCode); }
void WebOfferFileOpen(const std::string& label, size_t maxBytes) {
  OfferFileOpen(label.c_str(), static_cast<double>(maxBytes));
}

int WebTakeOpenedFile(std::string* name, std::string* bytes) {
  const int size = OpenedFileSize();
  if (size < 0) return 0;
  const int nameSize = OpenedNameSize();
  std::string taken(static_cast<size_t>(nameSize) + 1, '\0');
  bytes->assign(static_cast<size_t>(size), '\0');
  TakeOpenedFile(taken.data(), nameSize + 1, reinterpret_cast<uint8_t*>(bytes->data()));
  taken.resize(static_cast<size_t>(nameSize));
  *name = taken;
  return 1;
}

void WebSjisTables(uint16_t toUnicode[65536], uint16_t fromUnicode[65536]) { FillSjisTables(toUnicode, fromUnicode); }
