#include "system/player_notice.h"

namespace {

// Main thread only, like every caller.
void (*noticeHook)(const std::string&) = nullptr;
bool shown[kNoticeKindCount] = {};

}  // namespace

int TellPlayer(int32_t kind, const std::string& textUtf8) {
  if (kind < 0 || kind >= kNoticeKindCount || shown[kind] || noticeHook == nullptr) return 0;
  shown[kind] = true;
  noticeHook(textUtf8);
  return 1;
}

void SetPlayerNoticeHook(void (*hook)(const std::string&)) { noticeHook = hook; }

void ResetPlayerNotices() {
  for (bool& s : shown) s = false;
}
