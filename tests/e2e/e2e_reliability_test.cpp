// The real game under rough handling: stopped for seconds in play, started with a closed console or one nobody reads.
#include "tests/e2e/GameTest.h"

#include <csignal>
#include <vector>

namespace e2e {
namespace {

using Reliability = GameTest;

// Stopped for 10 s in World03 with nobody steering, at a moment at which the
// raw frame time used to throw the player into the goal: it now counts as a
// quarter second of play, so nothing is won and the game plays on.
TEST_F(Reliability, ATenSecondStopInWorld03WinsNothingAndTheGamePlaysOn) {
  const Clock::time_point start = launchGoingOn();
  const std::optional<Line> first = win(start);
  ASSERT_TRUE(first);
  const std::optional<Line> second = win(first->time + kPause);
  ASSERT_TRUE(second);

  // World03 begins when the pause ends; the pilot left the cursor resting on the centre.
  const Clock::time_point third = second->time + kPause;
  std::this_thread::sleep_until(third + 16500ms);
  const std::size_t before = game->lines().size();
  ASSERT_TRUE(game->signal(SIGSTOP));
  std::this_thread::sleep_for(10s);
  ASSERT_TRUE(game->signal(SIGCONT));

  const std::optional<Line> won = game->waitForPrefix(kWinPrefix, before, 5s);
  EXPECT_FALSE(won) << "the stop won World03: " << won->text;
  EXPECT_TRUE(game->running());
  EXPECT_EQ(quit(), 0);
}

struct ConsoleCase {
  const char* name;
  // Standard descriptors closed at the start, and those whose reader is gone (`kanu | head -n 1` once head ends).
  std::vector<int> closed, unread;
};

void PrintTo(const ConsoleCase& c, std::ostream* out) { *out << c.name; }

class ClosedConsole : public GameTest, public ::testing::WithParamInterface<ConsoleCase> {};

// A launcher may start the game with a standard descriptor closed, or a reader
// may leave its console: it still draws and still listens.
TEST_P(ClosedConsole, TheGameShowsTheSheetAndEscEndsItWithStatusZero) {
  const ConsoleCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(launch(KANU_GAME_DIR, {}, c.closed, c.unread));
  EXPECT_TRUE(pilot->waitForSheet(30s)) << "no sheet with " << c.name << "; standard error: " << game->errors();
  EXPECT_EQ(quit(), 0);
}

const ConsoleCase kConsoles[] = {
    {"StandardOutput", {1}, {}},
    {"StandardInput", {0}, {}},
    {"StandardOutputReaderGone", {}, {1}},
};
INSTANTIATE_TEST_SUITE_P(Descriptor, ClosedConsole, ::testing::ValuesIn(kConsoles),
                         [](const ::testing::TestParamInfo<ConsoleCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
