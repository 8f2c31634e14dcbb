// The background music: one music at a time, asked for by its data file name,
// played either by the MIDI player or, in WAV mode, by streaming a WAV file of
// the same name from the "wav" folder beside the data folder.
#pragma once

#include <cstdint>
#include <string>

class MusicPlayer {
 public:
  std::string currentName;  // data file name of the current music
  int32_t musicMode = 2;    // 0 MIDI, 2 WAV streaming (the "BGMMode" setting)
  int32_t wavMissing = 0;   // 1 once a WAV file was missing and MIDI took over
  int32_t interval = 10;    // the interval given to Open
  int32_t libraryOpened = 0;
  int32_t libraryClosed = 0;

  ~MusicPlayer();

  void Open(int32_t interval);
  void SetModule(int32_t mode);
  void Play(const std::string& name, int32_t interval);
  void Resume(int32_t interval);
  void Stop();
  void Fade();
  void ApplyVolume();
  void Close();

  // The path of the WAV file that stands for a music name.
  static std::string WavPathFor(const std::string& name);
};

extern MusicPlayer musicPlayer;
