// The replay reader over any bytes, as they are and with a valid check sum
// added (so that the fields behind it are reached), and every replay it
// accepts re-run on a small stage: bad input is refused with a reason, never a
// crash, and what is accepted builds back to the same replay.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "play/stage.h"
#include "stage/replay_file.h"
#include "stage/replay_run.h"
#include "stage/sha256.h"
#include "stage/stage_text.h"

namespace {

const Stage& SmallStage() {
  static std::unique_ptr<Stage> s = [] {
    auto st = std::make_unique<Stage>();
    std::string error;
    if (!CompileStageText("map\n########\n#@$~~.x#\n#.B..o.#\n#..6.j.#\n########\nend\n", *st, &error)) std::abort();
    PrepareStageStart(*st, 0);
    return st;
  }();
  return *s;
}

void Check(const uint8_t* data, size_t size) {
  Replay r;
  std::string reason;
  if (!ParseReplay(data, size, &r, &reason)) {
    if (reason.empty()) std::abort();
    return;
  }
  const std::vector<uint8_t> again = BuildReplay(r);
  Replay back;
  if (!ParseReplay(again.data(), again.size(), &back, &reason) || back.reads != r.reads || back.frames != r.frames)
    std::abort();
  if (r.frames <= 20000) {
    const ReplayRun run = RunReplay(SmallStage(), r);
    if (run.result.frames > r.frames) std::abort();
    ReplayResultMatches(r, run, &reason);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(data, size);
  std::vector<uint8_t> summed(data, data + size);
  const Sha256Digest sum = Sha256Of(data, size);
  summed.insert(summed.end(), sum.begin(), sum.end());
  Check(summed.data(), summed.size());
  return 0;
}
