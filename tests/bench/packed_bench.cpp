// Decode throughput of the three packed encodings on about 10 MB of content
// like the game's data (a tile-set bitmap, a WAVE file, stage files, end to
// end), beside `gzip -dc` on the same bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../temp_folder.h"
#include "packed/packed_codec.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void PutLe(Bytes* b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 24-bit 640x480 bitmap of 32x32 tiles: flat shading, outlines and a little
// noise, as tile sets and pictures have.
Bytes Bitmap(uint32_t seed) {
  std::mt19937 rng(seed);
  const int w = 640, h = 480;
  Bytes b = {'B', 'M'};
  PutLe(&b, 54 + w * h * 3, 4);
  PutLe(&b, 0, 4);
  PutLe(&b, 54, 4);
  PutLe(&b, 40, 4);
  PutLe(&b, w, 4);
  PutLe(&b, h, 4);
  PutLe(&b, 1, 2);
  PutLe(&b, 24, 2);
  for (int i = 0; i < 6; ++i) PutLe(&b, 0, 4);
  uint8_t tileColour[20 * 15][3];
  for (auto& c : tileColour)
    for (auto& v : c) v = static_cast<uint8_t>(rng() % 6 * 40);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* c = tileColour[(y / 32) * 20 + x / 32];
      bool edge = x % 32 == 0 || y % 32 == 0 || x % 32 == 31 || y % 32 == 31;
      int shade = (x % 32 + y % 32) / 8;
      for (int k = 0; k < 3; ++k) {
        int v = edge ? 16 : c[k] + shade * 4 + (rng() % 16 == 0 ? static_cast<int>(rng() % 9) - 4 : 0);
        b.push_back(static_cast<uint8_t>(std::clamp(v, 0, 255)));
      }
    }
  return b;
}

// 16-bit stereo 22050 Hz: a few decaying tones over soft noise.
Bytes Wave(double seconds, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, 300.0);
  const int rate = 22050;
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  Bytes b = {'R', 'I', 'F', 'F'};
  PutLe(&b, 36 + frames * 4, 4);
  for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<uint8_t>(c));
  PutLe(&b, 16, 4);
  PutLe(&b, 1, 2);
  PutLe(&b, 2, 2);
  PutLe(&b, rate, 4);
  PutLe(&b, rate * 4, 4);
  PutLe(&b, 4, 2);
  PutLe(&b, 16, 2);
  for (char c : std::string("data")) b.push_back(static_cast<uint8_t>(c));
  PutLe(&b, frames * 4, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate, beat = std::fmod(t, 0.5);
    double v =
        6000 * std::exp(-beat * 6) * std::sin(2 * M_PI * (220 + 110 * (static_cast<int>(t * 2) % 4)) * t) + noise(rng);
    int16_t s = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    PutLe(&b, static_cast<uint16_t>(s), 2);
    PutLe(&b, static_cast<uint16_t>(s), 2);
  }
  return b;
}

// A stage record: three 64x64 grids, mostly floor and walls, and warps.
Bytes Stage(uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  for (int layer = 0; layer < 3; ++layer)
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        uint8_t v = 0;
        if (layer == 0)
          v = (x < 20 && y < 20) ? (x == 0 || y == 0 || x == 19 || y == 19 ? 1
                                    : rng() % 10 == 0                      ? 2 + rng() % 8
                                                                           : 0)
                                 : 1;
        if (layer == 1 && x < 20 && y < 20 && rng() % 12 == 0) v = static_cast<uint8_t>(1 + rng() % 4);
        b.push_back(v);
      }
  for (int i = 0; i < 64 * 8; ++i) b.push_back(static_cast<uint8_t>(i % 8 < 4 ? rng() % 20 : 0));
  return b;
}

struct Fixture {
  std::string dir, plainPath, gzPath, packedPath[4];
  size_t plainSize = 0;

  Fixture() {
    dir = testtemp::MakeFolder("vatt-packed-bench");
    if (dir.empty()) std::abort();
    Bytes plain;
    for (uint32_t i = 0; plain.size() < 4'000'000; ++i) {
      Bytes bmp = Bitmap(i);
      plain.insert(plain.end(), bmp.begin(), bmp.end());
    }
    Bytes wav = Wave(60.0, 1);
    plain.insert(plain.end(), wav.begin(), wav.end());
    for (uint32_t i = 0; plain.size() < 10'000'000; ++i) {
      Bytes st = Stage(i);
      plain.insert(plain.end(), st.begin(), st.end());
    }
    plainSize = plain.size();
    plainPath = dir + "/content.bin";
    Write(plainPath, plain);
    for (int32_t e : {kPackedRun, kPackedRepeat, kPackedHuffman}) {
      Bytes packed;
      EncodePacked(plain, e, &packed);
      packedPath[e] = dir + "/content.bin" + PackedExtension(e);
      Write(packedPath[e], packed);
      std::fprintf(stderr, "%s: %zu -> %zu bytes (%.1f %%)\n", PackedExtension(e), plain.size(), packed.size(),
                   100.0 * static_cast<double>(packed.size()) / static_cast<double>(plain.size()));
    }
    gzPath = dir + "/content.bin.gz";
    if (std::system(("gzip -6 -c " + plainPath + " > " + gzPath).c_str()) == 0)
      std::fprintf(stderr, "gzip -6: %zu -> %ju bytes\n", plain.size(), static_cast<uintmax_t>(fs::file_size(gzPath)));
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static void Write(const std::string& path, const Bytes& b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  }
};

Fixture& Content() {
  static Fixture fixture;
  return fixture;
}

// The decoder as the loader runs it: packed file in, plain file out (here
// /dev/null, as for gzip below).
void BM_Decode(benchmark::State& state) {
  const int32_t encoding = static_cast<int32_t>(state.range(0));
  Fixture& f = Content();
  for (auto _ : state) {
    std::string error;
    if (!DecodePackedFile(f.packedPath[encoding], "/dev/null", encoding, &error)) state.SkipWithError(error.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.plainSize));
  state.SetLabel(PackedExtension(encoding));
}
BENCHMARK(BM_Decode)
    ->Arg(kPackedRun)
    ->Arg(kPackedRepeat)
    ->Arg(kPackedHuffman)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The ".af3" blocks from memory into memory: the block decoder alone.
void BM_HuffmanBlocks(benchmark::State& state) {
  Fixture& f = Content();
  std::FILE* in = std::fopen(f.packedPath[kPackedHuffman].c_str(), "rb");
  Bytes packed(fs::file_size(f.packedPath[kPackedHuffman]));
  if (!in || std::fread(packed.data(), 1, packed.size(), in) != packed.size()) std::abort();
  std::fclose(in);
  Bytes out(kHuffmanBlockCapacity);
  for (auto _ : state) {
    for (size_t at = 0; at + 2 <= packed.size();) {
      int32_t length = (packed[at] << 8) | packed[at + 1];
      benchmark::DoNotOptimize(DecodeHuffmanBlock(out.data(), kHuffmanBlockCapacity, packed.data() + at + 2, length));
      at += 2 + static_cast<size_t>(length);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.plainSize));
}
BENCHMARK(BM_HuffmanBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes through `gzip -dc` (one process start included).
void BM_GzipDc(benchmark::State& state) {
  Fixture& f = Content();
  const std::string command = "gzip -dc " + f.gzPath + " > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("gzip -dc failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.plainSize));
}
BENCHMARK(BM_GzipDc)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ".af3" encoder (the data build's cost).
void BM_EncodeHuffman(benchmark::State& state) {
  Fixture& f = Content();
  Bytes plain(f.plainSize);
  std::FILE* in = std::fopen(f.plainPath.c_str(), "rb");
  if (!in || std::fread(plain.data(), 1, plain.size(), in) != plain.size()) std::abort();
  std::fclose(in);
  Bytes packed;
  for (auto _ : state) EncodeHuffman(plain.data(), plain.size(), &packed);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.plainSize));
}
BENCHMARK(BM_EncodeHuffman)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
