#include "sound/wave_image.h"

#include <cstdio>
#include <cstring>

#include "sound/riff_chunks.h"
#include "system/file_read.h"

int WaveImage::Open(const std::string& path) {
  image.clear();
  image.shrink_to_fit();
  std::FILE* f = OpenRegularFileStream(path);
  if (f == nullptr) return 0;
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    // Image lengths are 32-bit: a larger file is refused rather than cut.
    if (bytes.size() + n > 0xFFFFFFFFu) {
      std::fclose(f);
      return 0;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return 0;
  image = std::move(bytes);
  return 1;
}

int WaveImage::OpenMemory(const uint8_t* bytes, size_t size) {
  image.clear();
  if ((bytes == nullptr && size != 0) || size > 0xFFFFFFFFu) return 0;
  if (size != 0) image.assign(bytes, bytes + size);
  return 1;
}

bool WaveImage::FindChunk(const char* id, size_t* offset, uint32_t* size) const {
  return FindWaveChunk(image.data(), image.size(), id, offset, size);
}

int WaveImage::Format(uint8_t* record) const {
  size_t offset;
  uint32_t size;
  if (!FindChunk("fmt ", &offset, &size) || size < 16) return 0;
  std::memcpy(record, image.data() + offset, 16);
  if (size >= 18) {
    std::memcpy(record + 16, image.data() + offset + 16, 2);
  } else {
    record[16] = record[17] = 0;
  }
  return 1;
}

uint32_t WaveImage::DataSize() const {
  size_t offset;
  uint32_t size;
  return FindChunk("data", &offset, &size) ? size : 0;
}

uint32_t WaveImage::ReadData(uint8_t* destination, uint32_t maximum) const {
  size_t offset;
  uint32_t size;
  if (destination == nullptr || !FindChunk("data", &offset, &size)) return 0;
  uint32_t n = size < maximum ? size : maximum;
  std::memcpy(destination, image.data() + offset, n);
  return n;
}
