#include "platform/audio_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "../sound/sound_test_util.h"

using namespace soundtest;

namespace {

std::vector<int16_t> Mix(AudioMixer& m, int32_t frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  m.Mix(out.data(), frames);
  return out;
}

// Frames of constant 16-bit stereo.
std::vector<uint8_t> Constant(uint32_t frames, int16_t left, int16_t right) {
  std::vector<uint8_t> d;
  for (uint32_t i = 0; i < frames; ++i) {
    Put16(d, static_cast<uint16_t>(left));
    Put16(d, static_cast<uint16_t>(right));
  }
  return d;
}

TEST(AudioMixer, LoadConvertsEveryPcmLayoutToOutputFrames) {
  struct Case {
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    uint32_t bytes;
    uint32_t expectFrames;  // about
  } cases[] = {
      {2, 44100, 16, 4000, 1000}, {1, 44100, 16, 2000, 1000}, {1, 22050, 8, 1000, 2000},
      {2, 11025, 8, 2000, 4000},  {1, 48000, 16, 9600, 4410},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << "ch " << c.rate << "Hz " << c.bits << "bit");
    AudioMixer m;
    std::vector<uint8_t> data(c.bytes, c.bits == 8 ? 0xC0 : 0x20);
    ASSERT_EQ(m.LoadStatic(0, Fmt(c.channels, c.rate, c.bits), data.data(), c.bytes), 1);
    m.Play(0, false);
    std::vector<int16_t> out = Mix(m, static_cast<int32_t>(c.expectFrames + 500));
    // Plays about the expected length, then ends by itself.
    int32_t last = -1;
    for (size_t i = 0; i < out.size(); ++i)
      if (out[i] != 0) last = static_cast<int32_t>(i / 2);
    EXPECT_NEAR(last + 1, static_cast<int32_t>(c.expectFrames), 40);
    EXPECT_FALSE(m.Playing(0));
  }
}

TEST(AudioMixer, RefusesWhatItCannotPlay) {
  AudioMixer m;
  uint8_t data[64] = {};
  AudioFormat adpcm = Fmt(2, 44100, 4);
  adpcm.formatTag = 2;
  EXPECT_EQ(m.LoadStatic(0, adpcm, data, sizeof data), 0);
  EXPECT_EQ(m.LoadStatic(0, Fmt(0, 44100, 16), data, sizeof data), 0);
  EXPECT_EQ(m.LoadStatic(0, Fmt(2, 0, 16), data, sizeof data), 0);
  EXPECT_EQ(m.LoadStatic(10, Fmt(2, 44100, 16), data, sizeof data), 0);
  EXPECT_FALSE(m.Exists(0));
  m.Play(0, false);  // a slot without a buffer: nothing happens
  EXPECT_FALSE(m.Playing(0));
  // A buffer with no whole frame exists but never plays.
  EXPECT_EQ(m.LoadStatic(1, Fmt(2, 44100, 16), data, 3), 1);
  m.Play(1, false);
  EXPECT_FALSE(m.Playing(1));
}

TEST(AudioMixer, VolumeInHundredthsOfADecibelAndCentrePan) {
  struct Case {
    int32_t volume;
    double gain;
  } cases[] = {{0, 1.0}, {-600, 0.501}, {-2000, 0.1}, {-10000, 0.0}, {-20000, 0.0}, {500, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    AudioMixer m;
    std::vector<uint8_t> data = Constant(1000, 20000, -20000);
    ASSERT_EQ(m.LoadStatic(3, Fmt(2, 44100, 16), data.data(), static_cast<uint32_t>(data.size())), 1);
    m.SetVolume(3, c.volume);
    m.SetPan(3, 0);
    m.Play(3, false);
    std::vector<int16_t> out = Mix(m, 10);
    EXPECT_NEAR(out[0], 20000 * c.gain, 30);
    EXPECT_NEAR(out[1], -20000 * c.gain, 30);
  }
}

TEST(AudioMixer, ReplayRestartsAndSlotsSoundTogether) {
  AudioMixer m;
  std::vector<uint8_t> a = Constant(1000, 1000, 1000);
  std::vector<uint8_t> b = Constant(1000, 300, 300);
  ASSERT_EQ(m.LoadStatic(0, Fmt(2, 44100, 16), a.data(), 4000), 1);
  ASSERT_EQ(m.LoadStatic(1, Fmt(2, 44100, 16), b.data(), 4000), 1);
  m.Play(0, false);
  m.Play(1, false);
  EXPECT_EQ(Mix(m, 1)[0], 1300);
  Mix(m, 699);
  EXPECT_EQ(m.Position(0), 700u * 4);
  // Stop, rewind, play: one voice again from the start, never a second copy.
  m.Stop(0);
  m.SetPosition(0, 0);
  m.Play(0, false);
  std::vector<int16_t> out = Mix(m, 400);
  EXPECT_EQ(out[0], 1300);
  EXPECT_EQ(out[299 * 2], 1300);
  EXPECT_EQ(out[300 * 2], 1000);  // slot 1 ended, slot 0 goes on alone
  EXPECT_EQ(m.Position(0), 400u * 4);
}

struct Recorder {
  std::vector<int32_t> calls;
  static void Notify(void* self, int32_t index) { static_cast<Recorder*>(self)->calls.push_back(index); }
};

TEST(AudioMixer, RingReportsEveryOffsetPassedAndItsStop) {
  // A ring in a converted format (8-bit mono 22050 Hz): one source byte
  // lasts two output frames.
  AudioMixer m;
  ASSERT_EQ(m.CreateRing(9, Fmt(1, 22050, 8), 1000), 1);
  std::vector<uint8_t> ramp(1000);
  for (int i = 0; i < 1000; ++i) ramp[i] = static_cast<uint8_t>(128 + (i % 50));
  EXPECT_EQ(m.WriteRing(9, 0, ramp.data(), 1000), 1000u);
  EXPECT_EQ(m.WriteRing(9, 990, ramp.data(), 100), 10u);  // clipped at the end
  const uint32_t offsets[] = {100, 600};
  Recorder r;
  ASSERT_EQ(m.SetNotifications(9, offsets, 2, &Recorder::Notify, &r), 1);
  m.Play(9, true);
  // Not quite twice round; the converter reads a little ahead of the output,
  // so the next offset may already have been passed.
  Mix(m, 2 * 1000 * 2 - 400);
  ASSERT_GE(r.calls.size(), 4u);
  ASSERT_LE(r.calls.size(), 5u);
  for (size_t i = 0; i < r.calls.size(); ++i) EXPECT_EQ(r.calls[i], static_cast<int32_t>(i % 2));
  EXPECT_GT(m.Position(9), 0u);
  size_t before = r.calls.size();
  m.Stop(9);
  m.Stop(9);  // stopping a stopped ring reports nothing more
  EXPECT_EQ(r.calls.size(), before + 1);
  EXPECT_EQ(r.calls.back(), AudioMixer::kNotifyStop);
  const uint32_t outside[] = {1000};
  EXPECT_EQ(m.SetNotifications(9, outside, 1, &Recorder::Notify, &r), 0);
}

TEST(AudioMixer, RingPlaysItsBytesInOrderAndLoops) {
  AudioMixer m;
  const uint32_t frames = 3000;
  std::vector<uint8_t> data = CountingStereo(frames);
  ASSERT_EQ(m.CreateRing(9, Fmt(2, 44100, 16), frames * 4), 1);
  m.WriteRing(9, 0, data.data(), frames * 4);
  m.Play(9, true);
  std::vector<int16_t> out = Mix(m, static_cast<int32_t>(frames * 2 + 7));
  for (uint32_t i = 0; i < frames * 2 + 7; ++i) {
    int16_t v = static_cast<int16_t>((i % frames) % 30000 + 1);
    ASSERT_EQ(out[i * 2], v) << i;
    ASSERT_EQ(out[i * 2 + 1], -v) << i;
  }
}

void Tone(void*, int16_t* out, int32_t frames) {
  for (int32_t i = 0; i < frames * 2; ++i) out[i] = 30000;
}

TEST(AudioMixer, SourceIsMixedInAndTheSumNeverClips) {
  AudioMixer m;
  std::vector<uint8_t> a = Constant(100, 10000, -10000);
  ASSERT_EQ(m.LoadStatic(0, Fmt(2, 44100, 16), a.data(), 400), 1);
  m.Play(0, false);
  m.SetSource(Tone, nullptr);
  // 40000 on the left is brought to the ceiling; the right channel comes down
  // with it, so the two keep their balance.
  std::vector<int16_t> out = Mix(m, 2);
  EXPECT_EQ(out[0], AudioMixer::kLimitCeiling);
  EXPECT_EQ(out[1], 16000);
  EXPECT_EQ(out[2], AudioMixer::kLimitCeiling);
  // Quieter sound afterwards: the gain comes back up, within a second to
  // exactly what plays.
  m.SetSource(nullptr, nullptr);
  m.Stop(0);
  std::vector<uint8_t> quiet = Constant(88200, 10000, -10000);
  ASSERT_EQ(m.LoadStatic(1, Fmt(2, 44100, 16), quiet.data(), 88200 * 4), 1);
  m.Play(1, false);
  out = Mix(m, 44100);
  EXPECT_GE(out[0], 8000);
  EXPECT_LT(out[0], 8100);
  for (size_t i = 1; i < 44100; ++i) ASSERT_GE(out[i * 2], out[(i - 1) * 2]) << i;
  EXPECT_EQ(out[44099 * 2], 10000);
  EXPECT_EQ(out[44099 * 2 + 1], -10000);
}

TEST(AudioMixer, LoudSumsPeakAtTheCeilingAndQuietOnesAreUntouched) {
  // Two full-scale effects together: nothing reaches full scale.
  AudioMixer m;
  std::vector<uint8_t> loud = Constant(4410, 32767, -32768);
  ASSERT_EQ(m.LoadStatic(0, Fmt(2, 44100, 16), loud.data(), 4410 * 4), 1);
  ASSERT_EQ(m.LoadStatic(1, Fmt(2, 44100, 16), loud.data(), 4410 * 4), 1);
  m.Play(0, false);
  m.Play(1, false);
  std::vector<int16_t> out = Mix(m, 4410);
  int32_t highest = 0;
  for (int16_t v : out) highest = std::max<int32_t>(highest, std::abs(v));
  EXPECT_EQ(highest, AudioMixer::kLimitCeiling);
  // A sum just under the ceiling passes sample for sample.
  AudioMixer n;
  std::vector<uint8_t> near = Constant(100, AudioMixer::kLimitCeiling, -AudioMixer::kLimitCeiling);
  ASSERT_EQ(n.LoadStatic(0, Fmt(2, 44100, 16), near.data(), 400), 1);
  n.Play(0, false);
  out = Mix(n, 100);
  for (size_t i = 0; i < 100; ++i) {
    ASSERT_EQ(out[i * 2], AudioMixer::kLimitCeiling) << i;
    ASSERT_EQ(out[i * 2 + 1], -AudioMixer::kLimitCeiling) << i;
  }
}

}  // namespace
