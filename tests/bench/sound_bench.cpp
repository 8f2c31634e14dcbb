// Cost of mixing the game's sound: all ten slots playing (nine effects and the
// music ring in slot 9) with the MIDI synthesizer busy on a dense sequence.
// Each iteration mixes one second of output in device-sized pieces, so the
// time per iteration is the share of one core the sound takes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../sound/sound_test_util.h"
#include "platform/audio_mixer.h"
#include "platform/audio_synth.h"
#include "sound/midi_player.h"
#include "sound/midi_sequence.h"

using soundtest::Fmt;

namespace {

std::vector<uint8_t> Noise(size_t bytes) {
  std::vector<uint8_t> d(bytes);
  uint32_t x = 12345;
  for (auto& b : d) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  return d;
}

void LoadSlots(AudioMixer& m, bool resampledRing) {
  // Effects in the formats effect files come in, each one second, looping
  // so that every slot sounds all the time.
  const AudioFormat formats[] = {Fmt(1, 22050, 8), Fmt(1, 22050, 16), Fmt(2, 44100, 16), Fmt(1, 11025, 8)};
  for (int32_t slot = 0; slot < 9; ++slot) {
    const AudioFormat& f = formats[slot % 4];
    std::vector<uint8_t> d = Noise(f.avgBytesPerSec);
    m.LoadStatic(slot, f, d.data(), static_cast<uint32_t>(d.size()));
    m.SetVolume(slot, -600);
    m.Play(slot, true);
  }
  AudioFormat ring = resampledRing ? Fmt(2, 22050, 16) : Fmt(2, 44100, 16);
  m.CreateRing(9, ring, 400000);
  std::vector<uint8_t> d = Noise(400000);
  m.WriteRing(9, 0, d.data(), 400000);
  m.SetVolume(9, -320);
  m.Play(9, true);
}

// Sixteen channels, a four-note chord on each, struck every quarter second.
MidiSequence BusySequence() {
  std::vector<uint8_t> track;
  for (int c = 0; c < 16; ++c)
    track.insert(track.end(), {0x00, static_cast<uint8_t>(0xC0 | c), static_cast<uint8_t>(c * 7)});
  for (int beat = 0; beat < 64; ++beat) {
    for (int c = 0; c < 16; ++c)
      for (int k = 0; k < 4; ++k)
        track.insert(track.end(), {0x00, static_cast<uint8_t>(0x90 | c), static_cast<uint8_t>(48 + c + k * 4), 90});
    track.insert(track.end(), {0x81, 0x70});  // 240 ticks: a quarter second at 120 bpm
    for (int c = 0; c < 16; ++c)
      for (int k = 0; k < 4; ++k)
        track.insert(track.end(), {0x00, static_cast<uint8_t>(0x80 | c), static_cast<uint8_t>(48 + c + k * 4), 0});
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  for (int i = 3; i >= 0; --i) f.push_back(static_cast<uint8_t>(track.size() >> (8 * i)));
  f.insert(f.end(), track.begin(), track.end());
  MidiSequence s;
  s.Parse(f.data(), f.size());
  return s;
}

AudioSynth& Synth() {
  static AudioSynth synth;
  static bool opened = synth.Open(AudioDefaultSoundFont()) == 1;
  (void)opened;
  return synth;
}

void RenderMusic(void* context, int16_t* out, int32_t frames) {
  static_cast<MidiPlayer*>(context)->Render(out, frames);
}

void MixOneSecond(AudioMixer& m, std::vector<int16_t>& out) {
  for (int32_t done = 0; done < AudioMixer::kRate; done += 1024) {
    int32_t n = std::min(1024, AudioMixer::kRate - done);
    m.Mix(out.data(), n);
  }
  benchmark::DoNotOptimize(out.data());
}

void Report(benchmark::State& state) {
  // Seconds of work per second of sound: the share of one core.
  state.counters["core_share"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TenSlots(benchmark::State& state) {
  AudioMixer m;
  LoadSlots(m, state.range(0) != 0);
  std::vector<int16_t> out(2048);
  for (auto _ : state) MixOneSecond(m, out);
  Report(state);
}
BENCHMARK(BM_TenSlots)->Arg(0)->Arg(1)->ArgName("resampled_ring")->Unit(benchmark::kMillisecond);

void BM_TenSlotsAndSynth(benchmark::State& state) {
  AudioSynth& synth = Synth();
  if (!synth.IsOpen()) {
    state.SkipWithError("no General MIDI sound font");
    return;
  }
  AudioMixer m;
  LoadSlots(m, true);
  MidiPlayer player;
  player.synth = &synth;
  player.Start(BusySequence(), MidiPlayer::kGm, 10);
  m.SetSource(RenderMusic, &player);
  std::vector<int16_t> out(2048);
  for (auto _ : state) MixOneSecond(m, out);
  m.SetSource(nullptr, nullptr);
  Report(state);
}
BENCHMARK(BM_TenSlotsAndSynth)->Unit(benchmark::kMillisecond);

}  // namespace
