#include "sound/sasami.h"

#include <cstdio>
#include <mutex>

#include "help/printable_text.h"
#include "platform/audio_output.h"
#include "platform/audio_synth.h"
#include "sound/midi_player.h"
#include "system/file_read.h"
#include "system/platform_thread.h"

std::vector<std::string>* gSasamiCallLog = nullptr;

namespace {

struct Library {
  AudioSynth synth;
  MidiPlayer player;
  PlatformThread loader;  // loads the sound font while the game goes on
  bool opened = false;
  bool loadStarted = false;
  bool synthReady = false;
  bool warned = false;
  uint32_t interval = 10;
  MidiPlayer::Convention convention = MidiPlayer::kGm;

  ~Library() {
    loader.Join();
    AudioGetMixer().SetSource(nullptr, nullptr);
  }
};

Library& Lib() {
  static Library library;
  return library;
}

void Log(const std::string& line) {
  if (gSasamiCallLog) gSasamiCallLog->push_back(line);
}

void RenderMusic(void* context, int16_t* out, int32_t frames) {
  static_cast<MidiPlayer*>(context)->Render(out, frames);
}

// Waits for the sound font; attaches the synthesizer to the mixer once.
bool SynthReady() {
  Library& lib = Lib();
  if (lib.loader.Joinable()) {
    lib.loader.Join();
    if (lib.synth.IsOpen()) {
      lib.player.synth = &lib.synth;
      lib.synthReady = true;
      AudioGetMixer().SetSource(RenderMusic, &lib.player);
    } else if (!lib.warned) {
      lib.warned = true;
      std::fprintf(stderr, "MIDI music is silent: no sound font could be loaded from %s\n",
                   PrintableText(AudioDefaultSoundFont()).c_str());
    }
  }
  return lib.synthReady;
}

// The sound font takes tens of megabytes: it is read only once MIDI music is
// wanted, in the background.
void StartLoading(Library& lib) {
  if (!lib.opened || lib.loadStarted) return;
  lib.loadStarted = true;
  lib.loader.Start([&lib] { lib.synth.Open(AudioDefaultSoundFont()); });
}

// Reads a whole file of at most 16 MiB.
bool ReadMidiFile(const char* path, std::vector<uint8_t>* bytes) {
  std::FILE* f = path ? OpenRegularFileStream(path) : nullptr;
  if (f == nullptr) return false;
  uint8_t buffer[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    if (bytes->size() + n > (16u << 20)) {
      ok = false;
      break;
    }
    bytes->insert(bytes->end(), buffer, buffer + n);
  }
  ok = ok && std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

}  // namespace

void SASAMI_SET_MODELV(uint32_t model) { Log("SET_MODELV " + std::to_string(model)); }

void SASAMI_OPEN(uint32_t device, uint32_t param) {
  Log("OPEN " + std::to_string(device) + " " + std::to_string(param));
  Library& lib = Lib();
  if (lib.opened) return;
  lib.opened = true;
  lib.synth.Prepare();  // here, before the sound device brings SDL's audio up
}

void SasamiLoadSoundFont() { StartLoading(Lib()); }

bool SasamiSoundFontRequested() { return Lib().loadStarted; }

void SASAMI_INTERVAL(uint32_t interval) {
  Log("INTERVAL " + std::to_string(interval));
  if (interval >= 1 && interval <= 100) Lib().interval = interval;
}

void SASAMI_SET_FREE(uint32_t a, uint32_t b) { Log("SET_FREE " + std::to_string(a) + " " + std::to_string(b)); }

void SASAMI_SET(uint32_t module) {
  Log("SET " + std::to_string(static_cast<int32_t>(module)));
  switch (module) {
    case 0xFFFFFFFFu: Lib().convention = MidiPlayer::kGm; break;
    case 0:
    case 1: Lib().convention = MidiPlayer::kGs; break;
    case 2: Lib().convention = MidiPlayer::kXg; break;
    default: break;
  }
}

void SASAMI_PLAY(const char* path, uint32_t, uint32_t) {
  Log(std::string("PLAY ") + (path ? path : ""));
  Library& lib = Lib();
  // The file is read whole here: the caller deletes it once this returns.
  std::vector<uint8_t> bytes;
  bool read = ReadMidiFile(path, &bytes);
  StartLoading(lib);
  if (!lib.opened || !SynthReady()) return;
  MidiSequence sequence;
  if (!read || !sequence.Parse(bytes.data(), bytes.size())) {
    std::fprintf(stderr, "MIDI music %s cannot be read; it stays silent\n", PrintableText(path ? path : "").c_str());
    sequence.Clear();
  }
  std::lock_guard<std::mutex> lock(AudioGetMixer().Lock());
  lib.player.Start(std::move(sequence), lib.convention, lib.interval);
}

void SASAMI_STOP() {
  Log("STOP");
  Library& lib = Lib();
  if (!lib.synthReady) return;
  std::lock_guard<std::mutex> lock(AudioGetMixer().Lock());
  lib.player.Stop();
}

void SASAMI_FADE(uint32_t on) {
  Log("FADE " + std::to_string(on));
  Library& lib = Lib();
  if (!lib.synthReady || on == 0) return;
  std::lock_guard<std::mutex> lock(AudioGetMixer().Lock());
  lib.player.Fade();
}

void SASAMI_CLOSE() {
  Log("CLOSE");
  Library& lib = Lib();
  if (!lib.opened) return;
  lib.loader.Join();
  AudioGetMixer().SetSource(nullptr, nullptr);
  {
    std::lock_guard<std::mutex> lock(AudioGetMixer().Lock());
    lib.player.Stop();
    lib.player.synth = nullptr;
  }
  lib.synth.Close();
  lib.synthReady = false;
  lib.loadStarted = false;
  lib.opened = false;
}
