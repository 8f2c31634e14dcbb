// The settings reader over any text: read, the game's values written back,
// read again: every value read the first time (other than those written) is
// read the same the second time, the written ones read as written, and every
// line the reader did not understand is still in the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace {

struct Key {
  const char* section;
  const char* key;
};
const Key kWritten[] = {{"system", "sasamimode"}, {"system", "scroll"}, {"System", "BGM_Vol"}, {"Play", "Undo"}};
const Key kRead[] = {
    {"System", "Clear"}, {"System", "map"}, {"System", "maxstage"}, {"System", "SaveDir"}, {"system", "sasamiinter"},
    {"a", "b"},          {"", ""}};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // A last line's own CR turns into a line end once a line follows it.
    while (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    at = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  SettingsStore store;
  store.LoadText(text);
  if (store.Text() != text) std::abort();  // read and written back unchanged
  std::vector<std::string> before;
  for (const Key& k : kRead) before.push_back(store.GetString(k.section, k.key, "\x01unset"));
  const std::vector<int> unread = store.UnreadLines();
  const std::vector<std::string> lines = Lines(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
  int32_t value = static_cast<int32_t>(size) - 100;
  for (const Key& k : kWritten) store.SetInt(k.section, k.key, value++);
  store.SetString("System", "Language", text.substr(0, 8));
  const std::string written = store.Text();
  SettingsStore again;
  again.LoadText(written);
  value = static_cast<int32_t>(size) - 100;
  for (const Key& k : kWritten)
    if (again.GetInt(k.section, k.key, INT32_MIN) != value++) std::abort();
  for (size_t i = 0; i < std::size(kRead); ++i)
    if (again.GetString(kRead[i].section, kRead[i].key, "\x01unset") != before[i]) std::abort();
  // Every line not understood is kept, word for word.
  const std::vector<std::string> after =
      Lines(written.compare(0, 3, "\xEF\xBB\xBF") == 0 ? written.substr(3) : written);
  size_t found = 0;
  for (int n : unread) {
    const std::string& line = lines[static_cast<size_t>(n - 1)];
    while (found < after.size() && after[found] != line) ++found;
    if (found == after.size()) std::abort();
    ++found;
  }
  return 0;
}
