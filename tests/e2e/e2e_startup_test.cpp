// The real game from the outside: its start-up lines, how it ends, missing shader files, no X server.
#include "tests/e2e/GameTest.h"

#include <algorithm>
#include <filesystem>
#include <stdlib.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A copy of the game's shader folder in a fresh temporary directory, without one file.
class TreeWithout {
 public:
  explicit TreeWithout(const std::string& missing) {
    char pattern[] = "/tmp/kanu-e2e-XXXXXX";
    path = mkdtemp(pattern);
    fs::copy(fs::path(KANU_SOURCE_DIR) / "shader", fs::path(path) / "shader");
    fs::remove(fs::path(path) / missing);
  }
  ~TreeWithout() { fs::remove_all(path); }
  std::string path;
};

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Waits until `count` lines of `game` start with `prefix`.
bool waitForCount(const GameProcess& game, const std::string& prefix, std::size_t count) {
  const auto end = Clock::now() + 60s;
  while (Clock::now() < end) {
    const std::vector<Line> lines = game.lines();
    if (std::count_if(lines.begin(), lines.end(), [&](const Line& l) { return startsWith(l.text, prefix); }) >=
        static_cast<long>(count))
      return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

using StartUp = GameTest;

TEST_F(StartUp, PrintsExactlyThreeCleanShaderLoadsThenEscEndsWithStatusZero) {
  launch();
  loaded();
  // Some frames of play add nothing to the console.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(texts(game->lines()), startUpLines());
  EXPECT_TRUE(game->running());
  EXPECT_EQ(quit(), 0);
  EXPECT_EQ(texts(game->lines()), startUpLines());
}

TEST_F(StartUp, TheWindowManagersCloseMessageEndsWithStatusZero) {
  launch();
  loaded();
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(game->running());
  x.sendClose(window);
  EXPECT_EQ(game->waitExit(10s), 0);
  EXPECT_FALSE(x.exists(window));
}

TEST_F(StartUp, WithoutBeamVertexFileItWaitsForOneCharacterThenRunsOn) {
  TreeWithout tree("shader/beam.vs");
  launch(tree.path);
  const std::optional<Line> first = game->waitForLine(0, 30s);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, "Could not open: shader/beam.vs");
  // Nothing of the other shaders while it waits on standard input.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(game->lines().size(), 1u);
  EXPECT_TRUE(game->running());

  ASSERT_TRUE(game->writeStdin("\n"));
  ASSERT_TRUE(game->waitForLine(8, 30s));
  std::vector<std::string> expected = startUpLines();
  expected.erase(expected.begin(), expected.begin() + 4);
  expected.insert(expected.begin(), "Could not open: shader/beam.vs");
  EXPECT_EQ(texts(game->lines()), expected);

  // It plays: steered upwards for a second, the player leaves a trail behind it.
  const int resting = countPixels(lookAfter(500ms), isTrail);
  x.movePointer(window, 683, 100);
  const int moving = countPixels(lookAfter(1000ms), isTrail);
  pilot->rest();
  EXPECT_GT(moving, resting * 3) << "resting " << resting << ", moving " << moving;
  EXPECT_EQ(quit(), 0);
}

TEST_F(StartUp, WithoutBeamFragmentFileItSaysNothingOfItAndStillPlays) {
  TreeWithout tree("shader/beam.ps");
  launch(tree.path);
  ASSERT_TRUE(waitForCount(*game, "Linking program", 3));
  const Clock::time_point start = game->lines().back().time;
  // The driver may add its compiler and linker logs; the loader's own lines stay those of clean loads.
  std::vector<std::string> own;
  for (const std::string& text : texts(game->lines())) {
    EXPECT_FALSE(startsWith(text, "Could not open: ")) << text;
    if (startsWith(text, "Compiling shader : ") || text == "Linking program") own.push_back(text);
  }
  EXPECT_EQ(own, startUpLines());
  // Sheet or no sheet, the swarm still shows the goal and the level can be won.
  const std::optional<Line> won = win(start);
  ASSERT_TRUE(won);
  EXPECT_EQ(quitAfterPause(*won), 0);
}

TEST(NoXServer, ExitsWith255AndPrintsNothing) {
  // No server listens on display 1999.
  ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X1999"));
  GameProcess game(KANU_GAME, KANU_SOURCE_DIR, {"DISPLAY=:1999"});
  ASSERT_TRUE(game.started());
  EXPECT_EQ(game.waitExit(30s), 255);
  EXPECT_TRUE(game.lines().empty()) << game.lines().front().text;
}

}  // namespace
}  // namespace e2e
