// The installed game: `cmake --install` into a temporary prefix, its launcher, menu entry, icons and shader files.
#include "tests/e2e/GameTest.h"
#include "tests/e2e/Image.h"
#include "tests/support/ScratchFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace e2e {
namespace {

namespace fs = std::filesystem;

using testsupport::ScratchFolder;

struct Outcome {
  // The exit status, or -1 when the command did not exit by itself.
  int status = -1;
  // Standard output and standard error together.
  std::string output;
};

// Runs `command` through sh.
Outcome run(const std::string& command) {
  Outcome outcome;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return outcome;
  char chunk[4096];
  while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) outcome.output.append(chunk, n);
  const int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  return outcome;
}

// For sh: the folders here are made by mkdtemp and CMake and hold no quote.
std::string quoted(const fs::path& path) {
  std::string text(1, '\'');
  text += path.string();
  text += '\'';
  return text;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// This build installed by `cmake --install` under `root`/installed, which a test may move.
struct Installation {
  Installation() {
    if (!root.path.empty()) {
      installing = run(quoted(KANU_CMAKE) + " --install " + quoted(KANU_BUILD_DIR) + " --prefix " + quoted(prefix()));
    }
  }
  fs::path prefix() const { return root.path / "installed"; }
  bool ok() const { return installing.status == 0; }

  ScratchFolder root{"installed"};
  Outcome installing;
};

// How the player reaches the installed launcher.
enum class Way { Direct, ThroughSymlink, MovedTree };

struct LaunchCase {
  const char* name;
  Way way;
};

void PrintTo(const LaunchCase& c, std::ostream* out) { *out << c.name; }

class InstalledGame : public GameTest, public ::testing::WithParamInterface<LaunchCase> {};

// Started from a folder that has nothing to do with the game, the launcher runs it
// where its shader files are: a clean start-up, the sheet on screen, Esc ends it with 0.
TEST_P(InstalledGame, ItsLauncherPlaysFromAnUnrelatedFolderUntilEsc) {
  Installation installed;
  ASSERT_FALSE(installed.root.path.empty());
  ASSERT_TRUE(installed.ok()) << "cmake --install failed:\n" << installed.installing.output;
  fs::path prefix = installed.prefix();
  if (GetParam().way == Way::MovedTree) {
    const fs::path moved = installed.root.path / "moved";
    fs::rename(prefix, moved);
    prefix = moved;
  }
  program = (prefix / "bin/kanu").string();
  // The menu and the shell find the launcher through a symlink as often as directly.
  ScratchFolder links("links");
  if (GetParam().way == Way::ThroughSymlink) {
    ASSERT_FALSE(links.path.empty());
    fs::create_symlink(program, links.path / "kanu");
    program = (links.path / "kanu").string();
  }
  ScratchFolder elsewhere("elsewhere");
  ASSERT_FALSE(elsewhere.path.empty());

  ASSERT_NO_FATAL_FAILURE(launch(elsewhere.path.string()));
  // A file it cannot open makes it wait for Enter: no need to wait for the rest of the start-up then.
  const std::optional<Line> first = game->waitForLine(0, 30s);
  ASSERT_TRUE(first) << "no console line; standard error: " << game->errors();
  ASSERT_FALSE(first->text.starts_with("Could not open: ")) << first->text;
  loaded();
  EXPECT_TRUE(pilot->waitForSheet(30s)) << "the sheet does not show";
  EXPECT_EQ(quit(), 0);
  for (const Line& line : game->lines()) EXPECT_FALSE(line.text.starts_with("Could not open: ")) << line.text;
  EXPECT_EQ(texts(game->lines()), startUpLines());
  // The game writes no files, so the folder it was started from stays as it was.
  EXPECT_TRUE(fs::is_empty(elsewhere.path));
}

const LaunchCase kWays[] = {
    {"Direct", Way::Direct},
    {"ThroughSymlink", Way::ThroughSymlink},
    {"MovedTree", Way::MovedTree},
};
INSTANTIATE_TEST_SUITE_P(Ways, InstalledGame, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

// Needs desktop-file-validate, from Debian's desktop-file-utils.
TEST(InstalledTree, HoldsTheLauncherAValidMenuEntryTheIconsAndTheShaderFiles) {
  ASSERT_EQ(run("command -v desktop-file-validate").status, 0)
      << "desktop-file-validate is not installed: it comes with the Debian package desktop-file-utils";
  Installation installed;
  ASSERT_FALSE(installed.root.path.empty());
  ASSERT_TRUE(installed.ok()) << "cmake --install failed:\n" << installed.installing.output;
  const fs::path prefix = installed.prefix();

  // Only the launcher is on the PATH: the game itself must run where shader/ is.
  std::vector<std::string> onPath;
  for (const fs::directory_entry& entry : fs::directory_iterator(prefix / "bin")) {
    onPath.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(onPath, std::vector<std::string>{"kanu"});
  const fs::path launcher = prefix / "bin/kanu";
  EXPECT_EQ(access(launcher.c_str(), X_OK), 0) << launcher << " is not executable";
  EXPECT_TRUE(contents(launcher).starts_with("#!/bin/sh\n")) << launcher << " is no sh script";

  const fs::path entry = prefix / "share/applications/kanu.desktop";
  ASSERT_TRUE(fs::is_regular_file(entry)) << entry;
  // Hints and warnings count as much as errors: a clean entry prints nothing.
  const Outcome validated = run("desktop-file-validate " + quoted(entry));
  EXPECT_EQ(validated.status, 0) << validated.output;
  EXPECT_EQ(validated.output, "");
  // The menu starts the launcher by its name on the PATH, in a terminal that shows the console lines.
  std::vector<std::string> keys;
  std::ifstream in(entry);
  for (std::string line; std::getline(in, line);) keys.push_back(line);
  for (const char* key : {"Exec=kanu", "Icon=kanu", "Terminal=true"}) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << "no line " << key << " in " << entry;
  }

  // An icon theme takes a picture from a size's folder only when it has that size.
  for (const int size : {64, 256}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon = prefix / "share/icons/hicolor" / folder / "apps/kanu.png";
    const std::optional<Image> picture = readPng(icon.string());
    ASSERT_TRUE(picture) << icon << " is missing or no PNG";
    EXPECT_EQ(picture->width, size) << icon;
    EXPECT_EQ(picture->height, size) << icon;
  }

  // The nine sources, as they are in the repository, and nothing else.
  const fs::path shaders = prefix / "share/kanu/shader";
  std::size_t found = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(shaders)) {
    ++found;
    const fs::path source = fs::path(KANU_SOURCE_DIR) / "shader" / file.path().filename();
    ASSERT_TRUE(fs::is_regular_file(source)) << file.path() << " is no shader file of the game";
    EXPECT_EQ(contents(file.path()), contents(source)) << file.path();
  }
  EXPECT_EQ(found, 9u) << "files in " << shaders;
}

}  // namespace
}  // namespace e2e
