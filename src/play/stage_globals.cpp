#include <cstring>

#include "play/stage.h"

Stage stage;
Progress progress;

void Stage::MarkAllForRedraw() {
  std::memset(drawnGround, 255, sizeof drawnGround);
  std::memset(drawnObjects, 255, sizeof drawnObjects);
  std::memset(drawnExtra, 255, sizeof drawnExtra);
}
