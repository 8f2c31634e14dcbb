#include "game/game_hint.h"

#include <algorithm>

#include "display/display_device.h"
#include "display/text_renderer.h"
#include "game/game.h"
#include "game/replay_store.h"
#include "game/settings.h"
#include "input/mouse_input.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "play/stage.h"
#include "text/text_catalogue.h"

namespace {

// A search that takes longer than this is given up: the player is waiting.
// The states bound keeps a search on a large custom stage to a few hundred
// megabytes beside the game.
constexpr double kHintSeconds = 30;
constexpr int64_t kHintStates = 3000000;

constexpr uint16_t kNextColour = 0xFFE0;   // yellow
constexpr uint16_t kLaterColour = 0x7BC0;  // a dim olive: the steps after it

constexpr uint32_t kLabelColour = 0x00FFFF;  // yellow, as the arrow
constexpr uint16_t kMarkColour = 0xFFFF;     // the turning mark's bright dot
constexpr uint16_t kMarkDim = 0x8410;        // and the others

// Where the panel says what kind of line the hint follows (the replay's
// marks take the same place, never at the same time).
constexpr Rect kLabel{500, 404, 640, 444};

constexpr int32_t kDx[4] = {0, 0, -1, 1};
constexpr int32_t kDy[4] = {-1, 1, 0, 0};

// A band of the arrow: along it from u0 to u1 (its tip toward larger u),
// across it from v0 to v1, round the centre (cx, cy), kept inside `clip`.
void FillBand(Surface& s, const Rect& clip, int32_t cx, int32_t cy, int32_t d, int32_t u0, int32_t u1, int32_t v0,
              int32_t v1, uint16_t colour) {
  Rect r;
  switch (d) {
    case 0: r = Rect{cx + v0, cy - u1, cx + v1, cy - u0}; break;
    case 1: r = Rect{cx + v0, cy + u0, cx + v1, cy + u1}; break;
    case 2: r = Rect{cx - u1, cy + v0, cx - u0, cy + v1}; break;
    default: r = Rect{cx + u0, cy + v0, cx + u1, cy + v1}; break;
  }
  r.left = std::max(r.left, clip.left);
  r.top = std::max(r.top, clip.top);
  r.right = std::min(r.right, clip.right);
  r.bottom = std::min(r.bottom, clip.bottom);
  if (r.left < r.right && r.top < r.bottom) s.FillRect(r, colour);
}

// An arrow `length` pixels long pointing in direction d: a shaft and a head.
void DrawArrow(Surface& s, const Rect& clip, int32_t cx, int32_t cy, int32_t d, int32_t length, uint16_t colour) {
  const int32_t half = length / 2;
  FillBand(s, clip, cx, cy, d, -half, 0, -length / 8, length / 8 + 1, colour);
  for (int32_t k = 0; k <= half; ++k) FillBand(s, clip, cx, cy, d, half - k, half - k + 1, -k, k + 1, colour);
}

// The turning mark: eight dots round the edge of the cell, one bright,
// going round with the frames, each on a black rim so that it shows on any
// ground and round the arrow inside it.
void DrawTurningMark(Surface& s, const Rect& clip, int32_t cx, int32_t cy, int64_t frame) {
  static const int32_t kRing[8][2] = {{0, -12}, {9, -9}, {12, 0}, {9, 9}, {0, 12}, {-9, 9}, {-12, 0}, {-9, -9}};
  const int32_t lit = static_cast<int32_t>((frame / 3) % 8);
  auto dot = [&](int32_t x, int32_t y, int32_t half, uint16_t colour) {
    Rect r{x - half, y - half, x + half, y + half};
    r.left = std::max(r.left, clip.left);
    r.top = std::max(r.top, clip.top);
    r.right = std::min(r.right, clip.right);
    r.bottom = std::min(r.bottom, clip.bottom);
    if (r.left < r.right && r.top < r.bottom) s.FillRect(r, colour);
  };
  for (int32_t i = 0; i < 8; ++i) {
    dot(cx + kRing[i][0], cy + kRing[i][1], 3, 0);
    dot(cx + kRing[i][0], cy + kRing[i][1], 2, i == lit ? kMarkColour : kMarkDim);
  }
}

int32_t BlockCount(const Stage& s) {
  int32_t n = 0;
  for (uint8_t o : s.objectTiles) n += o != 0 ? 1 : 0;
  return n;
}

}  // namespace

void GameHint::Press() {
  // One search at a time; a press while it runs, or while a step waits for
  // its moment, changes nothing.
  if (running_ || take_) return;
  // While the hint hands out a step, the press takes the step after it.
  if (Shows() || (line_.Held() && feeding_)) {
    take_ = true;
    return;
  }
  asked_ = true;
}

void GameHint::StartSearch(const Game& game, bool quick) {
  quick_ = quick;
  running_ = true;
  HarnessTrace(quick ? "hint-start quick" : "hint-start");
  SolveOptions options;
  options.speed = fromMotion_.speed;
  options.any = quick;
  options.maxSeconds = quick ? kHintSeconds : kHintProofSeconds;
  options.maxStates = kHintStates;
  options.maxMemory = static_cast<int64_t>(std::clamp(
                          game.settingsStore.GetInt("Editor", "SolveMemoryMB", kDefaultSolveMemoryMB), 16, 1 << 20))
                      << 20;
  // Under the virtual clock the search takes no time: the clock waits for
  // it, so that a scripted run meets the same frames every time.
  PlatformClockJoin();
  search_.Start(*from_, options, PlatformClockLeave);
}

void GameHint::Show() {
  if (next_ == shown_) return;
  shown_ = next_;
  const HintStep& step = line_.Step(next_);
  HarnessTrace("hint %c steps=%d fewest=%d", "UDLR"[step.dir], line_.StepCount() - next_, optimal_ ? 1 : 0);
}

bool GameHint::AtRead(Game& game, bool playerActs, int32_t* dx, int32_t* dy) {
  const bool held = playerActs;
  *dx = *dy = 0;
  if (feeding_) {
    // A step's letters, as the line has them, until the blocks it set moving
    // come to rest; a direction the player holds takes over.
    const std::string& moves = line_.Moves();
    const bool moving = game.stage.moverCount > 0 || game.stage.flyerCount > 0;
    while (pos_ < end_ && moves[pos_] == '.' && !moving) ++pos_;
    if (held || pos_ >= end_) {
      feeding_ = false;
    } else if (moves[pos_] == '.') {
      return true;
    } else {
      const int32_t d = moves[pos_] == 'U' ? 0 : moves[pos_] == 'D' ? 1 : moves[pos_] == 'L' ? 2 : 3;
      ++pos_;
      *dx = kDx[d];
      *dy = kDy[d];
      return true;
    }
  }
  if (line_.Held() && StageAtRest(game.stage)) {
    const int32_t k = line_.Locate(game.stage, std::max(next_, 0));
    if (k < 0) {
      HarnessTrace("hint-left");
      Forget();
    } else {
      next_ = k;
      Show();
    }
  }
  if (take_ && Shows() && !held) {
    const int32_t k = next_;
    if (due_ < 0) {
      due_ = frame_;
      onSchedule_ = false;
      if (line_.Clocked() && frame_ != line_.Due(k) &&
          !line_.TakesAt(game.stage, game.motion, game.progress.stepCount, k, frame_)) {
        due_ = line_.NextDue(k, frame_);
        onSchedule_ = true;
        if (due_ > frame_) HarnessTrace("hint-wait frames=%lld", static_cast<long long>(due_ - frame_));
      }
    }
    if (frame_ < due_) return true;  // the character stands until the step's moment
    if (onSchedule_) line_.TakenAt(k, frame_);
    take_ = false;
    due_ = -1;
    pos_ = line_.Step(k).letter;
    end_ = line_.Step(k).resume;
    feeding_ = true;
    return AtRead(game, playerActs, dx, dy);
  }
  if (take_ && held) {
    take_ = false;  // the player steps for themselves
    due_ = -1;
  }
  if (asked_) {
    asked_ = false;
    Forget();
    from_ = std::make_unique<Stage>(game.stage);
    fromMotion_ = game.motion;
    fromSteps_ = game.progress.stepCount;
    searchFrame_ = frame_;
    StartSearch(game, BlockCount(game.stage) > kHintHandful);
  }
  return false;
}

void GameHint::Poll(Game& game) {
  ++frame_;
  if (!running_) return;
  SolveResult r;
  const int32_t state = search_.Poll(&r);
  if (state == kHintRunning) return;
  running_ = false;
  if (state == kHintFound && line_.Set(*from_, fromMotion_, fromSteps_, r.moves, searchFrame_)) {
    optimal_ = r.optimal;
    next_ = 0;
    game.replays.NoteHint();
  } else if (state == kHintGaveUp && !quick_ && r.limit == "--max-seconds") {
    // The proof takes too long: a quick line will do.
    StartSearch(game, true);
  } else if (state == kHintNone) {
    HarnessTrace("hint-none");
    game.ShowNotice({Text("hint.none")});
    gMouseInput.Clear();  // clicks on the notice were meant for it
    game.stage.MarkAllForRedraw();
  } else if (state == kHintGaveUp || state == kHintFound) {
    HarnessTrace("hint-gave-up");
    game.ShowNotice({Text(r.limit == "--max-memory" ? "hint.gave_up_memory" : "hint.gave_up")});
    gMouseInput.Clear();
    game.stage.MarkAllForRedraw();
  }
}

void GameHint::Draw(const Game& game, const CharacterMotion& m) {
  Surface& out = gDisplayDevice.backBuffer;
  const Rect clip{game.stage.viewLeft, game.stage.viewTop, game.stage.viewLeft + game.stage.viewColumns * 32,
                  game.stage.viewTop + game.stage.viewRows * 32};
  auto centre = [&](int32_t cell, int32_t* cx, int32_t* cy) {
    *cx = game.stage.viewLeft + (cell % kGridSize - game.stage.viewX) * 32 - m.scrollPixelX + 16;
    *cy = game.stage.viewTop + (cell / kGridSize - game.stage.viewY) * 32 - m.scrollPixelY + 16;
  };
  int32_t cx = 0, cy = 0;
  if (Shows() && m.moving == 0) {
    const int32_t last = std::min(line_.StepCount(), next_ + 4);
    for (int32_t k = next_; k < last; ++k) {
      const HintStep& step = line_.Step(k);
      centre(step.player, &cx, &cy);
      DrawArrow(out, clip, cx, cy, step.dir, k == next_ ? 22 : 12, k == next_ ? kNextColour : kLaterColour);
    }
  }
  if (running_ || (take_ && due_ > frame_)) {
    centre(CellIndex(game.stage.playerX, game.stage.playerY), &cx, &cy);
    DrawTurningMark(out, clip, cx + m.stepPixelX, cy + m.stepPixelY, frame_);
  }
}

void DrawHintLabel(bool fewest) {
  DrawText(GameText("hint.panel"), kLabel.left, kLabel.top, kLabelColour);
  DrawText(GameText(fewest ? "hint.fewest" : "hint.not_fewest"), kLabel.left, kLabel.top + 20, 0xFFFFFF);
}

void GameHint::DrawPanelLine() {
  if (line_.Held()) {
    DrawHintLabel(optimal_);
    labelShown_ = true;
  } else if (labelShown_) {
    gDisplayDevice.panelSurface.Copy(kLabel.left, kLabel.top, gDisplayDevice.talkSheet, kLabel, false);
    labelShown_ = false;
  }
}

void GameHint::Forget() {
  asked_ = false;
  take_ = false;
  feeding_ = false;
  due_ = -1;
  next_ = shown_ = -1;
  line_.Clear();
  if (running_) {
    search_.Cancel();
    running_ = false;
  }
}
