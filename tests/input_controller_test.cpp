// InputController driven through a real X window: the cursor table, the dead zone, saturation and the keys.
#include "actors/InputController.h"
#include "actors/Player.h"
#include "app/WaylandCursor.h"
#include "render/Renderer.h"
#include "tests/support/GlTest.h"
#include "tests/support/QuietRenderer.h"
#include "tests/support/SteeringCases.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Where the window goes on the screen: room left of and above it for a cursor outside.
constexpr int kWindowX = 200;
constexpr int kWindowY = 150;
// The farthest cursor right of and below the window that the tests use, in window pixels.
constexpr double kFarX = 1700;
constexpr double kFarY = 900;

// A second, visible window without a context: GLFW only reads its cursor and
// keys, while GL calls keep going to the harness's hidden context.
class InputTest : public testsupport::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    // A pointer beyond the screen's edge stops at it, and the cursor would read as a smaller offset.
    Display* d = glfwGetX11Display();
    const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
    ASSERT_TRUE(width > kWindowX + kFarX && height > kWindowY + kFarY)
        << "the input tests put the pointer outside the 1366 x 768 window and need a screen of at least "
        << kWindowX + static_cast<int>(kFarX) + 1 << " x " << kWindowY + static_cast<int>(kFarY) + 1
        << " pixels (scripts/test makes 1920 x 1080); this screen is " << width << " x " << height;
    renderer = testsupport::quietRenderer();
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    window = glfwCreateWindow(1366, 768, "ka nu input", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    glfwSetWindowPos(window, kWindowX, kWindowY);
    settle();
    player = std::make_unique<Player>(12.0f, 34.0f);
    input = std::make_unique<InputController>(window, &renderer->camera, renderer.get(), player.get());
  }
  void TearDown() override {
    releaseAll();
    if (window != nullptr) glfwDestroyWindow(window);
    GlTest::TearDown();
  }

  // Lets the X server and GLFW catch up with what was sent.
  void settle() {
    XSync(glfwGetX11Display(), False);
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      glfwPollEvents();
    }
  }

  glm::vec2 steerFrom(double x, double y) {
    glfwSetCursorPos(window, x, y);
    settle();
    input->update(0.016f);
    return player->targetVelocity;
  }

  // The same with the pointer moved as a player moves it: GLFW reports the
  // positions that its own glfwSetCursorPos warps to to no callback.
  glm::vec2 steerFromPointer(int x, int y) {
    XWarpPointer(glfwGetX11Display(), None, glfwGetX11Window(window), 0, 0, 0, 0, x, y);
    settle();
    input->update(0.016f);
    return player->targetVelocity;
  }

  // Holds (or releases) keys through XTest with the pointer inside the window,
  // which gives it the keyboard when no window manager runs.
  void press(std::vector<KeySym> keys, bool down) {
    Display* d = glfwGetX11Display();
    glfwSetCursorPos(window, 683, 384);
    for (KeySym k : keys) XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), down ? True : False, 0);
    if (down) held.insert(held.end(), keys.begin(), keys.end());
    settle();
  }
  void releaseAll() {
    if (!held.empty()) press(held, false);
    held.clear();
  }

  std::unique_ptr<Renderer> renderer;
  GLFWwindow* window = nullptr;
  std::unique_ptr<Player> player;
  std::unique_ptr<InputController> input;
  std::vector<KeySym> held;
  // Outlives the window, whose callback may reach it until TearDown.
  WaylandCursor waylandCursor;
};

TEST_F(InputTest, CursorOffsetFromTheCentreBecomesTheTargetVelocity) {
  for (const testsupport::Steering& c : testsupport::kSteering) {
    const glm::vec2 t = steerFrom(c.x, c.y);
    EXPECT_NEAR(t.x, c.target.x, c.tolerance) << c.what;
    EXPECT_NEAR(t.y, c.target.y, c.tolerance) << c.what;
  }
}

TEST_F(InputTest, CursorOutsideTheWindowStillSteersAtTopSpeed) {
  // The game's own decision: on X11 no watch, whichever GLFW, so no reading outside is taken for the centre.
  waylandCursor.watch(window);
  EXPECT_EQ(WaylandCursor::of(window), nullptr) << "a watch on an X11 window";
  for (auto [x, y] : {std::pair{-150.0, -100.0}, {kFarX, 384.0}, {683.0, kFarY}}) {
    const glm::vec2 t = steerFrom(x, y);
    EXPECT_NEAR(std::hypot(t.x, t.y), 3.75f, 1e-5f) << x << ", " << y;
    // Left of the centre is +x on the sheet, above is +y.
    EXPECT_EQ(t.x > 0, x < 683) << x;
  }
}

// The steering side of a Wayland GLFW's watch, on X11, which reports every position to the callback
// as a Wayland GLFW does in the client area. A reading that the callback was not given, as over a
// Wayland GLFW's border pieces, steers as the centre does; the next reported position steers again.
TEST_F(InputTest, UnderAWatchOnlyTheLastReportedPositionSteers) {
  const glm::vec2 still(0.0f, 0.0f);
  EXPECT_NE(steerFrom(1300, 700), still) << "unwatched, the X11 reading steers";
  waylandCursor.attach(window);
  EXPECT_EQ(steerFromPointer(683, 384), still) << "the centre, reported";
  EXPECT_NE(steerFromPointer(10, 10), still) << "near the top-left corner, reported";
  glfwSetCursorPosCallback(window, nullptr);
  EXPECT_EQ(steerFromPointer(1200, 650), still) << "a reading the callback was not given";
  waylandCursor.clientMoved(1200, 650);
  EXPECT_NE(steerFromPointer(1200, 650), still) << "the same reading, once reported";
}

TEST_F(InputTest, FrameTimeHasNoInfluence) {
  glfwSetCursorPos(window, 900, 200);
  settle();
  input->update(0.0f);
  const glm::vec2 first = player->targetVelocity;
  input->update(100.0f);
  EXPECT_EQ(player->targetVelocity, first);
}

TEST_F(InputTest, CameraFollowsThePlayer) {
  input->update(0.016f);
  EXPECT_EQ(renderer->camera.eye, glm::vec3(12.0f, 10.0f, 34.0f));
}

TEST_F(InputTest, PolygonKeysApplyOneModeWithKeyOneFirst) {
  const struct {
    std::vector<KeySym> keys;
    int mode;
  } cases[] = {
      {{XK_1}, 2}, {{XK_2}, 0}, {{XK_3}, 1}, {{XK_1, XK_2}, 2}, {{XK_2, XK_3}, 0}, {{XK_1, XK_3}, 2},
  };
  for (const auto& c : cases) {
    renderer->polygonMode = 7;
    press(c.keys, true);
    input->update(0.016f);
    EXPECT_EQ(renderer->polygonMode, c.mode);
    releaseAll();
  }
  // Released keys leave the last mode in force.
  renderer->polygonMode = 2;
  input->update(0.016f);
  EXPECT_EQ(renderer->polygonMode, 2);
}

TEST_F(InputTest, KeyZeroReAimsAfterTheFollow) {
  press({XK_0}, true);
  input->update(0.016f);
  EXPECT_EQ(renderer->camera.eye, renderer->camera.initialEye);
  // The matrices are still those of the follow above the player.
  Camera followed = renderer->camera;
  followed.follow(12.0f, 34.0f);
  EXPECT_EQ(renderer->camera.mvp, followed.mvp);
}

TEST_F(InputTest, EscapeAsksTheWindowToClose) {
  input->update(0.016f);
  EXPECT_FALSE(glfwWindowShouldClose(window));
  press({XK_Escape}, true);
  input->update(0.016f);
  EXPECT_TRUE(glfwWindowShouldClose(window));
}

}  // namespace
