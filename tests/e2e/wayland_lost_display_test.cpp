// The game natively on Wayland loses its compositor: it says so on the console and ends with status 1.
#include "tests/e2e/WaylandCase.h"
#include "tests/support/ScratchFolder.h"
#include "tools/GameProcess.h"
#include "tools/StartUpLines.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tools;

// The compositor that the test kills is one of its own, a weston that shows its output as a window
// of the compositor named in WAYLAND_DISPLAY (however that one was started), so the others stay.
TEST(WaylandNative, ALostCompositorEndsTheGameWithALineAndStatusOne) {
  KANU_SKIP_WITHOUT_COMPOSITOR();
  const std::string outer = environment("WAYLAND_DISPLAY");
  const std::string runtime = environment("XDG_RUNTIME_DIR");
  const std::string glfw = environment("KANU_WAYLAND_GLFW");
  ASSERT_FALSE(outer.empty()) << "no Wayland compositor named in WAYLAND_DISPLAY";
  ASSERT_FALSE(runtime.empty()) << "XDG_RUNTIME_DIR is not set: the compositors' sockets go there";
  ASSERT_TRUE(environment("DISPLAY").empty()) << "DISPLAY is set: the game must find no X server";
  // An empty setting passes, and the game then loads whichever libglfw the system finds; a folder
  // that is named must hold the library.
  ASSERT_TRUE(glfw.empty() || fs::exists(glfw + "/libglfw.so.3"))
      << "KANU_WAYLAND_GLFW names no folder with the Wayland build of libglfw.so.3: \"" << glfw << "\"";
  ASSERT_EQ(std::system("command -v weston >/dev/null"), 0) << "weston is not installed (Debian package weston)";

  testsupport::ScratchFolder folder("wayland-lost");
  ASSERT_FALSE(folder.path.empty());
  // The process id keeps runs at the same time apart: process 4242 waits for kanu-lost-4242, not
  // for another run's socket.
  const std::string socket = "kanu-lost-" + std::to_string(getpid());
  const fs::path start = folder.path / "compositor";
  // The exec puts weston in the shell's own process, so the SIGKILL below hits the compositor and
  // not a shell around it. The unnamed stream closes at the end of this statement, so the script
  // is complete before it is started.
  std::ofstream(start) << "#!/bin/sh\nexec weston --backend=wayland-backend.so --use-pixman --no-config --idle-time=0"
                       << " --width=1366 --height=768 --socket=" << socket << "\n";
  fs::permissions(start, fs::perms::owner_all);
  GameProcess compositor(start.string(), folder.path.string());
  ASSERT_TRUE(compositor.started());
  const Clock::time_point end = Clock::now() + 10s;
  // Three things end the wait: the socket appears, weston exits early, or ten seconds pass. The
  // check after the loop tells the first from the others.
  while (!fs::exists(fs::path(runtime) / socket) && compositor.running() && Clock::now() < end) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(fs::exists(fs::path(runtime) / socket))
      << "weston made no socket " << socket << " in " << runtime << ": " << compositor.errors();

  std::vector<std::string> settings = {"WAYLAND_DISPLAY=" + socket};
  if (!glfw.empty()) settings.push_back("LD_LIBRARY_PATH=" + glfw);
  GameProcess game(KANU_GAME, KANU_SOURCE_DIR, settings);
  ASSERT_TRUE(game.started());
  // The index counts from zero, so size() - 1 is the last start-up line.
  ASSERT_TRUE(game.waitForLine(startUpLines().size() - 1, 30s)) << "the start-up did not finish; it printed:\n"
                                                                << printed(game) << "standard error: " << game.errors();
  // An exit within this second is a failure of its own, not one blamed on the kill.
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(game.running()) << "the game ended before its compositor; standard error: " << game.errors();

  // SIGKILL cannot be caught, so weston says no goodbye and the game just finds its connection
  // closed.
  ASSERT_TRUE(compositor.signal(SIGKILL));
  EXPECT_EQ(game.waitExit(10s), 1) << "standard error: " << game.errors();
  // The whole output is compared, so an extra or repeated line fails too.
  EXPECT_EQ(printed(game), startUpText() + "Lost the connection to the display\n");
}

}  // namespace
}  // namespace e2e
