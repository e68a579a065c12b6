// The real game from the outside: its start-up lines, how it ends, damaged shader files, no X server.
#include "tests/e2e/GameTest.h"
#include "tests/support/ScratchFolder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <gtest/gtest-spi.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// What a damaged shader source file is replaced by. The large files are sparse: they take no room on disk.
enum class Damage { Missing, Empty, NotGlsl, Directory, Fifo, JustOverAMebibyte, ThreeGibibytes };

// A copy of the game's shader folder in a fresh temporary directory, with one file damaged.
class DamagedTree {
 public:
  DamagedTree(const std::string& file, Damage damage) {
    fs::copy(fs::path(KANU_GAME_DIR) / "shader", fs::path(path) / "shader");
    const fs::path damaged = fs::path(path) / file;
    fs::remove(damaged);
    if (damage == Damage::Empty || damage == Damage::NotGlsl) {
      std::ofstream out(damaged);
      if (damage == Damage::NotGlsl) out << "Dear driver, this is not a shader.\n";
    } else if (damage == Damage::Directory) {
      fs::create_directory(damaged);
    } else if (damage == Damage::Fifo) {
      EXPECT_EQ(mkfifo(damaged.c_str(), 0600), 0) << damaged;
    } else if (damage == Damage::JustOverAMebibyte || damage == Damage::ThreeGibibytes) {
      std::ofstream(damaged).close();
      fs::resize_file(damaged, damage == Damage::ThreeGibibytes ? std::uintmax_t{3} << 30 : (1u << 20) + 1);
    }
  }
  testsupport::ScratchFolder folder{"e2e"};
  const std::string path = folder.path.string();
};

using StartUp = GameTest;

TEST_F(StartUp, PrintsExactlyThreeCleanShaderLoadsThenEscEndsWithStatusZero) {
  ASSERT_NO_FATAL_FAILURE(launch());
  loaded();
  // Some frames of play add nothing to the console.
  ASSERT_TRUE(waitForFrames(10, 30s)) << "the window did not show ten new frames";
  EXPECT_EQ(texts(game->lines()), startUpLines());
  EXPECT_TRUE(game->running());
  EXPECT_EQ(quit(), 0);
  EXPECT_EQ(texts(game->lines()), startUpLines());
}

TEST_F(StartUp, TheWindowManagersCloseMessageEndsWithStatusZero) {
  ASSERT_NO_FATAL_FAILURE(launch());
  loaded();
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(game->running());
  x.sendClose(window);
  EXPECT_EQ(game->waitExit(10s), 0);
  EXPECT_FALSE(x.exists(window));
}

// A desktop shows the menu entry's icon for a window whose class its StartupWMClass names.
TEST_F(StartUp, TheWindowsClassIsTheOneTheMenuEntryNames) {
  std::string named;
  std::ifstream entry(fs::path(KANU_SOURCE_DIR) / "packaging/kanu.desktop");
  for (std::string line; std::getline(entry, line);) {
    if (line.starts_with("StartupWMClass=")) named = line.substr(line.find('=') + 1);
  }
  ASSERT_FALSE(named.empty()) << "packaging/kanu.desktop has no StartupWMClass line";
  ASSERT_NO_FATAL_FAILURE(launch());
  loaded();
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XClassHint hint{};
  const bool read = XGetClassHint(display, window, &hint) != 0;
  const std::string windowClass = read && hint.res_class != nullptr ? hint.res_class : "";
  if (read) {
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  XCloseDisplay(display);
  EXPECT_TRUE(read) << "the window has no WM_CLASS";
  EXPECT_EQ(windowClass, named);
  EXPECT_EQ(quit(), 0);
}

TEST_F(StartUp, WithoutBeamVertexFileItWaitsForOneCharacterThenRunsOn) {
  DamagedTree tree("shader/beam.vs", Damage::Missing);
  ASSERT_NO_FATAL_FAILURE(launch(tree.path));
  const std::optional<Line> first = game->waitForLine(0, 30s);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, "Could not open: shader/beam.vs");
  // Nothing of the other shaders while it waits on standard input.
  ASSERT_TRUE(game->waitForStdinRead(30s)) << "it does not wait on standard input";
  EXPECT_EQ(game->lines().size(), 1u);

  ASSERT_TRUE(game->writeStdin("\n"));
  // The beam program, read first, is left out whole: its lines up to its link give way to the report.
  std::vector<std::string> expected = startUpLines();
  expected.erase(expected.begin(), std::find(expected.begin(), expected.end(), "Linking program") + 1);
  expected.insert(expected.begin(), "Could not open: shader/beam.vs");
  ASSERT_TRUE(game->waitForLine(expected.size() - 1, 30s));
  EXPECT_EQ(texts(game->lines()), expected);

  // It plays: steered upwards, the player leaves a trail behind it. The player turns by a fixed step a
  // frame, so how long its trail takes to grow depends on the frame rate: the test looks a few times.
  const int resting = countPixels(lookAfter(500ms), isTrail);
  x.movePointer(window, 683, 100);
  int moving = 0;
  for (const Clock::time_point end = Clock::now() + 5s; moving <= resting * 3 && Clock::now() < end;)
    moving = std::max(moving, countPixels(lookAfter(250ms), isTrail));
  pilot->rest();
  EXPECT_GT(moving, resting * 3) << "resting " << resting << ", moving " << moving;
  EXPECT_EQ(quit(), 0);
}

// Started in a folder without shader/ (the players' zip's kanu.exe moved away alone): each program's
// first file is reported with the path it was looked for at, one Enter each, and Esc still ends it.
TEST_F(StartUp, WithoutTheShaderFolderEachProgramIsReportedInTurnAndEscEndsIt) {
  testsupport::ScratchFolder empty{"e2e-empty"};
  launch(empty.path.string());
  std::vector<std::string> expected;
  for (const char* file : {"shader/beam.vs", "shader/sun.vs", "shader/particle.vs"}) {
    expected.push_back(std::string("Could not open: ") + file);
    ASSERT_TRUE(game->waitForLine(expected.size() - 1, 30s)) << "no report of " << file;
    ASSERT_TRUE(game->waitForStdinRead(30s)) << "it went on without waiting for Enter";
    EXPECT_EQ(texts(game->lines()), expected) << "it went on without waiting for Enter";
    ASSERT_TRUE(game->writeStdin("\n"));
  }
  // Everything it printed in its whole run, read once it has ended: nothing after the last report.
  EXPECT_TRUE(game->running());
  EXPECT_EQ(quit(), 0);
  EXPECT_EQ(texts(game->lines()), expected);
}

TEST_F(StartUp, WithoutBeamFragmentFileItSaysNothingOfItAndStillPlays) {
  DamagedTree tree("shader/beam.ps", Damage::Missing);
  ASSERT_NO_FATAL_FAILURE(launch(tree.path));
  ASSERT_TRUE(game->waitForCount("Linking program", 3, 60s));
  const Clock::time_point start = game->lines().back().time;
  // The driver may add its compiler and linker logs; the loader's own lines stay those of clean loads.
  std::vector<std::string> own;
  for (const std::string& text : texts(game->lines())) {
    EXPECT_FALSE(text.starts_with("Could not open: ")) << text;
    if (text.starts_with("Compiling shader : ") || text == "Linking program") own.push_back(text);
  }
  EXPECT_EQ(own, startUpLines());
  // Sheet or no sheet, the swarm still shows the goal and the level can be won.
  const std::optional<Line> won = win(start);
  ASSERT_TRUE(won);
  EXPECT_EQ(quitAfterPause(*won), 0);
}

struct DamageCase {
  const char* name;
  const char* file;
  Damage damage;
  // A vertex or geometry file that cannot be read (missing, not a regular file, or larger than any shader
  // can be) is reported, and the game waits for Enter.
  bool waits;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedShader : public GameTest, public ::testing::WithParamInterface<DamageCase> {};

// Whatever is wrong with one source file, the other programs load, the sheet shows and Esc ends the game.
TEST_P(DamagedShader, IsReportedAndTheGameRunsOnUntilEsc) {
  const DamageCase& c = GetParam();
  DamagedTree tree(c.file, c.damage);
  ASSERT_NO_FATAL_FAILURE(launch(tree.path));
  if (c.waits) {
    const std::optional<Line> report = game->waitForPrefix("Could not open: ", 0, 30s);
    ASSERT_TRUE(report) << "no report of the missing file";
    EXPECT_EQ(report->text, std::string("Could not open: ") + c.file);
    ASSERT_TRUE(game->waitForStdinRead(30s)) << "it went on without waiting for Enter";
    EXPECT_EQ(game->lines().back().text, report->text) << "it went on without waiting for Enter";
    ASSERT_TRUE(game->writeStdin("\n"));
  }
  // The damaged program links only when its files were all read.
  ASSERT_TRUE(game->waitForCount("Linking program", c.waits ? 2 : 3, 60s));
  const std::vector<std::string> lines = texts(game->lines());
  const auto compiled = std::find(lines.begin(), lines.end(), std::string("Compiling shader : ") + c.file);
  if (c.waits) {
    EXPECT_EQ(compiled, lines.end()) << "a file of the unread program was compiled";
  } else {
    for (const std::string& line : lines) EXPECT_FALSE(line.starts_with("Could not open: ")) << line;
    // The driver's log of the failed compile follows the damaged file's line.
    ASSERT_NE(compiled, lines.end());
    ASSERT_NE(compiled + 1, lines.end());
    EXPECT_FALSE(compiled[1].starts_with("Compiling shader : ") || compiled[1] == "Linking program")
        << "no compiler log for " << c.file;
  }
  EXPECT_TRUE(pilot->waitForSheet(30s)) << "the sheet does not show";
  EXPECT_EQ(quit(), 0);
}

// One file of each stage; beam's stay whole, so the sheet shows in every case.
const DamageCase kDamages[] = {
    {"SunVsMissing", "shader/sun.vs", Damage::Missing, true},
    {"SunVsEmpty", "shader/sun.vs", Damage::Empty, false},
    {"SunVsNotGlsl", "shader/sun.vs", Damage::NotGlsl, false},
    {"SunVsDirectory", "shader/sun.vs", Damage::Directory, true},
    {"SunVsFifo", "shader/sun.vs", Damage::Fifo, true},
    {"SunVsJustOverAMebibyte", "shader/sun.vs", Damage::JustOverAMebibyte, true},
    {"SunVsThreeGibibytes", "shader/sun.vs", Damage::ThreeGibibytes, true},
    {"ParticlePsMissing", "shader/particle.ps", Damage::Missing, false},
    {"ParticlePsEmpty", "shader/particle.ps", Damage::Empty, false},
    {"ParticlePsNotGlsl", "shader/particle.ps", Damage::NotGlsl, false},
    {"ParticlePsDirectory", "shader/particle.ps", Damage::Directory, false},
    {"ParticlePsFifo", "shader/particle.ps", Damage::Fifo, false},
    {"ParticlePsThreeGibibytes", "shader/particle.ps", Damage::ThreeGibibytes, false},
    {"ParticleGsMissing", "shader/particle.gs", Damage::Missing, true},
    {"ParticleGsEmpty", "shader/particle.gs", Damage::Empty, false},
    {"ParticleGsNotGlsl", "shader/particle.gs", Damage::NotGlsl, false},
    {"ParticleGsDirectory", "shader/particle.gs", Damage::Directory, true},
    {"ParticleGsFifo", "shader/particle.gs", Damage::Fifo, true},
    {"ParticleGsThreeGibibytes", "shader/particle.gs", Damage::ThreeGibibytes, true},
};
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedShader, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A program that never shows a window stands in for a game whose window a window manager holds back.
class NoWindow : public GameTest {
 protected:
  // EXPECT_FATAL_FAILURE's statement may not name `this`.
  static void launchCurrent() { current->launch(); }
  static inline NoWindow* current = nullptr;
};

TEST_F(NoWindow, ALaunchWhoseWindowNeverComesFailsWithTheReasonAndLeavesNoPilot) {
  program = "/bin/true";
  windowWait = 1s;
  current = this;
  EXPECT_FATAL_FAILURE(launchCurrent(), "no window titled \"ka nu\" after 1000 ms");
  EXPECT_FALSE(pilot);
  current = nullptr;
}

TEST(NoXServer, ExitsWith255AndPrintsNothing) {
  // No server listens on display 1999.
  ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X1999"));
  GameProcess game(KANU_GAME, KANU_GAME_DIR, {"DISPLAY=:1999"});
  ASSERT_TRUE(game.started());
  EXPECT_EQ(game.waitExit(30s), 255);
  EXPECT_TRUE(game.lines().empty()) << game.lines().front().text;
}

}  // namespace
}  // namespace e2e
