// The installed game: `cmake --install` into a temporary prefix, its launcher (what it says, its statuses, the streams and signals it copes with), menu entry, icons, manual page, metainfo and shader files.
#include "tests/e2e/GameTest.h"
#include "tests/support/ScratchFolder.h"
#include "tools/Image.h"

#include <GLFW/glfw3.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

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

// How the install folders are given.
enum class Folders {
  // This build's, relative to the prefix given to `cmake --install`.
  Relative,
  // A game-only build of its own, configured with every folder an absolute path of its own
  // (CMAKE_INSTALL_BINDIR=/.../games and so on), installed to those paths.
  Absolute,
};

// The game installed under `root`/installed, which a test may move.
struct Installation {
  explicit Installation(Folders folders = Folders::Relative) {
    if (root.path.empty()) return;
    if (folders == Folders::Relative) {
      installing = run(quoted(KANU_CMAKE) + " --install " + quoted(KANU_BUILD_DIR) + " --prefix " + quoted(prefix()));
      return;
    }
    const fs::path build = root.path / "build";
    launcher = prefix() / "games/kanu";
    installing =
        run(quoted(KANU_CMAKE) + " -S " + quoted(KANU_SOURCE_DIR) + " -B " + quoted(build) +
            " -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=" + quoted(prefix()) +
            " -DCMAKE_INSTALL_BINDIR=" + quoted(prefix() / "games") + " -DCMAKE_INSTALL_LIBEXECDIR=" +
            quoted(prefix() / "lib/programs") + " -DCMAKE_INSTALL_DATADIR=" + quoted(prefix() / "data") +
            " -DCMAKE_INSTALL_MANDIR=" + quoted(prefix() / "manuals") + " && " + quoted(KANU_CMAKE) + " --build " +
            quoted(build) + " --target kanu -j " + std::to_string(std::max(2u, std::thread::hardware_concurrency())) +
            " && " + quoted(KANU_CMAKE) + " --install " + quoted(build));
  }
  fs::path prefix() const { return root.path / "installed"; }
  bool ok() const { return installing.status == 0; }

  ScratchFolder root{"installed"};
  // Where the launcher is, as installed.
  fs::path launcher = prefix() / "bin/kanu";
  Outcome installing;
};

// A script in `folder` that runs `launcher` with `options`, as a terminal's shell does: the
// signals at their defaults (a test runner started in the background may have SIGINT ignored),
// or, when `ignoringInt`, with SIGINT ignored, as a script's `kanu &` starts it.
fs::path wrapper(const fs::path& folder, const fs::path& launcher, const std::string& options,
                 bool ignoringInt = false) {
  const fs::path script = folder / "start";
  std::ofstream(script) << "#!/bin/sh\nexec env "
                        << (ignoringInt ? "--ignore-signal=INT --default-signal=TERM,HUP"
                                        : "--default-signal=INT,TERM,HUP")
                        << " " << quoted(launcher) << " " << options << "\n";
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// Whether the process `pid` ignores signal `number`, by its /proc status.
bool ignores(int pid, int number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigIgn:")) return (std::stoull(line.substr(7), nullptr, 16) >> (number - 1)) & 1u;
  }
  return false;
}

// A stand-in for the game, put in its place in the installed tree under `prefix`: the shell `script`.
void replaceGame(const fs::path& prefix, const std::string& script) {
  const fs::path standIn = prefix / "libexec/kanu/kanu";
  fs::remove(standIn);
  std::ofstream(standIn) << "#!/bin/sh\n" << script;
  fs::permissions(standIn, fs::perms::owner_all);
}

// The processes that run the program at `path` (by /proc/PID/exe).
std::vector<int> processesOf(const fs::path& path) {
  std::vector<int> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code unreadable;
    const fs::path exe = fs::read_symlink(entry.path() / "exe", unreadable);
    if (!unreadable && exe == path) found.push_back(std::stoi(name));
  }
  return found;
}

// How the player reaches the installed launcher.
enum class Way { Direct, ThroughSymlink, MovedTree, AbsoluteFolders };

struct LaunchCase {
  const char* name;
  Way way;
};

void PrintTo(const LaunchCase& c, std::ostream* out) { *out << c.name; }

class InstalledGame : public GameTest, public ::testing::WithParamInterface<LaunchCase> {};

// Started from a folder that has nothing to do with the game, the launcher runs it
// where its shader files are: a clean start-up, the sheet on screen, Esc ends it with 0.
TEST_P(InstalledGame, ItsLauncherPlaysFromAnUnrelatedFolderUntilEsc) {
  Installation installed(GetParam().way == Way::AbsoluteFolders ? Folders::Absolute : Folders::Relative);
  ASSERT_FALSE(installed.root.path.empty());
  ASSERT_TRUE(installed.ok()) << "the install failed:\n" << installed.installing.output;
  program = installed.launcher.string();
  if (GetParam().way == Way::MovedTree) {
    const fs::path moved = installed.root.path / "moved";
    fs::rename(installed.prefix(), moved);
    program = (moved / "bin/kanu").string();
  }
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
  // One line on standard error, before the game starts, says what to do.
  EXPECT_TRUE(game->errors().starts_with(
      "ka nu: steer with the mouse to the swarm of sparks, up and a little right, until the golden swarm comes into "
      "view. A won level starts again until you press C (R: replay again); Esc quits.\n"))
      << game->errors();
}

const LaunchCase kWays[] = {
    {"Direct", Way::Direct},
    {"ThroughSymlink", Way::ThroughSymlink},
    {"MovedTree", Way::MovedTree},
    {"AbsoluteFolders", Way::AbsoluteFolders},
};
INSTANTIATE_TEST_SUITE_P(Ways, InstalledGame, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

// What the launcher says and the status it ends with, for each way a start goes wrong or is not a start.
struct SayingCase {
  const char* name;
  // Put before the launcher on the sh command line: environment changes.
  std::string before;
  // Put after it: its options.
  std::string options;
  int status;
  std::vector<std::string> said;
  // A game that starts is announced by the line that says what to do: some cases must not start it.
  bool starts;
  // Run on a machine without the tools that ask an X server (x11-utils, x11-xserver-utils): the
  // launcher then looks for a local display's socket.
  bool noXTools = false;
};

void PrintTo(const SayingCase& c, std::ostream* out) { *out << c.name; }

// A display number that no server on this machine has.
std::string absentDisplay() {
  int n = 60000;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
  return ":" + std::to_string(n);
}

const std::vector<std::string> kNoWindow = {
    "could not get a 1366 x 768 window with an OpenGL 3.3 core-profile context and", "4x multisampling on",
    "\"glxinfo -B\""};

std::vector<std::string> plus(std::vector<std::string> lines, const std::string& more) {
  lines.push_back(more);
  return lines;
}

const std::string kAbsent = absentDisplay();
const char* const kDisplay = std::getenv("DISPLAY");
const std::string kReal = kDisplay != nullptr ? kDisplay : "";
// With a Wayland display alone, a GLFW that has no Wayland (Debian 12's) cannot start at all; one
// that has (Debian 13's) finds no compositor there.
const bool kGlfwHasWayland = std::string(glfwGetVersionString()).find(" Wayland") != std::string::npos;

// Status 3 needs a /dev/null that cannot be opened for writing: a read-only file bound over it in
// a mount namespace of its own, where the launcher runs with standard output closed. A game started
// there anyway would run on: the timeout ends it.
// Inside a chroot "/" is no mount point, so unshare cannot make it private: /dev, which is one
// everywhere, is made private instead, before anything is mounted over a file in it.
const std::string kNoDevNull =
    "timeout 60 unshare --mount --propagation unchanged sh -c 'mount --make-rprivate /dev && "
    "mount --bind -o ro \"$0\" /dev/null && exec \"$0\" \"$@\" >&-'";

const SayingCase kSayings[] = {
    {"NoDisplayAtAll",
     "env -u DISPLAY -u WAYLAND_DISPLAY",
     "",
     5,
     {"kanu: no display found: neither DISPLAY nor WAYLAND_DISPLAY is set"},
     false},
    {"X11OptionWithoutDisplay",
     "env -u DISPLAY WAYLAND_DISPLAY=kanu-test-absent",
     "--x11",
     5,
     {"kanu: --x11 needs an X display, and DISPLAY is not set"},
     false},
    {"DisplayWithNoServer",
     "env -u WAYLAND_DISPLAY DISPLAY=" + kAbsent,
     "",
     6,
     {"kanu: no X server answers on the X display " + kAbsent + " "},
     true},
    {"DisplayWithNoServerAndNoXTools",
     "env -u WAYLAND_DISPLAY DISPLAY=" + kAbsent,
     "",
     6,
     {"kanu: no X server answers on the X display " + kAbsent + " "},
     true,
     true},
    {"DisplayThatIsNoDisplayName",
     "env -u WAYLAND_DISPLAY DISPLAY=nonsense",
     "",
     6,
     {"kanu: DISPLAY is \"nonsense\", which names no X display"},
     true},
    {"WaylandDisplayOnly",
     "env -u DISPLAY WAYLAND_DISPLAY=kanu-test-absent",
     "",
     6,
     {kGlfwHasWayland ? "kanu: no Wayland compositor answers on the Wayland display kanu-test-absent."
                      : "kanu: this build needs an X display or Xwayland"},
     true},
    {"OpenGl30Only", "env -u WAYLAND_DISPLAY MESA_GL_VERSION_OVERRIDE=3.0", "", 7,
     plus(kNoWindow, "on the X display " + kReal + "."), true},
    {"OpenGl30OnlyAndNoXTools", "env -u WAYLAND_DISPLAY MESA_GL_VERSION_OVERRIDE=3.0", "", 7,
     plus(kNoWindow, "on the X display " + kReal + "."), true, true},
    {"Help",
     "",
     "--help",
     0,
     {"Usage: kanu [--wait] [--x11]", "  --wait ", "  --x11 ", "  -h, --help ", "Exit status:\n  0 ", "\n  1 ",
      "\n  2 ", "\n  3 ", "\n  4 ", "\n  5 ", "\n  6 ", "\n  7 ", "\n  128+N "},
     false},
    {"UnknownOption", "", "--fast", 2, {"kanu: unknown option: --fast", "Usage: kanu [--wait] [--x11]"}, false},
    {"NoStreamToReplaceAClosedOne",
     kNoDevNull,
     "",
     3,
     {"kanu: standard output is closed and /dev/null cannot be opened in its place."},
     false},
};

class LauncherSays : public ::testing::TestWithParam<SayingCase> {};

TEST_P(LauncherSays, WhatWentWrongWithTheStatusToMatch) {
  ASSERT_FALSE(kReal.empty()) << "DISPLAY is not set: the cases need an X server";
  if (GetParam().before == kNoDevNull) {
    ASSERT_EQ(run("unshare --mount --propagation unchanged true").status, 0)
        << "the case needs a mount namespace of its own (root)";
  }
  Installation installed;
  ASSERT_FALSE(installed.root.path.empty());
  ASSERT_TRUE(installed.ok()) << "cmake --install failed:\n" << installed.installing.output;
  const SayingCase& c = GetParam();
  // Every command of /usr/bin but xdpyinfo and xset.
  ScratchFolder commands("commands");
  std::string path;
  if (c.noXTools) {
    ASSERT_FALSE(commands.path.empty());
    for (const fs::directory_entry& entry : fs::directory_iterator("/usr/bin")) {
      const std::string name = entry.path().filename().string();
      if (name != "xdpyinfo" && name != "xset") fs::create_symlink(entry.path(), commands.path / name);
    }
    path = "PATH=" + quoted(commands.path) + " ";
  }
  const Outcome outcome = run(c.before + " " + path + quoted(installed.launcher) + " " + c.options + " </dev/null");
  EXPECT_EQ(outcome.status, c.status) << outcome.output;
  for (const std::string& line : c.said) {
    EXPECT_NE(outcome.output.find(line), std::string::npos) << "no \"" << line << "\" in:\n" << outcome.output;
  }
  EXPECT_EQ(outcome.output.find("steer with the mouse") != std::string::npos, c.starts) << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherSays, ::testing::ValuesIn(kSayings),
                         [](const ::testing::TestParamInfo<SayingCase>& info) { return std::string(info.param.name); });

// The installed game with its launcher, started by a script as a terminal's shell would.
class InstalledLauncher : public GameTest {
 protected:
  // Installs, then starts the launcher with `options` from an empty folder and waits for the game's start-up.
  void start(const std::string& options) {
    ASSERT_FALSE(installed.root.path.empty());
    ASSERT_TRUE(installed.ok()) << "cmake --install failed:\n" << installed.installing.output;
    ASSERT_FALSE(elsewhere.path.empty());
    gamePath = fs::canonical(installed.prefix() / "libexec/kanu/kanu");
    program = wrapper(installed.root.path, installed.launcher, options).string();
    ASSERT_NO_FATAL_FAILURE(launch(elsewhere.path.string()));
    loaded();
    // The game runs as the launcher's child, not in its place.
    ASSERT_EQ(processesOf(gamePath).size(), 1u) << "no game process of " << gamePath;
  }
  // Whether every process of the game has ended within `timeout`.
  bool gameGone(std::chrono::milliseconds timeout) const {
    const Clock::time_point end = Clock::now() + timeout;
    while (!processesOf(gamePath).empty()) {
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  Installation installed;
  ScratchFolder elsewhere{"elsewhere"};
  fs::path gamePath;
};

class LauncherSignal : public InstalledLauncher, public ::testing::WithParamInterface<int> {};

// A signal to the launcher ends the game: its status is the game's (killed by that signal), and no
// game is left. SIGKILL cannot be passed on: the kernel ends the game when the launcher is gone.
TEST_P(LauncherSignal, EndsTheGameWithTheGamesStatus) {
  start("");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(game->signal(GetParam()));
  EXPECT_EQ(game->waitExit(10s), 128 + GetParam()) << "standard error: " << game->errors();
  EXPECT_TRUE(gameGone(5s)) << "a game process is left: " << processesOf(gamePath).front();
}

INSTANTIATE_TEST_SUITE_P(Signals, LauncherSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// The signal itself reaches the game, and the launcher's status is whatever the game makes of it: here
// a stand-in for the game, put in its place in the installed tree, writes down the signal it got and exits 0.
class LauncherPassesOn : public LauncherSignal {};

TEST_P(LauncherPassesOn, TheSignalToTheGameWhoseStatusItKeeps) {
  ASSERT_FALSE(installed.root.path.empty());
  ASSERT_TRUE(installed.ok()) << "cmake --install failed:\n" << installed.installing.output;
  const fs::path record = installed.root.path / "received";
  replaceGame(installed.prefix(), "for s in INT TERM HUP; do trap \"echo $s > " + quoted(record) +
                                      "; exit 0\" \"$s\"; done\necho ready\nwhile :; do sleep 0.05; done\n");
  GameProcess launcher(wrapper(installed.root.path, installed.launcher, "").string(), elsewhere.path.string());
  ASSERT_TRUE(launcher.waitForLine(0, 10s)) << "the stand-in did not start: " << launcher.errors();
  ASSERT_TRUE(launcher.signal(GetParam()));
  EXPECT_EQ(launcher.waitExit(10s), 0) << launcher.errors();
  EXPECT_EQ(contents(record), std::string(sigabbrev_np(GetParam())) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, LauncherPassesOn, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// Started with SIGINT ignored (as a script's `kanu &` starts it), the launcher cannot trap it: the
// game ignores it too, so a SIGINT to either, or to both as a terminal's Ctrl-C sends it, ends
// neither, and the launcher never waits on a game it has lost track of. SIGTERM still ends both.
TEST_F(InstalledLauncher, StartedIgnoringSigintItsGameIgnoresItToo) {
  ASSERT_FALSE(installed.root.path.empty());
  ASSERT_TRUE(installed.ok()) << "cmake --install failed:\n" << installed.installing.output;
  ASSERT_FALSE(elsewhere.path.empty());
  gamePath = fs::canonical(installed.prefix() / "libexec/kanu/kanu");
  program = wrapper(installed.root.path, installed.launcher, "", true).string();
  ASSERT_NO_FATAL_FAILURE(launch(elsewhere.path.string()));
  loaded();
  const std::vector<int> games = processesOf(gamePath);
  ASSERT_EQ(games.size(), 1u) << "no game process of " << gamePath;
  EXPECT_TRUE(ignores(games.front(), SIGINT)) << "the game does not ignore SIGINT, as its launcher does";
  ASSERT_TRUE(game->signal(SIGINT));
  EXPECT_EQ(::kill(games.front(), SIGINT), 0);
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(game->running()) << "standard error: " << game->errors();
  EXPECT_EQ(processesOf(gamePath), games) << "SIGINT ended the game";
  ASSERT_TRUE(game->signal(SIGTERM));
  EXPECT_EQ(game->waitExit(10s), 128 + SIGTERM) << "standard error: " << game->errors();
  EXPECT_TRUE(gameGone(5s));
}

// A SIGINT that comes while the launcher starts its game is passed on, wherever it falls: here at
// each of forty moments in the launcher's first 20 ms, with a stand-in game that SIGINT ends.
TEST_F(InstalledLauncher, PassesOnASigintThatComesWhileItStartsTheGame) {
  ASSERT_FALSE(installed.root.path.empty());
  ASSERT_TRUE(installed.ok()) << "cmake --install failed:\n" << installed.installing.output;
  replaceGame(installed.prefix(), "exec sleep 600\n");
  const fs::path start = wrapper(installed.root.path, installed.launcher, "");
  const std::string launcher = installed.launcher.string();
  int lost = 0;
  for (int moment = 0; moment < 40; ++moment) {
    GameProcess started(start.string(), installed.root.path.string());
    ASSERT_TRUE(started.started());
    // Until the wrapper's env has made way for the launcher, SIGINT may be ignored by the wrapper.
    const std::string commandLine = "/proc/" + std::to_string(started.pid()) + "/cmdline";
    const Clock::time_point end = Clock::now() + 5s;
    while (contents(commandLine).find(launcher) == std::string::npos && Clock::now() < end) {
      std::this_thread::yield();
    }
    ASSERT_NE(contents(commandLine).find(launcher), std::string::npos) << "the launcher did not start";
    std::this_thread::sleep_for(std::chrono::microseconds(500 * moment));
    ASSERT_TRUE(started.signal(SIGINT));
    const std::optional<int> status = started.waitExit(5s);
    if (status != 128 + SIGINT) {
      ++lost;
      ADD_FAILURE() << "SIGINT " << 0.5 * moment << " ms after the start: status "
                    << (status ? std::to_string(*status) : "none, still running") << "; " << started.errors();
    }
  }
  EXPECT_EQ(lost, 0);
}

// The standard streams the launcher and the game are started with, closed or with no reader.
struct StreamCase {
  const char* name;
  std::vector<int> closed;
  std::vector<int> unread;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class LauncherStreams : public InstalledLauncher, public ::testing::WithParamInterface<StreamCase> {};

// Whatever its streams, the launcher starts the game, which shows the sheet and closes with 0 on Esc.
TEST_P(LauncherStreams, StartTheGameWhateverTheyAre) {
  ASSERT_FALSE(installed.root.path.empty());
  ASSERT_TRUE(installed.ok()) << "cmake --install failed:\n" << installed.installing.output;
  ASSERT_FALSE(elsewhere.path.empty());
  program = wrapper(installed.root.path, installed.launcher, "").string();
  ASSERT_NO_FATAL_FAILURE(launch(elsewhere.path.string(), {}, GetParam().closed, GetParam().unread));
  EXPECT_TRUE(pilot->waitForSheet(30s)) << "the sheet does not show; standard error: " << game->errors();
  EXPECT_EQ(quit(), 0) << "standard error: " << game->errors();
}

const StreamCase kStreams[] = {
    {"StandardInputClosed", {0}, {}},  {"StandardOutputClosed", {1}, {}}, {"StandardErrorClosed", {2}, {}},
    {"AllThreeClosed", {0, 1, 2}, {}}, {"StandardErrorUnread", {}, {2}},  {"StandardOutputUnread", {}, {1}},
};
INSTANTIATE_TEST_SUITE_P(Streams, LauncherStreams, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// The launcher's own failure waits for Enter under --wait as the game's end does, and keeps its status.
TEST_F(InstalledLauncher, WaitKeepsTheTerminalAfterTheLaunchersOwnFailure) {
  ASSERT_FALSE(installed.root.path.empty());
  ASSERT_TRUE(installed.ok()) << "cmake --install failed:\n" << installed.installing.output;
  fs::remove_all(installed.prefix() / "share/kanu");
  GameProcess launcher(wrapper(installed.root.path, installed.launcher, "--wait").string(), elsewhere.path.string());
  ASSERT_TRUE(launcher.started());
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(launcher.running()) << "the launcher did not wait for Enter: " << launcher.errors();
  const std::string said = launcher.errors();
  EXPECT_NE(said.find("kanu: the game's data folder "), std::string::npos) << said;
  EXPECT_NE(said.find("share/kanu is missing; reinstall ka nu."), std::string::npos) << said;
  EXPECT_NE(said.find("Press Enter to close."), std::string::npos) << said;
  ASSERT_TRUE(launcher.writeStdin("\n"));
  EXPECT_EQ(launcher.waitExit(5s), 4);
}

// Listens on a socket at `path` and never answers: a Wayland display that libwayland connects to,
// and that GLFW 3.4 then takes for its compositor (and waits on for ever), where no compositor is.
class SilentSocket {
 public:
  explicit SilentSocket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof address.sun_path) return;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0)) {
      close(fd);
      fd = -1;
    }
  }
  ~SilentSocket() {
    if (fd >= 0) close(fd);
  }
  SilentSocket(const SilentSocket&) = delete;
  SilentSocket& operator=(const SilentSocket&) = delete;
  int fd = -1;
};

// --x11: the window opens on the X display even where a Wayland display is named, which a GLFW
// that has Wayland (Debian 13's) would otherwise take; Esc closes it with 0.
TEST_F(InstalledLauncher, X11OptionOpensTheWindowOnTheXDisplayWhereAWaylandOneIsNamed) {
  const fs::path socketPath = elsewhere.path / "wayland-kanu";
  const SilentSocket compositor(socketPath);
  ASSERT_GE(compositor.fd, 0) << "no socket at " << socketPath;
  ASSERT_FALSE(installed.root.path.empty());
  ASSERT_TRUE(installed.ok()) << "cmake --install failed:\n" << installed.installing.output;
  gamePath = fs::canonical(installed.prefix() / "libexec/kanu/kanu");
  program = wrapper(installed.root.path, installed.launcher, "--x11").string();
  ASSERT_NO_FATAL_FAILURE(launch(elsewhere.path.string(), {"WAYLAND_DISPLAY=" + socketPath.string()}));
  loaded();
  EXPECT_TRUE(pilot->waitForSheet(30s)) << "the sheet does not show";
  EXPECT_EQ(quit(), 0) << "standard error: " << game->errors();
}

// The menu's --wait: after the game has ended the terminal stays until Enter, then the status is the game's.
TEST_F(InstalledLauncher, WaitKeepsTheTerminalUntilEnter) {
  start("--wait");
  if (HasFatalFailure()) return;
  x.holdKey(XK_Escape);
  EXPECT_TRUE(gameGone(10s)) << "Esc did not end the game";
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(game->running()) << "the launcher did not wait for Enter";
  EXPECT_NE(game->errors().find("Press Enter to close."), std::string::npos) << game->errors();
  ASSERT_TRUE(game->writeStdin("\n"));
  EXPECT_EQ(game->waitExit(5s), 0);
}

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
  // --wait keeps that terminal open after the game until Enter, so the level times can be read.
  for (const char* key : {"Exec=kanu --wait", "Icon=kanu", "Terminal=true"}) {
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

// Needs man from man-db and appstreamcli from appstream.
TEST(InstalledTree, HoldsAManualPageAndMetainfoThatValidateWithoutAWord) {
  ASSERT_EQ(run("command -v man").status, 0) << "man is not installed: it comes with the Debian package man-db";
  ASSERT_EQ(run("command -v appstreamcli").status, 0)
      << "appstreamcli is not installed: it comes with the Debian package appstream";
  Installation installed;
  ASSERT_FALSE(installed.root.path.empty());
  ASSERT_TRUE(installed.ok()) << "cmake --install failed:\n" << installed.installing.output;
  const fs::path page = installed.prefix() / "share/man/man6/kanu.6";
  ASSERT_TRUE(fs::is_regular_file(page)) << page;
  // --warnings reports groff's complaints on standard error; the page itself goes to /dev/null.
  const Outcome manual = run("man --warnings -l " + quoted(page) + " >/dev/null");
  EXPECT_EQ(manual.status, 0) << manual.output;
  EXPECT_EQ(manual.output, "");
  // What a player looks up, rendered on one long line each so that no phrase is broken.
  const std::string shown = run("MANWIDTH=1000 man -l " + quoted(page)).output;
  for (const char* part : {"SYNOPSIS", "CONTROLS", "OPTIONS", "EXIT STATUS", "FILES", "--wait", "glxinfo -B"}) {
    EXPECT_NE(shown.find(part), std::string::npos) << part << " not in:\n" << shown;
  }

  std::vector<fs::path> metainfo;
  for (const fs::directory_entry& file : fs::directory_iterator(installed.prefix() / "share/metainfo")) {
    metainfo.push_back(file.path());
  }
  ASSERT_EQ(metainfo.size(), 1u);
  // Pedantic: infos count too; a clean file gets the one line of success. Its check mark is printed as
  // such only in a UTF-8 locale, which a bare environment lacks.
  const Outcome validated = run("LC_ALL=C.UTF-8 appstreamcli validate --pedantic --no-net " + quoted(metainfo.front()));
  EXPECT_EQ(validated.status, 0) << validated.output;
  // AppStream 1.0 asks for the developer tag, which AppStream 0.16 (Debian 12) does not know yet: there its
  // one note names that tag, on its line, and nothing else.
  std::string expected = "\u2714 Validation was successful.\n";
  if (run("appstreamcli --version").output.find("version: 0.") != std::string::npos) {
    const std::string text = contents(metainfo.front());
    const std::size_t at = text.find("<developer ");
    ASSERT_NE(at, std::string::npos) << "no developer tag in " << metainfo.front();
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    expected = "I: org.kanugame.kanu:" + std::to_string(line) + ": unknown-tag developer\n\n" +
               "\u2714 Validation was successful: infos: 1\n";
  }
  EXPECT_EQ(validated.output, expected) << validated.output;
  // The menu entry it launches is the one installed beside it.
  EXPECT_NE(contents(metainfo.front()).find("<launchable type=\"desktop-id\">kanu.desktop</launchable>"),
            std::string::npos);
}

}  // namespace
}  // namespace e2e
