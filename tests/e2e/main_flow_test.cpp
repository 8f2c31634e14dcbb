// The bookkeeping of a cleared stage and the start of "最後の面から始める".
#include <gtest/gtest.h>

#include <memory>

#include "app/main_flow.h"
#include "play/stage.h"

namespace {

TEST(StageClear, BestRecordsOnlyWhenStrictlyBetter) {
  struct Case {
    uint32_t bestTime, bestSteps;
    uint32_t time;
    int32_t steps;
    uint32_t wantTime, wantSteps;
  };
  const Case cases[] = {
      {359999, 99999, 500, 20, 500, 20},  // first clear
      {500, 20, 500, 20, 500, 20},        // equal: kept
      {500, 20, 499, 21, 499, 20},        // better time, worse steps
      {500, 20, 501, 19, 500, 19},        // worse time, better steps
      {500, 20, 0, 0, 0, 0},
      {500, 20, 500, -1, 500, 20},        // compared unsigned: never "better"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time << " " << c.steps);
    auto p = std::make_unique<Progress>();
    p->currentStage = 3;
    p->reachedStage = 5;
    p->bestTimes[3] = c.bestTime;
    p->bestSteps[3] = c.bestSteps;
    p->timeCount = c.time;
    p->stepCount = c.steps;
    RecordStageClear(*p);
    EXPECT_EQ(p->bestTimes[3], c.wantTime);
    EXPECT_EQ(p->bestSteps[3], c.wantSteps);
    EXPECT_EQ(p->currentStage, 4);
  }
}

TEST(StageClear, ReachedStageRisesByOneAndNeverPastTheLast) {
  struct Case {
    int32_t current, reached, maxStage;
    int32_t wantReached;
  };
  const Case cases[] = {
      {1, 1, 10, 2},   {4, 4, 10, 5},
      {2, 7, 10, 7},   // an early stage again: not lowered
      {10, 10, 10, 10},  // the last stage: stays at the last
      {7, 1, 10, 2},   // a chosen stage far ahead: one step only
      {3, 12, 10, 12},  // above the last already (from the file): left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " " << c.reached);
    auto p = std::make_unique<Progress>();
    p->currentStage = c.current;
    p->reachedStage = c.reached;
    p->maxStage = c.maxStage;
    RecordStageClear(*p);
    EXPECT_EQ(p->reachedStage, c.wantReached);
    EXPECT_EQ(p->currentStage, c.current + 1);
  }
}

TEST(StageClear, NumbersOutsideTheTablesStoreNothing) {
  for (int32_t stageNumber : {0, kMaxStages, 65535}) {
    auto p = std::make_unique<Progress>();
    p->currentStage = stageNumber;
    p->timeCount = 1;
    p->stepCount = 1;
    RecordStageClear(*p);
    for (int32_t k = 0; k < kMaxStages; ++k) ASSERT_EQ(p->bestTimes[k], 359999u) << k;
  }
}

TEST(StageClear, LastStageStartIsCappedByTheLastStage) {
  auto p = std::make_unique<Progress>();
  p->maxStage = 10;
  for (auto [reached, want] : {std::pair{1, 1}, {7, 7}, {10, 10}, {14, 10}}) {
    p->reachedStage = reached;
    EXPECT_EQ(LastStageStart(*p), want) << reached;
  }
}

}  // namespace
