#include "sound/midi_sequence.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// A channel message or a tempo change at a tick, in file order.
struct Raw {
  uint64_t tick;
  uint32_t order;
  uint32_t tempo;  // microseconds per quarter note; 0 for a channel message
  uint8_t status, data1, data2;
};

// Bounds-checked reader over one track.
struct Cursor {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;
  uint8_t Byte() {
    if (p >= end) {
      ok = false;
      return 0;
    }
    return *p++;
  }
  uint32_t VarLen() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = Byte();
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    ok = false;  // more than four bytes: not a valid quantity
    return v;
  }
  void Skip(uint32_t n) {
    if (static_cast<size_t>(end - p) < n) {
      p = end;
      ok = false;
    } else {
      p += n;
    }
  }
};

// Each track holds at most this many events; a file claiming more is cut.
constexpr size_t kMaxEvents = 4u << 20;

void ReadTrack(Cursor c, std::vector<Raw>* out, uint32_t* order, uint64_t* endTick) {
  uint64_t tick = 0;
  uint8_t running = 0;
  while (c.ok && c.p < c.end && out->size() < kMaxEvents) {
    uint32_t delta = c.VarLen();
    if (!c.ok) break;
    tick += delta;
    uint8_t status = c.Byte();
    if (!c.ok) break;
    uint8_t first = 0;
    if (status < 0x80) {
      if (running == 0) break;  // data with no status to run on: the track is damaged
      first = status;
      status = running;
    } else if (status < 0xF0) {
      running = status;
      first = c.Byte();
    }
    if (status >= 0x80 && status < 0xF0) {
      uint8_t kind = status & 0xF0;
      uint8_t second = 0;
      if (kind != 0xC0 && kind != 0xD0) second = c.Byte();
      if (!c.ok) break;
      out->push_back(
          Raw{tick, (*order)++, 0, status, static_cast<uint8_t>(first & 0x7F), static_cast<uint8_t>(second & 0x7F)});
      continue;
    }
    running = 0;
    if (status == 0xFF) {
      uint8_t type = c.Byte();
      uint32_t len = c.VarLen();
      if (!c.ok) break;
      if (type == 0x51 && len == 3 && static_cast<size_t>(c.end - c.p) >= 3) {
        uint32_t tempo = (static_cast<uint32_t>(c.p[0]) << 16) | (c.p[1] << 8) | c.p[2];
        if (tempo > 0) out->push_back(Raw{tick, (*order)++, tempo, 0, 0, 0});
      }
      c.Skip(len);
      if (type == 0x2F) break;
    } else if (status == 0xF0 || status == 0xF7) {
      c.Skip(c.VarLen());
    } else {
      break;  // system common or real-time bytes have no place in a file
    }
  }
  *endTick = std::max(*endTick, tick);
}

}  // namespace

void MidiSequence::Clear() {
  events.clear();
  lengthFrames = 0;
}

int MidiSequence::Parse(const uint8_t* bytes, size_t size) {
  Clear();
  if (bytes == nullptr || size < 14 || std::memcmp(bytes, "MThd", 4) != 0) return 0;
  uint32_t headerLength = Be32(bytes + 4);
  if (headerLength < 6 || headerLength > size - 8) return 0;
  uint16_t division = Be16(bytes + 12);
  if (division == 0) return 0;
  std::vector<Raw> raw;
  uint32_t order = 0;
  uint64_t endTick = 0;
  int tracks = 0;
  size_t pos = 8 + static_cast<size_t>(headerLength);
  while (pos + 8 <= size) {
    uint32_t length = Be32(bytes + pos + 4);
    size_t contents = pos + 8;
    size_t end = contents + std::min<size_t>(length, size - contents);
    if (std::memcmp(bytes + pos, "MTrk", 4) == 0) {
      ReadTrack(Cursor{bytes + contents, bytes + end}, &raw, &order, &endTick);
      ++tracks;
    }
    pos = end;
  }
  if (tracks == 0) return 0;
  std::stable_sort(raw.begin(), raw.end(),
                   [](const Raw& a, const Raw& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
  // Tick to frame through the tempo map (SMPTE division: a fixed tick rate).
  const bool smpte = (division & 0x8000) != 0;
  uint64_t ticksPerSecond = 0;
  if (smpte) {
    int fps = -static_cast<int8_t>(division >> 8);
    int perFrame = division & 0xFF;
    if (fps <= 0 || perFrame <= 0) return 0;
    ticksPerSecond = static_cast<uint64_t>(fps) * perFrame;
  }
  const uint64_t ppq = division & 0x7FFF;
  uint64_t tempo = 500000;
  uint64_t lastTick = 0;
  // Time in microseconds times ppq, kept exact between tempo changes.
  long double microseconds = 0;
  auto toFrame = [&](uint64_t tick) -> uint64_t {
    long double us;
    if (smpte) {
      us = static_cast<long double>(tick) * 1e6L / ticksPerSecond;
    } else {
      us = microseconds + static_cast<long double>(tick - lastTick) * tempo / ppq;
    }
    return static_cast<uint64_t>(us * kRate / 1e6L);
  };
  events.reserve(raw.size());
  for (const Raw& r : raw) {
    if (r.tempo != 0) {
      if (!smpte) {
        microseconds += static_cast<long double>(r.tick - lastTick) * tempo / ppq;
        lastTick = r.tick;
        tempo = r.tempo;
      }
      continue;
    }
    events.push_back(MidiEvent{toFrame(r.tick), r.status, r.data1, r.data2});
  }
  lengthFrames = toFrame(std::max(endTick, raw.empty() ? 0 : raw.back().tick));
  return 1;
}
