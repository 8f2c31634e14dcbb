#include "sound/music_player.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "sound/sasami.h"
#include "sound/sound_device.h"
#include "sound_test_util.h"

using namespace soundtest;

namespace {

using Log = std::vector<std::string>;

// The game's folders: the data folder is the current one, the WAV files lie
// in ../wav beside it.
class MusicPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    player.UseSettings(&settings_);
    gSoundDevice.UseSettings(&settings_);
    settings_.bgm = 1;
    settings_.bgmVol = 8;
    settings_.sasamiMode = 3;
    // These tests watch the calls, not the sound: no sound font is loaded.
    setenv("VATT_SOUNDFONT", "/nonexistent/font.sf2", 1);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldDir = cwd;
    dir.File("data/menu.mpw2", ChordSmf());
    dir.File("data/s00003.mpw2", ChordSmf());
    dir.File("wav/menu.wav", Wave(2, 44100, 16, CountingStereo(100000)));
    ASSERT_EQ(chdir((dir.path + "/data").c_str()), 0);
    OpenTestAudio();
    gSoundDevice.Init();
    gSasamiCallLog = &log;
  }
  void TearDown() override {
    player.Close();
    gSasamiCallLog = nullptr;
    gSoundDevice.Release();
    gSoundDevice.UseSettings(nullptr);
    ASSERT_EQ(chdir(oldDir.c_str()), 0);
    unsetenv("VATT_SOUNDFONT");
  }
  void OpenMidi() {
    settings_.bgmMode = 0;
    player.Open(10);
    log.clear();
  }
  SoundSettings settings_;
  TempDir dir;
  std::string oldDir;
  Log log;
  MusicPlayer player;
};

TEST_F(MusicPlayerTest, OpenCallsTheLibraryOnceInOrder) {
  player.Open(12);
  player.Open(4);
  EXPECT_EQ(log, (Log{"SET_MODELV 1", "OPEN 4294967295 100", "INTERVAL 12", "SET_FREE 1 10"}));
  EXPECT_EQ(player.interval, 12);
}

TEST_F(MusicPlayerTest, RepeatedPlayDoesNothingAndResumeRestarts) {
  OpenMidi();
  player.Play("menu.mpw2", 0);
  EXPECT_EQ(log, (Log{"STOP", "PLAY menu.mpw2"}));
  log.clear();
  player.Play("menu.mpw2", 0);
  EXPECT_TRUE(log.empty());
  // A non-zero interval restarts the same music with that interval.
  player.Resume(10);
  EXPECT_EQ(log, (Log{"STOP", "INTERVAL 10", "PLAY menu.mpw2"}));
}

TEST_F(MusicPlayerTest, ResumeWithNoMusicDoesNothing) {
  OpenMidi();
  player.Resume(10);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(player.currentName.empty());
}

TEST_F(MusicPlayerTest, WavModeStreamsTheFileBesideTheDataFolder) {
  player.Open(10);
  log.clear();
  EXPECT_EQ(MusicPlayer::WavPathFor("menu.mpw2.af3"), "../wav/menu.wav");
  EXPECT_EQ(MusicPlayer::WavPathFor("s00012.mpw2.af3"), "../wav/s00012.wav");
  player.Play("menu.mpw2", 0);
  EXPECT_EQ(player.currentName, "menu.mpw2");
  EXPECT_EQ(gSoundDevice.streamThreadRunning.load(), 1);
  EXPECT_TRUE(log.empty());  // the MIDI library is not asked
  player.Stop();
  EXPECT_EQ(gSoundDevice.streamThreadRunning.load(), 0);
  EXPECT_EQ(player.currentName, "menu.mpw2");
  player.Resume(10);  // active again: the file from its beginning
  EXPECT_EQ(gSoundDevice.streamThreadRunning.load(), 1);
  EXPECT_EQ(AudioGetMixer().Position(SoundDevice::kStreamSlot), 0u);
}

// The sound font is tens of megabytes: it is read only once MIDI music is
// chosen (at start-up or in the settings) or played.
TEST_F(MusicPlayerTest, TheSoundFontIsReadOnlyForMidiMusic) {
  settings_.bgmMode = 2;
  player.Open(10);
  player.SetModule(3);
  player.Play("menu.mpw2", 0);
  EXPECT_FALSE(SasamiSoundFontRequested());
  // MIDI chosen in the settings: the font is asked for at once.
  player.Stop();
  settings_.bgmMode = 0;
  player.SetModule(1);
  EXPECT_TRUE(SasamiSoundFontRequested());
  player.Close();
  // A MIDI module at start-up asks for it too.
  MusicPlayer midi;
  midi.UseSettings(&settings_);
  settings_.bgmMode = 0;
  midi.Open(10);
  EXPECT_FALSE(SasamiSoundFontRequested());
  midi.SetModule(-1);
  EXPECT_TRUE(SasamiSoundFontRequested());
  midi.Close();
}

TEST_F(MusicPlayerTest, MissingWavFallsBackToMidiForTheRestOfTheRun) {
  player.Open(10);
  log.clear();
  player.Play("s00003.mpw2", 0);
  EXPECT_EQ(settings_.bgmMode, 0);
  EXPECT_EQ(player.wavMissing, 1);
  EXPECT_EQ(settings_.sasamiMode, -1);
  EXPECT_EQ(log, (Log{"STOP", "PLAY s00003.mpw2"}));
  EXPECT_TRUE(SasamiSoundFontRequested());  // the MIDI music needs its font
  EXPECT_EQ(player.currentName, "s00003.mpw2");
  // From now on even a music whose WAV file exists plays through MIDI.
  log.clear();
  player.Play("menu.mpw2", 0);
  EXPECT_EQ(log, (Log{"STOP", "PLAY menu.mpw2"}));
  EXPECT_EQ(gSoundDevice.streamThreadRunning.load(), 0);
}

TEST_F(MusicPlayerTest, BgmOffStopsTheOldMusicAndRemembersTheNew) {
  player.Play("menu.mpw2", 0);  // WAV mode: streaming
  ASSERT_EQ(gSoundDevice.streamThreadRunning.load(), 1);
  settings_.bgm = 0;
  player.Play("menu.mpw2", 10);
  EXPECT_EQ(gSoundDevice.streamThreadRunning.load(), 0);
  EXPECT_EQ(player.currentName, "menu.mpw2");
  OpenMidi();
  player.Play("s00003.mpw2", 0);
  EXPECT_EQ(log, (Log{"STOP"}));
  EXPECT_EQ(player.currentName, "s00003.mpw2");
  settings_.bgm = 1;
  log.clear();
  player.Resume(10);  // switched on again: the right music starts
  EXPECT_EQ(log, (Log{"STOP", "INTERVAL 10", "PLAY s00003.mpw2"}));
}

TEST_F(MusicPlayerTest, FadeThenStop) {
  OpenMidi();
  player.Play("menu.mpw2", 0);
  log.clear();
  player.Fade();
  player.Stop();
  EXPECT_EQ(log, (Log{"FADE 1", "STOP"}));
  // In WAV mode the fade is the stream's own.
  settings_.bgmMode = 2;
  player.Play("menu.mpw2", 10);
  log.clear();
  player.Fade();
  EXPECT_EQ(gSoundDevice.fadeRequested.load(), 1);
  player.Stop();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(gSoundDevice.streamThreadRunning.load(), 0);
}

TEST_F(MusicPlayerTest, SetModuleChoosesTheBankConventionOnlyInMidiMode) {
  const std::pair<int32_t, const char*> cases[] = {{-1, "SET -1"}, {0, "SET 1"}, {1, "SET 0"}, {2, "SET 2"}};
  OpenMidi();
  for (const auto& [mode, call] : cases) {
    log.clear();
    player.SetModule(mode);
    EXPECT_EQ(log, Log{call}) << mode;
  }
  log.clear();
  player.SetModule(3);
  player.SetModule(7);
  settings_.bgmMode = 2;
  player.SetModule(-1);
  EXPECT_TRUE(log.empty());
}

TEST_F(MusicPlayerTest, CloseTwiceClosesOnce) {
  OpenMidi();
  player.Play("menu.mpw2", 0);
  log.clear();
  player.Close();
  player.Close();
  EXPECT_EQ(log, (Log{"STOP", "CLOSE"}));
}

TEST_F(MusicPlayerTest, OtherModesPlayNothing) {
  settings_.bgmMode = 5;
  player.Play("menu.mpw2", 0);
  EXPECT_TRUE(player.currentName.empty());
  EXPECT_TRUE(log.empty());
}

}  // namespace
