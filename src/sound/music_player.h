// The background music: one music at a time, asked for by its data file name,
// played either by the MIDI player or, in WAV mode, by streaming a WAV file of
// the same name from the "wav" folder beside the data folder.
#pragma once

#include <cstdint>
#include <string>

#include "sound/sound_settings.h"

class MusicPlayer {
 public:
  std::string currentName;  // data file name of the current music
  int32_t wavMissing = 0;   // 1 once a WAV file was missing and MIDI took over
  int32_t interval = 10;    // the interval given to Open
  int32_t libraryOpened = 0;
  int32_t libraryClosed = 0;

  ~MusicPlayer();

  // The settings the music follows: the device it plays through
  // ("BGMMode", which a missing WAV file turns to MIDI, with "sasamimode"
  // -1) and whether music is on (the game's, once it hands them over; until
  // then those of an empty settings file).
  void UseSettings(SoundSettings* settings) { settings_ = settings != nullptr ? settings : &defaults_; }
  SoundSettings& Settings() { return *settings_; }

  void Open(int32_t interval);
  void SetModule(int32_t mode);
  // Asks for the music `name` (a repeat of the current one with interval 0
  // changes nothing). WAV music starts at once (kMusicStarted). MIDI music
  // takes a switch over frames (kMusicSwitching): what plays stops, and the
  // frame's owner then waits 6 refreshes, calls SwitchInterval, waits 2 more
  // and calls StartMidi (the game's PlayMusic does so). kMusicNone when there
  // is nothing to play (no music device).
  enum Begun : int32_t { kMusicNone = 0, kMusicStarted = 1, kMusicSwitching = 2 };
  int32_t BeginPlay(const std::string& name, int32_t interval);
  void SwitchInterval(int32_t interval);
  void StartMidi(const std::string& name);
  // The whole of BeginPlay to StartMidi at once, with no frames waited (for
  // code with no frame clock of its own).
  void Play(const std::string& name, int32_t interval);
  // The current music again, from its beginning.
  void Resume(int32_t interval);
  void Stop();
  void Fade();
  void ApplyVolume();
  void Close();

  // The path of the WAV file that stands for a music name.
  static std::string WavPathFor(const std::string& name);

 private:
  SoundSettings defaults_;
  SoundSettings* settings_ = &defaults_;
};

extern MusicPlayer gMusicPlayer;
