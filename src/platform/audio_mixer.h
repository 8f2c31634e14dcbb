// The mixer behind the game's sound device: ten slots of one voice each, mixed
// into 44100 Hz 16-bit stereo. A slot holds either a static buffer, converted
// to the output format when it is loaded, or a looping ring buffer kept in its
// source's own format and converted as it plays, with callbacks when the play
// position passes given byte offsets or the ring stops. A music source (the
// synthesizer) is mixed in as well. Volumes are in hundredths of a decibel,
// -10000 being silence.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct AudioFormat {
  uint16_t formatTag = 1;  // 1 integer PCM, 3 floating point
  uint16_t channels = 2;
  uint32_t samplesPerSec = 44100;
  uint32_t avgBytesPerSec = 176400;
  uint16_t blockAlign = 4;
  uint16_t bitsPerSample = 16;
};

// Reads the 16 leading bytes of a WAVE format record (little-endian).
AudioFormat AudioFormatFromRecord(const uint8_t* record16);

class AudioMixer {
 public:
  static constexpr int32_t kSlots = 10;
  static constexpr int32_t kRate = 44100;
  static constexpr int32_t kSilence = -10000;
  static constexpr int32_t kMaxNotifications = 16;
  // Index passed to the notification callback when the ring stops.
  static constexpr int32_t kNotifyStop = -1;

  using NotifyFn = void (*)(void* context, int32_t index);
  // Writes frames of 16-bit stereo at 44100 Hz into out.
  using SourceFn = void (*)(void* context, int16_t* out, int32_t frames);

  AudioMixer();
  ~AudioMixer();

  // A static buffer made from PCM data in the given format. Returns 1, or 0
  // (the slot then holds nothing) when the format cannot be converted.
  int LoadStatic(int32_t slot, const AudioFormat& format, const uint8_t* data, uint32_t size);
  // A silent ring of size bytes in the source format. Returns 1 or 0.
  int CreateRing(int32_t slot, const AudioFormat& format, uint32_t size);
  // Copies bytes into the ring at offset (no wrap). Returns the bytes copied.
  uint32_t WriteRing(int32_t slot, uint32_t offset, const uint8_t* data, uint32_t size);
  // The ring calls notify(context, i) when its play position reaches
  // offsets[i], and notify(context, kNotifyStop) when it stops. Callbacks run
  // outside the mixer's lock, on the mixing thread (or on the thread that
  // stops the ring).
  int SetNotifications(int32_t slot, const uint32_t* offsets, int32_t count, NotifyFn notify, void* context);
  void Release(int32_t slot);
  // Every slot (the source stays: it belongs to the synthesizer).
  void ReleaseAll();

  bool Exists(int32_t slot);
  bool Playing(int32_t slot);
  void Play(int32_t slot, bool looping);
  void Stop(int32_t slot);
  void SetPosition(int32_t slot, uint32_t position);
  // Play position in bytes of the slot's own buffer.
  uint32_t Position(int32_t slot);
  void SetVolume(int32_t slot, int32_t centiDb);
  int32_t Volume(int32_t slot);
  // -10000 (left) .. 10000 (right), 0 centre.
  void SetPan(int32_t slot, int32_t pan);

  void SetSource(SourceFn source, void* context);

  // Mixes frames of output. Notification callbacks due in the mix are made
  // between pieces of at most kPiece frames, outside the lock.
  void Mix(int16_t* out, int32_t frames);
  static constexpr int32_t kPiece = 256;
  // The sum of everything playing never clips: where it would pass this level
  // (about -0.2 dBFS) both channels are turned down together at once, and
  // come back up over about a tenth of a second. Below it nothing changes.
  static constexpr int32_t kLimitCeiling = 32000;

  // The lock that guards the slots and the source (the source's own state is
  // changed under it too).
  std::mutex& Lock() { return mutex; }

 private:
  struct Voice;
  struct Pending {
    NotifyFn notify;
    void* context;
    int32_t index;
  };
  struct PendingList {
    Pending items[kMaxNotifications];
    int32_t count = 0;
    void Add(const Voice& voice, int32_t index);
  };
  void MixPiece(int16_t* out, int32_t frames, PendingList* pending);
  // The accumulated sum of the piece into out, through the limiter.
  void Limit(int16_t* out, int32_t frames);
  bool RingProduce(Voice& voice, int16_t* out, int32_t frames, PendingList* pending);

  std::mutex mutex;
  std::unique_ptr<Voice> voices[kSlots];
  SourceFn source = nullptr;
  void* sourceContext = nullptr;
  std::vector<int32_t> accumulator;
  float limiterCut = 0.0f;  // 1 - the limiter's gain; 0 while nothing comes near the ceiling
  std::vector<int16_t> scratch;
};

// Linear gain (1.0 at 0) of a volume in hundredths of a decibel.
float AudioGainOf(int32_t centiDb);
