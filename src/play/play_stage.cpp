#include "play/play_stage.h"

#include "play/play_services.h"
#include "play/stage.h"
#include "play/tile_rules.h"

namespace {

constexpr int32_t kRingSize = 30;

// The held direction starts a step: a vertical direction wins over a
// horizontal one.
void StartStep(CharacterMotion& m) {
  if (m.moveY == -1) {
    m.moving = 1;
    m.moveX = 0;
    m.facing = 4;
  }
  if (m.moveY == 1) {
    m.moving = 1;
    m.moveX = 0;
    m.facing = 0;
  }
  if (m.moveX == -1) {
    m.moving = 1;
    m.moveY = 0;
    m.facing = 12;
  }
  if (m.moveX == 1) {
    m.moving = 1;
    m.moveY = 0;
    m.facing = 8;
  }
  stage.playerFrame = m.facing + m.walkPhase;
}

// The camera follows the character's target cell, inside the stage's extent.
void CameraStep(CharacterMotion& m) {
  m.scrollStepX = 0;
  m.scrollStepY = 0;
  const int32_t rx = stage.playerX + m.moveX - stage.viewX;
  const int32_t ry = stage.playerY + m.moveY - stage.viewY;
  if (rx < 5) m.scrollStepX = -1;
  if (ry < 5) m.scrollStepY = -1;
  if (rx > 10) m.scrollStepX = 1;
  if (ry > 10) m.scrollStepY = 1;
  if (stage.viewX + m.scrollStepX < 0 || stage.viewX + m.scrollStepX + 15 > stage.stageWidth) m.scrollStepX = 0;
  if (stage.viewY + m.scrollStepY < 0 || stage.viewY + m.scrollStepY + 15 > stage.stageHeight) m.scrollStepY = 0;
}

void AdvanceCharacter(CharacterMotion& m) {
  m.stepPixelX += m.speed * m.moveX;
  m.stepPixelY += m.speed * m.moveY;
  m.scrollPixelX += m.speed * m.scrollStepX;
  m.scrollPixelY += m.speed * m.scrollStepY;
  if (m.stepPixelX < 32 && m.stepPixelX > -32 && m.stepPixelY < 32 && m.stepPixelY > -32) return;
  m.moving = 0;
  stage.playerX += m.moveX;
  stage.playerY += m.moveY;
  stage.viewX += m.scrollStepX;
  stage.viewY += m.scrollStepY;
  m.stepPixelX = m.stepPixelY = 0;
  m.moveX = m.moveY = 0;
  m.scrollStepX = m.scrollStepY = 0;
  m.scrollPixelX = m.scrollPixelY = 0;
  progress.stepCount += 1;
  if (progress.stepCount > kMaxStepCount) progress.stepCount = kMaxStepCount - 1;
}

void AdaptSpeed(CharacterMotion& m, uint32_t average, int32_t scroll) {
  if (scroll == 0) {
    if (average < 143) m.speed = 16;
    if (average < 67) m.speed = 8;
    if (average < 34) m.speed = 4;
    if (average < 17) m.speed = 2;
  } else if (scroll >= 1 && scroll <= 6) {
    m.speed = 4 * scroll;
  }
}

// The pause menu's code as the attempt's result; 0 and 5 continue.
int32_t PauseResult(int32_t code) {
  switch (code) {
    case 1: return kPlayRetry;
    case 2: return kPlayPreviousStage;
    case 3: return kPlayNextStage;
    case 4: return kPlaySuspend;
    case 6: return kPlayToTitle;
    default: return 1000;  // continue
  }
}

}  // namespace

int32_t PlayStage() {
  PlayServices& ps = playServices;
  CharacterMotion& m = *ps.motion;
  ps.waitFrames(1, 1, 1);
  ps.readKey(1);

  m.moving = 0;
  m.stepPixelX = m.stepPixelY = 0;
  m.scrollStepX = m.scrollStepY = 0;
  m.scrollPixelX = m.scrollPixelY = 0;
  m.facing = 0;
  m.walkPhase = 0;
  m.moveX = m.moveY = 0;
  m.speed = ps.startSpeed;
  uint32_t ring[kRingSize] = {};
  int32_t ringIndex = 0;
  int32_t ringFilled = 0;
  int32_t skipSample = 0;
  StartConveyors(stage);

  uint32_t frameStamp = 0;
  int32_t result = kPlayCleared;
  for (;;) {
    ps.elapsedSince(frameStamp, 0);
    if (m.moving == 1 || ringFilled == 0) {
      ps.readKey(1);  // a key pressed during a step is dropped
    } else {
      if (StageCleared(stage)) {
        result = kPlayCleared;
        break;
      }
      const bool blocksMoving = stage.moverCount > 0 || stage.flyerCount > 0;
      if (ps.readDirection(blocksMoving, &m.moveX, &m.moveY) == kDirectionStop) {
        result = kPlayStopped;
        break;
      }
      StartStep(m);
      if (m.moving == 1) {
        CharacterRules(stage, m);
        if (m.moving == 1) LeavingRules(stage, m);
        if (m.moving == 1) {
          m.walkPhase = (m.walkPhase + 1) % 4;
          stage.playerFrame = m.facing + m.walkPhase;
        }
        CameraStep(m);
      }
    }

    if (m.moving == 1) AdvanceCharacter(m);

    UpdateFlyers(stage, m);
    UpdateMovers(stage, m, &skipSample);
    for (int32_t i = 0; i < stage.moverCount; ++i) stage.movers[i].landed = 0;

    ps.drawMiniMap();
    stage.AnimateTiles(m.speed);
    ps.drawPlayFrame(m);

    // The work time of this frame, measured without moving the frame's stamp.
    uint32_t probe = frameStamp;
    const uint32_t work = ps.elapsedSince(probe, 0);
    if (skipSample == 0) {
      ring[ringIndex] = work;
      ringIndex = (ringIndex + 1) % kRingSize;
    }
    skipSample = 0;
    if (ringFilled == 0) {
      for (uint32_t& entry : ring) entry = work;
      ringFilled = 1;
    }
    uint64_t sum = 0;
    for (uint32_t entry : ring) sum += entry;
    const uint32_t average = static_cast<uint32_t>(sum / kRingSize);

    if (m.moving == 0 && ps.adaptSpeed) AdaptSpeed(m, average, ps.scrollSetting());

    progress.timeCount += static_cast<uint32_t>(HalfSpeed(m.speed));
    if (progress.timeCount > kMaxTimeCount) progress.timeCount = kMaxTimeCount - 1;

    if (ps.frameDone() != 0) {
      result = kPlayStopped;
      break;
    }

    if (ps.cancelPressed(1) != 0) {
      ps.setPlayState(2);
      const int32_t code = ps.pauseMenu();
      ps.readKey(1);
      stage.MarkAllForRedraw();
      ps.setPlayState(1);
      const int32_t r = PauseResult(code);
      if (r != 1000) {
        result = r;
        break;
      }
    }

    ps.pace(frameStamp, static_cast<uint32_t>(HalfSpeed(m.speed)));
  }
  ps.traceResult(result, progress.stepCount, progress.timeCount);
  return result;
}
