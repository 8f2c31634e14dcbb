#include "sound/music_player.h"

#include <cstdio>

#include "sound/sasami.h"
#include "sound/sound_device.h"
#include "sound/sound_services.h"
#include "system/file_read.h"

MusicPlayer gMusicPlayer;

// At exit each service takes down its own part (the stream stops with the
// sound device, the synthesizer with the library); the waits of Close have no
// place once the display may be gone.
MusicPlayer::~MusicPlayer() = default;

std::string MusicPlayer::WavPathFor(const std::string& name) {
  return "../wav/" + name.substr(0, name.find('.')) + ".wav";
}

void MusicPlayer::Open(int32_t newInterval) {
  if (libraryOpened) return;
  libraryOpened = 1;
  SASAMI_SET_MODELV(1);
  SASAMI_OPEN(0xFFFFFFFFu, 100);
  SASAMI_INTERVAL(static_cast<uint32_t>(newInterval));
  SASAMI_SET_FREE(1, 10);
  interval = newInterval;
}

void MusicPlayer::SetModule(int32_t mode) {
  if (settings_->bgmMode != 0) return;
  switch (mode) {
    case -1: SASAMI_SET(0xFFFFFFFFu); break;
    case 0: SASAMI_SET(1); break;
    case 1: SASAMI_SET(0); break;
    case 2: SASAMI_SET(2); break;
    default: return;  // 3 is WAV: nothing to choose
  }
  // MIDI music from here on: its sound font is read while the game goes on.
  SasamiLoadSoundFont();
}

int32_t MusicPlayer::BeginPlay(const std::string& name, int32_t newInterval) {
  if (newInterval == 0 && name == currentName) return kMusicNone;
  int32_t& mode = settings_->bgmMode;
  if (mode == 1 || mode == 2) {
    gSoundDevice.StopStream();
    std::string path = WavPathFor(name);
    if (std::FILE* f = OpenRegularFileStream(path)) {
      std::fclose(f);
      currentName = name;
      SoundTrace("music", name);
      if (settings_->bgm == 1) gSoundDevice.StartStream(path);
      return kMusicStarted;
    }
    // No WAV file: MIDI from now on, for this run and, through the settings
    // written at exit, the next.
    mode = 0;
    wavMissing = 1;
    settings_->sasamiMode = -1;
  } else if (mode != 0) {
    return kMusicNone;
  }
  SASAMI_STOP();
  return kMusicSwitching;
}

void MusicPlayer::SwitchInterval(int32_t newInterval) {
  if (newInterval != 0) SASAMI_INTERVAL(static_cast<uint32_t>(newInterval));
}

void MusicPlayer::StartMidi(const std::string& name) {
  currentName = name;
  SoundTrace("music", name);
  if (settings_->bgm != 1) return;
  // The plain working copy is deleted once the call has read it.
  UseSoundDataFile(name, [](const std::string& path) { SASAMI_PLAY(path.c_str(), 0xFFFFFFFFu, 100); });
}

void MusicPlayer::Play(const std::string& name, int32_t newInterval) {
  if (BeginPlay(name, newInterval) != kMusicSwitching) return;
  SwitchInterval(newInterval);
  StartMidi(name);
}

void MusicPlayer::Resume(int32_t newInterval) {
  if (currentName.empty()) return;
  Play(currentName, newInterval);
}

void MusicPlayer::Stop() {
  if (settings_->bgmMode == 0) {
    SASAMI_STOP();
  } else if (settings_->bgmMode == 1 || settings_->bgmMode == 2) {
    gSoundDevice.StopStream();
  }
}

void MusicPlayer::Fade() {
  if (settings_->bgmMode == 0) {
    SASAMI_FADE(1);
  } else if (settings_->bgmMode == 1 || settings_->bgmMode == 2) {
    gSoundDevice.FadeStream();
  }
}

void MusicPlayer::ApplyVolume() { gSoundDevice.ApplyVolumes(); }

void MusicPlayer::Close() {
  if (!libraryClosed && libraryOpened) {
    libraryClosed = 1;
    // The library's calls take effect at once here; frames waited at exit
    // would only hold up the close.
    SASAMI_STOP();
    SASAMI_CLOSE();
  }
  if (settings_->bgmMode == 1 || settings_->bgmMode == 2) gSoundDevice.StopStream();
}
