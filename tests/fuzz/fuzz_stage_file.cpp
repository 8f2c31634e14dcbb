// The stage file reader over any bytes, and over bytes patched into a valid
// stage (so that the fields behind the layers are reached), then a bounded
// play of every stage it accepts with the moves the input gives: a damaged file
// is refused with a reason, never a crash, and play keeps every list and cell
// inside its bounds.
//
// Input: one byte of mode, one byte M, M bytes of moves (four 2-bit directions
// each, up, right, down, left), then the stage: with mode bit 0 clear the rest is the whole file; with
// it set the rest is patches of three bytes (offset high, offset low, value)
// into the base stage below.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "play/line_runner.h"
#include "play/play_stage.h"
#include "play/stage.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"

namespace {

// Every rule within reach: ice, cracked ice, holes, pits, jump pads, conveyors,
// magnets, rubber, barriers, bridges, bombs, arrows, heavy blocks and a warp.
const char kBaseStage[] =
    "tileset 1\n"
    "warp 10 2 3 6\n"
    "map\n"
    "##############\n"
    "#@.$.~~~%..x.#\n"
    "#.$.$.oO.j.$.#\n"
    "#.6662.$.=.x.#\n"
    "#.8.B.M.m.R..#\n"
    "#.8444.N.E.|.#\n"
    "#..H.^>v<.*..#\n"
    "#.&.S.W.._.x.#\n"
    "##############\n"
    "end\n";

const std::vector<uint8_t>& BaseFile() {
  static const std::vector<uint8_t> file = [] {
    auto s = std::make_unique<Stage>();
    std::string error;
    if (!CompileStageText(kBaseStage, *s, &error)) std::abort();
    return WriteStageFile(*s);
  }();
  return file;
}

constexpr int32_t kMaxFrames = 3000;

// The moves are taken once each, in order; the play ends when they are used
// up and the next frame would read a direction (or at the frame limit, or on
// a clear).
void Play(const Stage& loaded, const uint8_t* moves, size_t count) {
  auto start = std::make_unique<Stage>(loaded);
  PrepareStageStart(*start, 0);
  LineRunner runner;
  runner.Start(*start, 0, 4);
  size_t letter = 0;
  for (int32_t frame = 0; frame < kMaxFrames; ++frame) {
    static const int32_t kDx[] = {0, 1, 0, -1}, kDy[] = {-1, 0, 1, 0};
    uint8_t read = kNoRead;
    if (letter < count * 4) {
      const uint8_t bits = static_cast<uint8_t>((moves[letter / 4] >> (2 * (letter % 4))) & 3);
      read = ReadDirectionOf(kDx[bits], kDy[bits]);
    }
    if (runner.Frame(read, 4) != kPlayGoesOn) break;
    if (runner.LastRead() != kNoRead) ++letter;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  size_t moveCount = data[1];
  data += 2;
  size -= 2;
  if (moveCount > size) moveCount = size;
  const uint8_t* moves = data;
  data += moveCount;
  size -= moveCount;
  std::vector<uint8_t> file;
  if (mode & 1) {
    file = BaseFile();
    for (size_t i = 0; i + 3 <= size; i += 3) {
      const size_t at = (size_t{data[i]} << 8 | data[i + 1]) % file.size();
      file[at] = data[i + 2];
    }
  } else {
    file.assign(data, data + size);
  }
  auto parsed = std::make_unique<Stage>();
  std::string reason;
  if (!ParseStageFile(file.data(), file.size(), *parsed, &reason)) {
    if (reason.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  // What was accepted writes back to the bytes it was read from.
  const std::vector<uint8_t> again = WriteStageFile(*parsed);
  auto back = std::make_unique<Stage>();
  if (!ParseStageFile(again.data(), again.size(), *back, &reason) || WriteStageFile(*back) != again) std::abort();
  Play(*parsed, moves, moveCount);
  return 0;
}
