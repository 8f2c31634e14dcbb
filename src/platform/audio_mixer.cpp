/*
 * Mixes a fixed set of voice slots and an optional source callback into interleaved 16-bit stereo
 * at kRate. A static voice is converted whole when loaded, while a ring keeps its source bytes and
 * converts them through an SDL stream as it plays. Mix works in pieces: voices are scaled by their
 * gains and summed in the accumulator, then Limit brings the sum under the ceiling. One mutex
 * guards the slots, the source and the mixing. Notifications are gathered under it and called
 * after it is released, so a callback may use the mixer again.
 */
#include "platform/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Assembling the value byte by byte works at unaligned addresses and on hosts of either byte
// order.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The SDL sample format of a WAVE format, 0 when it is not one we play.
SDL_AudioFormat SdlFormatOf(const AudioFormat& format) {
  // These ranges also protect later arithmetic: with at least one channel and 8 bits or more,
  // FrameBytesOf cannot be 0 for an accepted format, so it can be used as a divisor.
  if (format.channels < 1 || format.channels > 8) return 0;
  if (format.samplesPerSec < 1000 || format.samplesPerSec > 384000) return 0;
  // Tag 1 is integer PCM and tag 3 is IEEE float. Other widths, such as 24-bit PCM, give 0 and are
  // refused by the callers.
  if (format.formatTag == 1) {
    if (format.bitsPerSample == 8) return AUDIO_U8;
    if (format.bitsPerSample == 16) return AUDIO_S16LSB;
    if (format.bitsPerSample == 32) return AUDIO_S32LSB;
  }
  if (format.formatTag == 3 && format.bitsPerSample == 32) return AUDIO_F32LSB;
  return 0;
}

// Computed from channels and sample width, not from the record's blockAlign, so a wrong blockAlign
// does no harm here: 2 channels of 16 bits give 4 bytes.
uint32_t FrameBytesOf(const AudioFormat& format) {
  return static_cast<uint32_t>(format.channels) * (format.bitsPerSample / 8u);
}

// Fixed point with 15 fraction bits: 1.0 becomes 32768 and 0.5 becomes 16384. Full gain does not
// fit an int16_t, hence the wider type.
int32_t GainQ15(float gain) { return static_cast<int32_t>(std::lround(gain * 32768.0f)); }

}  // namespace

// Reads 16 bytes at r, which the caller must supply; the values are not checked until SdlFormatOf
// sees them.
AudioFormat AudioFormatFromRecord(const uint8_t* r) {
  AudioFormat f;
  f.formatTag = Le16(r);
  f.channels = Le16(r + 2);
  f.samplesPerSec = Le32(r + 4);
  f.avgBytesPerSec = Le32(r + 8);
  f.blockAlign = Le16(r + 12);
  f.bitsPerSample = Le16(r + 14);
  return f;
}

// The level is in hundredths of a decibel and the result is an amplitude factor: -2000 is -20 dB
// and gives 10^-1 = 0.1. Levels above 0 do not amplify.
float AudioGainOf(int32_t centiDb) {
  if (centiDb <= AudioMixer::kSilence) return 0.0f;
  if (centiDb >= 0) return 1.0f;
  return std::pow(10.0f, static_cast<float>(centiDb) / 2000.0f);
}

// Either a static buffer or a ring, as the ring flag tells; each kind uses its own group of
// fields. The converter stream is owned by the voice and freed with it.
struct AudioMixer::Voice {
  bool ring = false;
  // Static buffer: interleaved stereo frames in the output format.
  std::vector<int16_t> pcm;
  uint32_t frames = 0;
  uint32_t frame = 0;  // play position of a static buffer, in frames
  // Ring: bytes in the source format, converted as they play.
  std::vector<uint8_t> bytes;
  uint32_t frameBytes = 1;
  // Stays a multiple of frameBytes: the ring's size, each chunk played and SetPosition all keep to
  // whole frames.
  uint32_t ringPos = 0;
  SDL_AudioStream* stream = nullptr;
  std::vector<uint32_t> offsets;
  NotifyFn notify = nullptr;
  void* context = nullptr;

  bool playing = false;
  bool looping = false;
  int32_t volume = 0;
  int32_t pan = 0;
  int32_t gainLeft = 32768, gainRight = 32768;

  ~Voice() {
    if (stream) SDL_FreeAudioStream(stream);
  }
  // Must follow each change of volume or pan, as the mixing reads only the two gains. Pan lowers
  // the opposite side and never raises its own: volume 0 with pan 2000 leaves the right at 32768
  // and takes the left to 0.1, or 3277.
  void Relevel() {
    float g = AudioGainOf(volume);
    float left = g * (pan > 0 ? AudioGainOf(-pan) : 1.0f);
    float right = g * (pan < 0 ? AudioGainOf(pan) : 1.0f);
    gainLeft = GainQ15(left);
    gainRight = GainQ15(right);
  }
};

// Both buffers hold one piece of stereo samples, which is why Mix never passes MixPiece more than
// kPiece frames.
AudioMixer::AudioMixer() {
  accumulator.resize(kPiece * 2);
  scratch.resize(kPiece * 2);
}

AudioMixer::~AudioMixer() { ReleaseAll(); }

static bool ValidSlot(int32_t slot) { return slot >= 0 && slot < AudioMixer::kSlots; }

int AudioMixer::LoadStatic(int32_t slot, const AudioFormat& format, const uint8_t* data, uint32_t size) {
  if (!ValidSlot(slot)) return 0;
  // The old voice goes first, so a load that fails below leaves the slot empty. The conversion
  // then runs without the lock and does not hold up mixing.
  Release(slot);
  SDL_AudioFormat sdlFormat = SdlFormatOf(format);
  if (sdlFormat == 0) return 0;
  uint32_t frameBytes = FrameBytesOf(format);
  // A trailing partial frame is dropped: 1003 bytes of 4-byte frames become 1000. With no usable
  // data the slot still gets a voice, but Play will not start it.
  uint32_t usable = size - size % frameBytes;
  if (data == nullptr) usable = 0;
  auto voice = std::make_unique<Voice>();
  if (usable > 0) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, sdlFormat, static_cast<Uint8>(format.channels), static_cast<int>(format.samplesPerSec),
                          AUDIO_S16SYS, 2, kRate) < 0)
      return 0;
    // SDL converts in place and needs len * len_mult bytes, so the size is bounded to keep that
    // product within an int.
    if (usable > static_cast<uint32_t>(INT32_MAX / std::max(cvt.len_mult, 1) / 2)) return 0;
    std::vector<uint8_t> work(static_cast<size_t>(usable) * std::max(cvt.len_mult, 1));
    std::memcpy(work.data(), data, usable);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(usable);
    int converted = static_cast<int>(usable);
    if (cvt.needed) {
      if (SDL_ConvertAudio(&cvt) < 0) return 0;
      converted = cvt.len_cvt;
    }
    // An output frame is two 16-bit samples, 4 bytes.
    voice->frames = static_cast<uint32_t>(converted) / 4;
    voice->pcm.resize(static_cast<size_t>(voice->frames) * 2);
    std::memcpy(voice->pcm.data(), work.data(), voice->pcm.size() * sizeof(int16_t));
  }
  std::lock_guard<std::mutex> lock(mutex);
  voices[slot] = std::move(voice);
  return 1;
}

int AudioMixer::CreateRing(int32_t slot, const AudioFormat& format, uint32_t size) {
  if (!ValidSlot(slot)) return 0;
  Release(slot);
  SDL_AudioFormat sdlFormat = SdlFormatOf(format);
  uint32_t frameBytes = FrameBytesOf(format);
  // The format test comes first so that the modulo never divides by 0. A ring of whole frames lets
  // playback wrap without splitting one.
  if (sdlFormat == 0 || size < frameBytes || size % frameBytes != 0) return 0;
  auto voice = std::make_unique<Voice>();
  voice->ring = true;
  voice->frameBytes = frameBytes;
  voice->stream = SDL_NewAudioStream(sdlFormat, static_cast<Uint8>(format.channels),
                                     static_cast<int>(format.samplesPerSec), AUDIO_S16SYS, 2, kRate);
  if (voice->stream == nullptr) return 0;
  // Silence of the source format (unsigned 8-bit centres on 128).
  voice->bytes.assign(size, sdlFormat == AUDIO_U8 ? 0x80 : 0);
  std::lock_guard<std::mutex> lock(mutex);
  voices[slot] = std::move(voice);
  return 1;
}

uint32_t AudioMixer::WriteRing(int32_t slot, uint32_t offset, const uint8_t* data, uint32_t size) {
  if (!ValidSlot(slot) || data == nullptr) return 0;
  std::lock_guard<std::mutex> lock(mutex);
  Voice* v = voices[slot].get();
  if (v == nullptr || !v->ring || offset >= v->bytes.size()) return 0;
  // A write stops at the end of the ring and does not wrap. In a ring of 1000 bytes, 300 bytes at
  // offset 900 store 100 and return 100; the caller writes the rest at offset 0.
  uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(v->bytes.size()) - offset);
  std::memcpy(v->bytes.data() + offset, data, n);
  return n;
}

int AudioMixer::SetNotifications(int32_t slot, const uint32_t* offsets, int32_t count, NotifyFn notify, void* context) {
  if (!ValidSlot(slot) || count < 0 || count > kMaxNotifications) return 0;
  std::lock_guard<std::mutex> lock(mutex);
  Voice* v = voices[slot].get();
  if (v == nullptr || !v->ring) return 0;
  v->offsets.clear();
  for (int32_t i = 0; i < count; ++i) {
    if (offsets[i] >= v->bytes.size()) return 0;
    // The place in this list is the index the callback later receives for the offset.
    v->offsets.push_back(offsets[i]);
  }
  v->notify = notify;
  v->context = context;
  return 1;
}

void AudioMixer::Release(int32_t slot) {
  if (!ValidSlot(slot)) return;
  // Declared outside the locked block so that the voice and its SDL stream are destroyed after the
  // mutex is released. No stop notification is sent.
  std::unique_ptr<Voice> old;
  {
    std::lock_guard<std::mutex> lock(mutex);
    old = std::move(voices[slot]);
  }
}

void AudioMixer::ReleaseAll() {
  for (int32_t slot = 0; slot < kSlots; ++slot) Release(slot);
}

bool AudioMixer::Exists(int32_t slot) {
  if (!ValidSlot(slot)) return false;
  std::lock_guard<std::mutex> lock(mutex);
  return voices[slot] != nullptr;
}

bool AudioMixer::Playing(int32_t slot) {
  if (!ValidSlot(slot)) return false;
  std::lock_guard<std::mutex> lock(mutex);
  return voices[slot] != nullptr && voices[slot]->playing;
}

// Continues from the current position and does not rewind. Refusing an empty voice is essential: a
// looping static voice with 0 frames would keep MixPiece in its loop for good.
void AudioMixer::Play(int32_t slot, bool looping) {
  if (!ValidSlot(slot)) return;
  std::lock_guard<std::mutex> lock(mutex);
  Voice* v = voices[slot].get();
  if (v == nullptr) return;
  v->looping = looping;
  v->playing = v->ring ? !v->bytes.empty() : v->frames > 0;
}

void AudioMixer::Stop(int32_t slot) {
  if (!ValidSlot(slot)) return;
  PendingList pending;
  {
    std::lock_guard<std::mutex> lock(mutex);
    Voice* v = voices[slot].get();
    if (v == nullptr) return;
    if (v->playing) pending.Add(*v, kNotifyStop);
    v->playing = false;
  }
  // Called without the lock, because the mutex is not recursive and a callback may call the mixer.
  for (int32_t i = 0; i < pending.count; ++i) pending.items[i].notify(pending.items[i].context, pending.items[i].index);
}

void AudioMixer::SetPosition(int32_t slot, uint32_t position) {
  if (!ValidSlot(slot)) return;
  std::lock_guard<std::mutex> lock(mutex);
  Voice* v = voices[slot].get();
  if (v == nullptr) return;
  if (v->ring) {
    // A ring position counts source bytes, is rounded down to a whole frame and becomes 0 when
    // past the end. Clearing the stream drops samples already converted from the old position.
    uint32_t p = position - position % v->frameBytes;
    v->ringPos = p < v->bytes.size() ? p : 0;
    SDL_AudioStreamClear(v->stream);
  } else {
    // A static position counts converted bytes, 4 to a frame, whatever the source format was.
    v->frame = std::min(position / 4, v->frames);
  }
}

uint32_t AudioMixer::Position(int32_t slot) {
  if (!ValidSlot(slot)) return 0;
  std::lock_guard<std::mutex> lock(mutex);
  Voice* v = voices[slot].get();
  if (v == nullptr) return 0;
  // For a ring this is how far the converter has been fed, which can be ahead of the samples
  // already mixed.
  return v->ring ? v->ringPos : v->frame * 4;
}

void AudioMixer::SetVolume(int32_t slot, int32_t centiDb) {
  if (!ValidSlot(slot)) return;
  std::lock_guard<std::mutex> lock(mutex);
  Voice* v = voices[slot].get();
  if (v == nullptr) return;
  v->volume = std::clamp(centiDb, kSilence, 0);
  v->Relevel();
}

int32_t AudioMixer::Volume(int32_t slot) {
  if (!ValidSlot(slot)) return kSilence;
  std::lock_guard<std::mutex> lock(mutex);
  Voice* v = voices[slot].get();
  return v == nullptr ? kSilence : v->volume;
}

void AudioMixer::SetPan(int32_t slot, int32_t pan) {
  if (!ValidSlot(slot)) return;
  std::lock_guard<std::mutex> lock(mutex);
  Voice* v = voices[slot].get();
  if (v == nullptr) return;
  v->pan = std::clamp(pan, -10000, 10000);
  v->Relevel();
}

void AudioMixer::SetSource(SourceFn fn, void* context) {
  std::lock_guard<std::mutex> lock(mutex);
  source = fn;
  sourceContext = context;
}

// Converts ring bytes until frames of output are ready, stopping each put at
// the next notification offset so that every offset passed is reported.
void AudioMixer::PendingList::Add(const Voice& voice, int32_t index) {
  // The callback and context are copied, so the later call does not need the voice itself. Events
  // beyond kMaxNotifications in one list are dropped.
  if (voice.notify && count < kMaxNotifications) items[count++] = Pending{voice.notify, voice.context, index};
}

bool AudioMixer::RingProduce(Voice& v, int16_t* out, int32_t frames, PendingList* pending) {
  const int need = frames * 4;
  const uint32_t size = static_cast<uint32_t>(v.bytes.size());
  while (v.playing && SDL_AudioStreamAvailable(v.stream) < need) {
    uint32_t end = size;
    // Only offsets beyond ringPos can end the chunk; one equal to ringPos is reported by the put
    // that starts there.
    for (uint32_t off : v.offsets)
      if (off > v.ringPos && off < end) end = off;
    uint32_t chunk = std::min<uint32_t>(end - v.ringPos, 4096);
    chunk -= chunk % v.frameBytes;
    // An offset inside a frame can round the chunk down to 0, so one whole frame is taken to keep
    // moving. With 4-byte frames and an offset of 10, the first put covers 0 to 7 and the next 8
    // to 11, which reports it.
    if (chunk == 0) chunk = std::min(v.frameBytes, size - v.ringPos);
    if (SDL_AudioStreamPut(v.stream, v.bytes.data() + v.ringPos, static_cast<int>(chunk)) < 0) break;
    for (size_t i = 0; i < v.offsets.size(); ++i) {
      uint32_t off = v.offsets[i];
      if (off >= v.ringPos && off < v.ringPos + chunk) pending->Add(v, static_cast<int32_t>(i));
    }
    v.ringPos += chunk;
    if (v.ringPos >= size) {
      v.ringPos = 0;
      if (!v.looping) {
        SDL_AudioStreamFlush(v.stream);
        v.playing = false;
        pending->Add(v, kNotifyStop);
      }
    }
  }
  int got = SDL_AudioStreamGet(v.stream, out, need);
  if (got < 0) got = 0;
  // Silence fills what the stream could not supply; otherwise samples left in scratch by another
  // voice would be heard.
  std::memset(reinterpret_cast<uint8_t*>(out) + got, 0, static_cast<size_t>(need - got));
  return got > 0;
}

// Runs with the mutex held by Mix.
void AudioMixer::MixPiece(int16_t* out, int32_t frames, PendingList* pending) {
  std::fill(accumulator.begin(), accumulator.begin() + frames * 2, 0);
  for (auto& slotVoice : voices) {
    Voice* v = slotVoice.get();
    if (v == nullptr || !v->playing) continue;
    if (v->ring) {
      if (!RingProduce(*v, scratch.data(), frames, pending)) continue;
      for (int32_t i = 0; i < frames; ++i) {
        // A 16-bit sample times at most 32768 fits in 32 bits, and the shift removes the gain's 15
        // fraction bits: 1000 * 16384 >> 15 is 500.
        accumulator[i * 2] += (scratch[i * 2] * v->gainLeft) >> 15;
        accumulator[i * 2 + 1] += (scratch[i * 2 + 1] * v->gainRight) >> 15;
      }
      continue;
    }
    int32_t i = 0;
    // A short looping sound wraps within the piece without a gap: 100 frames in a piece of 256 are
    // mixed as runs of 100, 100 and 56.
    while (i < frames && v->playing) {
      int32_t run = static_cast<int32_t>(std::min<uint32_t>(v->frames - v->frame, static_cast<uint32_t>(frames - i)));
      const int16_t* src = v->pcm.data() + static_cast<size_t>(v->frame) * 2;
      for (int32_t k = 0; k < run; ++k) {
        accumulator[(i + k) * 2] += (src[k * 2] * v->gainLeft) >> 15;
        accumulator[(i + k) * 2 + 1] += (src[k * 2 + 1] * v->gainRight) >> 15;
      }
      i += run;
      v->frame += static_cast<uint32_t>(run);
      if (v->frame >= v->frames) {
        // Rewound even when it stops, so the next Play starts from the beginning.
        v->frame = 0;
        if (!v->looping) v->playing = false;
      }
    }
  }
  if (source) {
    // The source is called under the lock, so it must not call mixer methods that take it. It has
    // to fill all the frames, since scratch still holds earlier samples. Its output is added
    // without a gain.
    source(sourceContext, scratch.data(), frames);
    for (int32_t i = 0; i < frames * 2; ++i) accumulator[i] += scratch[i];
  }
  Limit(out, frames);
}

void AudioMixer::Limit(int16_t* out, int32_t frames) {
  // The cut (1 - gain) shrinks with a time constant of 0.1 s; kept as the cut
  // so that its last steps toward 0 do not vanish in the gain's rounding.
  constexpr float kRelease = 1.0f / (0.1f * kRate);
  for (int32_t i = 0; i < frames; ++i) {
    const int32_t left = accumulator[i * 2], right = accumulator[i * 2 + 1];
    const int32_t peak = std::max(std::abs(left), std::abs(right));
    // With no cut in force and the peak within the ceiling, samples pass through unchanged.
    if (limiterCut == 0.0f && peak <= kLimitCeiling) {
      out[i * 2] = static_cast<int16_t>(left);
      out[i * 2 + 1] = static_cast<int16_t>(right);
      continue;
    }
    // The cut is raised at once, and only when the present one is too small: a peak at twice the
    // ceiling sets it to 0.5. Both channels share it, which keeps the stereo balance.
    if (static_cast<float>(peak) * (1.0f - limiterCut) > kLimitCeiling)
      limiterCut = 1.0f - static_cast<float>(kLimitCeiling) / static_cast<float>(peak);
    const float gain = 1.0f - limiterCut;
    out[i * 2] = static_cast<int16_t>(
        std::clamp<long>(std::lrint(static_cast<float>(left) * gain), -kLimitCeiling, kLimitCeiling));
    out[i * 2 + 1] = static_cast<int16_t>(
        std::clamp<long>(std::lrint(static_cast<float>(right) * gain), -kLimitCeiling, kLimitCeiling));
    limiterCut -= limiterCut * kRelease;
    // The decay alone only approaches 0, so a tiny rest is dropped to return to the unchanged
    // path. From 0.5 that takes about 1.1 s.
    if (limiterCut < 1e-5f) limiterCut = 0.0f;
  }
}

void AudioMixer::Mix(int16_t* out, int32_t frames) {
  while (frames > 0) {
    int32_t piece = std::min(frames, kPiece);
    PendingList pending;
    {
      std::lock_guard<std::mutex> lock(mutex);
      MixPiece(out, piece, &pending);
    }
    // Delivered before the next piece is mixed, so a callback can refill its ring in time for that
    // piece.
    for (int32_t i = 0; i < pending.count; ++i)
      pending.items[i].notify(pending.items[i].context, pending.items[i].index);
    out += piece * 2;
    frames -= piece;
  }
}
