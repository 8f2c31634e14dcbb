#include "sound/sound_device.h"

#include <gtest/gtest.h>

#include "sound/sound_services.h"
#include "sound_test_util.h"

using namespace soundtest;

namespace {

class SoundDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    device.UseSettings(&settings_);
    settings_.effect = 1;
    settings_.effectVol = 8;
    settings_.bgmVol = 8;
    OpenTestAudio();
    device.Init();
    ASSERT_EQ(device.deviceOpen, 1);
    // 2000 frames of the counting pattern at 44100 Hz, and a short 8-bit blip.
    counting = dir.File("count.wav", Wave(2, 44100, 16, CountingStereo(2000)));
    blip = dir.File("blip.wav", Wave(1, 22050, 8, std::vector<uint8_t>(500, 0xF0)));
  }
  void TearDown() override { device.Release(); }
  SoundSettings settings_;
  TempDir dir;
  SoundDevice device;
  std::string counting, blip;
};

TEST(SoundDeviceVolume, VolumeTable) {
  const int32_t expected[] = {-980, -980, -720, -500, -320, -180, -80, -20, 0, 0};
  for (int32_t v = 0; v <= 9; ++v) EXPECT_EQ(SoundDevice::VolumeToAttenuation(v), expected[v]) << v;
}

TEST_F(SoundDeviceTest, RepeatedLoadReadsNoFile) {
  uint32_t reads = gSoundDataFileReads.load();
  device.LoadEffect(counting, 8);
  EXPECT_EQ(gSoundDataFileReads.load(), reads + 1);
  device.LoadEffect(counting, 8);
  EXPECT_EQ(gSoundDataFileReads.load(), reads + 1);
  device.LoadEffect(blip, 8);  // another name in the slot: read again
  device.LoadEffect(counting, 8);
  EXPECT_EQ(gSoundDataFileReads.load(), reads + 3);
  EXPECT_EQ(device.slotNames[8], counting);
}

TEST_F(SoundDeviceTest, ReplayRestartsFromTheBeginning) {
  device.LoadEffect(counting, 3);
  device.PlayEffect(3);
  std::vector<int16_t> first = MixFrames(700);
  EXPECT_EQ(first[0], 1);
  EXPECT_EQ(first[699 * 2], 700);
  device.PlayEffect(3);  // within its length: back to the start, one voice
  std::vector<int16_t> again = MixFrames(10);
  EXPECT_EQ(again[0], 1);
  EXPECT_EQ(again[9 * 2], 10);
}

TEST_F(SoundDeviceTest, EffectSwitchedOffIsSilentThenAudibleWithoutReloading) {
  device.LoadEffect(blip, 4);
  uint32_t reads = gSoundDataFileReads.load();
  settings_.effect = 0;
  device.PlayEffect(4);
  EXPECT_EQ(Rms(MixFrames(1200)), 0.0);
  settings_.effect = 1;
  device.PlayEffect(4);
  EXPECT_GT(Rms(MixFrames(1200)), 1000.0);
  EXPECT_EQ(gSoundDataFileReads.load(), reads);
}

TEST_F(SoundDeviceTest, EffectVolumeReachesLoadedSlotsOnApplyOrPlay) {
  AudioMixer& mixer = AudioGetMixer();
  device.LoadEffect(blip, 0);
  device.LoadEffect(counting, 1);
  EXPECT_EQ(mixer.Volume(0), 0);
  settings_.effectVol = 1;
  EXPECT_EQ(mixer.Volume(0), 0);  // a changed setting alone changes nothing
  device.PlayEffect(0);
  EXPECT_EQ(mixer.Volume(0), -980);
  EXPECT_EQ(mixer.Volume(1), 0);
  settings_.effectVol = 5;
  device.ApplyVolumes();
  EXPECT_EQ(mixer.Volume(0), -180);
  EXPECT_EQ(mixer.Volume(1), -180);
}

TEST_F(SoundDeviceTest, DamagedEffectFileStaysSilentAndIsNotReadAgain) {
  std::vector<uint8_t> broken = Wave(2, 44100, 16, CountingStereo(100));
  broken[20] = 0x55;  // format tag 0x55: not PCM
  std::string path = dir.File("broken.wav", broken);
  std::string empty = dir.File("empty.wav", {});
  for (const std::string& name : {path, empty}) {
    SCOPED_TRACE(name);
    device.LoadEffect(name, 6);
    EXPECT_FALSE(AudioGetMixer().Exists(6));
    uint32_t reads = gSoundDataFileReads.load();
    device.LoadEffect(name, 6);
    EXPECT_EQ(gSoundDataFileReads.load(), reads);
    device.PlayEffect(6);
    EXPECT_EQ(Rms(MixFrames(100)), 0.0);
  }
}

TEST_F(SoundDeviceTest, SlotsOutOfRangeAndNoDeviceDoNothing) {
  device.LoadEffect(blip, 9);  // slot 9 is the stream's
  device.LoadEffect(blip, -1);
  device.PlayEffect(12);
  EXPECT_TRUE(device.slotNames[9].empty());
  SoundDevice silent;  // never initialised: no device
  uint32_t reads = gSoundDataFileReads.load();
  silent.LoadEffect(blip, 2);
  silent.PlayEffect(2);
  silent.ApplyVolumes();
  silent.StartStream(counting);
  silent.FadeStream();
  silent.StopStream();
  silent.Release();
  EXPECT_EQ(gSoundDataFileReads.load(), reads);
  EXPECT_EQ(silent.slotNames[2], blip);
  EXPECT_EQ(silent.streamThreadRunning.load(), 0);
}

}  // namespace
