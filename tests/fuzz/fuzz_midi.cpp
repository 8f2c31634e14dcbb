// The MIDI file reader over any bytes: what can be read is read, never a read
// outside the bytes, and the events come out in time order with channel
// messages only.
#include <cstdint>
#include <cstdlib>

#include "sound/midi_sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MidiSequence sequence;
  if (!sequence.Parse(data, size)) {
    if (!sequence.events.empty()) std::abort();
    return 0;
  }
  uint64_t last = 0;
  for (const MidiEvent& e : sequence.events) {
    if (e.frame < last || e.status < 0x80 || e.status > 0xEF) std::abort();
    if (e.frame > sequence.lengthFrames) std::abort();
    last = e.frame;
  }
  return 0;
}
