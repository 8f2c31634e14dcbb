/*
 * Reads each stage file whole, gathers the distinct ground and object codes of its first two
 * layers, and tests them against a table of kinds. A per-kind list of file names builds up across
 * the files, and its length decides at the end whether the kind is covered. The first file that
 * can't be read or fails a size check ends the run with an error, so the per-kind report appears
 * only once all files have passed.
 */
#include "stage_coverage.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

namespace {

constexpr size_t kLayer = 4096;
// A kind a player meets only once is not learnt; every kind appears at least
// this often.
constexpr size_t kMinStages = 2;
// The layers take 3 * 4096 = 12288 bytes, which leaves 12 for the rest.
constexpr size_t kFixedBytes = 12300;  // three layers, the warp count and the tail

struct Kind {
  const char* name;
  bool object;  // false: a ground code range
  // Both ends are inclusive, and one code from the range is enough: a stage with only code 25 has
  // the pit, 22 to 29.
  int first, last;
};

// Every kind of ground and object a stage can start with.
const Kind kKinds[] = {
    {"floor", false, 0, 0},
    {"wall", false, 1, 1},
    {"one-way up", false, 3, 3},
    {"one-way right", false, 4, 4},
    {"one-way down", false, 5, 5},
    {"one-way left", false, 6, 6},
    {"ice", false, 7, 9},
    {"cracked ice", false, 10, 12},
    {"hole", false, 21, 21},
    {"pit", false, 22, 29},
    {"goal", false, 30, 37},
    {"jump pad", false, 39, 39},
    {"jump pad (animating)", false, 40, 43},
    {"conveyor up", false, 44, 51},
    {"conveyor right", false, 52, 59},
    {"conveyor down", false, 60, 67},
    {"conveyor left", false, 68, 75},
    {"crumbling bridge 77", false, 77, 77},
    {"crumbling bridge 80", false, 80, 80},
    {"magnet wall", false, 81, 81},
    {"rubber wall", false, 82, 82},
    {"block barrier", false, 83, 83},
    {"sunk magnet", false, 97, 97},
    {"block", true, 1, 1},
    {"arrow block up", true, 3, 3},
    {"arrow block right", true, 4, 4},
    {"arrow block down", true, 5, 5},
    {"arrow block left", true, 6, 6},
    {"bomb block", true, 7, 7},
    {"heavy block", true, 10, 10},
    {"magnet block", true, 11, 11},
};

std::string Join(const std::set<int>& s) {
  std::string out;
  for (int v : s) {
    if (!out.empty()) out += ' ';
    out += std::to_string(v);
  }
  return out;
}

std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int CheckStageCoverage(const std::vector<std::string>& files, std::string& error) {
  if (files.empty()) {
    error = "coverage needs at least one stage file";
    return 0;
  }
  const size_t kindCount = std::size(kKinds);
  std::vector<std::vector<std::string>> where(kindCount);
  size_t warpStages = 0;
  for (const std::string& path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "cannot read " + path;
      return 0;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < kFixedBytes) {
      error = path + ": " + std::to_string(data.size()) + " bytes, a stage file has at least 12300";
      return 0;
    }
    // The count is the second byte after the layers, index 12289, which the size check above keeps
    // in bounds.
    const size_t warps = data[3 * kLayer + 1];
    // Each warp adds 4 bytes to the minimum size, so 3 warps need 12312 bytes.
    if (warps > 64 || data.size() < kFixedBytes + 4 * warps) {
      error = path + ": damaged warp list";
      return 0;
    }
    std::set<int> ground, objects;
    for (size_t i = 0; i < kLayer; ++i) {
      ground.insert(data[i]);
      // Object code 0 means an empty cell and is skipped, while ground code 0 is the floor and
      // counts.
      if (data[kLayer + i]) objects.insert(data[kLayer + i]);
    }
    const std::string name = BaseName(path);
    std::printf("%s: ground %s; objects %s; warps %zu\n", name.c_str(), Join(ground).c_str(), Join(objects).c_str(),
                warps);
    if (warps > 0) ++warpStages;
    for (size_t k = 0; k < kindCount; ++k) {
      const std::set<int>& codes = kKinds[k].object ? objects : ground;
      // Finds the smallest code not below the range's start; the kind is present if that code is
      // also within its end. For ice, 7 to 9, the codes {0, 8, 30} give 8, a match, but {0, 12}
      // give 12, which is past 9.
      auto it = codes.lower_bound(kKinds[k].first);
      if (it != codes.end() && *it <= kKinds[k].last) where[k].push_back(name);
    }
  }
  std::string missing;
  for (size_t k = 0; k < kindCount; ++k) {
    std::string list;
    for (const std::string& n : where[k]) list += " " + n;
    std::printf("%-22s%s\n", kKinds[k].name, list.empty() ? " (none)" : list.c_str());
    if (where[k].size() < kMinStages) missing += std::string(missing.empty() ? "" : ", ") + kKinds[k].name;
  }
  std::printf("%-22s %zu stages\n", "warps", warpStages);
  // Warps have no code in the table, so they are counted apart, once per stage however many it
  // holds.
  if (warpStages < kMinStages) missing += std::string(missing.empty() ? "" : ", ") + "warps";
  if (!missing.empty()) {
    error = "kinds used by fewer than two stages: " + missing;
    return 0;
  }
  std::printf("every kind is in at least two stages (%zu kinds and warps)\n", kindCount);
  return 1;
}
