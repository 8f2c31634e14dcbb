// A Standard MIDI File read into one time-ordered list of channel messages,
// each stamped with its time in output frames (44100 per second) through the
// file's tempo map. Damaged files give what could be read, never a read
// outside the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct MidiEvent {
  uint64_t frame;  // time from the start of the music, in 1/44100 s
  uint8_t status;  // channel message: 0x80..0xEF
  uint8_t data1;
  uint8_t data2;
};

class MidiSequence {
 public:
  static constexpr uint32_t kRate = 44100;

  // 1 when the header is sound and at least one track was read; 0 otherwise
  // (the sequence is then empty).
  int Parse(const uint8_t* bytes, size_t size);
  void Clear();

  std::vector<MidiEvent> events;
  uint64_t lengthFrames = 0;  // the last event or end-of-track, whichever is later
};
