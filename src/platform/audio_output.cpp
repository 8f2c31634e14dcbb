#include "platform/audio_output.h"

#include "help/printable_text.h"
#include "platform/platform.h"
#include "system/platform_thread.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Never destroyed: services of other files may still stop their voices while
// the program's statics are being torn down.
AudioMixer& mixer = *new AudioMixer;
SDL_AudioDeviceID device = 0;
PlatformThread deviceCloser;  // closes the device while the game's close goes on
bool audioInitialised = false;
std::atomic<bool> available{false};
std::atomic<bool> deterministic{false};
WavWriter capture;
// Virtual time: the clock time of the first advance and the frames mixed since.
bool clockStarted = false;
uint32_t clockBase = 0;
uint64_t framesMixed = 0;
std::vector<int16_t> pullBuffer;

void Callback(void*, Uint8* stream, int len) {
  int frames = len / 4;
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  if (deterministic.load()) {
    // Virtual time owns the mixer; the device only hears silence.
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  mixer.Mix(out, frames);
  if (capture.IsOpen()) capture.Write(out, frames);
}

// An output left open at exit is closed before the capture and the device go.
struct CloseAtExit {
  ~CloseAtExit() { AudioClose(); }
} closeAtExit;

// A chunk tag: its four characters, no terminator.
void PutTag(uint8_t* p, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(tag[i]);
}

void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

int AudioOpen(const AudioOutputOptions& options) {
  if (available.load()) return 1;
  deterministic.store(options.virtualClock);
  clockStarted = false;
  framesMixed = 0;
  if (!options.capturePath.empty() && !capture.Open(options.capturePath))
    std::fprintf(stderr, "audio capture: cannot write %s\n", PrintableText(options.capturePath).c_str());
  if (options.headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    audioInitialised = true;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = AudioMixer::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // 11.6 ms a period: closing the device waits out two periods for the
    // sound to drain (with 1024 frames that alone held a closing game back
    // 70 ms), and effects start sooner.
    want.samples = 512;
    want.callback = Callback;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device != 0) SDL_PauseAudioDevice(device, 0);
  }
  bool ok = device != 0 || (options.virtualClock && capture.IsOpen());
  if (!ok) {
    capture.Close();
    if (audioInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioInitialised = false;
    return 0;
  }
  available.store(true);
  // Virtual time pulls the mixer each time the clock moves.
  if (options.virtualClock) PlatformSetClockAdvanceHook(AudioAdvanceTo);
  return 1;
}

void AudioBeginClose() {
  if (!available.load() || device == 0 || deviceCloser.Joinable()) return;
  const SDL_AudioDeviceID closing = device;
  deviceCloser.Start([closing] { SDL_CloseAudioDevice(closing); });
}

void AudioClose() {
  if (!available.load()) return;
  available.store(false);
  if (deterministic.load()) PlatformSetClockAdvanceHook(nullptr);
  if (deviceCloser.Joinable()) {
    deviceCloser.Join();
    device = 0;
  }
  if (device != 0) {
    SDL_CloseAudioDevice(device);  // waits for the callback to finish
    device = 0;
  }
  mixer.ReleaseAll();
  capture.Close();
  if (audioInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioInitialised = false;
  deterministic.store(false);
}

bool AudioAvailable() { return available.load(); }
AudioMixer& AudioGetMixer() { return mixer; }
bool AudioDeterministic() { return deterministic.load(); }

void AudioAdvanceTo(uint32_t ms) {
  if (!available.load() || !deterministic.load()) return;
  if (!clockStarted) {
    clockStarted = true;
    clockBase = ms;
    return;
  }
  uint64_t due = static_cast<uint64_t>(ms - clockBase) * AudioMixer::kRate / 1000;
  // The clock wraps after 2^32 ms; keep the base close so that `due` stays small.
  if (due < framesMixed) return;
  while (framesMixed < due) {
    int32_t frames = static_cast<int32_t>(std::min<uint64_t>(due - framesMixed, 4096));
    pullBuffer.resize(static_cast<size_t>(frames) * 2);
    mixer.Mix(pullBuffer.data(), frames);
    if (capture.IsOpen()) capture.Write(pullBuffer.data(), frames);
    framesMixed += static_cast<uint64_t>(frames);
  }
}

WavWriter::~WavWriter() { Close(); }

int WavWriter::Open(const std::string& where) {
  Close();
  std::FILE* f = std::fopen(where.c_str(), "wb");
  if (f == nullptr) return 0;
  file = f;
  path = where;
  dataBytes = 0;
  WriteHeader();  // a valid, empty file from the start
  return 1;
}

void WavWriter::WriteHeader() {
  std::FILE* f = static_cast<std::FILE*>(file);
  uint8_t h[44];
  PutTag(h, "RIFF");
  PutLe32(h + 4, static_cast<uint32_t>(36 + dataBytes));
  PutTag(h + 8, "WAVE");
  PutTag(h + 12, "fmt ");
  PutLe32(h + 16, 16);
  PutLe16(h + 20, 1);
  PutLe16(h + 22, 2);
  PutLe32(h + 24, AudioMixer::kRate);
  PutLe32(h + 28, AudioMixer::kRate * 4);
  PutLe16(h + 32, 4);
  PutLe16(h + 34, 16);
  PutTag(h + 36, "data");
  PutLe32(h + 40, static_cast<uint32_t>(dataBytes));
  // The sound before the header, so that the header never claims more than
  // the file holds.
  std::fflush(f);
  std::fseek(f, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, f);
  std::fflush(f);
  std::fseek(f, 0, SEEK_END);
  headerBytes = dataBytes;
}

void WavWriter::Stop(const char* why) {
  std::fprintf(stderr, "audio capture: %s %s; the capture stops here\n", PrintableText(path).c_str(), why);
  Close();
}

void WavWriter::Write(const int16_t* stereo, int32_t frames) {
  if (file == nullptr || frames <= 0) return;
  uint64_t room = (limitBytes - dataBytes) / 4;
  if (static_cast<uint64_t>(frames) > room) frames = static_cast<int32_t>(room);
  uint8_t le[4096 * 4];
  int32_t done = 0;
  while (done < frames) {
    int32_t n = std::min(frames - done, 4096);
    for (int32_t i = 0; i < n * 2; ++i) PutLe16(le + i * 2, static_cast<uint16_t>(stereo[done * 2 + i]));
    if (std::fwrite(le, 4, static_cast<size_t>(n), static_cast<std::FILE*>(file)) != static_cast<size_t>(n)) {
      Stop("cannot be written");
      return;
    }
    done += n;
    dataBytes += static_cast<uint64_t>(n) * 4;
  }
  if (dataBytes + 4 > limitBytes) {
    Stop(limitBytes == kMaxDataBytes ? "has reached 4 GB, the most a WAVE file can hold"
                                     : "has reached its size limit");
    return;
  }
  // Once a second of sound, so that a run that is killed leaves a file that
  // plays up to the last second.
  if (dataBytes - headerBytes >= static_cast<uint64_t>(AudioMixer::kRate) * 4) WriteHeader();
}

void WavWriter::Close() {
  if (file == nullptr) return;
  WriteHeader();
  std::fclose(static_cast<std::FILE*>(file));
  file = nullptr;
}
