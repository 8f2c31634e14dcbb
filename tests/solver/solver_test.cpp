// The solver against lines worked out by hand, against stages that cannot be
// cleared, and on random small rooms against a breadth-first search over move
// strings done the slow way: every string played from the stage's start by
// the game's own play loop.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>

#include "play/line_runner.h"
#include "play/move_queue.h"
#include "play/play_simulator.h"
#include "play/play_stage.h"
#include "play/stage.h"
#include "solver/hint_search.h"
#include "solver/solver.h"
#include "stage/stage_text.h"

namespace {

std::unique_ptr<Stage> Compile(const std::string& text) {
  auto s = std::make_unique<Stage>();
  std::string error;
  EXPECT_EQ(CompileStageText(text, *s, &error), 1) << error;
  return s;
}

SolveResult SolveText(const std::string& text, SolveOptions options = {}) {
  const std::unique_ptr<Stage> s = Compile(text);
  SolveResult r;
  Solve(*s, options, &r);
  return r;
}

struct KnownCase {
  const char* name;
  const char* text;
  int32_t steps;
};

// Each stage's fewest steps, by hand.
const KnownCase kKnown[] = {
    {"plain push", "map\n######\n#@$.x#\n######\nend\n", 2},
    // The block slides over the ice and stops on the goal.
    {"ice", "map\n########\n#@$~~~x#\n########\nend\n", 1},
    // Pushed at the rubber it comes back the way it came, past the cell the
    // character pushed from once the character has stepped out of the lane.
    {"bounce", "define b 7 1\nmap\n#########\n#.@.#####\n#x~b~~~R#\n#...#####\n#########\nend\n", 3},
    // The belts carry it onto the goal.
    {"conveyor", "map\n#######\n#@$66x#\n#######\nend\n", 1},
    // The warp sets it down on the goal beyond the wall.
    {"warp", "warp 3 1 5 1\nmap\n#########\n#@$.#x..#\n#########\nend\n", 1},
    // The jump pad throws it two cells on, onto the goal.
    {"jump", "map\n#######\n#@$j.x#\n#######\nend\n", 1},
    // The first push breaks the bomb; once it has gone the second slides the
    // block home.
    {"bomb", "define c 7 7\nmap\n########\n#@$~c~x#\n########\nend\n", 2},
    // Down through the one-way floor, round and push the block up.
    {"one-way", "map\n#####\n#@.x#\n#v#$#\n#...#\n#####\nend\n", 5},
    {"already cleared", "map\n#####\n#@*.#\n#####\nend\n", 0},
};

TEST(SolverTest, FindsTheFewestStepsOfStagesSolvedByHand) {
  for (const KnownCase& c : kKnown) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<Stage> s = Compile(c.text);
    SolveResult r;
    ASSERT_EQ(Solve(*s, SolveOptions{}, &r), kSolveSolved) << r.message;
    EXPECT_EQ(r.steps, c.steps) << r.moves;
    EXPECT_TRUE(r.optimal);
    // The line clears the stage in that many steps in the game's own loop.
    const SimulationResult check = SimulateStage(*s, r.moves, 4);
    EXPECT_EQ(check.cleared, 1) << r.moves;
    EXPECT_EQ(check.steps, c.steps) << r.moves;
  }
}

TEST(SolverTest, ProvesSmallStagesUnsolvable) {
  const char* kUnsolvable[] = {
      // A goal and no block.
      "map\n#####\n#@.x#\n#####\nend\n",
      // A block locked in a corner.
      "map\n#####\n#$..#\n#.@x#\n#####\nend\n",
      // The only block for the pit is heavy: it would spoil it.
      "map\n######\n#@H.O#\n######\nend\n",
      // The second block stops the first; neither can reach the goal.
      "map\n######\n#@$$x#\n######\nend\n",
  };
  for (const char* text : kUnsolvable) {
    SCOPED_TRACE(text);
    const SolveResult r = SolveText(text);
    EXPECT_EQ(r.code, kSolveUnsolvable);
  }
}

TEST(SolverTest, LimitsEndTheSearchAndAreNamed) {
  // Far more states than the limit allows.
  std::string text = "map\n##########\n";
  for (int row = 0; row < 6; ++row) text += row == 0 ? "#@.$..$..#\n" : "#.$.$x.x.#\n";
  text += "##########\nend\n";
  SolveOptions options;
  options.maxStates = 5;
  const SolveResult r = SolveText(text, options);
  EXPECT_EQ(r.code, kSolveGaveUp);
  EXPECT_EQ(r.limit, "--max-states");

  std::atomic<bool> cancel{true};
  SolveOptions cancelled;
  cancelled.cancel = &cancel;
  EXPECT_EQ(SolveText(text, cancelled).code, kSolveCancelled);
}

TEST(SolverTest, ProvesPlainDeadlocksUnsolvableAtOnce) {
  // Plain rooms whose deadlock one pruning sees at the start: the search
  // ends at once, and the pruning is counted.
  struct DeadRoom {
    const char* name;
    const char* text;
    int64_t SolveResult::*counter;
  };
  const DeadRoom kRooms[] = {
      // Four blocks in a square hold each other on both axes.
      {"freeze", "map\n#########\n#@......#\n#..$$...#\n#..$$...#\n#...xxxx#\n#########\nend\n",
       &SolveResult::prunedFreeze},
      // Two blocks side by side along a wall hold each other, off the goals
      // of their row.
      {"freeze by a wall", "map\n########\n#x$$..x#\n#@.....#\n#......#\n########\nend\n", &SolveResult::prunedFreeze},
      // The two blocks of the top row can only ever reach the goal there:
      // three goals, but the third block alone for the other two.
      {"bipartite", "map\n##########\n#x.$..$..#\n#........#\n#..@$.x.x#\n#........#\n##########\nend\n",
       &SolveResult::prunedBipartite},
      // The cell right of the top block is closed in by two blocks and the
      // walls: neither can be pushed into it without dying in its corner,
      // nor away from it, and every block is needed.
      {"corral", "map\n########\n#..x.$.#\n#....x$#\n#..@...#\n##$....#\n#.....x#\n########\nend\n",
       &SolveResult::prunedCorral},
      // A block in a corner, none to spare.
      {"dead cell", "map\n#######\n#$...x#\n#..@.x#\n#..$..#\n#######\nend\n", &SolveResult::prunedDeadCells},
  };
  for (const DeadRoom& room : kRooms) {
    SCOPED_TRACE(room.name);
    const SolveResult r = SolveText(room.text);
    EXPECT_EQ(r.code, kSolveUnsolvable);
    EXPECT_LE(r.states, 2);
    EXPECT_GT(r.*room.counter, 0);
  }
  // A block pushed against another along a wall freezes both: the search
  // never goes on from there, and still finds the fewest steps.
  const SolveResult r = SolveText("map\n########\n#@.....#\n#.$$...#\n#.#....#\n#...xx.#\n########\nend\n");
  ASSERT_EQ(r.code, kSolveSolved);
  EXPECT_EQ(r.steps, 24);
  EXPECT_GT(r.prunedFreeze, 0);
}

TEST(SolverTest, QuickLinesFillGoalRoomsInOrder) {
  // Four goals in a room behind one entrance: each block pushed onto the
  // entrance goes on to the goal that is next in the room's order.
  const char* kRoom =
      "map\n##########\n#@.......#\n#..$.$.$.#\n#...$....#\n####.#####\n###....###\n###.xx.###\n"
      "###.xx.###\n###....###\n##########\nend\n";
  SolveOptions quick;
  quick.any = true;
  const SolveResult macro = SolveText(kRoom, quick);
  quick.noMacros = true;
  const SolveResult single = SolveText(kRoom, quick);
  ASSERT_EQ(macro.code, kSolveSolved) << macro.message;
  ASSERT_EQ(single.code, kSolveSolved) << single.message;
  EXPECT_LT(macro.states, single.states);
  const std::unique_ptr<Stage> s = Compile(kRoom);
  EXPECT_EQ(SimulateStage(*s, macro.moves, 4).cleared, 1) << macro.moves;
}

TEST(SolverTest, QuickLinesPushThroughTunnels) {
  // Down a passage one cell wide the block goes to the goal in one move:
  // fewer states than push by push, the same line.
  const char* kTunnel = "map\n###########\n#@$......x#\n###########\nend\n";
  SolveOptions quick;
  quick.any = true;
  const SolveResult macro = SolveText(kTunnel, quick);
  quick.noMacros = true;
  const SolveResult single = SolveText(kTunnel, quick);
  ASSERT_EQ(macro.code, kSolveSolved) << macro.message;
  ASSERT_EQ(single.code, kSolveSolved) << single.message;
  EXPECT_FALSE(macro.optimal);
  EXPECT_EQ(macro.steps, 7);
  EXPECT_EQ(macro.moves, single.moves);
  EXPECT_LT(macro.states, single.states);
  // A tunnel that leads the block past where it must turn: nothing clears,
  // and a quick search says so only after searching without tunnels.
  quick.noMacros = false;
  EXPECT_EQ(SolveText("map\n#########\n#@$.....#\n#######x#\n#########\nend\n", quick).code, kSolveUnsolvable);
}

TEST(SolverTest, ReusedAssignmentsBoundAsWholeOnes) {
  // The bound of a child made by changing one column of its parent's
  // assignment is the whole assignment's: the very same search.
  std::string many = "map\n";
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const bool edge = x == 0 || y == 0 || x == 23 || y == 23;
      char c = edge ? '#' : '.';
      if (!edge && x >= 3 && x <= 20 && y >= 3 && y <= 20 && x % 3 == 0 && y % 3 == 0) c = '$';
      if (!edge && x >= 2 && x <= 21 && y >= 2 && y <= 21 && x % 3 == 1 && y % 3 == 1) c = 'x';
      if (x == 1 && y == 1) c = '@';
      many += c;
    }
    many += "\n";
  }
  many += "end\n";
  const char* kRooms[] = {
      "map\n##########\n#@.......#\n#.*.*.*..#\n#........#\n#..$.$.$.#\n#.x..x.x.#\n##########\nend\n",
      many.c_str(),
  };
  for (const char* text : kRooms) {
    SCOPED_TRACE(text);
    SolveOptions options;
    options.maxStates = 300;
    const SolveResult reused = SolveText(text, options);
    options.noReuse = true;
    const SolveResult whole = SolveText(text, options);
    EXPECT_EQ(reused.code, whole.code);
    EXPECT_EQ(reused.states, whole.states);
    EXPECT_EQ(reused.storedStates, whole.storedStates);
    EXPECT_EQ(reused.moves, whole.moves);
    EXPECT_EQ(reused.prunedDeadCells + reused.prunedFreeze + reused.prunedBipartite,
              whole.prunedDeadCells + whole.prunedFreeze + whole.prunedBipartite);
  }
}

TEST(SolverTest, FindsTheFewestPushes) {
  // Against the fewest steps: never more pushes, never fewer steps, and
  // (walks costing nothing) never more states.
  const char* kRooms[] = {
      "map\n#######\n#@$.x.#\n#..$..#\n#..x..#\n#######\nend\n",
      "map\n############\n#@.........#\n#..$..$..$.#\n#..........#\n####v##^####\n#..........#\n"
      "#..x..x..x.#\n#..........#\n############\nend\n",
  };
  for (const char* text : kRooms) {
    SCOPED_TRACE(text);
    const SolveResult steps = SolveText(text);
    SolveOptions options;
    options.pushes = true;
    const SolveResult pushes = SolveText(text, options);
    ASSERT_EQ(steps.code, kSolveSolved);
    ASSERT_EQ(pushes.code, kSolveSolved) << pushes.message;
    EXPECT_TRUE(pushes.optimal);
    EXPECT_LE(pushes.pushes, steps.pushes);
    EXPECT_GE(pushes.steps, steps.steps);
    EXPECT_LE(pushes.states, steps.states);
    const std::unique_ptr<Stage> s = Compile(text);
    const SimulationResult check = SimulateStage(*s, pushes.moves, 4);
    EXPECT_EQ(check.cleared, 1);
    EXPECT_EQ(check.steps, pushes.steps);
  }
}

TEST(SolverTest, PiCorralsKeepTheFewestPushes) {
  // Rooms where a corral has to be opened first: only the pushes into it
  // are tried, and the fewest pushes stay the same.
  const char* kRooms[] = {
      "map\n############\n#....$.x..x#\n#.$...##.*.#\n#...$..#.#.#\n"
      "#x...#....##\n#..#.#..#..#\n##x..x..$..#\n#..@.......#\n"
      "#.#$##.#.###\n#.....#....#\n#.#........#\n############\n"
      "end\n",
      "map\n##########\n#..#.###.#\n#.$.xxx..#\n#.$.$..$.#\n"
      "#x#...x..#\n#....#.$.#\n#...#.#..#\n##..$@#..#\n"
      "#.x..##..#\n#..#.....#\n#*.*##...#\n##########\n"
      "end\n",
      "map\n###########\n#...#@$x#.#\n#$.$.$.x..#\n#..#..x.$.#\n"
      "#x..x..#..#\n##......#.#\n#.........#\n#.......*.#\n"
      "#*#.......#\n###########\nend\n",
  };
  int64_t without = 0, with = 0;
  for (const char* text : kRooms) {
    SCOPED_TRACE(text);
    SolveOptions options;
    options.pushes = true;
    const SolveResult pi = SolveText(text, options);
    options.noMacros = true;
    const SolveResult all = SolveText(text, options);
    ASSERT_EQ(pi.code, kSolveSolved) << pi.message;
    ASSERT_EQ(all.code, kSolveSolved) << all.message;
    EXPECT_TRUE(pi.optimal);
    EXPECT_EQ(pi.pushes, all.pushes);
    with += pi.states;
    without += all.states;
  }
  EXPECT_LT(with, without);
}

TEST(SolverTest, QuickLinesAndFewestPushesKeepTheCellBehindOneWayFloors) {
  // Up through the one-way floor the character reaches the room above, and
  // from there never comes back: the room's cells stand for none of the
  // character's own (the ice keeps the stage from being a plain one).
  const char* kStages[] = {
      "map\n#######\n#.....#\n#^#####\n#@$.x~#\n#######\nend\n",
      "map\n#######\n#.....#\n#^#####\n#@$.x.#\n#######\nend\n",
  };
  for (const char* text : kStages) {
    for (const bool pushes : {false, true}) {
      SCOPED_TRACE(std::string(text) + (pushes ? " --pushes" : " --any"));
      SolveOptions options;
      options.any = !pushes;
      options.pushes = pushes;
      const SolveResult r = SolveText(text, options);
      ASSERT_EQ(r.code, kSolveSolved) << r.message;
      EXPECT_EQ(r.pushes, 2);
    }
  }
}

TEST(SolverTest, QuickLinesAndFewestPushesWaitForTheArrows) {
  // On a stage whose arrow blocks turn with time, where the character stands
  // decides when a push comes and so where an arrow block goes: a quick line
  // and the fewest pushes keep the character's cell, and clear the stage.
  std::ifstream in(std::string(VATT_SOURCE_DIR) + "/assets/stages/stage010.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::unique_ptr<Stage> s = Compile(text.str());
  for (const bool pushes : {false, true}) {
    SCOPED_TRACE(pushes ? "--pushes" : "--any");
    SolveOptions options;
    options.any = !pushes;
    options.pushes = pushes;
    SolveResult r;
    ASSERT_EQ(Solve(*s, options, &r), kSolveSolved) << r.message;
    EXPECT_EQ(r.optimal, pushes);
    EXPECT_EQ(SimulateStage(*s, r.moves, 4).cleared, 1) << r.moves;
  }
}

TEST(SolverTest, GivesUpAtTheMemoryBudget) {
  std::string text = "map\n##################\n";
  for (int r = 0; r < 14; ++r) text += r % 3 == 1 ? "#.$.$.$.$.$.$.x.x#\n" : "#...............x#\n";
  text += "#@...............#\n##################\nend\n";
  SolveOptions options;
  options.maxMemory = 24 << 20;
  const SolveResult r = SolveText(text, options);
  EXPECT_EQ(r.code, kSolveGaveUp);
  EXPECT_EQ(r.limit, "--max-memory");
  EXPECT_GT(r.states, 0);
  EXPECT_LE(r.memoryBytes, options.maxMemory);
}

// The slow way: every move string is played through the game's own frame
// cycle, one letter after another (a line runner goes on from the point where
// the string's parent stopped), and strings are searched breadth-first over
// their steps (a refused letter or a '.' costs none). Two strings that stop
// at a direction read in the same state of the stage and the character are
// one.
uint8_t KindOfGround(uint8_t g) {
  const uint8_t firsts[] = {7, 10, 22, 30, 39, 44, 52, 60, 68};
  const uint8_t lasts[] = {9, 12, 29, 37, 43, 51, 59, 67, 75};
  for (size_t k = 0; k < sizeof firsts; ++k) {
    if (g >= firsts[k] && g <= lasts[k]) return firsts[k];
  }
  if (g == 80) return 77;
  if (g >= 90 && g <= 108 && g != 97) return 90;
  return g;
}

// The state at a direction read, over the room in the grid's top left corner
// (beyond it all is wall, where nothing lands). The animation phases of a
// ground (ice, goals, belts...) are alike to the rules, and the rooms hold no
// arrow block, so the time is left out.
constexpr int32_t kRoomCells = 8;
std::string KeyOf(const Stage& s) {
  std::string key;
  for (int32_t y = 0; y < kRoomCells; ++y) {
    for (int32_t x = 0; x < kRoomCells; ++x) {
      key.push_back(static_cast<char>(KindOfGround(s.groundTiles[CellIndex(x, y)])));
      key.push_back(static_cast<char>(s.objectTiles[CellIndex(x, y)]));
    }
  }
  key.append(reinterpret_cast<const char*>(s.movers), sizeof(Mover) * static_cast<size_t>(s.moverCount));
  key.append(reinterpret_cast<const char*>(s.flyers), sizeof(Flyer) * static_cast<size_t>(s.flyerCount));
  const int32_t extra[3] = {s.playerX, s.playerY, s.moverCount * 100 + s.flyerCount};
  key.append(reinterpret_cast<const char*>(extra), sizeof extra);
  return key;
}

// One letter from the direction read the runner stands at: 1 when the stage
// was cleared on the way, 0 when it stops at the next read, -1 when a wait
// never ends.
int32_t RunSlowLetter(LineRunner& runner, char letter, int32_t speed) {
  if (letter == '.') {
    for (int32_t frame = 0; runner.Now().moverCount > 0 || runner.Now().flyerCount > 0; ++frame) {
      if (frame > 4000) return -1;
      if (runner.Frame(kReadNothing, speed) == kPlayCleared) return 1;
    }
    return runner.ClearedNext() ? 1 : 0;
  }
  const uint8_t read = letter == 'U' ? kReadUp : letter == 'D' ? kReadDown : letter == 'L' ? kReadLeft : kReadRight;
  runner.Frame(read, speed);
  while (runner.Motion().moving == 1) runner.Frame(kNoRead, speed);
  return runner.ClearedNext() ? 1 : 0;
}

// Fewest steps, -1 when no string clears, -2 when the search was cut short.
int32_t SlowFewestSteps(const Stage& loaded, int32_t speed, size_t budget) {
  LineRunner runner;
  auto start = std::make_unique<Stage>(loaded);
  PrepareStageStart(*start, 0);
  runner.Start(*start, 0, speed);
  runner.Frame(kNoRead, speed);  // the first frame never reads
  if (runner.ClearedNext()) return 0;
  std::vector<std::unique_ptr<LinePoint>> points;
  std::unordered_map<std::string, int32_t> seen;
  std::deque<size_t> queue;
  points.push_back(std::make_unique<LinePoint>());
  runner.Save(points.back().get());
  seen[KeyOf(runner.Now())] = 0;
  queue.push_back(0);
  int32_t best = -1;
  while (!queue.empty()) {
    const size_t at = queue.front();
    queue.pop_front();
    const std::unique_ptr<LinePoint> point = std::move(points[at]);
    const int32_t cost = point->stepCount;
    if (best >= 0 && cost >= best) continue;
    for (const char letter : std::string("UDLR.")) {
      if (seen.size() > budget) return -2;
      runner.Continue(*point);
      const int32_t end = RunSlowLetter(runner, letter, speed);
      const int32_t steps = runner.Counts().stepCount;
      if (end == 1) {
        if (best < 0 || steps < best) best = steps;
        continue;
      }
      if (end < 0) continue;
      std::string key = KeyOf(runner.Now());
      auto it = seen.find(key);
      if (it != seen.end() && it->second <= steps) continue;
      seen[std::move(key)] = steps;
      points.push_back(std::make_unique<LinePoint>());
      runner.Save(points.back().get());
      if (steps == cost) {
        queue.push_front(points.size() - 1);
      } else {
        queue.push_back(points.size() - 1);
      }
    }
  }
  return best;
}

// Plays `prefix` from the stage's start through the game's own loop and
// leaves the runner's stage at the direction read after it; false when the
// prefix already cleared the stage.
bool PlayPrefix(LineRunner& runner, const Stage& loaded, const std::string& prefix, int32_t speed) {
  auto start = std::make_unique<Stage>(loaded);
  PrepareStageStart(*start, 0);
  runner.Start(*start, 0, speed);
  runner.Frame(kNoRead, speed);  // the first frame never reads
  if (runner.ClearedNext()) return false;
  for (const char c : prefix) {
    if (RunSlowLetter(runner, c, speed) != 0) return false;
  }
  return true;
}

TEST(SolverTest, GoesOnFromAStageInPlay) {
  // From every read along a fewest-steps line, blocks moving or not, the
  // rest of the line is the fewest from there, and the two together clear
  // the stage in the game's own loop.
  const char* kStages[] = {kKnown[1].text, kKnown[2].text, kKnown[3].text, kKnown[4].text,
                           kKnown[5].text, kKnown[6].text, kKnown[7].text};
  for (const char* text : kStages) {
    SCOPED_TRACE(text);
    const std::unique_ptr<Stage> s = Compile(text);
    SolveResult whole;
    ASSERT_EQ(Solve(*s, SolveOptions{}, &whole), kSolveSolved) << whole.message;
    EXPECT_EQ(whole.stepLetters.size(), static_cast<size_t>(whole.steps));
    for (size_t k = 0; k < whole.moves.size(); ++k) {
      const std::string prefix = whole.moves.substr(0, k);
      SCOPED_TRACE(prefix);
      LineRunner runner;
      if (!PlayPrefix(runner, *s, prefix, 4)) continue;
      const int32_t taken = runner.Counts().stepCount;
      const Stage now = runner.Now();
      SolveResult rest;
      ASSERT_EQ(SolveFromPlay(now, SolveOptions{}, &rest), kSolveSolved) << rest.message;
      EXPECT_EQ(rest.steps, whole.steps - taken) << rest.moves;
      EXPECT_TRUE(rest.optimal);
      const SimulationResult check = SimulateStage(*s, prefix + rest.moves, 4);
      EXPECT_EQ(check.cleared, 1) << rest.moves;
      EXPECT_EQ(check.steps, whole.steps) << rest.moves;
    }
  }
}

TEST(SolverTest, ProvesAStageInPlayLost) {
  // The block pushed into the corner: nothing clears from there.
  const std::unique_ptr<Stage> s = Compile("map\n######\n#@$.x#\n#....#\n######\nend\n");
  LineRunner runner;
  ASSERT_TRUE(PlayPrefix(runner, *s, "DRRUL", 4));
  const Stage now = runner.Now();
  SolveResult r;
  EXPECT_EQ(SolveFromPlay(now, SolveOptions{}, &r), kSolveUnsolvable);
}

// Hints run the solver on a thread of their own while the game plays on the
// main thread: the two must not share the stage or the play services.
int32_t WaitForHint(const HintSearch& hint, SolveResult* r) {
  int32_t state = hint.Poll(r);
  while (state == kHintRunning) {
    std::this_thread::yield();
    state = hint.Poll(r);
  }
  return state;
}

TEST(HintSearchThreaded, FindsTheNextStepWhilePlayGoesOn) {
  const std::unique_ptr<Stage> s = Compile(kKnown[7].text);  // one-way: DDRRU
  LineRunner runner;
  ASSERT_TRUE(PlayPrefix(runner, *s, "DD", 4));
  const Stage now = runner.Now();
  HintSearch hint;
  hint.Start(now, SolveOptions{});
  // The game's own loop meanwhile, on this thread.
  const SimulationResult played = SimulateStage(*s, "DDRRU", 4);
  EXPECT_EQ(played.cleared, 1);
  SolveResult r;
  ASSERT_EQ(WaitForHint(hint, &r), kHintFound) << r.message;
  EXPECT_EQ(r.steps, 3);
  EXPECT_EQ(r.stepLetters.substr(0, 1), "R");

  // Again from a lost state: proven, not given up.
  LineRunner lost;
  const std::unique_ptr<Stage> corner = Compile("map\n######\n#@$.x#\n#....#\n######\nend\n");
  ASSERT_TRUE(PlayPrefix(lost, *corner, "DRRUL", 4));
  hint.Start(lost.Now(), SolveOptions{});
  EXPECT_EQ(WaitForHint(hint, &r), kHintNone);
}

TEST(HintSearchThreaded, CancelEndsTheSearch) {
  std::string text = "map\n##########\n";
  for (int row = 0; row < 6; ++row) text += row == 0 ? "#@.$..$..#\n" : "#.$.$x.x.#\n";
  text += "##########\nend\n";
  const std::unique_ptr<Stage> s = Compile(text);
  HintSearch hint;
  hint.Start(*s, SolveOptions{});
  hint.Cancel();
  SolveResult r;
  EXPECT_EQ(hint.Poll(&r), kHintIdle);
  // A search left running is stopped and joined by the destructor.
  hint.Start(*s, SolveOptions{});
}

// A small walled room of random grounds with a goal and one or two blocks,
// the first block in line with the goal and room behind it to push.
std::string RandomRoom(std::mt19937& rng) {
  const int w = 4 + static_cast<int>(rng() % 2), h = 3 + static_cast<int>(rng() % 2);
  const char grounds[] = "............~~~~%o^>v<RR26j|=";
  std::vector<std::string> rows(h + 2, std::string(w + 2, '#'));
  for (int y = 1; y <= h; ++y) {
    for (int x = 1; x <= w; ++x) rows[y][x] = grounds[rng() % (sizeof grounds - 1)];
  }
  auto pick = [&](int* x, int* y) {
    *x = 1 + static_cast<int>(rng() % w);
    *y = 1 + static_cast<int>(rng() % h);
  };
  auto put = [&](int x, int y, char c) {
    if (c == '$' && rows[y][x] == '~') c = 'b';
    rows[y][x] = c;
  };
  int gx, gy;
  pick(&gx, &gy);
  put(gx, gy, 'x');
  static const int kLine[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  const int* d = kLine[rng() % 4];
  const int k = 1 + static_cast<int>(rng() % 2);
  const int bx = gx - k * d[0], by = gy - k * d[1];
  if (bx >= 1 && bx <= w && by >= 1 && by <= h) {
    put(bx, by, '$');
    if (bx - d[0] >= 1 && bx - d[0] <= w && by - d[1] >= 1 && by - d[1] <= h) rows[by - d[1]][bx - d[0]] = '.';
  }
  for (int tries = 0; tries < 50; ++tries) {
    int x, y;
    pick(&x, &y);
    if (rows[y][x] == '.') {
      rows[y][x] = '@';
      break;
    }
  }
  if (rng() % 2 == 0) {
    int x, y;
    pick(&x, &y);
    if (rows[y][x] == '.' || rows[y][x] == '~') put(x, y, "$$$BH"[rng() % 5]);
  }
  std::string text = "define b 7 1\n";
  if (rng() % 4 == 0) text += "warp 1 1 " + std::to_string(w) + " " + std::to_string(h) + "\n";
  text += "map\n";
  for (const std::string& r : rows) text += r + "\n";
  return text + "end\n";
}

TEST(SolverTest, AgreesWithTheSlowSearchOnRandomRooms) {
  std::mt19937 rng(20240611);
  int solvable = 0, unsolvable = 0;
  for (int room = 0; room < 400 && (solvable < 24 || unsolvable < 12); ++room) {
    const std::string text = RandomRoom(rng);
    auto s = std::make_unique<Stage>();
    std::string error;
    if (CompileStageText(text, *s, &error) != 1) continue;
    SCOPED_TRACE(text);
    SolveResult r;
    Solve(*s, SolveOptions{}, &r);
    // Enough stages proved unsolvable: the rest only for the solvable.
    if (r.code == kSolveUnsolvable && unsolvable >= 12) continue;
    const int32_t slow = SlowFewestSteps(*s, 4, 800);
    if (slow == -2) continue;
    if (slow == -1) {
      EXPECT_EQ(r.code, kSolveUnsolvable);
      ++unsolvable;
    } else {
      ASSERT_EQ(r.code, kSolveSolved) << r.message;
      EXPECT_EQ(r.steps, slow) << r.moves;
      EXPECT_TRUE(r.optimal);
      ++solvable;
    }
    // Plain pushes worked out without the frames give the very same search.
    SolveOptions framed;
    framed.noShortcuts = true;
    SolveResult f;
    Solve(*s, framed, &f);
    EXPECT_EQ(f.code, r.code);
    EXPECT_EQ(f.states, r.states);
    EXPECT_EQ(f.moves, r.moves);
  }
  EXPECT_GE(solvable, 16);
  EXPECT_GE(unsolvable, 8);
}

// A small room of walls, floor, goals and two or three blocks, where every
// pruning for plain cells applies (corrals too).
std::string RandomPlainRoom(std::mt19937& rng) {
  const int w = 4 + static_cast<int>(rng() % 2), h = 3 + static_cast<int>(rng() % 2);
  std::vector<std::string> rows(h + 2, std::string(w + 2, '#'));
  std::vector<std::pair<int, int>> free;
  for (int y = 1; y <= h; ++y) {
    for (int x = 1; x <= w; ++x) {
      rows[y][x] = rng() % 8 == 0 ? '#' : '.';
      if (rows[y][x] == '.') free.emplace_back(x, y);
    }
  }
  std::shuffle(free.begin(), free.end(), rng);
  const size_t blocks = 2 + rng() % 2;
  if (free.size() < 2 * blocks + 1) return "";
  for (size_t k = 0; k < blocks; ++k) rows[free[k].second][free[k].first] = '$';
  for (size_t k = blocks; k < 2 * blocks; ++k) rows[free[k].second][free[k].first] = 'x';
  rows[free[2 * blocks].second][free[2 * blocks].first] = '@';
  std::string text = "map\n";
  for (const std::string& r : rows) text += r + "\n";
  return text + "end\n";
}

TEST(SolverTest, AgreesWithTheSlowSearchWithBlocksToSpare) {
  // Small rooms keep their blocks as bits, one per cell a block may stand
  // on: with a block to spare that is every floor cell, dead ones too.
  const char* kRooms[] = {
      "map\n######\n#@$.x#\n#.$$.#\n#x...#\n######\nend\n",
      "map\n#######\n#@.$..#\n#.$x$.#\n#..x..#\n#######\nend\n",
      "map\n######\n#@...#\n#$$$.#\n#..xx#\n######\nend\n",
  };
  for (const char* text : kRooms) {
    SCOPED_TRACE(text);
    const SolveResult r = SolveText(text);
    const std::unique_ptr<Stage> s = Compile(text);
    const int32_t slow = SlowFewestSteps(*s, 4, 20000);
    ASSERT_GE(slow, 0);
    ASSERT_EQ(r.code, kSolveSolved) << r.message;
    EXPECT_EQ(r.steps, slow) << r.moves;
    SolveOptions options;
    options.pushes = true;
    EXPECT_EQ(SolveText(text, options).code, kSolveSolved);
    options.pushes = false;
    options.any = true;
    EXPECT_EQ(SolveText(text, options).code, kSolveSolved);
  }
}

TEST(SolverTest, AgreesWithTheSlowSearchOnPlainRooms) {
  // Freeze, corrals and dead cells prune here: the fewest steps and the
  // rooms proved unsolvable must still be the slow search's.
  std::mt19937 rng(20270104);
  int solvable = 0, unsolvable = 0;
  int64_t pruned = 0;
  for (int room = 0; room < 300 && (solvable < 12 || unsolvable < 12); ++room) {
    const std::string text = RandomPlainRoom(rng);
    if (text.empty()) continue;
    SCOPED_TRACE(text);
    const SolveResult r = SolveText(text);
    if ((r.code == kSolveUnsolvable && unsolvable >= 12) || (r.code == kSolveSolved && solvable >= 12)) continue;
    const std::unique_ptr<Stage> s = Compile(text);
    const int32_t slow = SlowFewestSteps(*s, 4, 6000);
    if (slow == -2) continue;
    if (slow == -1) {
      EXPECT_EQ(r.code, kSolveUnsolvable);
      ++unsolvable;
    } else {
      ASSERT_EQ(r.code, kSolveSolved) << r.message;
      EXPECT_EQ(r.steps, slow) << r.moves;
      ++solvable;
    }
    pruned += r.prunedCorral + r.prunedFreeze;
    // A quick line (with its PI-corrals and tunnels) exactly where one is.
    SolveOptions quick;
    quick.any = true;
    EXPECT_EQ(SolveText(text, quick).code, slow >= 0 ? kSolveSolved : kSolveUnsolvable);
  }
  EXPECT_GE(solvable, 8);
  EXPECT_GE(unsolvable, 8);
  EXPECT_GT(pruned, 0);
}

}  // namespace
