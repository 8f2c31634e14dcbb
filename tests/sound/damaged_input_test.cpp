// Damaged sound files: thousands of cut and scrambled copies of good ones go
// through the readers, which must never read outside the bytes (the sanitizer
// build checks that) and must keep their answers inside the file.
#include <gtest/gtest.h>

#include <random>

#include "platform/audio_mixer.h"
#include "sound/midi_sequence.h"
#include "sound/wav_stream.h"
#include "sound/wave_image.h"
#include "sound_test_util.h"

using namespace soundtest;

namespace {

std::vector<uint8_t> Damaged(const std::vector<uint8_t>& good, std::mt19937& rng) {
  std::vector<uint8_t> b = good;
  switch (rng() % 4) {
    case 0:  // cut short
      b.resize(rng() % (b.size() + 1));
      break;
    case 1:  // a few bytes scrambled
      for (int i = 0, n = 1 + static_cast<int>(rng() % 4); i < n && !b.empty(); ++i)
        b[rng() % b.size()] = static_cast<uint8_t>(rng());
      break;
    default: {  // a size or length field made huge or odd
      if (b.size() < 8) break;
      size_t at = rng() % (b.size() - 3);
      uint32_t v = rng() % 2 ? 0xFFFFFFFFu - rng() % 16 : rng() % 64;
      for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
      break;
    }
  }
  return b;
}

TEST(DamagedSound, WaveImagesNeverReadPastTheirBytes) {
  std::vector<uint8_t> sub;
  Chunk(sub, "fmt ", FmtContents(2, 22050, 16, true));
  Chunk(sub, "LIST", {'I', 'N', 'F', 'O', 1, 2, 3});
  Chunk(sub, "data", CountingStereo(64));
  const std::vector<uint8_t> good = Riff(sub);
  std::mt19937 rng(6);
  AudioMixer mixer;
  for (int i = 0; i < 20000; ++i) {
    std::vector<uint8_t> b = Damaged(good, rng);
    WaveImage image;
    ASSERT_EQ(image.OpenMemory(b.data(), b.size()), 1);
    uint8_t record[18];
    int hasFormat = image.Format(record);
    uint32_t size = image.DataSize();
    ASSERT_LE(size, b.size());
    std::vector<uint8_t> out(size + 1);
    ASSERT_EQ(image.ReadData(out.data(), static_cast<uint32_t>(out.size())), size);
    // Whatever the format claims, the effect is converted or refused.
    if (hasFormat && mixer.LoadStatic(0, AudioFormatFromRecord(record), out.data(), size)) {
      mixer.Play(0, false);
      std::vector<int16_t> mixed(512);
      mixer.Mix(mixed.data(), 256);
    }
  }
}

TEST(DamagedSound, WavStreamsNeverReadPastTheirFile) {
  const std::vector<uint8_t> good = Wave(2, 44100, 16, CountingStereo(200));
  TempDir dir;
  std::mt19937 rng(62);
  for (int i = 0; i < 1500; ++i) {
    std::vector<uint8_t> b = Damaged(good, rng);
    std::string path = dir.File("d.wav", b);
    WavStream stream;
    if (!stream.Open(path)) continue;
    ASSERT_LE(stream.DataSize(), b.size());
    std::vector<uint8_t> block(5000);
    EXPECT_EQ(stream.FillLooping(block.data(), 5000), stream.DataSize() > 0 ? 1 : 0);
  }
}

TEST(DamagedSound, MidiFilesParseToTimedEventsOrNothing) {
  std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xF0, 0x02, 0x41, 0xF7};
  for (int k = 0; k < 20; ++k)
    track.insert(track.end(), {0x10, static_cast<uint8_t>(0x90 | (k % 16)), static_cast<uint8_t>(40 + k), 90, 0x20,
                               static_cast<uint8_t>(40 + k), 0});  // running status note-off
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  const std::vector<uint8_t> good = Smf(track);
  std::mt19937 rng(61);
  for (int i = 0; i < 20000; ++i) {
    std::vector<uint8_t> b = Damaged(good, rng);
    MidiSequence s;
    s.Parse(b.data(), b.size());
    ASSERT_LE(s.events.size(), b.size());
    for (size_t e = 1; e < s.events.size(); ++e) ASSERT_LE(s.events[e - 1].frame, s.events[e].frame);
    for (const MidiEvent& e : s.events) {
      ASSERT_GE(e.status, 0x80);
      ASSERT_LT(e.status, 0xF0);
      ASSERT_LE(e.frame, s.lengthFrames);
    }
  }
}

}  // namespace
