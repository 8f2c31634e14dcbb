#include "play/play_services.h"

namespace {

CharacterMotion inertMotion;

void NoLoadEffect(const char*, int32_t) {}
void NoPlayEffect(int32_t) {}
void NoDraw() {}
void NoDrawFrame(const CharacterMotion&) {}
void NoWait(uint32_t, int32_t, int32_t) {}
int32_t NoKey(int32_t) { return 0; }
int32_t NoDirection(bool, int32_t* dx, int32_t* dy) {
  *dx = 0;
  *dy = 0;
  return kDirectionHeld;
}
int32_t NoPause() { return 0; }
int32_t NoAction() { return 0; }
void NoPlayState(int32_t) {}
int32_t NoScroll() { return 0; }
uint32_t NoClock(uint32_t&, int32_t) { return 0; }
void NoPace(uint32_t, uint32_t) {}
int32_t NoFrameDone() { return 0; }
void NoTrace(int32_t, int32_t, uint32_t) {}
void NoTraceAction(int32_t, int32_t) {}

}  // namespace

PlayServices InertPlayServices() {
  PlayServices s;
  s.motion = &inertMotion;
  s.loadEffect = NoLoadEffect;
  s.playEffect = NoPlayEffect;
  s.drawMiniMap = NoDraw;
  s.drawPlayFrame = NoDrawFrame;
  s.drawWarpFrame = NoDrawFrame;
  s.waitFrames = NoWait;
  s.readKey = NoKey;
  s.cancelPressed = NoKey;
  s.readDirection = NoDirection;
  s.pauseMenu = NoPause;
  s.playAction = NoAction;
  s.setPlayState = NoPlayState;
  s.scrollSetting = NoScroll;
  s.elapsedSince = NoClock;
  s.pace = NoPace;
  s.frameDone = NoFrameDone;
  s.traceResult = NoTrace;
  s.traceAction = NoTraceAction;
  return s;
}

// Until the game plugs its devices in at start-up, play runs with nothing
// behind it.
thread_local PlayServices playServices = InertPlayServices();

void PlayRuleEffect(const char* name, int32_t slot) {
  playServices.loadEffect(name, slot);
  playServices.playEffect(slot);
}
