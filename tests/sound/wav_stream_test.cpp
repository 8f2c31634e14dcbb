#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

#include "sound/sound_device.h"
#include "sound/wav_stream.h"
#include "sound_test_util.h"

using namespace soundtest;

namespace {

// The stream thread refills the ring while the test pulls the mixer, as the
// virtual clock does in a scripted run.
class StreamThreaded : public testing::Test {
 protected:
  void SetUp() override {
    device.UseSettings(&settings_);
    settings_.bgmVol = 8;
    OpenTestAudio();
    device.Init();
    ASSERT_EQ(device.deviceOpen, 1);
  }
  void TearDown() override { device.Release(); }
  // Mixes frames and checks them against the file's counting pattern looping
  // over dataFrames frames, from frame `from` of the music.
  void ExpectLooping(uint32_t dataFrames, uint32_t from, uint32_t frames) {
    for (uint32_t done = 0; done < frames;) {
      uint32_t n = std::min<uint32_t>(frames - done, 4410);
      std::vector<int16_t> out = MixFrames(static_cast<int32_t>(n));
      for (uint32_t i = 0; i < n; ++i) {
        uint32_t k = (from + done + i) % dataFrames;
        int16_t v = static_cast<int16_t>(k % 30000 + 1);
        ASSERT_EQ(out[i * 2], v) << "frame " << from + done + i;
        ASSERT_EQ(out[i * 2 + 1], -v) << "frame " << from + done + i;
      }
      done += n;
    }
  }
  SoundSettings settings_;
  TempDir dir;
  SoundDevice device;
};

TEST_F(StreamThreaded, LoopsWithoutAGapWhateverTheDataLength) {
  // Bytes of data: an exact multiple of the block after the initial fill, a
  // length that ends mid-block, and data shorter than the initial fill.
  const uint32_t lengths[] = {300000 + 2 * 50000, 300000 + 12344, 30000};
  for (uint32_t bytes : lengths) {
    SCOPED_TRACE(bytes);
    uint32_t frames = bytes / 4;
    std::string path = dir.File("m.wav", Wave(2, 44100, 16, CountingStereo(frames)));
    device.StartStream(path);
    ASSERT_EQ(device.streamThreadRunning.load(), 1);
    // Over two and a half times round the ring: every refill, the wrap of the
    // write cursor and several ends of the data.
    ExpectLooping(frames, 0, 250000);
    EXPECT_GE(device.refillCount.load(), 18u);
    device.StopStream();
    EXPECT_EQ(device.streamThreadRunning.load(), 0);
    EXPECT_FALSE(AudioGetMixer().Exists(SoundDevice::kStreamSlot));
  }
}

TEST_F(StreamThreaded, WriteCursorCycle) {
  std::string path = dir.File("m.wav", Wave(2, 44100, 16, CountingStereo(200000)));
  device.StartStream(path);
  EXPECT_EQ(device.writeCursor.load(), 250000);
  // The cursor after each block event: 300000, 350000, then round from 0.
  const int32_t expected[] = {300000, 350000, 0, 50000, 100000, 150000, 200000, 250000, 300000, 350000, 0};
  uint32_t handled = 0;
  for (int32_t cursor : expected) {
    while (device.blockEventsHandled.load() == handled) MixFrames(AudioMixer::kPiece);
    ++handled;
    ASSERT_EQ(device.blockEventsHandled.load(), handled);
    EXPECT_EQ(device.writeCursor.load(), cursor) << handled;
    // The block refilled lies about 290000 bytes ahead of the play position.
    uint32_t play = AudioGetMixer().Position(SoundDevice::kStreamSlot);
    uint32_t ahead = (static_cast<uint32_t>(cursor) + SoundDevice::kRingSize - play) % SoundDevice::kRingSize;
    EXPECT_NEAR(ahead, 290000.0, 5000.0);
  }
}

TEST_F(StreamThreaded, FadeFromTheQuietestLevelIsSilentAfterFourteenBlocks) {
  settings_.bgmVol = 1;
  std::string path = dir.File("m.wav", Wave(2, 44100, 16, CountingStereo(200000)));
  device.StartStream(path);
  EXPECT_EQ(device.streamVolume.load(), -980);
  device.FadeStream();
  AudioMixer& mixer = AudioGetMixer();
  uint32_t handled = 0;
  for (int32_t event = 1; event <= 16; ++event) {
    while (device.blockEventsHandled.load() == handled) MixFrames(AudioMixer::kPiece);
    handled = device.blockEventsHandled.load();
    int32_t expected = event < 14 ? -980 - 300 * event : -10000;
    EXPECT_EQ(device.streamVolume.load(), expected) << event;
    EXPECT_EQ(mixer.Volume(SoundDevice::kStreamSlot), expected) << event;
  }
  uint32_t refills = device.refillCount.load();
  EXPECT_EQ(refills, 13u);  // a faded stream is never refilled
  EXPECT_EQ(Rms(MixFrames(4000)), 0.0);
  EXPECT_TRUE(mixer.Playing(SoundDevice::kStreamSlot));  // still looping, unheard
  // A volume change now does not bring back the stale ring.
  settings_.bgmVol = 8;
  device.ApplyVolumes();
  EXPECT_EQ(Rms(MixFrames(4000)), 0.0);
}

TEST_F(StreamThreaded, VolumeAppliedDuringAFadeDoesNotResetTheFade) {
  std::string path = dir.File("m.wav", Wave(2, 44100, 16, CountingStereo(200000)));
  device.StartStream(path);
  device.FadeStream();
  AudioMixer& mixer = AudioGetMixer();
  while (device.blockEventsHandled.load() < 2) MixFrames(AudioMixer::kPiece);
  EXPECT_EQ(mixer.Volume(SoundDevice::kStreamSlot), -600);
  settings_.bgmVol = 7;
  device.ApplyVolumes();
  EXPECT_EQ(mixer.Volume(SoundDevice::kStreamSlot), -20);
  while (device.blockEventsHandled.load() < 3) MixFrames(AudioMixer::kPiece);
  EXPECT_EQ(mixer.Volume(SoundDevice::kStreamSlot), -900);  // on from the stream's own level
}

TEST_F(StreamThreaded, StopIsAHandshakeAndHarmlessWhenRepeated) {
  device.StopStream();  // no stream: returns at once
  std::string path = dir.File("m.wav", Wave(2, 44100, 16, CountingStereo(120000)));
  device.StartStream(path);
  MixFrames(30000);
  device.StopStream();
  device.StopStream();
  EXPECT_EQ(device.streamPlaying.load(), 0);
  EXPECT_EQ(device.streamThreadRunning.load(), 0);
  // Started again, the file plays from its beginning.
  device.StartStream(path);
  ExpectLooping(120000, 0, 1000);
}

TEST_F(StreamThreaded, ReadErrorEndsTheStreamLikeAStop) {
  std::string path = dir.File("m.wav", Wave(2, 44100, 16, CountingStereo(200000)));
  device.StartStream(path);
  ASSERT_EQ(truncate(path.c_str(), 1000), 0);  // the file shrinks under the stream
  // The stream thread meets the error when it next refills; on a loaded
  // machine it may take a while to be scheduled, so wait by time, not by count.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (device.streamThreadRunning.load() && std::chrono::steady_clock::now() < giveUp) {
    MixFrames(AudioMixer::kPiece);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(device.streamThreadRunning.load(), 0);
  EXPECT_EQ(device.streamPlaying.load(), 0);
  EXPECT_FALSE(AudioGetMixer().Playing(SoundDevice::kStreamSlot));
  device.StopStream();
  EXPECT_FALSE(AudioGetMixer().Exists(SoundDevice::kStreamSlot));
}

TEST_F(StreamThreaded, FilesThatCannotStreamStartNothing) {
  std::vector<uint8_t> notWave = Wave(2, 44100, 16, CountingStereo(100));
  std::memcpy(notWave.data() + 8, "WAVX", 4);
  std::vector<uint8_t> shortFmt;
  Chunk(shortFmt, "fmt ", {1, 0, 2, 0});
  Chunk(shortFmt, "data", {1, 2, 3, 4});
  const std::pair<const char*, std::vector<uint8_t>> files[] = {
      {"not WAVE", notWave},
      {"short fmt", Riff(shortFmt)},
      {"empty data", Wave(2, 44100, 16, {})},
      {"empty file", {}},
  };
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    device.StartStream(dir.File("bad.wav", bytes));
    EXPECT_EQ(device.streamThreadRunning.load(), 0);
    EXPECT_FALSE(AudioGetMixer().Exists(SoundDevice::kStreamSlot));
    device.StopStream();
  }
  device.StartStream(dir.path + "/missing.wav");
  EXPECT_EQ(device.streamThreadRunning.load(), 0);
}

TEST(WavStream, FormatRecordKeepsTheExtraBytesOfANonPcmFile) {
  TempDir dir;
  std::vector<uint8_t> sub;
  std::vector<uint8_t> fmt = FmtContents(2, 44100, 32, false);
  fmt[0] = 3;  // floating point
  Put16(fmt, 2);
  fmt.push_back(0xAB);
  fmt.push_back(0xCD);
  Chunk(sub, "fmt ", fmt);
  Chunk(sub, "data", std::vector<uint8_t>(24, 0), 1 << 20);  // claims more than is there
  WavStream stream;
  ASSERT_EQ(stream.Open(dir.File("f.wav", Riff(sub))), 1);
  ASSERT_EQ(stream.FormatRecord().size(), 20u);
  EXPECT_EQ(stream.FormatRecord()[18], 0xAB);
  EXPECT_EQ(stream.DataSize(), 24u);
  uint8_t out[40];
  EXPECT_EQ(stream.FillLooping(out, 40), 1);  // wraps to the beginning of the data
  EXPECT_EQ(stream.Remaining(), 8u);
}

}  // namespace

namespace {

// Plays a stream and an effect on a fixed schedule of clock moves, captured.
std::vector<uint8_t> CapturedRun(const std::string& music, const std::string& effect, const std::string& capture) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioOutputOptions options;
  options.headless = true;
  options.virtualClock = true;
  options.capturePath = capture;
  EXPECT_EQ(AudioOpen(options), 1);
  SoundDevice device;
  device.Init();
  device.LoadEffect(effect, 0);
  uint32_t now = 1000;
  AudioAdvanceTo(now);
  device.StartStream(music);
  for (int frame = 0; frame < 400; ++frame) {
    if (frame == 40) device.PlayEffect(0);
    if (frame == 60) device.FadeStream();
    now += frame % 3 == 0 ? 17 : 16;
    AudioAdvanceTo(now);
  }
  device.Release();
  std::FILE* f = std::fopen(capture.c_str(), "rb");
  std::vector<uint8_t> bytes;
  if (f) {
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

TEST(CaptureThreaded, VirtualTimeCapturesTheSameSoundEveryRun) {
  TempDir dir;
  // Quiet music, a loud effect.
  std::vector<uint8_t> quiet;
  for (int i = 0; i < 150000; ++i) Put32(quiet, 500u | (500u << 16));
  std::string music = dir.File("m.wav", Wave(2, 44100, 16, quiet));
  std::string effect = dir.File("e.wav", Wave(1, 11025, 8, std::vector<uint8_t>(3000, 0xE0)));
  std::vector<uint8_t> first = CapturedRun(music, effect, dir.path + "/a.wav");
  std::vector<uint8_t> second = CapturedRun(music, effect, dir.path + "/b.wav");
  // About six and a half seconds of 44100 Hz stereo behind a 44-byte header.
  ASSERT_GT(first.size(), 44u + 6u * 44100u * 4u);
  EXPECT_EQ(std::memcmp(first.data(), "RIFF", 4), 0);
  EXPECT_EQ(ReadLe32Of(first, 40), first.size() - 44);
  EXPECT_TRUE(first == second);
  // The effect is heard where it was played: frame 40 is about 0.65 s in.
  auto frameAt = [&](double seconds) { return 44 + static_cast<size_t>(seconds * 44100) * 4; };
  auto rmsBetween = [&](double from, double to) {
    std::vector<int16_t> s;
    for (size_t i = frameAt(from); i + 1 < frameAt(to) && i + 1 < first.size(); i += 2)
      s.push_back(static_cast<int16_t>(first[i] | (first[i + 1] << 8)));
    return Rms(s);
  };
  EXPECT_NEAR(rmsBetween(0.1, 0.6), 500.0, 1.0);  // the music alone
  EXPECT_GT(rmsBetween(0.7, 0.9), 20000.0);       // the effect over it
  // The fade from frame 60 (about 1 s) falls 3 dB a block and ends in silence
  // 17 blocks (4.8 s) later.
  EXPECT_LT(rmsBetween(3.0, 3.1), 250.0);
  EXPECT_EQ(rmsBetween(6.2, 6.4), 0.0);
}

}  // namespace

namespace {

TEST(DeviceThreaded, TheDeviceCallbackDrivesTheStreamInRealTime) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioOutputOptions options;
  options.headless = true;
  ASSERT_EQ(AudioOpen(options), 1);
  ASSERT_FALSE(AudioDeterministic());
  TempDir dir;
  SoundDevice device;
  device.Init();
  device.LoadEffect(dir.File("e.wav", Wave(1, 22050, 8, std::vector<uint8_t>(2000, 0xF0))), 1);
  device.StartStream(dir.File("m.wav", Wave(2, 44100, 16, CountingStereo(100000))));
  // The mixer runs on SDL's thread while this one plays effects and the stream
  // thread refills: two refills take about half a second of sound.
  for (int i = 0; i < 500 && device.refillCount.load() < 2; ++i) {
    device.PlayEffect(1);
    device.ApplyVolumes();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(device.refillCount.load(), 2u);
  device.FadeStream();
  device.StopStream();
  device.Release();
  EXPECT_FALSE(AudioAvailable());
}

}  // namespace
