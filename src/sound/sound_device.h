// The mixing sound device of the game: nine effect slots (0 to 8) loaded from
// packed WAVE files and played from their start, and slot 9, the ring buffer
// through which WAV music is streamed by a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "sound/sound_settings.h"
#include "sound/wav_stream.h"
#include "system/platform_thread.h"

class SoundDevice {
 public:
  static constexpr int32_t kSlots = 10;
  static constexpr int32_t kStreamSlot = 9;
  // Ring buffer geometry of the music stream, in bytes of the file's format.
  static constexpr uint32_t kRingSize = 400000;
  static constexpr uint32_t kBlockSize = 50000;
  static constexpr uint32_t kInitialFill = 300000;
  static constexpr int32_t kFirstWriteCursor = 250000;
  static constexpr int32_t kFadeStep = -300;
  static constexpr int32_t kFadeFloor = -5000;
  static constexpr int32_t kSilence = -10000;

  // 1 while the audio output is open (Init succeeded, Release not yet called).
  int32_t deviceOpen = 0;
  std::string slotNames[kSlots];

  // Stream state (the stream thread reads and writes the atomics).
  std::string streamName;
  std::atomic<int32_t> writeCursor{kFirstWriteCursor};
  std::atomic<int32_t> streamPlaying{0};
  std::atomic<int32_t> streamThreadRunning{0};
  std::atomic<int32_t> fadeRequested{0};
  std::atomic<int32_t> streamVolume{0};

  ~SoundDevice();

  // The settings the effects and the stream follow (the game's, once it
  // hands them over; until then those of an empty settings file).
  void UseSettings(const SoundSettings* settings) { settings_ = settings != nullptr ? settings : &defaults_; }
  const SoundSettings& Settings() const { return *settings_; }

  // Opens the audio output; without one the game runs silent.
  void Init();
  // Makes the slot (0..8) hold the named data file; the name already held
  // reads nothing.
  void LoadEffect(const std::string& name, int32_t slot);
  // Stop, rewind, centre, level, and play once when "Effect" is on.
  void PlayEffect(int32_t slot);
  // Re-levels slot 9 to "BGM_Vol" and slots 0..8 to "Effect_Vol".
  void ApplyVolumes();
  // Stops the stream and closes the audio output; the buffers go with it.
  void Release();
  // The game is closing: the output device starts closing now, in the
  // background (Release finishes it).
  void BeginRelease();
  // Volume setting 1 (quietest) .. 8 (loudest) to hundredths of a decibel.
  static int32_t VolumeToAttenuation(int32_t volume);

  // The WAV music stream in slot 9.
  void StartStream(const std::string& path);
  void StopStream();
  void FadeStream();

  // Refills counted by the stream thread (tests follow the ring with it).
  std::atomic<uint32_t> refillCount{0};
  // Block events the stream thread has finished handling.
  std::atomic<uint32_t> blockEventsHandled{0};

 private:
  void StreamThreadMain();
  void ReleaseStream();
  int RefillBlock(uint32_t offset);
  static void StreamNotify(void* context, int32_t index);

  SoundSettings defaults_;
  const SoundSettings* settings_ = &defaults_;
  WavStream stream;
  PlatformThread streamThread;
  StreamEvents events;
  bool streamResources = false;
};

extern SoundDevice gSoundDevice;
