// Small builders shared by the sound tests: WAVE and MIDI bytes, files in a
// private folder, and an audio output whose mixer only moves when a test mixes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../temp_folder.h"
#include "platform/audio_output.h"

namespace soundtest {

// A PCM format as a WAVE file's header gives it.
inline AudioFormat Fmt(uint16_t channels, uint32_t rate, uint16_t bits) {
  AudioFormat f;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = bits;
  f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutId(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

// One chunk: id, size field (the true size unless given), contents, pad byte.
inline void Chunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& contents,
                  int64_t claimedSize = -1) {
  PutId(b, id);
  Put32(b, claimedSize < 0 ? static_cast<uint32_t>(contents.size()) : static_cast<uint32_t>(claimedSize));
  b.insert(b.end(), contents.begin(), contents.end());
  if (contents.size() & 1) b.push_back(0);
}

inline std::vector<uint8_t> FmtContents(uint16_t channels, uint32_t rate, uint16_t bits, bool eighteen) {
  std::vector<uint8_t> f;
  uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  Put16(f, 1);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * align);
  Put16(f, align);
  Put16(f, bits);
  if (eighteen) Put16(f, 0);
  return f;
}

// A RIFF WAVE image around the given subchunks.
inline std::vector<uint8_t> Riff(const std::vector<uint8_t>& subchunks) {
  std::vector<uint8_t> b;
  PutId(b, "RIFF");
  Put32(b, static_cast<uint32_t>(subchunks.size() + 4));
  PutId(b, "WAVE");
  b.insert(b.end(), subchunks.begin(), subchunks.end());
  return b;
}

inline std::vector<uint8_t> Wave(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> sub;
  Chunk(sub, "fmt ", FmtContents(channels, rate, bits, true));
  Chunk(sub, "data", data);
  return Riff(sub);
}

// 16-bit stereo data whose frame i holds (i, -i) wrapped to 15 bits: every
// frame of a loop can be told from its neighbours.
inline std::vector<uint8_t> CountingStereo(uint32_t frames) {
  std::vector<uint8_t> d;
  for (uint32_t i = 0; i < frames; ++i) {
    int16_t v = static_cast<int16_t>(i % 30000 + 1);
    Put16(d, static_cast<uint16_t>(v));
    Put16(d, static_cast<uint16_t>(-v));
  }
  return d;
}

class TempDir {
 public:
  TempDir() { path = testtemp::MakeFolder("vatt-sound"); }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string File(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string full = path + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::FILE* f = std::fopen(full.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return full;
  }
  std::string path;
};

// The audio output on SDL's dummy driver, mixed only by the test (as under
// the virtual clock).
inline void OpenTestAudio() {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioOutputOptions options;
  options.headless = true;
  options.virtualClock = true;
  AudioOpen(options);
}

inline std::vector<int16_t> MixFrames(int32_t frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  AudioGetMixer().Mix(out.data(), frames);
  return out;
}

inline uint32_t ReadLe32Of(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

inline double Rms(const std::vector<int16_t>& s) {
  if (s.empty()) return 0;
  double sum = 0;
  for (int16_t v : s) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(s.size()));
}

}  // namespace soundtest

namespace soundtest {

inline void PutBe32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A format 0 Standard MIDI File of one track of raw event bytes (delta times
// included), 480 ticks per quarter note.
inline std::vector<uint8_t> Smf(const std::vector<uint8_t>& track, uint16_t division = 480) {
  std::vector<uint8_t> b = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)};
  b.insert(b.end(), {'M', 'T', 'r', 'k'});
  PutBe32(b, static_cast<uint32_t>(track.size()));
  b.insert(b.end(), track.begin(), track.end());
  return b;
}

// Piano, a chord held for a second at 120 beats a minute, then the end.
inline std::vector<uint8_t> ChordSmf() {
  return Smf({0x00, 0xC0, 0x00,          // program 0
              0x00, 0x90, 60,   100,     // note on
              0x00, 64,   100,           // running status
              0x00, 67,   100,           //
              0x87, 0x40, 0x80, 60,  0,  // 960 ticks later: off
              0x00, 0x80, 64,   0,       //
              0x00, 0x80, 67,   0,       //
              0x00, 0xFF, 0x2F, 0x00});
}

}  // namespace soundtest
