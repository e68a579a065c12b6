// GameFlow: the frame time, the loop's repeat-or-continue choice, the 3 s pause and the level order, without a window.
#include "app/GameFlow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Action = GameFlow::Action;

// What one pass of the loop sees held; a test hands a list of these to chooseRepeat in order.
struct Keys {
  bool r;
  bool c;
};

TEST(FrameSeconds, UpToAQuarterSecondIsTheClockDifferenceBitForBit) {
  // The start reading does not matter, however long the game has run.
  for (std::int64_t previous : {std::int64_t{0}, std::int64_t{123456789}, std::int64_t{1} << 40}) {
    // Both ends count: 250 ms gives exactly 0.25, where the plain difference and the cap agree.
    // The start of 1 << 40 needs the subtraction done on integers, as floats that large lie 131072
    // apart and would lose a difference of a few milliseconds.
    for (std::int64_t millis = 0; millis <= 250; ++millis) {
      const float plain = static_cast<float>(static_cast<double>(millis) / 1000.0);
      ASSERT_EQ(frameSeconds(previous, previous + millis), plain) << millis << " ms after " << previous;
    }
  }
}

TEST(FrameSeconds, ALongerFrameCountsAsAQuarterSecond) {
  const struct {
    const char* what;
    std::int64_t millis;
  } cases[] = {
      {"one tick past", 251},
      {"half a second", 500},
      {"a ten second stop", 10000},
      {"a suspended night", std::int64_t{8} * 3600 * 1000},
  };
  for (const auto& c : cases) EXPECT_EQ(frameSeconds(5000, 5000 + c.millis), 0.25f) << c.what;
}

TEST(GameFlow, RepeatFlagFollowsTheLastKeyHeldWithRWinning) {
  struct Case {
    const char* what;
    std::vector<Keys> passes;
    bool repeat;
  };
  // The row with R and C together first sets the flag to false with C alone, so ending at true
  // shows that R wins rather than that nothing changed.
  const Case cases[] = {
      {"starts true", {}, true},
      {"nothing held keeps it", {{false, false}, {false, false}}, true},
      {"C sets continue", {{false, true}}, false},
      {"C is kept after release", {{false, true}, {false, false}, {false, false}}, false},
      {"C then R replays", {{false, true}, {true, false}}, true},
      {"R and C together replay", {{false, true}, {true, true}}, true},
      {"R then C continues", {{true, false}, {false, true}}, false},
  };
  for (const Case& c : cases) {
    // A fresh flow for each case, since the flag carries over from pass to pass.
    GameFlow flow;
    for (Keys k : c.passes) flow.chooseRepeat(k.r, k.c);
    EXPECT_EQ(flow.repeat, c.repeat) << c.what;
  }
}

TEST(GameFlow, PlaysUntilWonThenWaitsMoreThanThreeSeconds) {
  GameFlow flow;
  EXPECT_EQ(flow.next(0.016f), Action::Play);
  flow.played(false);
  EXPECT_EQ(flow.next(0.016f), Action::Play);
  flow.played(true);
  // Exactly 3.0 s is not yet enough: the switch needs strictly more.
  EXPECT_EQ(flow.next(1.0f), Action::Wait);
  EXPECT_EQ(flow.next(1.0f), Action::Wait);
  EXPECT_EQ(flow.next(1.0f), Action::Wait);
  // Whole seconds add up without rounding in a float, so the sum is exactly 3 and the next pass of
  // 0.0f tests the limit itself.
  EXPECT_EQ(flow.pauseTime, 3.0f);
  EXPECT_EQ(flow.next(0.0f), Action::Wait);
  EXPECT_EQ(flow.next(0.001f), Action::Switch);
  EXPECT_FALSE(flow.finished);
  // The switch also clears the win and the pause, so the next pass plays instead of waiting again.
  EXPECT_EQ(flow.pauseTime, 0.0f);
  EXPECT_EQ(flow.next(0.0f), Action::Play);
}

TEST(GameFlow, OneLongPassEndsThePauseAtOnce) {
  GameFlow flow;
  flow.played(true);
  EXPECT_EQ(flow.next(3.5f), Action::Switch);
}

// Wins the current level and runs the pause out; returns the index to build.
int winAndSwitch(GameFlow& flow) {
  flow.played(true);
  EXPECT_EQ(flow.next(3.01f), Action::Switch);
  // Read after the switch, which has already moved the index on or kept it.
  return flow.levelIndex;
}

TEST(GameFlow, LevelOrderReplaysByDefaultAndAdvancesAfterC) {
  GameFlow flow;
  EXPECT_EQ(winAndSwitch(flow), 0) << "never pressing R or C replays";
  EXPECT_EQ(winAndSwitch(flow), 0);
  // One press is enough for all three wins below: the flag stays at continue, taking the index
  // from 0 to 1, 2 and 3.
  flow.chooseRepeat(false, true);
  EXPECT_EQ(winAndSwitch(flow), 1);
  EXPECT_EQ(winAndSwitch(flow), 2);
  EXPECT_EQ(winAndSwitch(flow), 3) << "after the third level there is none";
}

TEST(GameFlow, ReplayOfTheThirdLevelStaysOnIt) {
  GameFlow flow;
  // Set directly, leaving the flag at its default of replay, so the win keeps 2 instead of moving
  // on to 3.
  flow.levelIndex = 2;
  EXPECT_EQ(winAndSwitch(flow), 2);
}

}  // namespace
