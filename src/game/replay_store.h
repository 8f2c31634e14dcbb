// The replays beside the records (SaveDir/replays): the line of a clear that
// set a best step count or a best time, and the input of a suspended game so
// far, so that undo still works after it is resumed.
#pragma once

#include <cstdint>
#include <string>

#include "play/attempt_history.h"
#include "play/stage.h"
#include "stage/replay_file.h"
#include "stage/sha256.h"

class ReplayStore {
 public:
  // The save folder the replays live in (empty: the current folder).
  std::string saveDir;
  // The folder of the replays; empty saveDir means the current folder.
  std::string Folder() const;
  // What a killed run left in saveDir/replays: the temporary files of replay
  // writes it did not finish (only those whose writer no longer runs).
  static void RemoveStaleTemporaries(const std::string& saveDir);
  // "stageNNN-steps.vrp" or "stageNNN-time.vrp"; "suspended.vrp".
  static std::string BestName(int32_t stageNumber, bool steps);
  static std::string SuspendedName() { return "suspended.vrp"; }

  // The attempt about to be played: its stage and the stage file's hash,
  // whether its line begins at the stage's start (a game resumed without its
  // history does not, and leaves no replay), and the "scroll" setting.
  void BeginAttempt(int32_t stageNumber, const Sha256Digest& stageHash, bool fromStageStart, int32_t scroll);

  // After a clear, before the records take it in: whether the step count and
  // the whole time beat the best ones (for the custom stage, which the records
  // file does not keep, the replays already written), and the replay of each
  // best that fell written. The history's line is re-run to make sure the
  // replay gives what the game counted.
  void RecordClear(const AttemptHistory& history, const Stage& stage, const Progress& progress, bool* newSteps,
                   bool* newTime);
  // Suspending: the input so far into suspended.vrp (or, when the line does
  // not begin at the stage's start, no such file).
  void SaveSuspended(const AttemptHistory& history, const Stage& stage, const Progress& progress);
  // Reads suspended.vrp into memory, before the records file gives the
  // suspended game up: ResumeSuspended then takes its line from there (a kill
  // in between used to lose the game with its history unread).
  void TakeSuspended();
  // Resuming the suspended game the records file put into `stage` (with
  // `progress`, and the motion the line leaves in `motion`): the line of
  // suspended.vrp (as TakeSuspended read it, else read now) re-run from
  // `loaded` (the stage as its file gives it) must end exactly where the
  // records file says; then the history holds it and the stage stands at its
  // end, and 1 is returned. A missing, damaged, unreadable or foreign file, or
  // one that does not lead there, leaves the stage and the counts as the
  // records file gave them (one line on standard error) and returns 0. The
  // file is used once either way (one that cannot be read stays as it is).
  int32_t ResumeSuspended(const Stage& loaded, AttemptHistory& history, Stage& stage, Progress& progress,
                          CharacterMotion& motion);
  // A hint was shown in the attempt: its replays say so.
  void NoteHint() { hinted_ = true; }

 private:
  // The replay of the history's line with its result from a re-run; false
  // (with a line on standard error) when the re-run does not give the steps
  // and the character's cell of `stage` and `progress`, or there is no line to
  // give.
  bool MakeReplay(const AttemptHistory& history, const Stage& stage, const Progress& progress, bool cleared,
                  Replay* out);
  bool Write(const std::string& name, const Replay& replay);

  int32_t stageNumber_ = 0;
  Sha256Digest stageHash_{};
  bool fromStageStart_ = false;
  int32_t scroll_ = 0;
  bool warned_ = false;
  bool hinted_ = false;
  bool resumedHinted_ = false;  // the suspended line taken up had shown hints
  bool haveTaken_ = false;      // TakeSuspended has read suspended.vrp, not yet used
  Replay taken_;
  std::string takenReason_;
  int32_t takenState_ = kReplayMissing;
};
