// The data file loader and the archive reader. Everything they write goes to
// the platform's private temporary folder under a fresh name: the data folder
// may be read-only, and its files must never be replaced or deleted.
#include "loader/data_file_loader.h"

#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "help/printable_text.h"
#include "packed/archive.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "system/file_read.h"
#include "text/text_catalogue.h"

std::string gArchiveBase;
ForcedExitHooks gForcedExitHooks;

void SetArchiveBase(const std::string& base) { gArchiveBase = base; }

bool DataFileFound(const std::string& name) {
  ArchiveRecord record;
  if (!gArchiveBase.empty() && FindArchiveEntry(gArchiveBase, name, &record) == 1) return true;
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::atomic<uint32_t> temporarySerial{0};

std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Deletes a temporary file; one that cannot be deleted is left and reported.
void RemoveTemporary(const std::string& path) {
  if (std::remove(path.c_str()) != 0 && errno != ENOENT)
    std::fprintf(stderr, "vatterbine: cannot delete the temporary file %s: %s\n", PrintableText(path).c_str(),
                 std::strerror(errno));
}

}  // namespace

std::string MakeTemporaryName(const std::string& name) {
  std::string folder = PlatformTempDir();
  if (folder.empty()) return std::string();
  size_t slash = name.find_last_of('/');
  std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
  // Room for the serial number within the 255 bytes a file name may have.
  if (bare.size() > 200) bare.erase(0, bare.size() - 200);
  for (;;) {
    std::string path = folder + "/" + std::to_string(temporarySerial.fetch_add(1)) + "-" + bare;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return path;
  }
}

// ---- ArchiveReader ------------------------------------------------------------

ArchiveReader::~ArchiveReader() { Discard(); }

void ArchiveReader::Discard() {
  if (extractedFile.empty()) return;
  RemoveTemporary(extractedFile);
  extractedFile.clear();
}

bool ArchiveReader::Extract(const std::string& base, const std::string& name) {
  Discard();
  if (base.empty()) return true;
  ArchiveRecord record;
  if (!FindArchiveEntry(base, name, &record)) return false;
  std::string path = MakeTemporaryName(name);
  if (path.empty() || !CopyArchiveEntry(base, record, path, true)) return false;
  extractedFile = path;
  return true;
}

// ---- DataFileLoader -----------------------------------------------------------

DataFileLoader::DataFileLoader() : buffers_(std::make_unique<DecoderBuffers>()) {}

DataFileLoader::~DataFileLoader() { Release(); }

void DataFileLoader::Release() {
  archiveReader.Discard();
  if (!workingFile.empty()) {
    RemoveTemporary(workingFile);
    workingFile.clear();
  }
}

bool DataFileLoader::Decode(int32_t encoding, const std::string& packedPath, const std::string& plainPath) {
  FilePtr in(OpenRegularFileStream(packedPath));
  if (!in) return false;
  FilePtr out(std::fopen(plainPath.c_str(), "wb"));
  if (!out) return false;
  bool ok = DecodeStream(encoding, in.get(), out.get(), buffers_.get()) == 1;
  if (std::fclose(out.release()) != 0) ok = false;
  return ok;
}

bool DataFileLoader::DecodeRun(const std::string& packedPath, const std::string& plainPath) {
  return Decode(kPackedRun, packedPath, plainPath);
}
bool DataFileLoader::DecodeRepeat(const std::string& packedPath, const std::string& plainPath) {
  return Decode(kPackedRepeat, packedPath, plainPath);
}
bool DataFileLoader::DecodeHuffman(const std::string& packedPath, const std::string& plainPath) {
  return Decode(kPackedHuffman, packedPath, plainPath);
}

std::string DataFileLoader::Load(const std::string& name) {
  Release();
  archiveReader.Extract(gArchiveBase, name);  // a missing archive or entry leaves the loose files
  // The archive entry, when there is one, wins over a loose file.
  std::string source = archiveReader.extractedFile.empty() ? name : archiveReader.extractedFile;
  const int32_t encoding = PackedEncodingOfName(name);
  if (encoding == kPackedNone) {
    // Only a regular file counts as found (a folder opens, but reads nothing).
    FilePtr probe(OpenRegularFileStream(source));
    struct stat st;
    if (probe && fstat(fileno(probe.get()), &st) == 0 && S_ISREG(st.st_mode)) return source;
  } else {
    workingFile = MakeTemporaryName(PlainNameOf(name));
    if (!workingFile.empty()) {
      buffers_->outputLimit = PlainSizeCap(PlainNameOf(name));
      bool ok = encoding == kPackedHuffman  ? DecodeHuffman(source, workingFile)
                : encoding == kPackedRepeat ? DecodeRepeat(source, workingFile)
                                            : DecodeRun(source, workingFile);
      if (ok) return workingFile;
      RemoveTemporary(workingFile);  // no half-decoded file is left behind
      if (buffers_->overLimit) {
        workingFile.clear();
        ForcedExitDamaged(LowerAscii(name), "unpacks to more than " + std::to_string(buffers_->outputLimit) + " bytes");
        return name;
      }
    }
    workingFile.clear();
  }
  ForcedExit(LowerAscii(name));
  return name;
}

uint64_t PlainSizeCap(const std::string& plainName) {
  const std::string lower = LowerAscii(plainName);
  auto endsWith = [&](const char* suffix) {
    const size_t n = std::strlen(suffix);
    return lower.size() >= n && lower.compare(lower.size() - n, n, suffix) == 0;
  };
  if (endsWith(".map")) return kStageFileMaxSize;
  if (endsWith(".bmp")) return kPictureMaxSize;
  if (endsWith(".wav")) return kSoundMaxSize;
  if (endsWith(".mpw2") || endsWith(".mid")) return kMusicMaxSize;
  return kOtherMaxSize;
}

// ---- forced exit ----------------------------------------------------------------

void ForcedExitMessage(const std::string& lowerName, std::string* textUtf8, std::string* captionUtf8) {
  *textUtf8 = TextFormat("message.missing_file", {lowerName});
  const bool huffman = lowerName.size() >= 4 && lowerName.compare(lowerName.size() - 4, 4, ".af3") == 0;
  *captionUtf8 = Text(huffman ? "message.missing_packed_file.caption" : "message.missing_file.caption");
}

bool gForcedExitStarted = false;

void ForcedExitWithMessage(const std::string& textUtf8, const std::string& captionUtf8) {
  // Callers return normally and the game runs on until the close request is
  // handled; a second missing file on the way must not stack up more boxes.
  gForcedExitStarted = true;
  // Shutdown must neither save the settings nor release the devices again:
  // it sees gForcedExitStarted.
  if (PlatformQuitPending()) return;
  if (gForcedExitHooks.releaseDevices) gForcedExitHooks.releaseDevices(gForcedExitHooks.context);
  PlatformMessageBox(textUtf8, captionUtf8);
  // The trace is one line per event.
  std::string traced = textUtf8;
  for (char& c : traced)
    if (c == '\n') c = ' ';
  HarnessTrace("message %s", traced.c_str());
  PlatformPushEvent({kEventQuit, 0});
}

void ForcedExit(const std::string& lowerName) {
  std::string text, caption;
  ForcedExitMessage(lowerName, &text, &caption);
  ForcedExitWithMessage(text, caption);
}

void ForcedExitDamaged(const std::string& name, const std::string& reason) {
  const std::string text = TextFormat("message.damaged_file", {name, reason});
  const std::string& caption = Text("message.damaged_file.caption");
  ForcedExitWithMessage(text, caption);
}
