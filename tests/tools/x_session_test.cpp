// XSession against windows of its own: the game's window found however deep a window manager nests it, and the pointer placed on it.
#include "tools/XSession.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tools {
namespace {

using namespace std::chrono_literals;

// A connection of the test's own that makes plain windows, gone with it.
class Windows {
 public:
  Windows() : display(XOpenDisplay(nullptr)) {}
  // Closing the connection destroys every window it made.
  ~Windows() {
    if (display != nullptr) XCloseDisplay(display);
  }
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // A window at (x, y) of `parent` (0: the root), untitled and unmapped.
  Window make(Window parent, int x, int y, unsigned width, unsigned height) {
    if (parent == 0) parent = DefaultRootWindow(display);
    return XCreateSimpleWindow(display, parent, x, y, width, height, 0, 0, 0);
  }

  Display* display;
};

// An X server that resets when its last client leaves (Xvfb without -noreset, as xvfb-run starts it)
// refuses or drops the connections made meanwhile; each case opens and closes its own, so one
// connection held for the whole run keeps the server from resetting between them.
class HeldConnection : public ::testing::Environment {
 public:
  void SetUp() override { display_ = XOpenDisplay(nullptr); }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = nullptr;
  }

 private:
  Display* display_ = nullptr;
};
[[maybe_unused]] const ::testing::Environment* const kHeld = ::testing::AddGlobalTestEnvironment(new HeldConnection);

// The title no other window on the server carries.
std::string uniqueTitle() { return "ka nu search " + std::to_string(getpid()); }

struct Nesting {
  const char* what;
  // Untitled windows between the root and the titled one, outermost first.
  int frames;
  // The title as a WM_NAME, or as an UTF-8 _NET_WM_NAME alone.
  bool netName;
  // Whether the outermost frame is mapped.
  bool frameMapped;
  bool titled;
  bool found;
};

TEST(XSessionFindWindow, FindsTheTitledWindowAtAnyDepthWhenItShows) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server at DISPLAY";
  const Nesting cases[] = {
      {"a child of the root", 0, false, true, true, true},
      {"in a window manager's frame", 1, false, true, true, true},
      {"in a frame in a frame, by _NET_WM_NAME", 2, true, true, true, true},
      {"an untitled tree", 2, false, true, false, false},
      {"in a frame not mapped", 1, false, false, true, false},
  };
  for (const Nesting& c : cases) {
    Windows w;
    ASSERT_NE(w.display, nullptr) << "cannot open DISPLAY " << std::getenv("DISPLAY");
    const std::string title = uniqueTitle();
    std::vector<Window> frames;
    for (int i = 0; i < c.frames; ++i) frames.push_back(w.make(frames.empty() ? 0 : frames.back(), 20, 30, 400, 300));
    // Made at the root and moved into its frame, as a reparenting window manager does with a new window.
    const Window target = w.make(0, 0, 0, 200, 100);
    if (!frames.empty()) XReparentWindow(w.display, target, frames.back(), 5, 7);
    if (c.titled && c.netName) {
      XChangeProperty(w.display, target, XInternAtom(w.display, "_NET_WM_NAME", False),
                      XInternAtom(w.display, "UTF8_STRING", False), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    } else if (c.titled) {
      XStoreName(w.display, target, title.c_str());
    }
    XMapWindow(w.display, target);
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (i > 0 || c.frameMapped) XMapWindow(w.display, frames[i]);
    XSync(w.display, False);

    XSession x;
    ASSERT_TRUE(x.ok());
    EXPECT_EQ(x.findWindow(title, c.found ? 5000ms : 300ms), c.found ? target : 0ul) << c.what;
  }
}

// The pointer lands where the window is on the screen, frames and all, not where it sits in its parent;
// placement() says where that is.
TEST(XSessionMovePointer, LandsOnTheWindowsPixelInsideItsFrames) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server at DISPLAY";
  Windows w;
  ASSERT_NE(w.display, nullptr);
  const Window outer = w.make(0, 40, 50, 600, 400);
  const Window inner = w.make(outer, 3, 21, 500, 350);
  const Window target = w.make(0, 0, 0, 300, 200);
  XReparentWindow(w.display, target, inner, 11, 13);
  XStoreName(w.display, target, uniqueTitle().c_str());
  XMapSubwindows(w.display, inner);
  XMapSubwindows(w.display, outer);
  XMapWindow(w.display, outer);
  XSync(w.display, False);

  XSession x;
  ASSERT_EQ(x.findWindow(uniqueTitle(), 5000ms), target);
  x.movePointer(target, 100, 60);
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned int buttons = 0;
  ASSERT_TRUE(XQueryPointer(w.display, target, &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons));
  EXPECT_EQ(rootX, 40 + 3 + 11 + 100);
  EXPECT_EQ(rootY, 50 + 21 + 13 + 60);
  EXPECT_EQ(windowX, 100);
  EXPECT_EQ(windowY, 60);
  // Where its pixels lie, from which a test places the pointer outside it.
  EXPECT_EQ(x.placement(target), (ScreenRect{40 + 3 + 11, 50 + 21 + 13, 300, 200}));
  EXPECT_EQ(x.screen(), (ScreenRect{0, 0, DisplayWidth(w.display, DefaultScreen(w.display)),
                                    DisplayHeight(w.display, DefaultScreen(w.display))}));
  EXPECT_EQ(x.placement(0), ScreenRect{}) << "no window";
}

}  // namespace
}  // namespace tools
