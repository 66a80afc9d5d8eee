#include "View/IncrementalWidest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using hdx::IncrementalWidest;
using namespace std::chrono_literals;

// Steps with no time to spare: each step measures one slice and stops.
TEST(IncrementalWidest, MeasuresEveryRowOverManyStepsAndFindsTheWidest) {
  struct Case {
    long rows;
    int widestAt;  // -1: no rows
  };
  for (const Case c : {Case{0, -1}, Case{1, 0}, Case{31, 30}, Case{32, 0}, Case{1000, 517}, Case{1001, 1000}}) {
    SCOPED_TRACE(c.rows);
    std::vector<int> measured(static_cast<size_t>(c.rows), 0);
    const auto measure = [&](long row) {
      ++measured[static_cast<size_t>(row)];
      return row == c.widestAt ? 5000 : static_cast<int>(row % 97);
    };
    IncrementalWidest widest;
    widest.Start(c.rows);
    int steps = 1;
    while (!widest.Step(measure, 0s)) {
      EXPECT_TRUE(widest.Running());
      ++steps;
    }
    EXPECT_FALSE(widest.Running());
    EXPECT_TRUE(widest.Finished(c.rows));
    EXPECT_FALSE(widest.Finished(c.rows + 1));
    EXPECT_EQ(c.widestAt < 0 ? -1 : 5000, widest.Widest());
    for (int count : measured) EXPECT_EQ(1, count);  // each row once
    if (c.rows > 64) {
      EXPECT_GT(steps, 1);
    }
  }
}

TEST(IncrementalWidest, AStepWithTimeMeasuresEverything) {
  IncrementalWidest widest;
  widest.Start(10000);
  EXPECT_TRUE(widest.Step([](long row) { return static_cast<int>(row); }, 1h));
  EXPECT_EQ(9999, widest.Widest());
}

// All at once when the first slice's pace says the rest fits the budget;
// otherwise the first slice alone, and the later steps go on from there.
TEST(IncrementalWidest, AllAtOnceOnlyWhenTheFirstSliceSaysItFits) {
  // Each measurement takes 20 microseconds: 1000 rows need 20 ms.
  const auto slow = [](long row) {
    const auto until = std::chrono::steady_clock::now() + 20us;
    while (std::chrono::steady_clock::now() < until) {
    }
    return static_cast<int>(row);
  };
  struct Case {
    long rows;
    std::chrono::milliseconds budget;
    bool all;  // every row measured by the one step
  };
  for (const Case c :
       {Case{10, 0ms, true}, Case{32, 0ms, true}, Case{1000, 5ms, false}, Case{1000, 1h, true}, Case{40, 1h, true}}) {
    SCOPED_TRACE(c.rows);
    long measured = 0;
    const auto counted = [&](long row) {
      ++measured;
      return slow(row);
    };
    IncrementalWidest widest;
    widest.Start(c.rows);
    EXPECT_EQ(c.all, widest.StepAllIfWithin(counted, c.budget));
    EXPECT_EQ(c.all ? c.rows : 32, measured);
    EXPECT_EQ(c.all, widest.Finished(c.rows));
    if (c.all) continue;
    EXPECT_EQ(31, widest.Widest());
    EXPECT_TRUE(widest.Step(counted, 1h));
    EXPECT_EQ(c.rows, measured);
    EXPECT_EQ(c.rows - 1, widest.Widest());
  }
  IncrementalWidest stopped;
  EXPECT_FALSE(stopped.StepAllIfWithin([](long) { return 1; }, 1h));  // never started
}

TEST(IncrementalWidest, StartingAgainForgetsAndStoppingEndsIt) {
  IncrementalWidest widest;
  EXPECT_FALSE(widest.Running());
  EXPECT_FALSE(widest.Step([](long) { return 1; }, 1h));  // never started
  widest.Start(100);
  EXPECT_FALSE(widest.Step([](long) { return 900; }, 0s));
  widest.Start(100);  // the rows changed
  EXPECT_EQ(-1, widest.Widest());
  EXPECT_TRUE(widest.Step([](long) { return 7; }, 1h));
  EXPECT_EQ(7, widest.Widest());
  widest.Start(50);
  widest.Stop();
  EXPECT_FALSE(widest.Running());
  EXPECT_FALSE(widest.Finished(50));
  EXPECT_FALSE(widest.Step([](long) { return 1; }, 1h));
}

}  // namespace
