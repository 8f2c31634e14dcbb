#include "platform/audio_synth.h"

#include <fluidsynth.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "system/file_read.h"

namespace {
fluid_synth_t* S(void* p) { return static_cast<fluid_synth_t*>(p); }
bool Channel(int32_t c) { return c >= 0 && c < 16; }
int Data(int32_t v) { return v < 0 ? 0 : v > 127 ? 127 : v; }
void Quiet(int, const char*, void*) {}
}  // namespace

std::string AudioDefaultSoundFont() {
  if (const char* env = std::getenv("VATT_SOUNDFONT")) return env;
  const char* candidates[] = {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2"};
  for (const char* c : candidates) {
    struct stat st;
    if (stat(c, &st) == 0) return c;
  }
  return candidates[0];
}

bool AudioSynthAvailable() { return true; }

AudioSynth::~AudioSynth() {
  Close();
  if (prepared) delete_fluid_settings(static_cast<fluid_settings_t*>(prepared));
}

void AudioSynth::Prepare() {
  if (prepared) return;
  // FluidSynth would print its own complaints; the caller says what matters once.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, Quiet, nullptr);
  prepared = new_fluid_settings();
}

int AudioSynth::Open(const std::string& path) {
  Close();
  Prepare();
  fluid_settings_t* s = static_cast<fluid_settings_t*>(prepared);
  prepared = nullptr;
  struct stat st;
  if (s == nullptr || path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (s) delete_fluid_settings(s);
    return 0;
  }
  fluid_settings_setnum(s, "synth.sample-rate", 44100.0);
  fluid_settings_setnum(s, "synth.gain", 0.5);
  fluid_settings_setint(s, "synth.threadsafe-api", 0);
  fluid_settings_setint(s, "synth.cpu-cores", 1);
  fluid_settings_setint(s, "synth.audio-channels", 1);
  // A General MIDI font is well over 100 MB: only the samples of the presets
  // selected on a channel are read, and nothing is locked into memory.
  fluid_settings_setint(s, "synth.dynamic-sample-loading", 1);
  fluid_settings_setint(s, "synth.lock-memory", 0);
  // The library may load samples with a team of OpenMP threads that nothing
  // here can join or watch; one thread (the caller's) loads them instead.
  using SetThreads = void (*)(int);
  if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
  fluid_synth_t* sy = new_fluid_synth(s);
  if (sy == nullptr) {
    delete_fluid_settings(s);
    return 0;
  }
  // The library opens the font itself: a pipe or a device named there would
  // hang it.
  int id = IsRegularFile(path) ? fluid_synth_sfload(sy, path.c_str(), 1) : FLUID_FAILED;
  if (id == FLUID_FAILED) {
    delete_fluid_synth(sy);
    delete_fluid_settings(s);
    return 0;
  }
  settings = s;
  synth = sy;
  fontId = id;
  return 1;
}

void AudioSynth::Close() {
  if (synth) delete_fluid_synth(S(synth));
  if (settings) delete_fluid_settings(static_cast<fluid_settings_t*>(settings));
  synth = nullptr;
  settings = nullptr;
  fontId = -1;
}

void AudioSynth::NoteOn(int32_t c, int32_t key, int32_t velocity) {
  if (!synth || !Channel(c)) return;
  if (velocity == 0) {
    fluid_synth_noteoff(S(synth), c, Data(key));
    return;
  }
  fluid_synth_noteon(S(synth), c, Data(key), Data(velocity));
}

void AudioSynth::NoteOff(int32_t c, int32_t key) {
  if (synth && Channel(c)) fluid_synth_noteoff(S(synth), c, Data(key));
}

void AudioSynth::ControlChange(int32_t c, int32_t control, int32_t value) {
  if (synth && Channel(c)) fluid_synth_cc(S(synth), c, Data(control), Data(value));
}

void AudioSynth::ProgramSelect(int32_t c, int32_t bank, int32_t program, bool drums) {
  if (!synth || !Channel(c)) return;
  fluid_synth_set_channel_type(S(synth), c, drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
  int p = Data(program);
  if (drums) {
    if (fluid_synth_program_select(S(synth), c, fontId, 128, p) != FLUID_OK)
      fluid_synth_program_select(S(synth), c, fontId, 128, 0);
    return;
  }
  if (bank < 0 || bank > 16383 || fluid_synth_program_select(S(synth), c, fontId, bank, p) != FLUID_OK)
    fluid_synth_program_select(S(synth), c, fontId, 0, p);
}

void AudioSynth::PitchBend(int32_t c, int32_t value) {
  if (synth && Channel(c)) fluid_synth_pitch_bend(S(synth), c, value < 0 ? 0 : value > 16383 ? 16383 : value);
}

void AudioSynth::ChannelPressure(int32_t c, int32_t value) {
  if (synth && Channel(c)) fluid_synth_channel_pressure(S(synth), c, Data(value));
}

void AudioSynth::KeyPressure(int32_t c, int32_t key, int32_t value) {
  if (synth && Channel(c)) fluid_synth_key_pressure(S(synth), c, Data(key), Data(value));
}

void AudioSynth::Reset() {
  if (!synth) return;
  AllSoundOff();
  // Controllers back to their power-on values by hand: the library's own
  // system reset lets the voices just silenced sound on.
  fluid_synth_t* sy = S(synth);
  for (int c = 0; c < 16; ++c) {
    fluid_synth_cc(sy, c, 121, 0);  // reset all controllers
    fluid_synth_cc(sy, c, 7, 100);
    fluid_synth_cc(sy, c, 10, 64);
    fluid_synth_cc(sy, c, 91, 40);
    fluid_synth_cc(sy, c, 93, 0);
    // Pitch-bend range two semitones, then no parameter selected.
    fluid_synth_cc(sy, c, 101, 0);
    fluid_synth_cc(sy, c, 100, 0);
    fluid_synth_cc(sy, c, 6, 2);
    fluid_synth_cc(sy, c, 38, 0);
    fluid_synth_cc(sy, c, 101, 127);
    fluid_synth_cc(sy, c, 100, 127);
    fluid_synth_pitch_bend(sy, c, 8192);
  }
  // The silenced voices end within a block or two, and a block rendered
  // ahead is still queued: drop them here rather than hear them later.
  float discard[2 * 256];
  fluid_synth_write_float(sy, 256, discard, 0, 2, discard, 1, 2);
}

void AudioSynth::AllSoundOff() {
  if (!synth) return;
  for (int c = 0; c < 16; ++c) fluid_synth_all_sounds_off(S(synth), c);
}

bool AudioSynth::ProgramOf(int32_t c, int32_t* bank, int32_t* program) const {
  if (!synth || !Channel(c)) return false;
  int font = 0, b = 0, p = 0;
  if (fluid_synth_get_program(S(synth), c, &font, &b, &p) != FLUID_OK) return false;
  *bank = b;
  *program = p;
  return true;
}

void AudioSynth::Render(int16_t* stereo, int32_t frames) {
  if (!synth) {
    std::memset(stereo, 0, static_cast<size_t>(frames) * 4);
    return;
  }
  // Float output converted here: silence stays exact zeros (no dither).
  float buffer[2 * 512];
  for (int32_t done = 0; done < frames;) {
    int32_t n = frames - done < 512 ? frames - done : 512;
    fluid_synth_write_float(S(synth), n, buffer, 0, 2, buffer, 1, 2);
    for (int32_t i = 0; i < n * 2; ++i) {
      float v = buffer[i] * 32767.0f;
      stereo[done * 2 + i] = static_cast<int16_t>(v > 32767.0f ? 32767 : v < -32768.0f ? -32768 : static_cast<int>(v));
    }
    done += n;
  }
}
