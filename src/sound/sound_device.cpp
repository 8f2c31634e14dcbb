#include "sound/sound_device.h"

#include <vector>

#include "platform/audio_output.h"
#include "sound/sound_services.h"
#include "sound/wave_image.h"

SoundDevice gSoundDevice;

namespace {

// Play positions at which the stream thread is woken: 10000 bytes into each
// block, so that the block refilled lies 290000 bytes ahead of the play.
constexpr uint32_t kNotifyOffsets[8] = {10000, 60000, 110000, 160000, 210000, 260000, 310000, 360000};

bool ValidEffectSlot(int32_t slot) { return slot >= 0 && slot < SoundDevice::kStreamSlot; }

}  // namespace

SoundDevice::~SoundDevice() {
  // Never leave the stream thread running past the device.
  StopStream();
}

int32_t SoundDevice::VolumeToAttenuation(int32_t volume) {
  if (volume < 1) volume = 1;
  if (volume > 8) volume = 8;
  return -20 * (8 - volume) * (8 - volume);
}

void SoundDevice::Init() {
  if (deviceOpen) return;
  deviceOpen = AudioOpen(SoundOutputOptions()) ? 1 : 0;
  for (auto& name : slotNames) name.clear();
}

void SoundDevice::LoadEffect(const std::string& name, int32_t slot) {
  if (!ValidEffectSlot(slot)) return;
  if (slotNames[slot] == name) return;
  slotNames[slot] = name;
  if (!deviceOpen) return;
  std::vector<uint8_t> bytes;
  AudioMixer& mixer = AudioGetMixer();
  mixer.Release(slot);
  if (!ReadSoundDataFile(name, &bytes)) return;
  WaveImage image;
  uint8_t record[WaveImage::kFormatRecordSize];
  if (!image.OpenMemory(bytes.data(), bytes.size()) || !image.Format(record)) return;
  std::vector<uint8_t> data(image.DataSize());
  uint32_t copied = image.ReadData(data.data(), static_cast<uint32_t>(data.size()));
  // A slot whose sound cannot be made stays without a buffer: silent, and its
  // name still recorded so that the next load of it is skipped.
  mixer.LoadStatic(slot, AudioFormatFromRecord(record), data.data(), copied);
}

void SoundDevice::PlayEffect(int32_t slot) {
  if (!ValidEffectSlot(slot)) return;
  SoundTrace("effect", slotNames[slot]);
  if (!deviceOpen) return;
  AudioMixer& mixer = AudioGetMixer();
  if (!mixer.Exists(slot)) return;
  if (mixer.Playing(slot)) {
    mixer.Stop(slot);
    mixer.SetPosition(slot, 0);
  }
  mixer.SetPan(slot, 0);
  mixer.SetVolume(slot, VolumeToAttenuation(settings_->effectVol));
  if (settings_->effect == 1) mixer.Play(slot, false);
}

void SoundDevice::ApplyVolumes() {
  if (!deviceOpen) return;
  AudioMixer& mixer = AudioGetMixer();
  // A stream faded to silence is no longer refilled: raising it would loop
  // stale blocks, so it stays silent until it is stopped.
  if (mixer.Exists(kStreamSlot) && streamVolume.load() > kFadeFloor)
    mixer.SetVolume(kStreamSlot, VolumeToAttenuation(settings_->bgmVol));
  int32_t effectLevel = VolumeToAttenuation(settings_->effectVol);
  for (int32_t slot = 0; slot < kStreamSlot; ++slot)
    if (mixer.Exists(slot)) mixer.SetVolume(slot, effectLevel);
}

void SoundDevice::BeginRelease() {
  if (deviceOpen) AudioBeginClose();
}

void SoundDevice::Release() {
  StopStream();
  if (!deviceOpen) return;
  AudioClose();
  deviceOpen = 0;
}

// ---- the WAV music stream ------------------------------------------------------

void SoundDevice::StreamNotify(void* context, int32_t index) {
  auto* self = static_cast<SoundDevice*>(context);
  if (index == AudioMixer::kNotifyStop) {
    self->events.SignalStop();
    return;
  }
  self->events.SignalBlock();
  // Mixing by virtual time: the refill (and a fade step) lands before the
  // mixer goes on, the same in every run.
  if (AudioDeterministic()) self->events.WaitDone();
}

int SoundDevice::RefillBlock(uint32_t offset) {
  std::vector<uint8_t> block(kBlockSize);
  if (!stream.FillLooping(block.data(), kBlockSize)) return 0;
  AudioGetMixer().WriteRing(kStreamSlot, offset, block.data(), kBlockSize);
  refillCount.fetch_add(1);
  return 1;
}

void SoundDevice::StreamThreadMain() {
  AudioMixer& mixer = AudioGetMixer();
  for (;;) {
    StreamEvents::Wake wake = events.Wait();
    if (wake == StreamEvents::kFailed) break;
    if (!streamPlaying.load()) break;
    if (wake == StreamEvents::kStop) {
      mixer.Stop(kStreamSlot);
      events.Close();
      streamPlaying.store(0);
      continue;
    }
    int32_t cursor = writeCursor.load() + static_cast<int32_t>(kBlockSize);
    if (cursor > 360000) cursor = 0;
    writeCursor.store(cursor);
    bool refill = true;
    if (fadeRequested.load() == 1) {
      int32_t volume = streamVolume.load() + kFadeStep;
      if (volume <= kFadeFloor) {
        streamVolume.store(kSilence);
        mixer.SetVolume(kStreamSlot, kSilence);
        refill = false;
      } else {
        streamVolume.store(volume);
        mixer.SetVolume(kStreamSlot, volume);
      }
    }
    // A faded stream is never refilled: the ring loops its old contents unheard.
    if (streamVolume.load() <= kFadeFloor) refill = false;
    if (refill && !RefillBlock(static_cast<uint32_t>(cursor))) {
      // A read error ends the stream as a stop would; the main thread
      // releases what is left when it next stops or starts a stream.
      events.Close();
      mixer.Stop(kStreamSlot);
      streamPlaying.store(0);
      blockEventsHandled.fetch_add(1);
      break;
    }
    blockEventsHandled.fetch_add(1);
    events.Done();
  }
  streamThreadRunning.store(0);
}

void SoundDevice::ReleaseStream() {
  AudioGetMixer().Release(kStreamSlot);
  stream.Close();
  streamResources = false;
}

void SoundDevice::StartStream(const std::string& path) {
  StopStream();
  streamName = path;
  fadeRequested.store(0);
  streamVolume.store(0);
  if (!deviceOpen) return;
  if (streamResources) ReleaseStream();
  AudioMixer& mixer = AudioGetMixer();
  auto giveUp = [this] {
    ReleaseStream();
    streamPlaying.store(0);
    streamThreadRunning.store(0);
  };
  if (!stream.Open(path) || stream.DataSize() == 0) return giveUp();
  if (!mixer.CreateRing(kStreamSlot, stream.Format(), kRingSize)) return giveUp();
  streamResources = true;
  // The initial fill; data shorter than it is repeated so that a short loop
  // plays without a gap.
  std::vector<uint8_t> fill(kInitialFill);
  if (!stream.FillLooping(fill.data(), kInitialFill)) return giveUp();
  mixer.WriteRing(kStreamSlot, 0, fill.data(), kInitialFill);
  events.Reset();
  writeCursor.store(kFirstWriteCursor);
  refillCount.store(0);
  blockEventsHandled.store(0);
  streamPlaying.store(1);
  streamThreadRunning.store(1);
  if (!streamThread.Start([this] { StreamThreadMain(); })) return giveUp();
  mixer.SetNotifications(kStreamSlot, kNotifyOffsets, 8, &SoundDevice::StreamNotify, this);
  if (mixer.Playing(kStreamSlot)) {
    mixer.Stop(kStreamSlot);
    mixer.SetPosition(kStreamSlot, 0);
  }
  mixer.SetPan(kStreamSlot, 0);
  int32_t level = VolumeToAttenuation(settings_->bgmVol);
  mixer.SetVolume(kStreamSlot, level);
  streamVolume.store(level);
  mixer.Play(kStreamSlot, true);
}

void SoundDevice::StopStream() {
  if (streamThread.Joinable()) {
    AudioMixer& mixer = AudioGetMixer();
    // Stopping the ring signals the stop event; the thread ends on it.
    mixer.Stop(kStreamSlot);
    mixer.SetPosition(kStreamSlot, 0);
    events.SignalStop();
    streamThread.Join();
    events.Close();
  }
  if (streamResources) ReleaseStream();
  streamPlaying.store(0);
  streamThreadRunning.store(0);
}

void SoundDevice::FadeStream() { fadeRequested.store(1); }
