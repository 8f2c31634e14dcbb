// A WAVE file read piece by piece from its "data" chunk, for music too long to
// hold in memory. The data size is clamped to the bytes the file holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "sound/stream_events.h"

class WavStream {
 public:
  ~WavStream();
  // Opens a RIFF WAVE file with a "fmt " chunk of at least 16 bytes and a
  // "data" chunk, positioned at the start of the data. 1, or 0 (closed).
  int Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file != nullptr; }

  const AudioFormat& Format() const { return format; }
  // 16 bytes of format, the extra size and the extra bytes.
  const std::vector<uint8_t>& FormatRecord() const { return formatRecord; }
  uint32_t DataSize() const { return dataSize; }
  uint32_t Remaining() const { return remaining; }

  // Copies min(n, bytes not yet read) bytes; returns the count, or -1 on a
  // read error.
  int64_t Read(uint8_t* destination, uint32_t n);
  // Back to the first byte of the data: the whole data is unread again.
  int Rewind();
  // Fills exactly n bytes, starting again at the beginning of the data each
  // time it ends. 1, or 0 on a read error (or when the data is empty).
  int FillLooping(uint8_t* destination, uint32_t n);

 private:
  std::FILE* file = nullptr;
  std::vector<char> buffer;
  AudioFormat format;
  std::vector<uint8_t> formatRecord;
  uint64_t dataStart = 0;
  uint32_t dataSize = 0;
  uint32_t remaining = 0;
};
