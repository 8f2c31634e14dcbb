// Watching a stage's best-steps replay from the records screen: the stage
// from its start, drawn and sounding as play does, with a "replay" mark on the
// panel; holding confirm runs it four times as fast, cancel ends it.
#pragma once

#include <cstdint>

class Game;

// Plays the replay, or tells the player why it cannot be (none yet, damaged,
// made on another version of the stage). Returns 1 when it was played (the
// screen is then black and the title music plays again), 0 when refused (a
// notice was shown over the screen as it stood).
int32_t WatchStageReplay(Game& game, int32_t stageNumber);
// The LURD line of the stage's best-steps replay put on the clipboard (its
// stage file read without its pictures or music, so the records screen stays
// as it is). Returns 1, or 0 with the notice why (no replay, a damaged one).
int32_t CopyStageReplayLurd(Game& game, int32_t stageNumber);
// The replay's marks on the panel's surface (they stay there until the next
// stage start puts the panel's background back).
void DrawReplayMarks();
