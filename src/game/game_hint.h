// Hints in play: the Hint key asks the solver, on a thread of its own, for a
// line from the state at the next direction read; a turning mark on the
// character's cell shows that it is looking. Once it has one, the next step
// shows as an arrow on the character's cell and the three after it faintly
// on the cells they start from, and the panel says whether the line is one
// of the fewest steps. Pressed again while its arrow shows, the key takes
// that step, at the frame the line needs it (on a stage whose arrows turn
// with time, the step's moment matters: the hint waits for it, with the
// turning mark). The line is kept: the hint goes on along it while the stage
// stands where the line has it, and searches again only once the player has
// left it. "No solution from here" when the search proves that nothing
// clears any more.
//
// A stage with more than a handful of blocks, or one whose proof of the
// fewest steps takes over a second, is hinted with a quick line instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "play/play_services.h"
#include "solver/hint_line.h"
#include "solver/hint_search.h"

// More blocks than this and the hint looks for a quick line straight away.
constexpr int32_t kHintHandful = 5;
// The proof of the fewest steps is given up after this many seconds for the
// quick line.
constexpr double kHintProofSeconds = 1.0;

class Game;

class GameHint {
 public:
  // The Hint key, between frames.
  void Press();
  // At an idle frame's direction read, the stage as the read sees it:
  // starts an asked search, or gives a step the hint takes (true; dx, dy
  // set). `playerActs` (a direction held, a click's walk) takes over from a
  // step the hint waits to take or hands out.
  bool AtRead(Game& game, bool playerActs, int32_t* dx, int32_t* dy);
  // Between frames, once a frame: what the search came to (trace lines, the
  // notice).
  void Poll(Game& game);
  // Onto the back buffer after the view: the arrows, or the turning mark.
  void Draw(const Game& game, const CharacterMotion& m);
  // Onto the panel before it is shown: whether the line is a fewest-steps
  // one.
  void DrawPanelLine();
  // Undo, redo, restart or the end of the attempt: the hint no longer holds.
  void Forget();

 private:
  void StartSearch(const Game& game, bool quick);
  // Whether the stage stands on the kept line, before step next_.
  bool Shows() const { return line_.Held() && next_ >= 0 && !feeding_; }
  void Show();

  HintSearch search_;
  HintLine line_;
  bool asked_ = false;        // pressed; the search starts at the next read
  bool running_ = false;      // a search runs from from_
  bool quick_ = false;        // the search under way looks for a quick line
  bool optimal_ = false;      // the kept line has the fewest steps there are
  bool take_ = false;         // the key asked to take step next_
  bool feeding_ = false;      // the hint hands out a step's letters
  bool onSchedule_ = false;   // the step waits for the frame the line gave
  int32_t next_ = -1;         // the step of the line the stage stands before
  int32_t shown_ = -1;        // the step last traced as shown
  int64_t frame_ = 0;         // frames of the attempt so far
  int64_t due_ = -1;          // the frame the step is taken at
  size_t pos_ = 0, end_ = 0;  // the letters being handed out
  int64_t searchFrame_ = 0;
  std::unique_ptr<Stage> from_;
  CharacterMotion fromMotion_;
  int32_t fromSteps_ = 0;
  bool labelShown_ = false;
};

// The panel's lines while a hint's line is kept: that it is, and whether it
// has the fewest steps.
void DrawHintLabel(bool fewest);
