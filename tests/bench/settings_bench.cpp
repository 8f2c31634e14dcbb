// Reading and saving a settings file of many keys (a hand-grown file, or one
// that a tool filled): both must grow with the file's size, not its square.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/settings_store.h"

namespace {

std::string MakeFile(int64_t keys) {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("vatt-settings-bench-" + std::to_string(::getpid()) + "-" + std::to_string(keys) + ".ini"))
                         .string();
  std::ofstream out(path);
  out << "[System]\n";
  for (int64_t i = 0; i < keys; ++i) out << "key" << i << " = " << i << "\n";
  return path;
}

void BM_LoadSettings(benchmark::State& state) {
  const std::string path = MakeFile(state.range(0));
  for (auto _ : state) {
    SettingsStore store;
    benchmark::DoNotOptimize(store.Load(path));
  }
  state.SetComplexityN(state.range(0));
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadSettings)->RangeMultiplier(5)->Range(1600, 200000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SaveSettings(benchmark::State& state) {
  const std::string path = MakeFile(state.range(0));
  SettingsStore store;
  store.Load(path);
  int32_t v = 0;
  for (auto _ : state) {
    store.SetInt("System", "BGM_Vol", ++v % 8);
    store.SetInt("Play", "Undo", v % 2);
    benchmark::DoNotOptimize(store.Save());
  }
  state.SetComplexityN(state.range(0));
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveSettings)->RangeMultiplier(5)->Range(1600, 200000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
