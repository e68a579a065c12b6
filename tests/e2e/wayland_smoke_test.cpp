// The game under a Wayland compositor with a GLFW built for Wayland: it starts, keeps running and draws the sheet.
#include "tests/e2e/WaylandCase.h"
#include "tests/support/ScratchFolder.h"
#include "tools/GameProcess.h"
#include "tools/Image.h"
#include "tools/StartUpLines.h"
#include "tools/Vision.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;
using namespace tools;

// Nothing drives the game here: the pilot's input and pictures go through X11.
// scripts/test starts a weston with its debug protocols (for the screenshot),
// names the folder with a Wayland build of libglfw and sets KANU_WAYLAND_REQUIRED.

// The compositor's whole output as weston-screenshooter writes it into a fresh folder, or nothing within ten seconds.
std::optional<Image> screenshot() {
  testsupport::ScratchFolder folder("wayland-shot");
  if (folder.path.empty()) return std::nullopt;
  // A compositor that cannot capture (one without a renderer) keeps it waiting for ever.
  const std::string command = "cd '" + folder.path.string() + "' && timeout 10 weston-screenshooter >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
    if (entry.path().extension() == ".png") return readPng(entry.path().string());
  }
  return std::nullopt;
}

TEST(WaylandNative, TheGameStartsKeepsRunningAndDrawsTheSheet) {
  const std::string glfw = environment("KANU_WAYLAND_GLFW");
  KANU_SKIP_WITHOUT_COMPOSITOR();
  ASSERT_TRUE(environment("DISPLAY").empty()) << "DISPLAY is set: the game must find no X server";
  ASSERT_TRUE(std::filesystem::exists(glfw + "/libglfw.so.3"))
      << "KANU_WAYLAND_GLFW names no folder with the Wayland build of libglfw.so.3: \"" << glfw << "\"";

  GameProcess game(KANU_GAME, KANU_SOURCE_DIR, {"LD_LIBRARY_PATH=" + glfw});
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitForLine(tools::startUpLines().size() - 1, 30s))
      << "the start-up did not finish; it printed:\n"
      << printed(game) << "standard error: " << game.errors();
  const Clock::time_point started = Clock::now();

  // The first frames of the software renderer can take a while to reach the compositor.
  int sheet = 0;
  int looks = 0;
  for (; looks < 20 && sheet < 1366 * 768 / 20; ++looks) {
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(game.running()) << "the game ended; standard error: " << game.errors();
    const std::optional<Image> shot = screenshot();
    ASSERT_TRUE(shot) << "weston-screenshooter made no picture (is the compositor in its debug mode, with a renderer?)";
    sheet = countPixels(*shot, isSheet);
  }
  EXPECT_GE(sheet, 1366 * 768 / 20) << "a twentieth of the window or more is the sheet's green, after " << looks
                                    << " screenshots";

  // Still running a few seconds on, and nothing printed but the start-up lines ("Failed to initialize GLEW" is not).
  std::this_thread::sleep_until(started + 3s);
  EXPECT_TRUE(game.running()) << "standard error: " << game.errors();
  EXPECT_EQ(printed(game), tools::startUpText());

  // No Esc can be sent without an input device: a signal ends it.
  ASSERT_TRUE(game.signal(SIGTERM));
  EXPECT_EQ(game.waitExit(5s), 128 + SIGTERM);
}

}  // namespace
}  // namespace e2e
