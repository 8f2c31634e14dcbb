// The clipboard: SDL's with a window, the game's own without one (headless,
// the tests' scripts) or when SDL's refuses. In the browser the page's: a
// paste there hands its text over (PlatformTakePastedText), and what the game
// copies goes on the browser's clipboard too.
#include <SDL.h>

#include <string>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_page.h"
#endif

namespace {

std::string ownClipboard;  // main thread only, as every caller is

#ifdef __EMSCRIPTEN__
bool SystemClipboard() { return false; }
#else
bool SystemClipboard() { return !PlatformGetOptions().headless && SDL_WasInit(SDL_INIT_VIDEO) != 0; }
#endif

}  // namespace

std::string PlatformClipboardText() {
  if (SystemClipboard() && SDL_HasClipboardText() == SDL_TRUE) {
    char* text = SDL_GetClipboardText();
    if (text != nullptr) {
      std::string out = text;
      SDL_free(text);
      return out;
    }
  }
  return ownClipboard;
}

int PlatformSetClipboardText(const std::string& text) {
  ownClipboard = text;
  HarnessTrace("clipboard-set %zu", text.size());
#ifdef __EMSCRIPTEN__
  if (!PlatformGetOptions().headless) WebCopyText(text);
#endif
  if (!SystemClipboard()) return 1;
  return SDL_SetClipboardText(text.c_str()) == 0 ? 1 : 0;
}

void PlatformTakePastedText(const std::string& text) { ownClipboard = text; }
