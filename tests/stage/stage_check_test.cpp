// The stage checks: small stages that each show one mistake a stage maker
// makes, with the kinds found and the cells they point at; a sound stage and
// every shipped stage have none.
#include "stage/stage_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "stage/stage_text.h"

namespace {

// A stage that fails to compile is reported here, with its error and text, yet still handed back:
// a function with a return value can't use the ASSERT macros, so the caller goes on with whatever
// the record holds.
std::unique_ptr<Stage> Compile(const std::string& text) {
  auto s = std::make_unique<Stage>();
  std::string error;
  EXPECT_TRUE(CompileStageText(text, *s, &error)) << error << "\n" << text;
  return s;
}

// Keeps the order and any repeats, so comparing the result with a list also pins the order in
// which CheckStage reports, as in the case that expects the start outside before the open edge.
std::vector<int32_t> Kinds(const std::vector<StageProblem>& problems) {
  std::vector<int32_t> kinds;
  kinds.reserve(problems.size());
  for (const StageProblem& p : problems) kinds.push_back(p.kind);
  return kinds;
}

}  // namespace

TEST(StageCheckTest, EachMistakeIsFoundWithItsCells) {
  const struct {
    const char* what;
    const char* text;
    std::vector<int32_t> kinds;
    // Compared only when a problem names cells, so {} for a stage without problems is just a
    // filler. Which cell comes first depends on the kind: for "a warp into a wall" it is the
    // target (0, 0), for "a warp from beyond the extent" the entry (7, 1), and for too few blocks
    // the first goal or pit, not the block.
    StageCell cell;  // the first cell of the first problem
  } cases[] = {
      {"sound", "map\n#####\n#@$x#\n#####\nend\n", {}, {}},
      {"no goal, no pit", "map\n####\n#@$#\n####\nend\n", {kProblemNoGoal}, {}},
      {"start on a wall", "start 0 0\nmap\n#####\n#.$x#\n#####\nend\n", {kProblemStartBlocked}, {0, 0}},
      {"start on a block", "start 2 1\nmap\n######\n#.$$x#\n######\nend\n", {kProblemStartOnBlock}, {2, 1}},
      {"start outside the extent",
       "size 4 3\nstart 4 1\nmap\n#####\n#$x..\n#####\nend\n",
       {kProblemStartOutside, kProblemOpenEdge},
       {4, 1}},
      {"two goals, one block", "map\n######\n#@$xx#\n######\nend\n", {kProblemTooFewBlocks}, {3, 1}},
      {"a bomb cannot fill a pit", "map\n#####\n#@BO#\n#####\nend\n", {kProblemTooFewBlocks}, {3, 1}},
      {"a heavy block serves nothing", "map\n#####\n#@Hx#\n#####\nend\n", {kProblemTooFewBlocks}, {3, 1}},
      {"a filler block fills a pit", "map\n#####\n#@&O#\n#####\nend\n", {}, {}},
      {"a covered goal needs nothing", "map\n####\n#@*#\n####\nend\n", {}, {}},
      {"a spoiled pit", "map\n######\n#@$x[109]#\n######\nend\n", {kProblemSpoiledPit}, {4, 1}},
      {"a warp into a wall", "warp 2 1 0 0\nmap\n######\n#@.$x#\n######\nend\n", {kProblemWarpIntoWall}, {0, 0}},
      {"a warp from beyond the extent",
       "size 6 3\nwarp 7 1 2 1\nmap\n######\n#@.$x#\n######\nend\n",
       {kProblemWarpOutside},
       {7, 1}},
      {"a warp to itself", "warp 2 1 2 1\nmap\n######\n#@.$x#\n######\nend\n", {kProblemWarpToItself}, {2, 1}},
      {"a second warp from a cell",
       "warp 2 1 3 1\nwarp 2 1 4 1\nmap\n#######\n#@...$x#\n#######\nend\n",
       {kProblemWarpSameEntry},
       {2, 1}},
      {"an open edge", "size 4 3\nmap\n######\n#@$x..\n######\nend\n", {kProblemOpenEdge}, {3, 1}},
      {"a block nobody sees", "size 5 3\nmap\n#######\n#@$x#$.\n#######\nend\n", {kProblemOutsideExtent}, {5, 1}},
  };
  for (const auto& c : cases) {
    const auto s = Compile(c.text);
    const std::vector<StageProblem> problems = CheckStage(*s);
    EXPECT_EQ(Kinds(problems), c.kinds) << c.what;
    // EXPECT_EQ above doesn't stop the test, so the list may be empty even where a kind was
    // expected; indexing it needs this check.
    if (!problems.empty() && !problems[0].cells.empty()) {
      EXPECT_EQ(problems[0].cells[0], c.cell) << c.what;
    }
    for (const StageProblem& p : problems) EXPECT_FALSE(DescribeProblem(p).empty()) << c.what;
  }
}

TEST(StageCheckTest, NoStartAndTheCountsOfTooFewBlocks) {
  // One block against two goals and a pit: need is 2 + 1 = 3 and have is 1, and the three cells
  // are those of the goals and the pit.
  const auto s = Compile("map\n#######\n#@$xxO#\n#######\nend\n");
  // The text has to hold a start to compile at all, so the missing start is told to the check by
  // the false argument.
  const std::vector<StageProblem> problems = CheckStage(*s, false);
  // Has to be an ASSERT, since the lines below read problems[1].
  ASSERT_EQ(Kinds(problems), (std::vector<int32_t>{kProblemNoStart, kProblemTooFewBlocks}));
  EXPECT_EQ(problems[1].need, 3);
  EXPECT_EQ(problems[1].have, 1);
  EXPECT_EQ(problems[1].cells.size(), 3u);
  EXPECT_EQ(DescribeProblem(problems[1]), "3 goals and pits need a block each, but the blocks there can serve only 1");
}

TEST(StageCheckTest, ShippedStagesHaveNoProblems) {
  for (int n = 0; n <= 99; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/assets/stages/stage%03d.txt", VATT_SOURCE_DIR, n);
    std::ifstream in(name);
    // Numbers without a file are passed over rather than ending the loop, so a gap doesn't hide
    // the stages after it.
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    const auto s = Compile(text.str());
    // ADD_FAILURE lets the loop go on, so one run lists every problem of every stage found.
    for (const StageProblem& p : CheckStage(*s)) ADD_FAILURE() << name << ": " << DescribeProblem(p);
  }
}
