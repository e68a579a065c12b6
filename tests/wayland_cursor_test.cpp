// WaylandCursor: which readings steer, before the first entry, in the client area and over GLFW's border pieces.
#include "actors/WaylandCursor.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One row is at most one callback position, then one polled reading and the answer expected for
// it. clientX and clientY must be both set or both empty, because the test checks only clientX
// before it dereferences the two.
struct Reading {
  const char* what;
  // The last client-area position the cursor-position callback gave, if any.
  std::optional<double> clientX, clientY;
  // What glfwGetCursorPos reads.
  double x, y;
  bool inClientArea;
};

// In the first three border rows one coordinate still equals the last client position (502, 687
// and 300), so a comparison of a single axis would wrongly accept them.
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
    // A new cursor for each row, so the rows without a client position test the state before any
    // clientMoved call.
    WaylandCursor cursor;
    if (r.clientX) cursor.clientMoved(*r.clientX, *r.clientY);
    EXPECT_EQ(cursor.inClientArea(r.x, r.y), r.inClientArea) << r.what;
  }
}

TEST(WaylandCursor, BackFromABorderPieceTheNextClientPositionSteersAgain) {
  WaylandCursor cursor;
  cursor.clientMoved(1360, 500);
  EXPECT_FALSE(cursor.inClientArea(0, 502)) << "on the right border";
  cursor.clientMoved(1362, 501);
  EXPECT_TRUE(cursor.inClientArea(1362, 501)) << "back inside";
  // (1360, 500) was the first client position; the second replaced it, so matching any past
  // position is not enough.
  EXPECT_FALSE(cursor.inClientArea(1360, 500)) << "an older client position is no longer the reading";
}

TEST(WaylandCursor, OnlyAWaylandBuildsVersionStringNamesWayland) {
  // Both full version strings contain EGL, so that word cannot decide the answer.
  EXPECT_TRUE(WaylandCursor::waylandBuild("3.3.8 Wayland EGL OSMesa clock_gettime evdev shared"));
  EXPECT_FALSE(WaylandCursor::waylandBuild("3.3.8 X11 GLX EGL OSMesa clock_gettime evdev shared"));
  EXPECT_FALSE(WaylandCursor::waylandBuild(""));
  // Null must give false, so it has to be ruled out before the string is read.
  EXPECT_FALSE(WaylandCursor::waylandBuild(nullptr));
}

}  // namespace
