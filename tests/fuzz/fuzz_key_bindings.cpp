// The key bindings of any settings text: read, written and read again, they
// are the same (a binding that does not survive a restart is lost); no key is
// held by two actions, and the menus always keep a way to move, confirm and
// cancel.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/settings.h"
#include "input/key_bindings.h"
#include "platform/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SettingsStore store;
  store.LoadText(std::string(reinterpret_cast<const char*>(data), size));
  KeyBindings read;
  std::vector<std::string> notes;
  ReadBindings(store, &read, &notes);
  for (int32_t a = 0; a < kActionCount; ++a) {
    if (a <= kActionCancel && read.Keys(a).empty()) std::abort();
    for (int32_t b = a + 1; b < kActionCount; ++b) {
      for (int32_t code : read.Keys(a))
        if (std::find(read.Keys(b).begin(), read.Keys(b).end(), code) != read.Keys(b).end()) std::abort();
      for (int32_t code : read.Buttons(a))
        if (std::find(read.Buttons(b).begin(), read.Buttons(b).end(), code) != read.Buttons(b).end()) std::abort();
    }
  }
  // Every action written anew (against bindings with nothing), then read.
  KeyBindings none;
  for (int32_t a = 0; a < kActionCount; ++a) {
    none.SetKeys(a, {});
    none.SetButtons(a, {});
  }
  SettingsStore written;
  WriteBindings(written, read, none);
  SettingsStore again;
  again.LoadText(written.Text());
  KeyBindings back;
  ReadBindings(again, &back, &notes);
  for (int32_t a = 0; a < kActionCount; ++a)
    if (back.Keys(a) != read.Keys(a) || back.Buttons(a) != read.Buttons(a)) std::abort();
  return 0;
}
