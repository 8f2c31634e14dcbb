#include "app/page_texts.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "input/key_bindings.h"
#include "platform/platform.h"
#include "system/player_notice.h"
#include "text/text_catalogue.h"

void TellIfSavesInMemory() {
  if (PlatformSavesKept()) return;
  std::fprintf(stderr, "vatterbine: the saves cannot be kept; progress is kept in memory only\n");
  TellPlayer(kNoticeSavesInMemory, Text("message.saves_in_memory"));
}

void UpdatePageTexts() {
  PlatformSetSoundNote(Text("page.sound_note"));
  // Undo, Restart, Hint and the pause menu (Cancel opens it in play).
  constexpr int32_t kActions[4] = {kActionUndo, kActionRestart, kActionHint, kActionCancel};
  const char* const kLabels[4] = {"page.strip_undo", "page.strip_restart", "page.strip_hint", "page.strip_menu"};
  int32_t keys[4];
  std::string labels[4];
  for (int32_t i = 0; i < 4; ++i) {
    const std::vector<int32_t>& bound = gKeyBindings.Keys(kActions[i]);
    keys[i] = bound.empty() ? 0 : bound.front();
    labels[i] = Text(kLabels[i]);
  }
  PlatformSetTouchStrip(keys, labels);
}
