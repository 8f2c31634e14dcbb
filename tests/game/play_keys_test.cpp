// The play keys: undo and redo repeating while held on their schedule, restart
// never repeating, taps caught between frames, and the one-step input buffer.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/play_keys.h"
#include "input/key_bindings.h"
#include "platform/joystick_source.h"
#include "platform/platform.h"
#include "play/attempt_history.h"
#include "play/play_stage.h"

namespace {

bool held[kActionCount] = {};
bool Held(int32_t action) { return action >= 0 && action < kActionCount && held[action]; }

class PlayKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    for (bool& h : held) h = false;
    keys_.actionHeld = Held;
    keys_.BeginAttempt();
    keys_.KeyTaken(0);  // the attempt's throw-away read
  }
  // The frames (1-based) on which Action fired `want`, over `frames` frames
  // of `refreshes` each.
  std::vector<int> FiringFrames(int frames, int32_t refreshes, int32_t want) {
    std::vector<int> fired;
    for (int f = 1; f <= frames; ++f) {
      if (keys_.Action(refreshes) == want) fired.push_back(f);
    }
    return fired;
  }
  PlayKeys keys_;
};

TEST_F(PlayKeysTest, HeldUndoRepeatsSlowlyThenFaster) {
  held[kActionUndo] = true;
  // At once, after 24 refreshes, five more every 8, then every 3.
  EXPECT_EQ(FiringFrames(75, 1, kHistoryUndo), (std::vector<int>{1, 25, 33, 41, 49, 57, 65, 68, 71, 74}));
  // Released and held again: at once, and the slow start over.
  held[kActionUndo] = false;
  keys_.Action(1);
  held[kActionUndo] = true;
  EXPECT_EQ(FiringFrames(26, 1, kHistoryUndo), (std::vector<int>{1, 25}));
  // With frames of two refreshes the same schedule in time.
  held[kActionUndo] = false;
  keys_.Action(2);
  held[kActionRedo] = true;
  EXPECT_EQ(FiringFrames(17, 2, kHistoryRedo), (std::vector<int>{1, 13, 17}));
}

TEST_F(PlayKeysTest, RestartNeverRepeatsAndTapsBetweenFramesCount) {
  held[kActionRestart] = true;
  EXPECT_EQ(FiringFrames(200, 1, kHistoryRestart), (std::vector<int>{1}));
  held[kActionRestart] = false;
  keys_.Action(1);

  // Pressed and released between two frames: the key-down alone counts, once.
  keys_.KeyDown('Z');
  EXPECT_EQ(keys_.Action(1), kHistoryUndo);
  EXPECT_EQ(keys_.Action(1), kHistoryNone);
  // A key-down seen together with the held key is one undo, not two.
  keys_.KeyDown(VK_BACK);
  held[kActionUndo] = true;
  EXPECT_EQ(keys_.Action(1), kHistoryUndo);
  EXPECT_EQ(keys_.Action(1), kHistoryNone);
  held[kActionUndo] = false;
  keys_.Action(1);
  // The keyboard's auto-repeat is not a press.
  keys_.KeyDown('Y' | kKeyRepeat);
  EXPECT_EQ(keys_.Action(1), kHistoryNone);
  // A controller's shoulder button arrives as a key the loop took.
  keys_.KeyTaken(kKeyPadBase + kPadRightShoulder);
  EXPECT_EQ(keys_.Action(1), kHistoryRedo);
}

TEST_F(PlayKeysTest, KeysFromBeforeTheAttemptDoNotAct) {
  held[kActionUndo] = true;
  keys_.BeginAttempt();
  keys_.KeyTaken(kKeyPadBase + kPadBack);  // the throw-away read: not a restart
  EXPECT_EQ(FiringFrames(100, 1, kHistoryUndo), std::vector<int>{});
  EXPECT_EQ(keys_.Action(1), kHistoryNone);
  // Once released, the next press acts.
  held[kActionUndo] = false;
  keys_.Action(1);
  held[kActionUndo] = true;
  EXPECT_EQ(keys_.Action(1), kHistoryUndo);
  // After the attempt nothing acts.
  keys_.EndAttempt();
  keys_.KeyDown('R');
  EXPECT_EQ(keys_.Action(1), kHistoryNone);
}

// Taps made while the character could not take them are kept in order, one
// for each direction read to come; a tap whose direction is still held is
// the held read itself.
TEST_F(PlayKeysTest, TapsAreKeptInOrderForTheReadsToCome) {
  struct Case {
    const char* name;
    std::vector<int32_t> taps;  // key-downs during the step
    int32_t heldDx, heldDy;     // what is held at each read
    bool buffer;
    std::vector<std::pair<int32_t, int32_t>> reads;  // what the reads give, in turn
  };
  const Case cases[] = {
      {"tap released before the read", {VK_RIGHT}, 0, 0, true, {{1, 0}, {0, 0}}},
      {"tap still held: the held read as before", {VK_UP}, 0, -1, true, {{0, -1}, {0, -1}}},
      {"a tap across a held direction turns", {VK_UP}, 1, 0, true, {{0, -1}, {1, 0}}},
      {"two taps, one read each", {VK_LEFT, VK_DOWN}, 0, 0, true, {{-1, 0}, {0, 1}, {0, 0}}},
      {"the same direction twice: two steps", {VK_RIGHT, VK_RIGHT}, 0, 0, true, {{1, 0}, {1, 0}, {0, 0}}},
      {"no tap: what is held", {}, -1, 0, true, {{-1, 0}}},
      {"buffer off: the taps are lost", {VK_RIGHT, VK_LEFT}, 0, 0, false, {{0, 0}, {0, 0}}},
      {"a stick tap", {kKeyStickBase + 2}, 0, 0, true, {{-1, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    keys_.inputBuffer = c.buffer;
    keys_.BeginAttempt();
    keys_.KeyTaken(0);
    for (int32_t k : c.taps) {
      if (k >= kKeyPadBase)
        keys_.KeyTaken(k);
      else
        keys_.KeyDown(k);
    }
    for (size_t i = 0; i < c.reads.size(); ++i) {
      int32_t dx = c.heldDx, dy = c.heldDy;
      keys_.FilterDirection(&dx, &dy);
      EXPECT_EQ(dx, c.reads[i].first) << c.name << " read " << i;
      EXPECT_EQ(dy, c.reads[i].second) << c.name << " read " << i;
    }
  }
  // Sixteen are kept; more are let go.
  keys_.inputBuffer = true;
  keys_.BeginAttempt();
  keys_.KeyTaken(0);
  for (int32_t i = 0; i < kMaxKeptTaps + 4; ++i) keys_.KeyDown(i % 2 == 0 ? VK_RIGHT : VK_LEFT);
  EXPECT_EQ(keys_.KeptTaps(), kMaxKeptTaps);
  int32_t steps = 0;
  for (int32_t i = 0; i < kMaxKeptTaps + 4; ++i) {
    int32_t dx = 0, dy = 0;
    keys_.FilterDirection(&dx, &dy);
    steps += dx != 0;
  }
  EXPECT_EQ(steps, kMaxKeptTaps);
}

// Kept taps belong to where the character stood when they were made: an
// undo, a redo, a restart, a menu or page and the end of the attempt drop
// them.
TEST_F(PlayKeysTest, KeptTapsGoWhenTheSituationChanges) {
  keys_.inputBuffer = true;
  auto keep = [this] {
    keys_.BeginAttempt();
    keys_.KeyTaken(0);
    keys_.KeyDown(VK_RIGHT);
    keys_.KeyDown(VK_DOWN);
    ASSERT_EQ(keys_.KeptTaps(), 2);
  };
  for (int32_t key : {static_cast<int32_t>('Z'), static_cast<int32_t>('Y'), static_cast<int32_t>('R')}) {
    keep();
    keys_.KeyDown(key);
    EXPECT_NE(keys_.Action(1), kHistoryNone) << key;
    EXPECT_EQ(keys_.KeptTaps(), 0) << key;
  }
  keep();
  keys_.ForgetTaps();  // a menu or page over play
  EXPECT_EQ(keys_.KeptTaps(), 0);
  keep();
  keys_.EndAttempt();
  EXPECT_EQ(keys_.KeptTaps(), 0);
}

// The keys that turned the controls page and the tile guide and closed them
// are not kept for play: no step, no undo.
TEST_F(PlayKeysTest, KeysOfAPageOverPlayAreForgotten) {
  keys_.KeyDown(VK_UP);
  keys_.KeyDown(VK_RIGHT);
  keys_.KeyDown('Z');
  ASSERT_EQ(keys_.KeptTaps(), 2);
  keys_.ForgetPressed();
  EXPECT_EQ(keys_.KeptTaps(), 0);
  int32_t dx = 0, dy = 0;
  keys_.FilterDirection(&dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  EXPECT_EQ(keys_.Action(1), kHistoryNone);
  // What comes after acts as ever.
  keys_.KeyDown(VK_LEFT);
  keys_.FilterDirection(&dx, &dy);
  EXPECT_EQ(dx, -1);
}

}  // namespace
