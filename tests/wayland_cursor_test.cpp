// WaylandCursor: when the watch is attached, and which readings steer (client area, first entry, border pieces).
#include "app/WaylandCursor.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One row of the table test: the optional client position is fed to clientMoved first, then x and
// y are asked about and the answer is compared with inClientArea.
struct Reading {
  const char* what;
  // The last client-area position the cursor-position callback gave, if any.
  std::optional<double> clientX, clientY;
  // What glfwGetCursorPos reads.
  double x, y;
  bool inClientArea;
};

// The expected answer is true only where both coordinates equal the last client position. On the
// right border piece y still matches (502) but x is 0 against 1365, so the row expects false. (0,
// 0) is no special value: it counts once the callback has given it. Nor do bounds matter, as -40
// passes.
constexpr Reading kReadings[] = {
    {"before the pointer first enters: GLFW's (0, 0)", {}, {}, 0, 0, false},
    {"before the first entry, anywhere", {}, {}, 683, 384, false},
    {"in the client area", 900, 200, 900, 200, true},
    {"at the client area's top-left pixel", 0, 0, 0, 0, true},
    {"beyond the edge while a button holds the pointer", -40, 900, -40, 900, true},
    {"on the right border piece, last seen near the right edge", 1365, 502, 0, 502, false},
    {"on the bottom border piece, last seen near the bottom", 687, 767, 687, 2, false},
    {"on the title bar, last seen near the top", 300, 1, 300, 12, false},
    {"left across the right border: its reading stays", 1365, 502, 3, 510, false},
};

TEST(WaylandCursor, OnlyTheLastClientAreaPositionIsInTheClientArea) {
  for (const Reading& r : kReadings) {
    // A new cursor for each row, so that no position carries over and the rows without one really
    // test the state before the first entry.
    WaylandCursor cursor;
    // Only clientX is checked before both are dereferenced, so a row must give both coordinates or
    // neither.
    if (r.clientX) cursor.clientMoved(*r.clientX, *r.clientY);
    EXPECT_EQ(cursor.inClientArea(r.x, r.y), r.inClientArea) << r.what;
  }
}

TEST(WaylandCursor, BackFromABorderPieceTheNextClientPositionSteersAgain) {
  WaylandCursor cursor;
  cursor.clientMoved(1360, 500);
  EXPECT_FALSE(cursor.inClientArea(0, 502)) << "on the right border";
  // Differs from the first position, so the last check can tell a replaced position from one still
  // remembered.
  cursor.clientMoved(1362, 501);
  EXPECT_TRUE(cursor.inClientArea(1362, 501)) << "back inside";
  EXPECT_FALSE(cursor.inClientArea(1360, 500)) << "an older client position is no longer the reading";
}

struct Platform {
  const char* what;
  // The platform query's answer, or nothing where the GLFW has no query.
  std::optional<int> platform;
  // May be null, as in the two rows without a version string.
  const char* version;
  bool onWayland;
};

// GLFW 3.4's platforms as its query names them.
constexpr int kWin32 = 0x00060001, kX11 = 0x00060004, kNull = 0x00060005;
// Names both Wayland and X11, so the string alone cannot settle the answer: the rows sharing it
// differ only in the platform.
constexpr const char* k34 = "3.4.0 Wayland X11 GLX Null EGL OSMesa monotonic shared";

// An empty platform means there is no query and leaves the version string to decide. A platform of
// 0 is an answer, so that row expects false although k34 contains "Wayland".
constexpr Platform kPlatforms[] = {
    {"GLFW 3.3 built for X11", {}, "3.3.8 X11 GLX EGL OSMesa clock_gettime evdev shared", false},
    {"GLFW 3.3 built for Wayland", {}, "3.3.8 Wayland EGL OSMesa clock_gettime evdev shared", true},
    {"GLFW 3.4 for both, on X11", kX11, k34, false},
    {"GLFW 3.4 for both, on Wayland", WaylandCursor::kWaylandPlatform, k34, true},
    {"GLFW 3.4 built for X11 alone", kX11, "3.4.0 X11 GLX Null EGL OSMesa monotonic shared", false},
    {"GLFW 3.4 without a display", kNull, k34, false},
    {"GLFW 3.4 on Windows", kWin32, "3.4.0 Win32 WGL Null EGL OSMesa", false},
    {"GLFW 3.4 not initialised: no platform", 0, k34, false},
    {"on Wayland, no version string", WaylandCursor::kWaylandPlatform, nullptr, true},
    {"no query, no version string", {}, nullptr, false},
    {"no query, an empty version string", {}, "", false},
};

TEST(WaylandCursor, IsOnWaylandAsThePlatformQuerySaysAndWithoutOneAsTheBuildSays) {
  for (const Platform& p : kPlatforms)
    EXPECT_EQ(WaylandCursor::onWayland(p.platform, p.version), p.onWayland) << p.what;
}

}  // namespace
