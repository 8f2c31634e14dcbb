// Click a block, click where it should go: the plan's targets and its lines
// against a breadth-first search over (character, block) made the slow way,
// every step run through the game's own frame cycle on a copy of the stage;
// the lines played through the loop as the game hands them out; and the
// plain-push test of every ground code against the rules.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../test_records.h"
#include "click_loop.h"
#include "play/click_line.h"
#include "play/line_runner.h"
#include "play/play_simulator.h"
#include "play/push_plan.h"
#include "play/rule_effects.h"
#include "play/tile_codes.h"
#include "solver/solver_layout.h"

namespace {

using clickloop::Compile;

// What one push does, the slow way: the stage with the character at
// `player` and the block moved to `block`, one step toward d through the
// frame cycle until the character stands again.
enum SlowPush { kRefused, kPlain, kRule };
SlowPush SlowPushStep(const Stage& s, int32_t start, int32_t block, int32_t player, int32_t d) {
  auto point = std::make_unique<LinePoint>();
  point->stage = s;
  Stage& w = point->stage;
  const uint8_t object = w.objectTiles[start];
  w.objectTiles[start] = 0;
  w.objectTiles[block] = object;
  w.playerX = player % kGridSize;
  w.playerY = player / kGridSize;
  point->motion.speed = 4;
  point->ringFilled = 1;
  const int32_t to = WalkNeighbour(block, d);
  LineRunner runner;
  RuleEffects effects(RuleEffects::kSounds);
  runner.ReportEffects(&effects);
  int32_t effectsPlayed = 0;
  runner.Continue(*point);
  const Stage& stage = runner.Now();
  const uint8_t read = static_cast<uint8_t>(d == 0 ? kReadUp : d == 1 ? kReadDown : d == 2 ? kReadLeft : kReadRight);
  if (runner.Frame(read, 4) != kPlayGoesOn || !runner.LastStepBegan()) return kRefused;
  effectsPlayed += static_cast<int32_t>(effects.List().size());
  if (stage.moverCount == 0) return kRefused;  // a step, but no push (following a block)
  for (int32_t frames = 0; runner.Motion().moving == 1 && frames < 64; ++frames) {
    runner.Frame(kNoRead, 4);
    effectsPlayed += static_cast<int32_t>(effects.List().size());
  }
  // A push that breaks the ground behind the character is never planned.
  if (FoldGround(stage.groundTiles[player]) != FoldGround(w.groundTiles[player])) return kRefused;
  bool same = effectsPlayed == 0 && stage.moverCount == 0 && stage.flyerCount == 0 && to >= 0 &&
              stage.objectTiles[to] == object && CellIndex(stage.playerX, stage.playerY) == block;
  for (int32_t c = 0; c < kGridCells && same; ++c) {
    if (FoldGround(stage.groundTiles[c]) != FoldGround(w.groundTiles[c])) same = false;
    if (c != to && c != block && stage.objectTiles[c] != w.objectTiles[c]) same = false;
  }
  return same ? kPlain : kRule;
}

// The slow search from the stage's start: fewest steps to each plain target
// of the block at `start`, and to each rule cell a last push goes into.
struct SlowTargets {
  std::map<int32_t, int32_t> plain, rule;
};
SlowTargets SlowSearch(const Stage& s, int32_t start) {
  SlowTargets out;
  std::map<std::pair<int32_t, int32_t>, int32_t> dist;  // (player, block) -> steps
  std::vector<std::pair<int32_t, int32_t>> queue{{CellIndex(s.playerX, s.playerY), start}};
  dist[queue[0]] = 0;
  auto moved = std::make_unique<Stage>(s);
  for (size_t i = 0; i < queue.size(); ++i) {
    const auto [player, block] = queue[i];
    const int32_t steps = dist[queue[i]];
    *moved = s;
    moved->objectTiles[block] = s.objectTiles[start];
    if (block != start) moved->objectTiles[start] = 0;
    for (int32_t d = 0; d < 4; ++d) {
      std::pair<int32_t, int32_t> next{-1, -1};
      if (WalkNeighbour(player, d) == block) {
        const SlowPush p = SlowPushStep(s, start, block, player, d);
        const int32_t to = WalkNeighbour(block, d);
        if (p == kRule && out.rule.count(to) == 0) out.rule[to] = steps + 1;
        if (p == kPlain) next = {block, to};
      } else {
        const int32_t t = clickloop::SlowWalkStep(*moved, player, d);
        if (t >= 0) next = {t, block};
      }
      if (next.first < 0 || dist.count(next) != 0) continue;
      dist[next] = steps + 1;
      queue.push_back(next);
      if (next.second != start && out.plain.count(next.second) == 0) out.plain[next.second] = steps + 1;
    }
  }
  return out;
}

struct Room {
  const char* name;
  const char* text;
};

// Each has a pit that no plain push fills, so that no state of the search is
// cleared.
const Room kRooms[] = {
    {"corridors and a door",
     "map\n"
     "###########\n"
     "#@...#...O#\n"
     "#.$..#....#\n"
     "#....&.#..#\n"
     "##.###.#..#\n"
     "#...x..#.x#\n"
     "###########\n"
     "end\n"},
    {"rule cells and one-way floors",
     "warp 8 5 2 5\n"
     "map\n"
     "############\n"
     "#@...~~...O#\n"
     "#..$.......#\n"
     "#.>..j..^..#\n"
     "#..o..|..6.#\n"
     "#.x..=..x..#\n"
     "#...%..<.$.#\n"
     "############\n"
     "end\n"},
    {"a magnet and a magnet wall",
     "map\n"
     "##########\n"
     "#@.....MO#\n"
     "#..m.....#\n"
     "#......m.#\n"
     "#.x....x.#\n"
     "##########\n"
     "end\n"},
    {"a heavy block, a bridge to stand on",
     "map\n"
     "#########\n"
     "#@.=...O#\n"
     "#..H..=.#\n"
     "#.==..$.#\n"
     "#.x...x.#\n"
     "#########\n"
     "end\n"},
};

TEST(PushPlanTest, TargetsAndFewestStepsEqualASlowSearch) {
  for (const Room& room : kRooms) {
    auto start = Compile(room.text);
    ASSERT_TRUE(start) << room.name;
    auto s = std::make_unique<Stage>(*start);
    int32_t blocks = 0;
    for (int32_t cell = 0; cell < kGridCells; ++cell) {
      if (s->objectTiles[cell] == 0) continue;
      ++blocks;
      const std::string where =
          std::string(room.name) + ", block at " + std::to_string(cell % 64) + "," + std::to_string(cell / 64);
      const SlowTargets slow = SlowSearch(*s, cell);
      auto plan = std::make_unique<PushPlan>();
      const bool marked = plan->Mark(*s, cell);
      EXPECT_EQ(marked, !slow.plain.empty() || !slow.rule.empty()) << where;
      for (int32_t c = 0; c < kGridCells; ++c) {
        const uint8_t want = slow.plain.count(c) ? kPushPlain : slow.rule.count(c) ? kPushRule : kPushNone;
        ASSERT_EQ(plan->Target(c), want) << where << ", cell " << c % 64 << "," << c / 64;
        if (want == kPushNone) continue;
        std::string letters;
        int32_t pushes = 0;
        ASSERT_TRUE(plan->Line(c, &letters, &pushes)) << where;
        const int32_t fewest = want == kPushPlain ? slow.plain.at(c) : slow.rule.at(c);
        EXPECT_EQ(static_cast<int32_t>(letters.size()), fewest) << where << ", to " << c % 64 << "," << c / 64;
        EXPECT_GE(pushes, 1) << where;
      }
    }
    EXPECT_GE(blocks, 2) << room.name;
  }
}

// Every line of every room through the loop, handed out as the game does:
// all its steps are taken, and a plain target ends with the block there and
// nothing else moving.
TEST(PushPlanTest, LinesPlayThroughTheLoopAsPlanned) {
  for (const Room& room : kRooms) {
    auto start = Compile(room.text);
    ASSERT_TRUE(start) << room.name;
    for (int32_t cell = 0; cell < kGridCells; ++cell) {
      auto plan = std::make_unique<PushPlan>();
      if (start->objectTiles[cell] == 0 || !plan->Mark(*start, cell)) continue;
      for (int32_t target = 0; target < kGridCells; ++target) {
        if (plan->Target(target) == kPushNone) continue;
        std::string letters;
        int32_t pushes = 0;
        ASSERT_TRUE(plan->Line(target, &letters, &pushes));
        const bool rule = plan->Target(target) == kPushRule;
        ClickLine line;
        bool begun = false;
        clickloop::Run run;
        run.frames = 2000;
        run.atRead = [&](const Stage& s, int64_t, int32_t* dx, int32_t* dy) {
          if (!begun) line.Start(s, letters, cell, rule);
          begun = true;
          return line.Next(s, dx, dy);
        };
        clickloop::Play(*start, run);
        const std::string where = std::string(room.name) + ": " + letters;
        EXPECT_EQ(line.Taken(), static_cast<int32_t>(letters.size())) << where;
        EXPECT_EQ(progress.stepCount, static_cast<int32_t>(letters.size())) << where;
        if (!rule) {
          EXPECT_EQ(stage.objectTiles[target], start->objectTiles[cell]) << where;
          EXPECT_EQ(stage.moverCount + stage.flyerCount, 0) << where;
        }
      }
    }
  }
}

// A line onto a goal clears the stage as the same letters pressed as keys
// do, with the same steps.
TEST(PushPlanTest, ALineClearsAsItsKeyPressesDo) {
  auto start = Compile(
      "map\n"
      "#######\n"
      "#@....#\n"
      "#.$...#\n"
      "#...x.#\n"
      "#######\n"
      "end\n");
  ASSERT_TRUE(start);
  auto plan = std::make_unique<PushPlan>();
  ASSERT_TRUE(plan->Mark(*start, CellIndex(2, 2)));
  std::string letters;
  int32_t pushes = 0;
  ASSERT_TRUE(plan->Line(CellIndex(4, 3), &letters, &pushes));
  EXPECT_EQ(pushes, 3);
  ClickLine line;
  bool begun = false;
  clickloop::Run run;
  run.atRead = [&](const Stage& s, int64_t, int32_t* dx, int32_t* dy) {
    if (!begun) line.Start(s, letters, CellIndex(2, 2), false);
    begun = true;
    return line.Next(s, dx, dy);
  };
  EXPECT_EQ(clickloop::Play(*start, run), kPlayCleared);
  const int32_t clickSteps = progress.stepCount;
  const SimulationResult keys = SimulateStage(*start, letters, 4);
  EXPECT_EQ(keys.cleared, 1);
  EXPECT_EQ(keys.steps, clickSteps);
  EXPECT_EQ(clickSteps, static_cast<int32_t>(letters.size()));
}

// Which pushes count as plain, for every ground code, a warp and a magnet
// beside a magnet wall: the rules played out on a small stage decide.
TEST(PushPlanTest, PlainPushesAreThoseTheRulesSettle) {
  auto base = Compile(
      "map\n"
      "#######\n"
      "#.....#\n"
      "#@$...#\n"
      "#.....#\n"
      "#x...O#\n"
      "#######\n"
      "end\n");
  ASSERT_TRUE(base);
  const int32_t player = CellIndex(1, 2), block = CellIndex(2, 2), to = CellIndex(3, 2);
  auto s = std::make_unique<Stage>(*base);
  for (const uint8_t object : {kObjectBlock, kObjectBomb, uint8_t{9}, kObjectHeavy, kObjectMagnet}) {
    for (int32_t g = 0; g < 255; ++g) {
      *s = *base;
      s->groundTiles[to] = static_cast<uint8_t>(g);
      s->objectTiles[block] = object;
      if (StopsBlocks(g)) continue;
      const bool plain = SlowPushStep(*s, block, block, player, 3) == kPlain;
      EXPECT_EQ(PushSettles(*s, to, 3, object, block), plain) << "ground " << g << ", object " << int{object};
    }
  }
  *s = *base;
  s->warpCount = 1;
  s->warps[0] = Warp{3, 2, 4, 1, 0};
  EXPECT_EQ(SlowPushStep(*s, block, block, player, 3), kRule);
  EXPECT_FALSE(PushSettles(*s, to, 3, kObjectBlock, block));
  *s = *base;
  s->objectTiles[block] = kObjectMagnet;
  s->groundTiles[CellIndex(3, 1)] = kGroundMagnetWall;
  EXPECT_EQ(SlowPushStep(*s, block, block, player, 3), kRule);
  EXPECT_FALSE(PushSettles(*s, to, 3, kObjectMagnet, block));
  EXPECT_TRUE(PushSettles(*s, to, 3, kObjectBlock, block));
}

}  // namespace
