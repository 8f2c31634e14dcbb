#include "sound/sound_services.h"

#include <cstdio>

#include "loader/data_file_loader.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "system/file_read.h"

std::atomic<uint32_t> gSoundDataFileReads{0};

static int ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::FILE* f = OpenRegularFileStream(path);
  if (f == nullptr) return 0;
  bytes->clear();
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok ? 1 : 0;
}

int UseSoundDataFile(const std::string& name, const std::function<void(const std::string&)>& use) {
  gSoundDataFileReads.fetch_add(1);
  DataFileLoader loader;
  std::string path = loader.Load(name);
  if (path.empty()) return 0;
  use(path);
  return 1;
}

int ReadSoundDataFile(const std::string& name, std::vector<uint8_t>* bytes) {
  int ok = 0;
  UseSoundDataFile(name, [&](const std::string& path) { ok = ReadWholeFile(path, bytes); });
  return ok;
}

AudioOutputOptions SoundOutputOptions() {
  AudioOutputOptions options;
  options.headless = PlatformGetOptions().headless;
  options.virtualClock = PlatformGetOptions().virtualClock;
  options.capturePath = HarnessGetOptions().audioCapturePath;
  return options;
}

void SoundTrace(const char* what, const std::string& name) { HarnessTrace("%s %s", what, name.c_str()); }
