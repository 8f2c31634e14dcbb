// Replay files: the layout round trip, damaged files refused with a reason, and
// a line played by the loop (speed adapting, undos, restarts) re-run from its
// replay with exactly the result the loop gave.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../test_records.h"
#include "play/attempt_history.h"
#include "play/play_services.h"
#include "play/play_stage.h"
#include "stage/replay_file.h"
#include "stage/replay_run.h"
#include "stage/sha256.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"

namespace {

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(DigestHex(Sha256Of("", 0)), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(DigestHex(Sha256Of("abc", 3)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Two blocks, and the same digest when fed in uneven pieces.
  const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(DigestHex(Sha256Of(two.data(), two.size())),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  Sha256 h;
  h.Update(two.data(), 7);
  h.Update(two.data() + 7, 40);
  h.Update(two.data() + 47, two.size() - 47);
  EXPECT_EQ(DigestHex(h.Final()), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  const std::string million(1000000, 'a');
  EXPECT_EQ(DigestHex(Sha256Of(million.data(), million.size())),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

Replay SampleReplay() {
  Replay r;
  r.stageNumber = 12;
  r.stageHash = Sha256Of("stage", 5);
  r.speedRule = 0;
  r.startSpeed = 1;
  r.introCalls = kStageIntroCalls;
  r.cleared = 1;
  r.steps = 40;
  r.pushes = 6;
  r.time = 1234;
  r.attemptTime = 2000;
  r.frames = 200000;
  r.playerX = 7;
  r.playerY = 9;
  r.speedChanges = {{1, 2}, {50, 4}, {51, 16}};
  // A run longer than one 16-bit count, then short ones.
  r.reads.assign(70000, kReadNothing);
  for (uint8_t d : {kReadUp, kReadUp, kReadLeft, kReadRight, kReadDown, kReadNothing}) r.reads.push_back(d);
  return r;
}

TEST(ReplayFile, RoundTrip) {
  const Replay r = SampleReplay();
  const std::vector<uint8_t> bytes = BuildReplay(r);
  EXPECT_EQ(std::memcmp(bytes.data(), "VRP\x1A", 4), 0);
  // 80 header bytes, 3 speed changes, 7 runs (70000 reads need two), the sum.
  EXPECT_EQ(bytes.size(), 80u + 3 * 5 + 7 * 3 + 32);
  Replay back;
  std::string reason;
  ASSERT_EQ(ParseReplay(bytes.data(), bytes.size(), &back, &reason), 1) << reason;
  EXPECT_EQ(back.stageNumber, 12);
  EXPECT_EQ(back.stageHash, r.stageHash);
  EXPECT_EQ(back.introCalls, kStageIntroCalls);
  EXPECT_EQ(back.cleared, 1);
  EXPECT_EQ(back.steps, 40u);
  EXPECT_EQ(back.time, 1234u);
  EXPECT_EQ(back.attemptTime, 2000u);
  EXPECT_EQ(back.frames, 200000u);
  EXPECT_EQ(back.playerX, 7);
  EXPECT_EQ(back.playerY, 9);
  ASSERT_EQ(back.speedChanges.size(), 3u);
  EXPECT_EQ(back.speedChanges[2].frame, 51u);
  EXPECT_EQ(back.speedChanges[2].speed, 16);
  EXPECT_EQ(back.reads, r.reads);
  EXPECT_EQ(back.pushes, 6u);
  EXPECT_EQ(back.hinted, 0);
  // An attempt that showed hints says so in the flags, beside the clear.
  Replay hinted = r;
  hinted.hinted = 1;
  const std::vector<uint8_t> marked = BuildReplay(hinted);
  EXPECT_EQ(marked[10], 3);
  ASSERT_EQ(ParseReplay(marked.data(), marked.size(), &back, &reason), 1) << reason;
  EXPECT_EQ(back.cleared, 1);
  EXPECT_EQ(back.hinted, 1);
}

// A version 1 file (76 bytes of header, no push count) is still read, and
// its pushes are not known; a version 2 file with more pushes than steps is
// damaged.
TEST(ReplayFile, VersionOneIsReadWithoutPushes) {
  std::vector<uint8_t> b = BuildReplay(SampleReplay());
  b[4] = 1;
  b[6] = 76;
  b.erase(b.begin() + 76, b.begin() + 80);
  b.resize(b.size() - 32);
  const Sha256Digest sum = Sha256Of(b.data(), b.size());
  b.insert(b.end(), sum.begin(), sum.end());
  Replay back;
  std::string reason;
  ASSERT_EQ(ParseReplay(b.data(), b.size(), &back, &reason), 1) << reason;
  EXPECT_EQ(back.pushes, kReplayPushesUnknown);
  EXPECT_EQ(back.reads, SampleReplay().reads);
  Replay many = SampleReplay();
  many.pushes = many.steps + 1;
  const std::vector<uint8_t> bad = BuildReplay(many);
  EXPECT_EQ(ParseReplay(bad.data(), bad.size(), &back, &reason), 0);
  EXPECT_EQ(reason, "more pushes than steps");
}

// Every single byte changed is refused: the check sum covers all of them.
TEST(ReplayFile, AnyByteChangedIsRefused) {
  Replay r = SampleReplay();
  r.reads.resize(200);
  const std::vector<uint8_t> good = BuildReplay(r);
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<uint8_t> bad = good;
    bad[i] ^= 0x20;
    Replay out;
    std::string reason;
    EXPECT_EQ(ParseReplay(bad.data(), bad.size(), &out, &reason), 0) << "byte " << i;
    EXPECT_FALSE(reason.empty());
  }
}

// Damaged values behind a valid check sum, and cut or lengthened files.
TEST(ReplayFile, DamagedFilesNameTheirFault) {
  const std::vector<uint8_t> good = BuildReplay(SampleReplay());
  auto resum = [](std::vector<uint8_t> b) {
    const Sha256Digest sum = Sha256Of(b.data(), b.size() - 32);
    std::copy(sum.begin(), sum.end(), b.end() - 32);
    return b;
  };
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> edit;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; }, "not a replay file"},
      {"foreign",
       [](std::vector<uint8_t> b) {
         b[0] = 'P';
         return b;
       },
       "not a replay file"},
      {"newer version",
       [&](std::vector<uint8_t> b) {
         b[4] = 3;
         return resum(b);
       },
       "version 3"},
      {"a flag no version knows",
       [&](std::vector<uint8_t> b) {
         b[10] = 4;
         return resum(b);
       },
       "unknown flags"},
      {"cut in the header",
       [](std::vector<uint8_t> b) {
         b.resize(50);
         return b;
       },
       "cut short"},
      {"cut in the reads",
       [](std::vector<uint8_t> b) {
         b.resize(b.size() - 33);
         return b;
       },
       "cut short"},
      {"bytes after the end",
       [](std::vector<uint8_t> b) {
         b.push_back(0);
         return b;
       },
       "bytes after the end"},
      {"stage 1000",
       [&](std::vector<uint8_t> b) {
         b[8] = 0xE8;
         b[9] = 3;
         return resum(b);
       },
       "stage number"},
      {"speed rule 7",
       [&](std::vector<uint8_t> b) {
         b[44] = 7;
         return resum(b);
       },
       "speed rule"},
      {"start speed 0",
       [&](std::vector<uint8_t> b) {
         b[45] = 0;
         return resum(b);
       },
       "start speed"},
      {"speed changes out of order",
       [&](std::vector<uint8_t> b) {
         b[kReplayHeaderSize + 5] = 0;
         return resum(b);
       },
       "out of order"},
      {"speed 0",
       [&](std::vector<uint8_t> b) {
         b[kReplayHeaderSize + 4] = 0;
         return resum(b);
       },
       "speed out of range"},
      {"direction 5",
       [&](std::vector<uint8_t> b) {
         b[kReplayHeaderSize + 15] = 5;
         return resum(b);
       },
       "unknown direction"},
      {"empty run",
       [&](std::vector<uint8_t> b) {
         b[kReplayHeaderSize + 16] = b[kReplayHeaderSize + 17] = 0;
         return resum(b);
       },
       "empty run"},
      {"more reads than frames",
       [&](std::vector<uint8_t> b) {
         b[60] = 0x75, b[61] = 0x11, b[62] = 0x01, b[63] = 0;  // 70005 frames for 70006 reads
         return resum(b);
       },
       "more reads than frames"},
      {"frames past the limit",
       [&](std::vector<uint8_t> b) {
         b[63] = 0x7F;
         return resum(b);
       },
       "more frames"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bad = c.edit(good);
    Replay out;
    std::string reason;
    EXPECT_EQ(ParseReplay(bad.data(), bad.size(), &out, &reason), 0) << c.name;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
  }
}

// ---- a line of the loop as a replay -----------------------------------------

struct LoopDriver {
  std::mt19937 rng{7};
  int64_t frames = 0;
  int64_t stopAfter = 0;
};
LoopDriver* loopDriver = nullptr;

// Random reads, undos, redos and restarts, and a clock that wanders.
struct RandomServices : PlayServices {
  int32_t ReadDirection(const Stage&, bool, int32_t* dx, int32_t* dy) override {
    const uint32_t r = loopDriver->rng() % 6;
    *dx = r == 0 ? -1 : r == 1 ? 1 : 0;
    *dy = r == 2 ? -1 : r == 3 ? 1 : 0;
    return kDirectionHeld;
  }
  int32_t PlayAction(const CharacterMotion&) override {
    const uint32_t r = loopDriver->rng() % 100;
    return r < 4 ? kHistoryUndo : r < 6 ? kHistoryRedo : r == 6 ? kHistoryRestart : kHistoryNone;
  }
  int32_t FrameDone() override { return ++loopDriver->frames >= loopDriver->stopAfter ? 1 : 0; }
  uint32_t ElapsedSince(uint32_t& stamp, int32_t) override {
    const uint32_t t = loopDriver->rng() % 40;
    stamp += t;
    return t;
  }
};

const char* kRoom =
    "map\n"
    "##########\n"
    "#........#\n"
    "#.$~~~~~R#\n"
    "#....$.B.#\n"
    "#..@..x..#\n"
    "#..$..>..#\n"
    "#..~..o.6#\n"
    "#..~....x#\n"
    "##########\n"
    "end\n";

TEST(ReplayRun, TheLoopsLineReRunsToTheSameResult) {
  std::string error;
  auto loaded = std::make_unique<Stage>();
  ASSERT_EQ(CompileStageText(kRoom, *loaded, &error), 1) << error;
  const std::vector<uint8_t> file = WriteStageFile(*loaded);
  auto start = std::make_unique<Stage>();
  ASSERT_EQ(StageStartFromFile(file.data(), file.size(), kStageIntroCalls, start.get(), &error), 1) << error;

  for (int trial = 0; trial < 20; ++trial) {
    LoopDriver d;
    d.rng.seed(static_cast<uint32_t>(trial + 1));
    d.stopAfter = 200 + trial * 37;
    loopDriver = &d;
    CharacterMotion motion;
    AttemptHistory history;
    history.SetCheckpointInterval(16);
    RandomServices ps;
    ps.startSpeed = 1;
    ps.adaptSpeed = true;
    ps.history = &history;
    stage = *start;
    progress.stepCount = 0;
    progress.timeCount = 0;
    PlayStage(stage, motion, progress, ps);
    const int32_t steps = progress.stepCount;
    const int32_t x = stage.playerX, y = stage.playerY;

    Replay replay;
    SetReplayLine(history.Segment(), 1, &replay);
    replay.introCalls = kStageIntroCalls;
    replay.steps = static_cast<uint32_t>(steps);
    replay.playerX = static_cast<uint16_t>(x);
    replay.playerY = static_cast<uint16_t>(y);
    replay.time = history.LineTime();
    const std::vector<uint8_t> bytes = BuildReplay(replay);
    Replay back;
    ASSERT_EQ(ParseReplay(bytes.data(), bytes.size(), &back, &error), 1) << error;
    auto fresh = std::make_unique<Stage>();
    ASSERT_EQ(StageStartFromFile(file.data(), file.size(), back.introCalls, fresh.get(), &error), 1);
    const ReplayRun run = RunReplay(*fresh, back);
    std::string difference;
    EXPECT_TRUE(ReplayResultMatches(back, run, &difference)) << "trial " << trial << ": " << difference;
    EXPECT_EQ(run.line, history.Segment()) << "trial " << trial;
  }
  loopDriver = nullptr;
}

// A replay whose reads or speeds were changed (and its sum made again) is a
// mismatch, never a crash; one cut short of its reads ends early.
TEST(ReplayRun, ChangedLinesMismatch) {
  std::string error;
  auto loaded = std::make_unique<Stage>();
  ASSERT_EQ(CompileStageText(kRoom, *loaded, &error), 1) << error;
  std::vector<LineEntry> line;
  const SimulationResult r = SimulateStage(*loaded, "RRRUUDDDLLL", 4, &line);
  auto start = std::make_unique<Stage>(*loaded);
  PrepareStageStart(*start, 0);
  Replay replay;
  SetReplayLine(line, 4, &replay);
  replay.steps = static_cast<uint32_t>(r.steps);
  replay.time = r.time;
  replay.playerX = static_cast<uint16_t>(r.playerX);
  replay.playerY = static_cast<uint16_t>(r.playerY);
  std::string difference;
  ASSERT_TRUE(ReplayResultMatches(replay, RunReplay(*start, replay), &difference)) << difference;

  Replay fewer = replay;
  fewer.reads.resize(fewer.reads.size() - 3);
  EXPECT_FALSE(ReplayResultMatches(fewer, RunReplay(*start, fewer), &difference));
  EXPECT_NE(difference.find("frames"), std::string::npos) << difference;

  Replay turned = replay;
  turned.reads[1] = kReadDown;
  EXPECT_FALSE(ReplayResultMatches(turned, RunReplay(*start, turned), &difference));

  // Slower from the middle on: the frames run out before the reads do.
  Replay slower = replay;
  slower.speedChanges.push_back(SpeedChange{replay.frames / 2, 2});
  EXPECT_FALSE(ReplayResultMatches(slower, RunReplay(*start, slower), &difference));
  EXPECT_NE(difference.find("reads left over"), std::string::npos) << difference;
}

}  // namespace
