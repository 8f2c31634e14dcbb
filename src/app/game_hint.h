// Hints in play: the Hint key asks the solver, on a thread of its own, for a
// fewest-steps line from the state at the next direction read; once it has
// one, the next step shows as an arrow on the character's cell and the three
// after it faintly on the cells they start from. Pressed again while its
// arrow shows, the key takes that step. "No solution from here" when the
// search proves that nothing clears any more.
#pragma once

#include <cstdint>
#include <string>

#include "play/play_services.h"
#include "solver/hint_search.h"

class GameHint {
 public:
  // The Hint key, between frames.
  void Press();
  // At an idle frame's direction read, the stage as the read sees it: starts
  // an asked search, or gives the hinted step to take (true; dx, dy set).
  bool AtRead(int32_t* dx, int32_t* dy);
  // Between frames: what the search came to (trace lines, the notice).
  void Poll();
  // Onto the back buffer after the view, while the hint holds.
  void Draw(const CharacterMotion& m);
  // Undo, redo, restart or the end of the attempt: the hint no longer holds.
  void Forget();

 private:
  bool Holds() const;

  HintSearch search_;
  bool asked_ = false;     // pressed; the search starts at the next read
  bool running_ = false;   // searching from the state at askedSteps_/askedCell_
  bool found_ = false;     // letters_ hold the line's steps
  bool takeStep_ = false;  // the next read takes letters_[0]
  int32_t askedSteps_ = 0, askedCell_ = 0;
  std::string letters_;
};

extern GameHint gameHint;
