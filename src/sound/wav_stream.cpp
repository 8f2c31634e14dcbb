#include "sound/wav_stream.h"

#include <algorithm>
#include <cstring>

#include "sound/riff_chunks.h"
#include "system/file_read.h"

WavStream::~WavStream() { Close(); }

void WavStream::Close() {
  if (file) std::fclose(file);
  file = nullptr;
  formatRecord.clear();
  dataStart = 0;
  dataSize = remaining = 0;
}

int WavStream::Open(const std::string& path) {
  Close();
  std::FILE* f = OpenRegularFileStream(path);
  if (f == nullptr) return 0;
  buffer.resize(65536);
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  auto fail = [&] {
    std::fclose(f);
    formatRecord.clear();
    return 0;
  };
  if (std::fseek(f, 0, SEEK_END) != 0) return fail();
  long length = std::ftell(f);
  if (length < 12 || std::fseek(f, 0, SEEK_SET) != 0) return fail();
  uint8_t header[12];
  if (std::fread(header, 1, 12, f) != 12) return fail();
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return fail();
  uint64_t riffEnd = std::min<uint64_t>(8ull + ReadLe32(header + 4), static_cast<uint64_t>(length));
  // Walks the subchunks from the first byte after the form type.
  auto find = [&](const char* id, uint64_t* contents, uint32_t* size) {
    uint64_t pos = 12;
    while (pos + 8 <= riffEnd) {
      uint8_t chunk[8];
      if (std::fseek(f, static_cast<long>(pos), SEEK_SET) != 0 || std::fread(chunk, 1, 8, f) != 8) return false;
      uint32_t chunkSize = ReadLe32(chunk + 4);
      if (std::memcmp(chunk, id, 4) == 0) {
        *contents = pos + 8;
        *size = static_cast<uint32_t>(std::min<uint64_t>(chunkSize, riffEnd - (pos + 8)));
        return true;
      }
      pos += 8ull + chunkSize + (chunkSize & 1u);
    }
    return false;
  };
  uint64_t fmtAt;
  uint32_t fmtSize;
  if (!find("fmt ", &fmtAt, &fmtSize) || fmtSize < 16) return fail();
  formatRecord.resize(16);
  if (std::fread(formatRecord.data(), 1, 16, f) != 16) return fail();
  format = AudioFormatFromRecord(formatRecord.data());
  uint16_t extra = 0;
  if (format.formatTag != 1) {
    uint8_t two[2];
    if (fmtSize < 18 || std::fread(two, 1, 2, f) != 2) return fail();
    extra = std::min<uint16_t>(ReadLe16(two), static_cast<uint16_t>(fmtSize - 18));
  }
  formatRecord.push_back(static_cast<uint8_t>(extra));
  formatRecord.push_back(static_cast<uint8_t>(extra >> 8));
  if (extra > 0) {
    size_t at = formatRecord.size();
    formatRecord.resize(at + extra);
    if (std::fread(formatRecord.data() + at, 1, extra, f) != extra) return fail();
  }
  uint64_t dataAt;
  uint32_t size;
  if (!find("data", &dataAt, &size)) return fail();
  // Whole frames only, so that looping never shifts the channels.
  uint32_t frameBytes = static_cast<uint32_t>(format.channels) * (format.bitsPerSample / 8u);
  if (frameBytes > 1) size -= size % frameBytes;
  file = f;
  dataStart = dataAt;
  dataSize = size;
  return Rewind() ? 1 : (Close(), 0);
}

int WavStream::Rewind() {
  if (file == nullptr || std::fseek(file, static_cast<long>(dataStart), SEEK_SET) != 0) return 0;
  remaining = dataSize;
  return 1;
}

int64_t WavStream::Read(uint8_t* destination, uint32_t n) {
  if (file == nullptr) return -1;
  uint32_t want = std::min(n, remaining);
  size_t got = std::fread(destination, 1, want, file);
  if (got != want) return -1;
  remaining -= want;
  return want;
}

int WavStream::FillLooping(uint8_t* destination, uint32_t n) {
  if (file == nullptr || dataSize == 0) return 0;
  uint32_t filled = 0;
  while (filled < n) {
    int64_t got = Read(destination + filled, n - filled);
    if (got < 0) return 0;
    filled += static_cast<uint32_t>(got);
    if (filled < n && !Rewind()) return 0;
  }
  return 1;
}
