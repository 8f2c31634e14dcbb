/*
 * Checks how WaveImage finds the format and the sample data in a WAVE file's bytes. Cases builds
 * small images with the shared builders, some of them cut short, mislabelled or claiming false
 * sizes, and ChunkWalkTable opens each one and compares the results with its row. Two further
 * tests cover a read limited by the caller's maximum, and opening from disk, where a failed open
 * must drop the earlier image.
 */
#include "sound/wave_image.h"
#include "sound/riff_chunks.h"

#include <gtest/gtest.h>

#include "sound_test_util.h"

using namespace soundtest;

namespace {

struct WaveCase {
  const char* what;
  std::vector<uint8_t> image;
  // When this is 0, channels and extraSize are not compared.
  int formatResult;
  uint16_t channels;
  uint16_t extraSize;
  // Also the count ReadData must return into a 64-byte buffer, so a row cannot hold more than 64
  // data bytes.
  uint32_t dataSize;
  std::vector<uint8_t> dataStart;  // the first bytes ReadData must give
};

std::vector<WaveCase> Cases() {
  std::vector<WaveCase> cases;
  const std::vector<uint8_t> samples = {1, 2, 3, 4, 5, 6, 7, 8};
  {
    std::vector<uint8_t> sub;
    Chunk(sub, "fmt ", FmtContents(2, 22050, 16, true));
    Chunk(sub, "LIST", {'I', 'N', 'F', 'O', 'x'});  // odd size: padded
    Chunk(sub, "data", samples);
    cases.push_back({"LIST between fmt and data", Riff(sub), 1, 2, 0, 8, samples});
  }
  {
    std::vector<uint8_t> sub;
    std::vector<uint8_t> fmt = FmtContents(1, 11025, 8, false);
    Chunk(sub, "fmt ", fmt);
    // Two bytes after a 16-byte fmt chunk must not be read as the extra size.
    Chunk(sub, "data", {0x34, 0x12, 9, 9});
    cases.push_back({"16-byte fmt", Riff(sub), 1, 1, 0, 4, {0x34, 0x12}});
  }
  {
    std::vector<uint8_t> sub;
    Chunk(sub, "fmt ", FmtContents(2, 44100, 16, true));
    Chunk(sub, "data", samples, 1000000);  // claims far more than is there
    cases.push_back({"truncated data", Riff(sub), 1, 2, 0, 8, samples});
  }
  {
    std::vector<uint8_t> b = Wave(2, 44100, 16, samples);
    std::memcpy(b.data(), "RIFX", 4);
    cases.push_back({"not RIFF", b, 0, 0, 0, 0, {}});
  }
  {
    std::vector<uint8_t> b = Wave(2, 44100, 16, samples);
    std::memcpy(b.data() + 8, "AVI ", 4);
    cases.push_back({"RIFF but not WAVE", b, 0, 0, 0, 0, {}});
  }
  {
    std::vector<uint8_t> b;
    // Three bytes take a pad byte, so the RIFF chunk starts at 8 + 3 + 1 = 12.
    Chunk(b, "JUNK", {1, 2, 3});
    std::vector<uint8_t> w = Wave(1, 8000, 8, samples);
    b.insert(b.end(), w.begin(), w.end());
    cases.push_back({"other top-level chunk first", b, 1, 1, 0, 8, samples});
  }
  {
    std::vector<uint8_t> sub;
    Chunk(sub, "fmt ", FmtContents(2, 44100, 16, true));
    cases.push_back({"no data chunk", Riff(sub), 1, 2, 0, 0, {}});
  }
  {
    std::vector<uint8_t> sub;
    Chunk(sub, "fmt ", {1, 0, 2, 0, 0x44, 0xAC});  // 6 bytes: no usable format
    Chunk(sub, "data", samples);
    // The data is still found: a bad format does not hide it.
    cases.push_back({"short fmt", Riff(sub), 0, 0, 0, 8, samples});
  }
  {
    std::vector<uint8_t> sub;
    std::vector<uint8_t> fmt = FmtContents(2, 44100, 16, false);
    Put16(fmt, 22);
    // The fmt chunk is now 16 + 2 + 22 = 40 bytes.
    fmt.resize(fmt.size() + 22, 0);
    Chunk(sub, "fmt ", fmt);
    Chunk(sub, "data", samples);
    cases.push_back({"extra size read from an 18+ byte fmt", Riff(sub), 1, 2, 22, 8, samples});
  }
  {
    std::vector<uint8_t> b = Wave(2, 44100, 16, samples);
    // The RIFF header takes 12 bytes and the chunk header 8, which leaves 10 of the 18 fmt bytes
    // and no data chunk.
    b.resize(30);  // cut inside the fmt chunk
    cases.push_back({"cut inside fmt", b, 0, 0, 0, 0, {}});
  }
  cases.push_back({"empty", {}, 0, 0, 0, 0, {}});
  cases.push_back({"three bytes", {'R', 'I', 'F'}, 0, 0, 0, 0, {}});
  return cases;
}

TEST(WaveImage, ChunkWalkTable) {
  for (const WaveCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    WaveImage image;
    // Opening succeeds even for the empty and non-WAVE rows; only Format and DataSize show that
    // nothing was found.
    ASSERT_EQ(image.OpenMemory(c.image.data(), c.image.size()), 1);
    uint8_t record[18];
    // The fill exposes fields Format leaves unwritten: for a 16-byte fmt chunk it must store an
    // extra size of 0, or 0xEEEE would be read back.
    std::memset(record, 0xEE, sizeof record);
    EXPECT_EQ(image.Format(record), c.formatResult);
    if (c.formatResult) {
      EXPECT_EQ(ReadLe16(record + 2), c.channels);
      EXPECT_EQ(ReadLe16(record + 16), c.extraSize);
    }
    EXPECT_EQ(image.DataSize(), c.dataSize);
    std::vector<uint8_t> out(64, 0xEE);
    uint32_t n = image.ReadData(out.data(), static_cast<uint32_t>(out.size()));
    EXPECT_EQ(n, c.dataSize);
    for (size_t i = 0; i < c.dataStart.size(); ++i) EXPECT_EQ(out[i], c.dataStart[i]) << i;
  }
}

TEST(WaveImage, ReadDataStopsAtTheMaximum) {
  std::vector<uint8_t> w = Wave(2, 44100, 16, {1, 2, 3, 4, 5, 6, 7, 8});
  WaveImage image;
  ASSERT_EQ(image.OpenMemory(w.data(), w.size()), 1);
  uint8_t out[8] = {};
  EXPECT_EQ(image.ReadData(out, 3), 3u);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[3], 0);  // nothing beyond the maximum
  EXPECT_EQ(image.ReadData(nullptr, 8), 0u);
}

TEST(WaveImage, OpenFromFileAndMissingFile) {
  TempDir dir;
  std::string path = dir.File("a.wav", Wave(1, 8000, 8, {9, 8, 7}));
  WaveImage image;
  ASSERT_EQ(image.Open(path), 1);
  // The odd length adds a pad byte to the file, which must not be counted.
  EXPECT_EQ(image.DataSize(), 3u);
  // A failed open empties the image held before.
  EXPECT_EQ(image.Open(dir.path + "/missing.wav"), 0);
  uint8_t record[18];
  EXPECT_EQ(image.Format(record), 0);
  EXPECT_EQ(image.DataSize(), 0u);
}

}  // namespace
