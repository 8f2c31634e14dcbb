/*
 * Keeps replays of attempts as files under the save folder: a stage's best by steps, its best by
 * time, and the one of a suspended game. BeginAttempt notes which stage is played, and MakeReplay
 * puts that into a replay and re-runs it before RecordClear or SaveSuspended hands it to Write.
 * ResumeSuspended goes the other way, rebuilding the undo history from the file and falling back
 * to the plain suspended game when the two disagree. It also leaves the hint mark for the next
 * BeginAttempt to pick up.
 */
#include "game/replay_store.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "game/stage_file.h"
#include "help/printable_text.h"
#include "platform/harness.h"
#include "stage/records_file.h"
#include "stage/replay_run.h"
#include "system/file_read.h"
#include "system/file_replace.h"
#include "system/player_notice.h"
#include "text/text_catalogue.h"

// With no save folder set, the replays go to "./replays".
std::string ReplayStore::Folder() const {
  const std::string& dir = saveDir;
  return (dir.empty() ? std::string(".") : dir) + "/replays";
}

void ReplayStore::RemoveStaleTemporaries(const std::string& saveDir) {
  RemoveStaleReplaceTemporariesIn((saveDir.empty() ? std::string(".") : saveDir) + "/replays");
}

// Stage 7 gives "stage007-steps.vrp" or "stage007-time.vrp"; the custom stage is number 0 and so
// has "stage000" names.
std::string ReplayStore::BestName(int32_t stageNumber, bool steps) {
  char name[40];
  std::snprintf(name, sizeof name, "stage%03d-%s.vrp", static_cast<int>(stageNumber), steps ? "steps" : "time");
  return name;
}

void ReplayStore::BeginAttempt(int32_t stageNumber, const Sha256Digest& stageHash, bool fromStageStart,
                               int32_t scroll) {
  stageNumber_ = stageNumber;
  stageHash_ = stageHash;
  fromStageStart_ = fromStageStart;
  scroll_ = scroll;
  // The mark is handed over once: a resumed game that had used a hint stays hinted, and the
  // attempt after it starts without.
  hinted_ = resumedHinted_;
  resumedHinted_ = false;
}

// Fills `r` and returns true when re-running the recorded line ends as the attempt did. On false,
// `r` may be partly filled and must not be written.
bool ReplayStore::MakeReplay(const AttemptHistory& h, const Stage& stage, const Progress& p, bool cleared, Replay* r) {
  // The re-run begins at the stage's start, so an attempt begun anywhere else has no line that
  // could be checked.
  if (!fromStageStart_ || !h.Active() || h.StartStage() == nullptr) return false;
  *r = Replay{};
  r->stageNumber = stageNumber_;
  r->stageHash = stageHash_;
  // A scroll outside 0 to 6 is stored as 0: 3 stays 3, while 9 and -1 both become 0.
  r->speedRule = static_cast<uint8_t>(scroll_ >= 0 && scroll_ <= 6 ? scroll_ : 0);
  r->introCalls = kStageIntroCalls;
  SetReplayLine(h.Segment(), h.StartSpeed(), r);
  // The clock play counted, kept apart from the simulated `time` set below; RecordClear compares
  // this one for the custom stage's best.
  r->attemptTime = p.timeCount;
  const ReplayRun run = RunReplay(*h.StartStage(), *r);
  const SimulationResult& res = run.result;
  // Clear state, steps and the character's cell must all agree, and the run must have used up its
  // reads; leftover reads mean it ended earlier than play did.
  if (res.cleared != (cleared ? 1 : 0) || res.steps != p.stepCount || res.playerX != stage.playerX ||
      res.playerY != stage.playerY || run.readsLeft) {
    std::fprintf(stderr, "vatterbine: the attempt's replay does not re-run to what was played; it is not written\n");
    return false;
  }
  r->cleared = static_cast<uint8_t>(res.cleared);
  r->hinted = hinted_ ? 1 : 0;
  r->steps = static_cast<uint32_t>(res.steps);
  r->pushes = static_cast<uint32_t>(res.pushes);
  r->time = res.time;
  r->frames = static_cast<uint32_t>(res.frames);
  r->playerX = static_cast<uint16_t>(res.playerX);
  r->playerY = static_cast<uint16_t>(res.playerY);
  return true;
}

// True when the new replay is in place. What stands under the name now decides first whether it
// may be replaced.
bool ReplayStore::Write(const std::string& name, const Replay& r) {
  const std::string folder = Folder();
  std::error_code ec;
  // An error here is not reported by itself; a folder that is still not there shows up as a failed
  // write below.
  std::filesystem::create_directories(folder, ec);
  const std::string path = folder + "/" + name;
  // A replay is a record too: one that cannot be read is left as it is, and
  // a damaged one is kept aside before the new one takes its name.
  Replay old;
  std::string reason;
  int32_t state = kReplayMissing;
  ReadReplayFile(path, &old, &reason, &state);
  if (state == kReplayUnreadable) {
    std::fprintf(stderr, "vatterbine: the replay %s cannot be read (%s); it is left as it is and not replaced\n",
                 PrintableText(path).c_str(), PrintableText(reason).c_str());
    TellPlayer(kNoticeReplayUnreadable, TextFormat("message.replay_unreadable", {path, reason}));
    return false;
  }
  if (state == kReplayDamaged) {
    std::string kept, failure;
    // If the damaged file cannot be kept, writing stops here, as going on would destroy the only
    // copy.
    if (!KeepDamagedFile(path, &kept, &failure, kReplaceTheLink)) {
      std::fprintf(stderr, "vatterbine: the damaged replay %s cannot be kept aside (%s); it is not replaced\n",
                   PrintableText(path).c_str(), PrintableText(failure).c_str());
      return false;
    }
    if (!kept.empty())
      std::fprintf(stderr, "vatterbine: the damaged replay %s (%s) is kept as %s\n", PrintableText(path).c_str(),
                   PrintableText(reason).c_str(), PrintableText(kept).c_str());
  }
  const std::vector<uint8_t> bytes = BuildReplay(r);
  std::string error;
  if (!ReplaceFileContents(path, bytes.data(), bytes.size(), &error)) {
    // Said once for the life of the store, though every failed write still returns false.
    if (!warned_) {
      warned_ = true;
      std::fprintf(stderr, "vatterbine: cannot write the replay %s/%s (%s)\n", PrintableText(folder).c_str(),
                   PrintableText(name).c_str(), PrintableText(error).c_str());
    }
    return false;
  }
  HarnessTrace("replay-write %s steps=%u time=%u", name.c_str(), r.steps, r.time);
  return true;
}

void ReplayStore::RecordClear(const AttemptHistory& h, const Stage& stage, const Progress& p, bool* newSteps,
                              bool* newTime) {
  const int32_t n = p.currentStage;
  *newSteps = *newTime = false;
  bool writeSteps = false, writeTime = false;
  // Progress must still hold the bests from before this clear; with the clear's own counts already
  // in them, neither comparison would be true and no replay would be written. Equalling a best is
  // not a new one.
  if (n >= 1 && n < kMaxStages) {
    *newSteps = writeSteps = static_cast<uint32_t>(p.stepCount) < p.bestSteps[n];
    *newTime = writeTime = p.timeCount < p.bestTimes[n];
  } else if (n == 0) {
    // The custom stage's bests are its replays, while they are of this very
    // stage file. A new best is one that beat the best read; none of this
    // stage file yet (no file, or one of another version) is beaten by any
    // clear. A damaged best gives way (kept aside) without a new best said;
    // one that cannot be read stays (Write refuses it).
    auto judge = [&](bool steps, bool* best, bool* write) {
      Replay old;
      std::string reason;
      int32_t state = kReplayMissing;
      ReadReplayFile(Folder() + "/" + BestName(0, steps), &old, &reason, &state);
      // A replay counts as the best to beat when it was read, belongs to this very stage file and
      // was a clear. Against a best of 120 steps, a clear in 119 is written and one in 120 is not.
      const bool ofThisStage = state == kReplayRead && old.stageHash == stageHash_ && old.cleared == 1;
      if (ofThisStage) {
        *best = steps ? static_cast<uint32_t>(p.stepCount) < old.steps : p.timeCount < old.attemptTime;
      } else {
        *best = state == kReplayMissing || state == kReplayRead;
      }
      *write = ofThisStage ? *best : true;
    };
    judge(true, newSteps, &writeSteps);
    judge(false, newTime, &writeTime);
  }
  // Leaves before MakeReplay, which would re-run the whole attempt for nothing.
  if (!writeSteps && !writeTime) return;
  Replay r;
  if (!MakeReplay(h, stage, p, true, &r)) return;
  // One replay serves both files. For the custom stage the file is the only record of the best, so
  // a failed write takes the new best back; a numbered stage's flags stay, as they were judged
  // from Progress.
  if (writeSteps && !Write(BestName(n, true), r) && n == 0) *newSteps = false;
  if (writeTime && !Write(BestName(n, false), r) && n == 0) *newTime = false;
}

void ReplayStore::SaveSuspended(const AttemptHistory& h, const Stage& stage, const Progress& p) {
  Replay r;
  if (MakeReplay(h, stage, p, false, &r)) {
    Write(SuspendedName(), r);
  } else {
    // A history from an earlier suspend must not be taken for this one (a
    // file that is no plain file is none of the game's: it stays).
    const std::string path = Folder() + "/" + SuspendedName();
    if (IsRegularFile(path)) ::unlink(path.c_str());
  }
}

// Reads the suspended replay into memory ahead of ResumeSuspended, which calls this itself if
// nobody has. What is taken serves one resume.
void ReplayStore::TakeSuspended() {
  taken_ = Replay{};
  takenReason_.clear();
  ReadReplayFile(Folder() + "/" + SuspendedName(), &taken_, &takenReason_, &takenState_);
  haveTaken_ = true;
  // Indexed by takenState_, so the order of the words must follow the values of the kReplay
  // states.
  static const char* const kStates[] = {"damaged", "read", "missing", "unreadable"};
  HarnessTrace("suspended-history %s", kStates[takenState_]);
}

// Returns 1 when the undo history is back and 0 when the game goes on without it. `stage` and
// `progress` come in as the suspended game and leave as that same position either way; the replay
// is believed only if it leads there.
int32_t ReplayStore::ResumeSuspended(const Stage& loaded, AttemptHistory& h, Stage& stage, Progress& progress,
                                     CharacterMotion& motion) {
  const std::string path = Folder() + "/" + SuspendedName();
  if (!haveTaken_) TakeSuspended();
  haveTaken_ = false;
  const Replay r = taken_;
  std::string reason = takenReason_;
  int32_t ok = 0;
  // No file is an ordinary case: nothing is printed and there is nothing to remove.
  if (takenState_ == kReplayMissing) {
    return 0;
  } else if (takenState_ != kReplayRead) {
    reason = (takenState_ == kReplayDamaged ? "damaged: " : "") + reason;
  } else if (r.stageNumber != progress.currentStage || r.stageHash != LoadedStageHash() || r.cleared != 0) {
    reason = "of another stage or another version of it";
  } else {
    auto start = std::make_unique<Stage>(loaded);
    PrepareStageStart(*start, r.introCalls);
    // The records file's view of the game, which the line must reach.
    auto suspended = std::make_unique<Stage>(stage);
    // Kept aside because BeginWithLine is given `stage` and `progress` to change.
    const int32_t steps = progress.stepCount;
    const uint32_t wholeTime = progress.timeCount;
    const ReplayRun run = RunReplay(*start, r);
    std::string difference;
    // The file must first agree with its own re-run, then with the suspended game's step count;
    // BeginWithLine is not called unless both hold.
    bool reaches = ReplayResultMatches(r, run, &difference) && static_cast<int32_t>(r.steps) == steps;
    if (reaches && h.BeginWithLine(*start, 0, r.startSpeed, run.line, stage, progress, motion) == 1) {
      // The tiles, the character and the camera are compared as well, since the same number of
      // steps can end in different positions.
      reaches = std::memcmp(stage.groundTiles, suspended->groundTiles, kGridCells) == 0 &&
                std::memcmp(stage.objectTiles, suspended->objectTiles, kGridCells) == 0 &&
                std::memcmp(stage.extraTiles, suspended->extraTiles, kGridCells) == 0 &&
                stage.playerX == suspended->playerX && stage.playerY == suspended->playerY &&
                stage.viewX == suspended->viewX && stage.viewY == suspended->viewY && progress.stepCount == steps;
    } else {
      reaches = false;
    }
    if (reaches) {
      // The suspended game's clock is put back over whatever replaying the line left there.
      progress.timeCount = wholeTime;
      resumedHinted_ = r.hinted != 0;
      ok = 1;
    } else {
      // BeginWithLine may have gone part of the way, so the history is emptied and the stage and
      // counters return to the copies taken above.
      h.Clear();
      stage = *suspended;
      stage.MarkAllForRedraw();
      progress.stepCount = steps;
      progress.pushCount = 0;  // not known without the line
      progress.timeCount = wholeTime;
      reason = "does not lead to the suspended game" + (difference.empty() ? "" : " (" + difference + ")");
    }
  }
  if (ok == 0) {
    std::fprintf(stderr, "vatterbine: %s: %s; the game resumes without its undo history\n", PrintableText(path).c_str(),
                 PrintableText(reason).c_str());
  }
  // The file is spent after one resume, whether it fitted or not, so it cannot be matched with a
  // later game. One that could not be read is left in place.
  if (takenState_ != kReplayUnreadable) ::unlink(path.c_str());
  return ok;
}
