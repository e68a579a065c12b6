// The real game played by the pilot: the win message, replay and continue, the level sequence, the keys 0 to 3.
#include "tests/e2e/GameTest.h"

#include <cmath>

namespace e2e {
namespace {

// Seconds from `from` to `to`.
double seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

class Play : public GameTest {
 protected:
  // A screenshot taken `after` the first frame of the level that starts about `start`, the cursor resting.
  // The winning frame of the level before, whose swarm surrounds the player, stays on screen until then.
  Image openingOf(Clock::time_point start, std::chrono::milliseconds after = 300ms) {
    pilot->waitForFirstFrame(start, start + 10s);
    EXPECT_TRUE(pilot->waitForSheet(10s));
    return lookAfter(after);
  }

  // Wins the level that starts at `start` and checks that the time it reports is the time it took.
  std::optional<Line> winTimed(Clock::time_point start) {
    const std::optional<Line> line = win(start);
    if (!line) return line;
    EXPECT_NEAR(reported(*line), seconds(start, line->time), 0.5) << line->text;
    // The goal lies 41 units from the start: even carried by a wave the player takes seconds.
    EXPECT_GT(reported(*line), 5.0);
    return line;
  }
};

// A sheet at rest shows its rows of points as straight lines; World01 raises
// its first ring only after a second, World02's swell bends the sheet at once.
constexpr int kStraightAtRest = 20;

TEST_F(Play, WinningWorld01PrintsTheTimeItTookOnce) {
  ASSERT_NO_FATAL_FAILURE(launch());
  const Clock::time_point start = loaded();
  EXPECT_GE(straightRows(openingOf(start)), kStraightAtRest);
  ASSERT_TRUE(winTimed(start));
  // The winning frame stays on screen during the pause and nothing more is printed.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(countStartingWith(game->lines(), kWinPrefix), 1u);
  EXPECT_EQ(game->lines().size(), startUpLines().size() + 1);
  EXPECT_TRUE(findSwarm(x.screenshot(window)).seen);
  EXPECT_EQ(quitAfterPause(game->lines().back()), 0);
}

TEST_F(Play, WithoutRorCTheWonLevelIsPlayedAgain) {
  ASSERT_NO_FATAL_FAILURE(launch());
  const std::optional<Line> first = winTimed(loaded());
  ASSERT_TRUE(first);
  const Clock::time_point again = first->time + kPause;
  const int straight = straightRows(openingOf(again));
  EXPECT_GE(straight, kStraightAtRest) << "the level after the win is not a fresh World01";
  ASSERT_TRUE(winTimed(again));
  EXPECT_EQ(countStartingWith(game->lines(), kWinPrefix), 2u);
  EXPECT_EQ(quitAfterPause(game->lines().back()), 0);
}

TEST_F(Play, AfterCEachWinGoesOnAndTheThirdClosesTheGame) {
  const Clock::time_point start = launchGoingOn();
  const std::optional<Line> first = winTimed(start);
  ASSERT_TRUE(first);

  const Clock::time_point second = first->time + kPause;
  EXPECT_LT(straightRows(openingOf(second)), kStraightAtRest / 4) << "the level after C is not World02";
  const std::optional<Line> secondWin = winTimed(second);
  ASSERT_TRUE(secondWin);
  const std::optional<Line> third = winTimed(secondWin->time + kPause);
  ASSERT_TRUE(third);

  // After the third level the pause ends with the window closing and a clean exit.
  const std::optional<int> status = game->waitExit(10s);
  const double closedAfter = seconds(third->time, Clock::now());
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(x.exists(window));
  EXPECT_GT(closedAfter, 2.9);
  EXPECT_LT(closedAfter, 5.0);
  EXPECT_EQ(countStartingWith(game->lines(), kWinPrefix), 3u);
  EXPECT_EQ(game->lines().size(), startUpLines().size() + 3);
}

TEST_F(Play, KeysOneToThreeAndZeroLeaveTheGamePlayable) {
  ASSERT_NO_FATAL_FAILURE(launch());
  const Clock::time_point start = loaded();
  // The player rests on a sheet at rest: only the polygon mode can change the picture.
  ASSERT_TRUE(pilot->waitForSheet(30s));
  const int filled = countPixels(x.screenshot(window), isSheet);
  x.holdKey(XK_1);
  const int outlined = countPixels(lookAfter(), isSheet);
  x.holdKey(XK_0);
  const int reAimed = countPixels(lookAfter(), isSheet);
  x.holdKey(XK_2);
  const int second = countPixels(lookAfter(), isSheet);
  x.holdKey(XK_1);
  x.holdKey(XK_3);
  const int third = countPixels(lookAfter(), isSheet);
  // Key 1 draws the sheet's bands as outlines, far thinner; 2 and 3 fill them
  // again; 0 leaves the view where it was. The first ring, raised after a
  // second, shifts the lines by a fraction of a pixel: a few percent.
  EXPECT_LT(outlined, filled * 3 / 4) << filled << " filled, " << outlined << " outlined";
  EXPECT_NEAR(reAimed, outlined, outlined / 20.0);
  EXPECT_NEAR(second, filled, filled / 20.0);
  EXPECT_NEAR(third, filled, filled / 20.0);

  // The pilot wins with outlines too: a spark is a short stroke then, but still golden.
  x.holdKey(XK_1);
  x.holdKey(XK_0);
  ASSERT_TRUE(winTimed(start));
  EXPECT_EQ(quitAfterPause(game->lines().back()), 0);
}

}  // namespace
}  // namespace e2e
