// Failures the player must learn of even when the game was started from the
// desktop, where nobody reads standard error: progress that can only be kept in
// memory, settings that cannot be saved, a damaged records file put aside, a
// best replay that cannot be read. The
// code that meets the failure prints its own line on standard error and hands
// the player's text here; the game points the hook at its message box. Plain
// C++; no SDL.
#pragma once

#include <cstdint>
#include <string>

enum PlayerNoticeKind : int32_t {
  kNoticeRecordsUnreadable = 0,
  kNoticeRecordsUnwritable = 1,
  kNoticeRecordsDamaged = 2,
  kNoticeSettingsUnreadable = 3,
  kNoticeSettingsUnsaved = 4,
  kNoticeUserRecordsUnreadable = 5,
  kNoticeUserRecordsUnwritable = 6,
  kNoticeUserStagesUnwritable = 7,
  kNoticeCollectionRecordsUnreadable = 8,
  kNoticeCollectionRecordsUnwritable = 9,
  kNoticeReplayUnreadable = 10,
  kNoticeSavesInMemory = 11,  // the browser refused its storage
  kNoticeKindCount = 12,
};

// Shows `textUtf8` through the hook, at most once a run for each kind.
// Returns 1 when it was shown, 0 when this kind was shown before or no hook is
// set (tools and tests: the standard error line is all there is).
int TellPlayer(int32_t kind, const std::string& textUtf8);
void SetPlayerNoticeHook(void (*hook)(const std::string& textUtf8));
// Forgets which kinds were shown (tests).
void ResetPlayerNotices();
