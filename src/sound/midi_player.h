// Plays a MIDI sequence into the synthesizer, looping until stopped: events
// are handed over at the start of each step of `interval` milliseconds, the
// bank-select messages read by the chosen module's convention, and a fade
// lowers the output to silence over two seconds. Render runs under the
// mixer's lock; the other calls take it themselves.
#pragma once

#include <cstdint>

#include "platform/audio_synth.h"
#include "sound/midi_sequence.h"

class MidiPlayer {
 public:
  enum Convention : int32_t { kGm = 0, kGs = 1, kXg = 2 };
  static constexpr uint32_t kFadeFrames = 2 * MidiSequence::kRate;
  // A music shorter than this loops at this length, not step after step.
  static constexpr uint64_t kShortestLoop = MidiSequence::kRate;

  AudioSynth* synth = nullptr;

  // Starts the sequence from its beginning (taking it over).
  void Start(MidiSequence&& sequence, Convention convention, uint32_t intervalMs);
  void Stop();
  void Fade();
  bool Playing() const { return playing; }

  // Writes frames of stereo: the synthesizer's output, faded.
  void Render(int16_t* out, int32_t frames);
  // Hands over one channel message through the convention.
  void Dispatch(const MidiEvent& event);

  // Where the music stands, in frames since its start (wrapping with the loop).
  uint64_t position = 0;
  uint32_t loops = 0;

 private:
  void ResetChannels();

  MidiSequence sequence;
  Convention convention = kGm;
  bool playing = false;
  uint64_t loopFrames = kShortestLoop;
  size_t next = 0;
  uint32_t stepFrames = 441;
  uint32_t stepLeft = 0;
  bool fading = false;
  uint32_t fadeLeft = 0;
  uint8_t bankMsb[16] = {};
  uint8_t bankLsb[16] = {};
  uint8_t program[16] = {};
  bool drums[16] = {};
};
