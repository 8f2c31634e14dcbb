// Click to walk: the plan's fewest steps against a breadth-first search made
// the slow way (the rules run on a copy of the stage for every step tried),
// on rooms where one-way floors, ice, cracked ice, bridges, conveyors with
// their blocks, barriers and walls stand in the way; then the walks played
// through the game's own loop.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../test_records.h"
#include "click_loop.h"
#include "play/click_line.h"
#include "play/tile_codes.h"
#include "play/walk_plan.h"

namespace {

using clickloop::Compile;

struct Room {
  const char* name;
  const char* text;
};

const Room kRooms[] = {
    {"one-way doors",
     "map\n"
     "############\n"
     "#@.........#\n"
     "#..$..$..$.#\n"
     "#..........#\n"
     "####v##^####\n"
     "#..........#\n"
     "#..x..x..x.#\n"
     "#..........#\n"
     "############\n"
     "end\n"},
    {"ice, bridges, belts",
     "define c 52 1\n"
     "define d 60 9\n"
     "map\n"
     "##############\n"
     "#@..~~~~..%..#\n"
     "#.##~##~#.=..#\n"
     "#..<.>..^.o.O#\n"
     "#.#|#M#R#v####\n"
     "#.66c66..2...#\n"
     "#....#...d...#\n"
     "#.%%.#j..2.x.#\n"
     "##############\n"
     "end\n"},
    {"one-way maze",
     "map\n"
     "###########\n"
     "#@.v..<...#\n"
     "#.#.##.##^#\n"
     "#.>.#..#..#\n"
     "###.#.##v.#\n"
     "#...^..>..#\n"
     "#.####.####\n"
     "#.$=.=.<.x#\n"
     "###########\n"
     "end\n"},
    {"standing on cracked ice",
     "start 2 2\n"
     "map\n"
     "#####\n"
     "#..$#\n"
     "#.%.#\n"
     "#..x#\n"
     "#####\n"
     "end\n"},
};

int32_t Holes(const Stage& s) {
  int32_t n = 0;
  for (uint8_t g : s.groundTiles) n += g == kGroundHole ? 1 : 0;
  return n;
}

// The stage as the loop's first idle read sees it (conveyor blocks set
// moving by the set-up, a frame run).
std::unique_ptr<Stage> AtFirstRead(const Stage& start) {
  std::unique_ptr<Stage> seen;
  clickloop::Run run;
  run.frames = 40;
  run.atRead = [&](const Stage& s, int64_t, int32_t*, int32_t*) {
    if (!seen) seen = std::make_unique<Stage>(s);
    return false;
  };
  clickloop::Play(start, run);
  return seen;
}

TEST(WalkPlanTest, FewestStepsEqualASlowBreadthFirstSearch) {
  for (const Room& room : kRooms) {
    auto start = Compile(room.text);
    ASSERT_TRUE(start) << room.name;
    auto s = AtFirstRead(*start);
    ASSERT_TRUE(s) << room.name;
    auto plan = std::make_unique<WalkPlan>();
    plan->Build(*s);
    const std::vector<int32_t> slow = clickloop::SlowWalkDistances(*s);
    int32_t reached = 0;
    for (int32_t c = 0; c < kGridCells; ++c) {
      ASSERT_EQ(plan->Steps(c), slow[static_cast<size_t>(c)]) << room.name << " cell " << c % 64 << "," << c / 64;
      if (slow[static_cast<size_t>(c)] < 0) continue;
      ++reached;
      // The letters are a walk of that length, step by step, to the cell.
      const std::string letters = plan->Letters(c);
      ASSERT_EQ(static_cast<int32_t>(letters.size()), slow[static_cast<size_t>(c)]) << room.name;
      int32_t at = CellIndex(s->playerX, s->playerY);
      for (char l : letters) at = clickloop::SlowWalkStep(*s, at, WalkDirectionOf(l));
      EXPECT_EQ(at, c) << room.name;
    }
    if (std::string(room.name) == "standing on cracked ice") {
      EXPECT_EQ(reached, 1) << "leaving breaks the ice: no walk";
    } else {
      EXPECT_GT(reached, 20) << room.name;
    }
  }
}

// Every reachable cell of every room, walked to through the loop with the
// line handed out as the game hands it: the character arrives with as many
// steps as planned, or (where a belt's block moved into the way) stops at a
// cell of the walk with every step it took whole; nothing breaks.
TEST(WalkPlanTest, WalksThroughTheLoopArriveOrStopWhole) {
  for (const Room& room : kRooms) {
    auto start = Compile(room.text);
    ASSERT_TRUE(start) << room.name;
    auto first = AtFirstRead(*start);
    auto plan = std::make_unique<WalkPlan>();
    plan->Build(*first);
    for (int32_t target = 0; target < kGridCells; ++target) {
      if (plan->Steps(target) <= 0) continue;
      ClickLine line;
      bool started = false;
      std::string letters;
      clickloop::Run run;
      run.frames = 600;
      run.atRead = [&](const Stage& s, int64_t, int32_t* dx, int32_t* dy) {
        if (!started) {
          auto now = std::make_unique<WalkPlan>();
          now->Build(s);
          letters = now->Letters(target);
          line.Start(s, letters, -1, false);
          started = true;
        }
        return line.Next(s, dx, dy);
      };
      clickloop::Play(*start, run);
      const std::string where =
          std::string(room.name) + " to " + std::to_string(target % 64) + "," + std::to_string(target / 64);
      ASSERT_FALSE(letters.empty()) << where;
      EXPECT_EQ(progress.stepCount, line.Taken()) << where;
      int32_t at = CellIndex(first->playerX, first->playerY);
      for (int32_t i = 0; i < line.Taken(); ++i)
        at = WalkNeighbour(at, WalkDirectionOf(letters[static_cast<size_t>(i)]));
      EXPECT_EQ(CellIndex(stage.playerX, stage.playerY), at) << where;
      EXPECT_EQ(Holes(stage), Holes(*first)) << where << ": nothing breaks";
      if (std::string(room.name) != "ice, bridges, belts") {
        EXPECT_EQ(line.Taken(), static_cast<int32_t>(letters.size())) << where;
      }
    }
  }
}

}  // namespace
