// The two WAVE readers over any bytes: the in-memory image the effects are
// read with, and the streaming reader of the music (through a file), reading
// to the end and looping: never a read outside the bytes, and what they report
// agrees with what they deliver.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../temp_folder.h"
#include "sound/wav_stream.h"
#include "sound/wave_image.h"

namespace {

std::string path;  // the file the input goes through

void RemoveFile() { std::remove(path.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  path = (testtemp::Base() / ("vatt-fuzz-wave-" + std::to_string(::getpid()) + ".wav")).string();
  std::atexit(RemoveFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WaveImage image;
  if (image.OpenMemory(data, size)) {
    uint8_t record[WaveImage::kFormatRecordSize];
    image.Format(record);
    const uint32_t dataSize = image.DataSize();
    if (dataSize > size) std::abort();
    std::vector<uint8_t> sound(dataSize + 1);
    if (image.ReadData(sound.data(), dataSize + 1) != dataSize) std::abort();
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  WavStream stream;
  if (stream.Open(path)) {
    if (stream.DataSize() > size) std::abort();
    uint8_t piece[4096];
    uint64_t total = 0;
    for (int64_t n; (n = stream.Read(piece, sizeof piece)) > 0;) total += static_cast<uint64_t>(n);
    if (total != stream.DataSize()) std::abort();
    if (stream.Rewind()) stream.FillLooping(piece, sizeof piece);
  }
  return 0;
}
