// Vision: the steering model, the colours told apart and the swarm and sheet found in synthetic frames.
#include "tools/Vision.h"
#include "tests/support/SteeringCases.h"
#include "tools/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace tools {
namespace {

TEST(Steering, CursorGivesTheGamesTargetVelocity) {
  for (const testsupport::Steering& c : testsupport::kSteering) {
    const Vec v = velocityFor({c.x, c.y});
    EXPECT_NEAR(v.x, c.target.x, c.tolerance) << c.what;
    EXPECT_NEAR(v.y, c.target.y, c.tolerance) << c.what;
  }
  // Outside the window it still steers.
  const Vec outside = velocityFor({-500, 384});
  EXPECT_NEAR(outside.x, 3.75, 1e-3);
  EXPECT_NEAR(outside.y, 0, 1e-3);
}

TEST(Steering, CursorForAsksForTheDirectionAndSpeedWithinTheWindow) {
  const Vec directions[] = {{1, 0}, {0, -1}, {-10, 40}, {3, 3}, {-0.01, -0.02}};
  for (const Vec& d : directions) {
    for (double speed : {3.75, 2.0, 0.8}) {
      const Vec cursor = cursorFor(d, speed);
      EXPECT_GE(cursor.y, 0);
      EXPECT_LE(cursor.y, 768);
      const Vec v = velocityFor(cursor);
      EXPECT_NEAR(std::hypot(v.x, v.y), speed, 0.02) << d.x << "," << d.y;
      // Same direction: no cross component beyond the game's single precision.
      EXPECT_NEAR((v.x * d.y - v.y * d.x) / std::hypot(d.x, d.y), 0, 1e-6);
      EXPECT_GT(v.x * d.x + v.y * d.y, 0);
    }
  }
  // No wish, or one below the least speed outside the dead zone, still steers or stops plainly.
  EXPECT_NEAR(cursorFor({0, 0}, 3).x, 683, 1e-9);
  EXPECT_NEAR(std::hypot(velocityFor(cursorFor({1, 0}, 0.1)).x, velocityFor(cursorFor({1, 0}, 0.1)).y), 0.765, 0.01);
}

TEST(Steering, ScreenFollowsTheCameraLookingDown) {
  // One unit towards world -x lies 0.05625 of the half width right of the centre; ten units up the top edge.
  const Vec right = groundOffset({683 + 0.05625 * 683, 384});
  EXPECT_NEAR(right.x, -1, 0.002);
  EXPECT_NEAR(right.y, 0, 1e-9);
  const Vec top = groundOffset({683, 0});
  EXPECT_NEAR(top.x, 0, 1e-9);
  EXPECT_NEAR(top.y, 10, 1e-9);
}

TEST(Colours, SparksTrailAndSheetAreToldApart) {
  struct Case {
    std::uint8_t rgb[3];
    bool spark, trail, sheet;
  };
  const Case cases[] = {
      {{255, 115, 25}, true, false, false},    // orange rim
      {{232, 196, 24}, true, false, false},    // golden, over a line
      {{147, 178, 36}, true, false, true},     // faint spark over a bright line: both
      {{255, 242, 217}, false, false, false},  // warm white heart: too pale to tell
      {{169, 228, 231}, false, true, false},   // trail, white
      {{54, 122, 146}, false, true, false},    // trail rim, faint
      {{64, 204, 255}, false, true, false},    // trail, cyan
      {{255, 255, 255}, false, true, false},   // trail's head, saturated
      {{133, 140, 142}, false, true, false},   // trail piled up over a black window: grey
      {{80, 86, 88}, false, true, false},      // the same at a faster frame rate: darker
      {{142, 138, 138}, false, false, false},  // a warmer grey
      {{30, 32, 34}, false, false, false},     // all but black: too faint to tell
      {{0, 128, 0}, false, false, true},       // sheet line
      {{0, 0, 0}, false, false, false},        // background
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSpark(c.rgb), c.spark) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
    EXPECT_EQ(isTrail(c.rgb), c.trail) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
    EXPECT_EQ(isSheet(c.rgb), c.sheet) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
  }
}

// A synthetic frame: a dark screen with the sheet's lines and particles as round dots.
class Frame {
 public:
  Frame() : image{1366, 768, std::vector<std::uint8_t>(1366 * 768 * 3, 0)} {}

  void grid(double bend) {
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1366; ++x) {
        const double wy = y + bend * std::sin(x / 60.0), wx = x + bend * std::sin(y / 60.0);
        if (std::fmod(wy, 19.2) < 2 || std::fmod(wx, 19.2) < 2) set(x, y, 0, 128, 0);
      }
  }
  void dot(double cx, double cy, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (int y = int(cy) - 4; y <= int(cy) + 4; ++y)
      for (int x = int(cx) - 4; x <= int(cx) + 4; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 16) set(x, y, r, g, b);
  }
  // `count` sparks scattered (deterministically) within `radius` pixels of (cx, cy).
  void swarm(double cx, double cy, int count, double radius = 77) {
    std::uint32_t s = 7;
    for (int i = 0; i < count; ++i) {
      s = s * 1664525u + 1013904223u;
      const double a = (s >> 8) / double(1 << 24) * 6.2831853;
      s = s * 1664525u + 1013904223u;
      const double r = radius * std::sqrt((s >> 8) / double(1 << 24));
      dot(cx + r * std::cos(a), cy + r * std::sin(a), 255, 150, 40);
    }
  }
  void trail(double dx, double dy) {
    for (int i = 0; i < 40; ++i) dot(683 + dx * i / 40, 384 + dy * i / 40, 120, 230, 255);
  }

  Image image;

 private:
  void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    std::uint8_t* p = image.at(x, y);
    p[0] = r, p[1] = g, p[2] = b;
  }
};

// The swarm's true centre is symmetric in these scatters only up to sampling: allow a dot's width or so.
constexpr double kCentreTolerance = 12;

TEST(Swarm, FoundAtItsCentreAmongTrailSheetAndStraySparks) {
  struct Case {
    const char* name;
    double cx, cy;
    Vec trail;
  };
  const Case cases[] = {
      {"ahead, up and right", 900, 150, {-60, 120}},
      {"around the player", 700, 380, {-100, 40}},
      {"below left", 200, 650, {150, 0}},
  };
  for (const Case& c : cases) {
    Frame f;
    f.grid(0);
    f.trail(c.trail.x, c.trail.y);
    f.swarm(c.cx, c.cy, 60);
    // Two sparks that flew out of the swarm's reach.
    f.dot(c.cx > 683 ? 100 : 1200, 60, 255, 150, 40);
    f.dot(c.cx > 683 ? 130 : 1250, 700, 255, 150, 40);
    const Swarm s = findSwarm(f.image);
    EXPECT_TRUE(s.seen) << c.name;
    EXPECT_NEAR(s.centre.x, c.cx, kCentreTolerance) << c.name;
    EXPECT_NEAR(s.centre.y, c.cy, kCentreTolerance) << c.name;
  }
}

TEST(Swarm, PartlyOffScreenIsSeenOnItsSide) {
  Frame f;
  f.grid(0);
  f.swarm(1366 + 20, 300, 80);
  const Swarm s = findSwarm(f.image);
  EXPECT_TRUE(s.seen);
  EXPECT_GT(s.centre.x, 1366 - 77);
  EXPECT_NEAR(s.centre.y, 300, 25);
}

TEST(Swarm, NotSeenInTrailSheetOrAFewSparks) {
  Frame empty;
  empty.grid(6);
  empty.trail(0, 140);
  EXPECT_FALSE(findSwarm(empty.image).seen);
  Frame few = empty;
  // One spark is no swarm.
  few.dot(300, 300, 255, 150, 40);
  EXPECT_FALSE(findSwarm(few.image).seen);
}

TEST(Sheet, StraightRowsTellASheetAtRestFromABentOne) {
  Frame rest, bent;
  rest.grid(0);
  rest.trail(0, 100);
  bent.grid(8);
  EXPECT_GE(straightRows(rest.image), 60);
  EXPECT_EQ(straightRows(bent.image), 0);
}

}  // namespace
}  // namespace tools
