// The audio capture file: a valid WAVE header from the start and again every
// second of sound while it grows (a capture of a run that is killed used to
// have no header at all), and a capture that stops at the most a WAVE file can
// hold, with a message, instead of growing past it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio_output.h"

namespace {

std::string CapturePath() {
  return (std::filesystem::temp_directory_path() / ("vatt-capture-" + std::to_string(::getpid()) + ".wav")).string();
}

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// The header's data size, after checking that the header is whole and says no
// more than the file holds.
uint32_t HeaderDataSize(const std::vector<uint8_t>& b) {
  EXPECT_GE(b.size(), 44u);
  if (b.size() < 44) return 0;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(Le32(b, 24), 44100u);
  const uint32_t data = Le32(b, 40);
  EXPECT_EQ(Le32(b, 4), 36 + data);
  EXPECT_LE(data, b.size() - 44);
  return data;
}

}  // namespace

TEST(WavWriter, HeaderStaysValidWhileTheFileGrows) {
  const std::string path = CapturePath();
  WavWriter writer;
  ASSERT_EQ(writer.Open(path), 1);
  EXPECT_EQ(HeaderDataSize(Bytes(path)), 0u);
  const std::vector<int16_t> tenth(4410 * 2, 1000);
  for (int i = 0; i < 25; ++i) writer.Write(tenth.data(), 4410);  // 2.5 s
  // Not closed, as after a kill: the header covers the sound up to the last
  // whole second.
  const uint32_t said = HeaderDataSize(Bytes(path));
  EXPECT_GE(said, 2u * 44100 * 4);
  EXPECT_LT(said, 25u * 4410 * 4);
  writer.Close();
  EXPECT_EQ(HeaderDataSize(Bytes(path)), 25u * 4410 * 4);
  std::filesystem::remove(path);
}

TEST(WavWriter, StopsAtItsLimitWithAMessage) {
  const std::string path = CapturePath();
  WavWriter writer;
  writer.limitBytes = 4000;
  ASSERT_EQ(writer.Open(path), 1);
  const std::vector<int16_t> sound(700 * 2, 7);
  testing::internal::CaptureStderr();
  writer.Write(sound.data(), 700);
  writer.Write(sound.data(), 700);
  writer.Write(sound.data(), 700);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_NE(err.find("the capture stops here"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1);  // said once
  const std::vector<uint8_t> bytes = Bytes(path);
  EXPECT_EQ(HeaderDataSize(bytes), 4000u);
  EXPECT_EQ(bytes.size(), 4044u);
  EXPECT_EQ(WavWriter::kMaxDataBytes % 4, 0u);
  EXPECT_LE(WavWriter::kMaxDataBytes + 36, 0xFFFFFFFFull);
  std::filesystem::remove(path);
}
