// The data file loader: turns a data file name (packed or plain, inside the
// archive pair or loose in the data folder) into the name of a readable plain
// file. Temporary copies and decoded files live in the platform's private
// temporary folder under names of their own, so the data folder is only ever
// read. A file found in no form, or one that does not decode, ends the game
// with a message (the forced exit).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "packed/packed_codec.h"

// The base name of the archive pair, "Vatt_dat" once start-up has set it.
// Empty switches the archive off.
extern std::string gArchiveBase;
void SetArchiveBase(const std::string& base);
// Whether the data set holds a file of this name, in the archive or loose in
// the data folder (the current folder), without reading it.
bool DataFileFound(const std::string& name);

// What the forced exit asks of the game above the loader; start-up fills it in
// (app/game_hooks.cpp). Either may be null.
struct ForcedExitHooks {
  // The display and the sound let go before the message shows (given
  // `context`).
  void (*releaseDevices)(void* context) = nullptr;
  void* context = nullptr;
};
extern ForcedExitHooks gForcedExitHooks;

// Copies one entry out of the archive pair into a temporary file.
class ArchiveReader {
 public:
  ArchiveReader() = default;
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;
  ~ArchiveReader();

  // Copies the entry `name` (compared without regard to case; the first
  // matching record wins) out of base.afl / base.afd. True when it was copied
  // (extractedFile names the copy) or the archive is switched off (base
  // empty); false when the archive, the entry or the copy cannot be had.
  bool Extract(const std::string& base, const std::string& name);
  // Deletes the copy, if any, and empties extractedFile.
  void Discard();

  std::string extractedFile;  // the temporary copy of the last extraction
};

class DataFileLoader {
 public:
  DataFileLoader();
  DataFileLoader(const DataFileLoader&) = delete;
  DataFileLoader& operator=(const DataFileLoader&) = delete;
  ~DataFileLoader();

  // The name of a plain file holding the contents of the data file `name`:
  // a temporary file after an extraction or a decode, `name` itself for a
  // loose plain file, and `name` itself after a failure (the forced exit has
  // then run and the game is ending).
  std::string Load(const std::string& name);
  // Deletes the temporary files of the last Load.
  void Release();

  // The decoders: decode the packed file `packedPath` into `plainPath`
  // (created or cut to nothing). False when a file cannot be opened or
  // written, or the data is malformed or truncated.
  bool DecodeRun(const std::string& packedPath, const std::string& plainPath);
  bool DecodeRepeat(const std::string& packedPath, const std::string& plainPath);
  bool DecodeHuffman(const std::string& packedPath, const std::string& plainPath);

  ArchiveReader archiveReader;
  std::string workingFile;  // the temporary plain file of the last decode

 private:
  bool Decode(int32_t encoding, const std::string& packedPath, const std::string& plainPath);
  std::unique_ptr<DecoderBuffers> buffers_;
};

// A fresh temporary file name for `name` in the platform's private temporary
// folder (empty when there is none). The name keeps the bare name of `name`
// at its end, so a reader that looks at the extension still sees it.
std::string MakeTemporaryName(const std::string& name);

// The forced exit's message in the language in force, UTF-8: the text names
// `lowerName`; the caption depends on whether it ends in ".af3".
void ForcedExitMessage(const std::string& lowerName, std::string* textUtf8, std::string* captionUtf8);
// The forced exit: marks the game as ending, releases the devices (both
// through gForcedExitHooks), shows the message, posts the close request.
void ForcedExit(const std::string& lowerName);
// The same end with a message of the caller's (UTF-8), for a file that is
// there but damaged. Only the first forced exit of a run shows its message.
void ForcedExitWithMessage(const std::string& textUtf8, const std::string& captionUtf8);
// The forced exit over a file that is there but damaged: the message names
// `name` and says why (`reason`, short and in plain words).
void ForcedExitDamaged(const std::string& name, const std::string& reason);

// The most a packed data file may unpack to, by what its plain name says it is
// (the extension, without regard to case): a stage file never more than the
// largest stage, pictures, sounds and music generous but finite sizes. A file
// that would unpack past its cap is damaged, and is refused as soon as it gets
// there.
uint64_t PlainSizeCap(const std::string& plainName);
constexpr uint64_t kStageFileMaxSize = 12300 + 4 * 64;  // layers and header, 64 warps
constexpr uint64_t kPictureMaxSize = 32u << 20;
constexpr uint64_t kSoundMaxSize = 64u << 20;
constexpr uint64_t kMusicMaxSize = 16u << 20;
constexpr uint64_t kOtherMaxSize = 64u << 20;

// Set by the first forced exit: the game is ending, start-up must not mark
// itself complete (so nothing is written at the close request).
extern bool gForcedExitStarted;
