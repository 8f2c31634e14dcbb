/*
 * Builds a whole WAVE file in memory and writes it in one call: a 44-byte header, then the
 * samples. Put16 and Put32 split numbers by shifting, low byte first, so the file is little-endian
 * on a host of either byte order.
 */
#include "wave_file.h"

#include <cstdio>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Tag(std::vector<uint8_t>& out, const char* t) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
}

}  // namespace

bool WriteWave(const std::string& path, const std::vector<int16_t>& samples, int channels, int sampleRate) {
  if (channels < 1 || channels > 2 || sampleRate <= 0) return false;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  Tag(out, "RIFF");
  // Counts what follows the first 8 bytes: 44 - 8 = 36, plus the samples.
  Put32(out, 36 + dataBytes);
  Tag(out, "WAVE");
  Tag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<uint32_t>(channels));
  Put32(out, static_cast<uint32_t>(sampleRate));
  Put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
  Put16(out, static_cast<uint32_t>(channels * 2));
  Put16(out, 16);
  Tag(out, "data");
  Put32(out, dataBytes);
  for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose flushes, so a late write error can show only here; it stands first so that the file is
  // closed even after a short fwrite.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}
