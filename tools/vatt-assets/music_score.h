// Music written in a compact text notation (MML), turned into note events,
// Standard MIDI Files and, through the sound font, PCM WAVE renderings.
//
// A score file:
//   tempo 120                     quarter notes per minute
//   track CH program=P volume=V pan=N reverb=R   (CH 1..16; 10 is drums)
//   ...MML lines for that track...
// MML: c d e f g a b (+ or # sharp, - flat), then a length (1 2 4 8 16 32,
// dots allowed) or nothing for the default; r rest; o N octave; > and <;
// l N default length; v N velocity; q N gate in eighths; & ties to the next
// note; {ceg}4 a chord; [ ... ]N repeats; nNN,L a raw note number (drums).
// Every track must last exactly as long as the others: the tune loops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kTicksPerQuarter = 480;

struct NoteEvent {
  int64_t tick = 0;
  int type = 0;     // 0 note off, 1 note on, 2 program, 3 controller
  int channel = 0;  // 0..15
  int a = 0, b = 0;
};

struct Score {
  double tempo = 120;
  int64_t lengthTicks = 0;        // one pass of the loop
  std::vector<NoteEvent> events;  // sorted: by tick, note offs first
};

bool ParseScore(const std::string& text, const std::string& name, Score& score, std::string& error);
// Format 0 Standard MIDI File of one pass.
std::vector<uint8_t> WriteMidi(const Score& score);
// Renders one pass of the loop at 44100 Hz stereo as it sounds when looped
// (the second of two passes, so reverb and release tails from the end carry
// over the loop point).
bool RenderScore(const Score& score, const std::string& soundFont, std::vector<int16_t>& out, std::string& error);
