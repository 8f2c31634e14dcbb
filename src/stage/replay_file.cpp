#include "stage/replay_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "system/file_read.h"

namespace {

// Reads little-endian values from bytes whose length was checked before.
uint32_t Get(const uint8_t* p, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void Put(std::vector<uint8_t>& out, uint32_t v, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

int Refuse(std::string* reason, const std::string& why) {
  if (reason) *reason = why;
  return 0;
}

}  // namespace

std::vector<uint8_t> BuildReplay(const Replay& r) {
  // The reads as runs of one direction; a run longer than 16 bits is split.
  std::vector<std::pair<uint8_t, uint32_t>> runs;
  for (uint8_t read : r.reads) {
    if (!runs.empty() && runs.back().first == read && runs.back().second < 0xFFFF) {
      ++runs.back().second;
    } else {
      runs.push_back({read, 1});
    }
  }
  // Made from the magic rather than inserting it into an empty vector: g++ 12
  // takes that insert for a write past the end (-Wstringop-overflow).
  std::vector<uint8_t> out(kReplayMagic, kReplayMagic + 4);
  out.reserve(kReplayHeaderSize + kReplaySpeedChangeSize * r.speedChanges.size() + kReplayReadRunSize * runs.size() +
              kReplayChecksumSize);
  Put(out, kReplayVersion, 2);
  Put(out, kReplayHeaderSize, 2);
  Put(out, static_cast<uint32_t>(r.stageNumber), 2);
  Put(out, static_cast<uint32_t>(r.cleared | (r.hinted << 1)), 2);
  out.insert(out.end(), r.stageHash.begin(), r.stageHash.end());
  out.push_back(r.speedRule);
  out.push_back(r.startSpeed);
  Put(out, r.introCalls, 2);
  Put(out, r.steps, 4);
  Put(out, r.time, 4);
  Put(out, r.attemptTime, 4);
  Put(out, r.frames, 4);
  Put(out, r.playerX, 2);
  Put(out, r.playerY, 2);
  Put(out, static_cast<uint32_t>(r.speedChanges.size()), 4);
  Put(out, static_cast<uint32_t>(runs.size()), 4);
  Put(out, r.pushes, 4);
  for (const SpeedChange& c : r.speedChanges) {
    Put(out, c.frame, 4);
    out.push_back(c.speed);
  }
  for (const auto& run : runs) {
    out.push_back(run.first);
    Put(out, run.second, 2);
  }
  const Sha256Digest sum = Sha256Of(out.data(), out.size());
  out.insert(out.end(), sum.begin(), sum.end());
  return out;
}

int ParseReplay(const uint8_t* data, size_t size, Replay* out, std::string* reason) {
  if (data == nullptr || size < 8 || std::memcmp(data, kReplayMagic, 4) != 0)
    return Refuse(reason, "not a replay file");
  const uint32_t version = Get(data + 4, 2);
  if (version != kReplayVersion && version != 1) {
    return Refuse(reason, "replay format version " + std::to_string(version) + " (this game reads versions 1 to " +
                              std::to_string(kReplayVersion) + ")");
  }
  const size_t header = version == 1 ? kReplayVersion1HeaderSize : kReplayHeaderSize;
  if (size < header + kReplayChecksumSize) return Refuse(reason, "cut short");
  if (Get(data + 6, 2) != header) return Refuse(reason, "header of the wrong size");
  const uint64_t changes = Get(data + 68, 4);
  const uint64_t runs = Get(data + 72, 4);
  const uint64_t want = header + kReplaySpeedChangeSize * changes + kReplayReadRunSize * runs + kReplayChecksumSize;
  if (size < want) return Refuse(reason, "cut short");
  if (size > want) return Refuse(reason, "bytes after the end");
  const Sha256Digest sum = Sha256Of(data, size - kReplayChecksumSize);
  if (std::memcmp(sum.data(), data + size - kReplayChecksumSize, kReplayChecksumSize) != 0) {
    return Refuse(reason, "check sum differs");
  }

  Replay r;
  r.stageNumber = static_cast<int32_t>(Get(data + 8, 2));
  const uint32_t flags = Get(data + 10, 2);
  std::memcpy(r.stageHash.data(), data + 12, 32);
  r.speedRule = data[44];
  r.startSpeed = data[45];
  r.introCalls = static_cast<uint16_t>(Get(data + 46, 2));
  r.steps = Get(data + 48, 4);
  r.time = Get(data + 52, 4);
  r.attemptTime = Get(data + 56, 4);
  r.frames = Get(data + 60, 4);
  r.playerX = static_cast<uint16_t>(Get(data + 64, 2));
  r.playerY = static_cast<uint16_t>(Get(data + 66, 2));
  r.pushes = version == 1 ? kReplayPushesUnknown : Get(data + 76, 4);
  if (r.pushes != kReplayPushesUnknown && r.pushes > r.steps) return Refuse(reason, "more pushes than steps");
  if (r.stageNumber > 999) return Refuse(reason, "stage number out of range");
  if (flags > 3) return Refuse(reason, "unknown flags");
  r.cleared = static_cast<uint8_t>(flags & 1);
  r.hinted = static_cast<uint8_t>(flags >> 1);
  if (r.speedRule > 6 && r.speedRule != kSpeedRuleFixed) return Refuse(reason, "speed rule out of range");
  if (r.startSpeed < 1 || r.startSpeed > kReplayMaxSpeed) return Refuse(reason, "start speed out of range");
  if (r.frames > kReplayMaxFrames) return Refuse(reason, "more frames than any line of play");
  if (changes > r.frames || runs > r.frames) return Refuse(reason, "more entries than frames");

  const uint8_t* p = data + header;
  uint32_t last = 0;
  r.speedChanges.reserve(static_cast<size_t>(changes));
  for (uint64_t i = 0; i < changes; ++i, p += kReplaySpeedChangeSize) {
    SpeedChange c;
    c.frame = Get(p, 4);
    c.speed = p[4];
    if (c.frame <= last || c.frame > r.frames) return Refuse(reason, "speed changes out of order");
    if (c.speed < 1 || c.speed > kReplayMaxSpeed) return Refuse(reason, "speed out of range");
    last = c.frame;
    r.speedChanges.push_back(c);
  }
  uint64_t reads = 0;
  for (uint64_t i = 0; i < runs; ++i, p += kReplayReadRunSize) {
    const uint8_t direction = p[0];
    const uint32_t count = Get(p + 1, 2);
    if (direction > 4) return Refuse(reason, "unknown direction");
    if (count == 0) return Refuse(reason, "empty run of reads");
    reads += count;
    if (reads > r.frames) return Refuse(reason, "more reads than frames");
    r.reads.insert(r.reads.end(), count, direction);
  }
  *out = std::move(r);
  return 1;
}

int ReadReplayFile(const std::string& path, Replay* out, std::string* reason, int32_t* state) {
  int32_t found = kReplayUnreadable;
  if (state == nullptr) state = &found;
  std::vector<uint8_t> bytes;
  std::string why;
  const int32_t read = ReadSmallFile(path, kReplayMaxFileSize, &bytes, &why);
  if (read == kReadTooLarge) {
    *state = kReplayDamaged;
    return Refuse(reason, "larger than any replay");
  }
  if (read != kReadOk) {
    *state = read == kReadMissing ? kReplayMissing : kReplayUnreadable;
    return Refuse(reason, "cannot be read (" + why + ")");
  }
  const int parsed = ParseReplay(bytes.data(), bytes.size(), out, reason);
  *state = parsed == 1 ? kReplayRead : kReplayDamaged;
  return parsed;
}
