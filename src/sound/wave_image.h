// One whole WAVE file held in memory, asked for its format record, the size
// of its sound data and the data itself. Every chunk size is clamped to the
// bytes present, so a damaged file yields less data, never a read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class WaveImage {
 public:
  static constexpr int32_t kFormatRecordSize = 18;

  // Discards any image held and reads the whole file. 1, or 0 (image empty).
  int Open(const std::string& path);
  // The same from bytes in memory.
  int OpenMemory(const uint8_t* bytes, size_t size);
  // The 18-byte format record: 16 bytes of the "fmt " chunk, then the extra
  // size (0 when the chunk holds fewer than 18 bytes). 1, or 0 when the image
  // is empty or has no complete 16-byte "fmt " chunk.
  int Format(uint8_t* record18) const;
  // Bytes of the "data" chunk present in the image; 0 without one.
  uint32_t DataSize() const;
  // Copies min(DataSize(), maximum) bytes of sound data; returns the count.
  uint32_t ReadData(uint8_t* destination, uint32_t maximum) const;

 private:
  // Finds a subchunk of the RIFF WAVE chunk: offset of its contents and their
  // size clamped to the image.
  bool FindChunk(const char* id, size_t* offset, uint32_t* size) const;

  std::vector<uint8_t> image;
};
