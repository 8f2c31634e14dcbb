#include <cstring>

#include "play/stage.h"

Stage stage;
Progress progress;

void Stage::MarkAllForRedraw() {
  std::memset(drawnGround, kRedrawMarker, sizeof drawnGround);
  std::memset(drawnObjects, kRedrawMarker, sizeof drawnObjects);
  std::memset(drawnExtra, kRedrawMarker, sizeof drawnExtra);
}
