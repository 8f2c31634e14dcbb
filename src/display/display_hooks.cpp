#include "display/display_hooks.h"

#include <cstdlib>

namespace {

const int32_t kAlwaysActive = 1;

void DropKey(int32_t) {}
void DropActivate(bool) {}
void DropClose() {}
void NothingToRedraw() {}
void PlainExit(int code) { std::exit(code); }
void DropMouse(const PlatformEvent&) {}

}  // namespace

DisplayHooks displayHooks = {DropKey, DropActivate, DropClose, &kAlwaysActive, NothingToRedraw, PlainExit, DropMouse};
