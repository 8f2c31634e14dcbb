// A line of play back as move letters: every shipped solution, played, logged
// and turned into letters again, gives letters that play the same (the same
// steps, the same time, the same stage at the end), with a '.' only where the
// line waited for the blocks to come to rest.
#include "play/line_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../test_records.h"
#include "play/line_runner.h"
#include "play/play_simulator.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The letters of a solution file ('#' starts a comment).
std::string Letters(const std::string& text) {
  std::string moves;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    line = line.substr(0, line.find('#'));
    for (char c : line)
      if (c == 'U' || c == 'D' || c == 'L' || c == 'R' || c == '.') moves += c;
  }
  return moves;
}

std::string WithoutDots(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
  return s;
}

}  // namespace

TEST(LineMovesTest, ShippedSolutionsComeBackAsLettersThatPlayTheSame) {
  int checked = 0;
  for (int n = 0; n <= 99; ++n) {
    char base[64];
    std::snprintf(base, sizeof base, "%s/assets/stages/stage%03d", VATT_SOURCE_DIR, n);
    const std::string text = Slurp(std::string(base) + ".txt");
    const std::string moves = Letters(Slurp(std::string(base) + ".sol"));
    if (text.empty() || moves.empty()) continue;
    SCOPED_TRACE(base);
    auto compiled = std::make_unique<Stage>();
    std::string error;
    ASSERT_TRUE(CompileStageText(text, *compiled, &error)) << error;
    const std::vector<uint8_t> file = WriteStageFile(*compiled);
    auto loaded = std::make_unique<Stage>();
    ASSERT_TRUE(ParseStageFile(file.data(), file.size(), *loaded, &error)) << error;

    std::vector<LineEntry> line;
    const SimulationResult played = SimulateStage(*loaded, moves, 4, &line);
    ASSERT_EQ(played.cleared, 1);
    const std::vector<uint8_t> end = WriteStageFile(stage);

    auto start = std::make_unique<Stage>(*loaded);
    PrepareStageStart(*start, 0);
    const std::string letters = MovesOfLine(*start, 0, 4, line);
    EXPECT_EQ(WithoutDots(letters), WithoutDots(moves));
    const SimulationResult again = SimulateStage(*loaded, letters, 4);
    EXPECT_EQ(again.cleared, 1);
    EXPECT_EQ(again.steps, played.steps);
    EXPECT_EQ(again.time, played.time);
    EXPECT_EQ(WriteStageFile(stage), end);
    ++checked;
  }
  EXPECT_GT(checked, 5);
}
