// GameProcess: a child's lines timed and in order, waits that end, and the reasons a child ends.
#include "tools/GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tools {
namespace {

using namespace std::chrono_literals;

TEST(Process, LinesComeTimedInOrderAndErrorsApart) {
  GameProcess p("/bin/sh", "/", {});
  // A child given no arguments reads its script from standard input.
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.writeStdin("echo one; echo oops >&2; sleep 0.3; pwd; printf tail; exit 3\n"));
  EXPECT_EQ(p.waitExit(10s), 3);
  const std::vector<Line> lines = p.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "one");
  EXPECT_EQ(lines[1].text, "/");
  EXPECT_EQ(lines[2].text, "tail");
  EXPECT_GE(lines[1].time - lines[0].time, 250ms);
  EXPECT_EQ(p.errors(), "oops\n");
}

// The Windows game under Wine ends its lines with CR LF; a CR elsewhere is the line's own.
TEST(Process, ACarriageReturnBeforeTheLineFeedIsPartOfTheLineEnd) {
  GameProcess p("/bin/sh", "/", {});
  ASSERT_TRUE(p.writeStdin("printf 'dos\\r\\nmid\\rdle\\n\\r\\n'; exit 0\n"));
  EXPECT_EQ(p.waitExit(10s), 0);
  const std::vector<Line> lines = p.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "dos");
  EXPECT_EQ(lines[1].text, "mid\rdle");
  EXPECT_EQ(lines[2].text, "");
}

TEST(Process, WaitsForWhatIsAskedAndNoLonger) {
  GameProcess p("/bin/sh", "/tmp", {"KANU_PROBE=seen"});
  ASSERT_TRUE(p.writeStdin("echo $KANU_PROBE; pwd; read x; echo got $x\n"));
  const std::optional<Line> second = p.waitForLine(1, 10s);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text, "/tmp");
  EXPECT_EQ(p.lines().front().text, "seen");
  // The child waits on its input: nothing more comes, and the waits time out.
  const Clock::time_point before = Clock::now();
  EXPECT_FALSE(p.waitForLine(2, 300ms));
  EXPECT_FALSE(p.waitForPrefix("got", 0, 100ms));
  EXPECT_GE(Clock::now() - before, 400ms);
  EXPECT_TRUE(p.running());
  EXPECT_FALSE(p.waitExit(100ms));

  ASSERT_TRUE(p.writeStdin("word\n"));
  const std::optional<Line> got = p.waitForPrefix("got", 0, 10s);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->text, "got word");
  ASSERT_TRUE(p.writeStdin("exit 0\n"));
  EXPECT_EQ(p.waitExit(10s), 0);
  EXPECT_FALSE(p.running());
}

// A wait on standard input is seen in the child's state, with every line printed before it already
// read; a child that is busy with something else is not taken for one.
TEST(Process, AWaitOnStandardInputIsSeenWithEveryLineBeforeIt) {
  GameProcess p("/bin/sh", "/");
  // The script is one line, read whole before it runs; then only `read` reads standard input. The
  // 20,000 lines fill the pipe more than once, so the last of them are still on their way when it blocks.
  ASSERT_TRUE(p.writeStdin("echo one; sleep 3; seq 1 20000; read x; echo got $x; exit 0\n"));
  ASSERT_TRUE(p.waitForLine(0, 10s));
  EXPECT_FALSE(p.waitForStdinRead(300ms)) << "a sleeping child taken for one that reads";
  ASSERT_TRUE(p.waitForStdinRead(30s));
  const std::vector<Line> lines = p.lines();
  ASSERT_EQ(lines.size(), 20001u);
  EXPECT_EQ(lines.back().text, "20000");
  ASSERT_TRUE(p.writeStdin("word\n"));
  EXPECT_TRUE(p.waitForPrefix("got word", 0, 10s));
  EXPECT_EQ(p.waitExit(10s), 0);
  EXPECT_FALSE(p.waitForStdinRead(100ms)) << "an ended child taken for one that reads";
}

TEST(Process, KilledMissingAndHomelessChildrenReportWhy) {
  {
    GameProcess p("/bin/sh", "/");
    ASSERT_TRUE(p.writeStdin("sleep 30\n"));
    p.kill();
    EXPECT_EQ(p.waitExit(10s), 128 + 9);
  }
  {
    GameProcess p("/nonexistent/kanu", "/");
    EXPECT_EQ(p.waitExit(10s), 127);
  }
  {
    GameProcess p("/bin/sh", "/nonexistent-directory");
    EXPECT_EQ(p.waitExit(10s), 126);
  }
}

}  // namespace
}  // namespace tools
