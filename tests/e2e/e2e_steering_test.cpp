// The real game steered with the pointer far outside its window: the offset saturates and the player runs at top speed.
#include "tests/e2e/GameTest.h"

#include <cmath>
#include <sstream>

namespace e2e {
namespace {

// A trail particle stays a second where the player dropped it, and the camera keeps the player
// at the window's centre: the trail of the last second runs from the centre back the way it came.
constexpr std::chrono::milliseconds kTrailLife{1000};
// The length of that trail at top speed, in window pixels.
constexpr double kTopSpeedTrail = kTopSpeed * 1.0 * kPixelsPerUnit;

// Where the trail's pixels lie, seen from the player at the window's centre.
struct Trail {
  int pixels = 0;
  // Their mean place, in window pixels from the centre.
  Vec middle;
};

Trail trailIn(const Image& image) {
  Trail trail;
  double sx = 0, sy = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (isTrail(image.at(x, y))) {
        ++trail.pixels;
        sx += x - InputController::kCentreX;
        sy += y - InputController::kCentreY;
      }
  if (trail.pixels > 0) trail.middle = {sx / trail.pixels, sy / trail.pixels};
  return trail;
}

// How far the trail's middle lies behind a player steered from window pixel `cursor` (which it
// moves towards on the screen), and how far to the side of that line.
struct Behind {
  double along = 0, aside = 0;
};
Behind behind(const Trail& trail, Vec cursor) {
  const double dx = cursor.x - InputController::kCentreX, dy = cursor.y - InputController::kCentreY;
  const double norm = std::hypot(dx, dy);
  return {-(trail.middle.x * dx + trail.middle.y * dy) / norm, (trail.middle.y * dx - trail.middle.x * dy) / norm};
}

std::string describe(const Trail& trail, Vec cursor) {
  const Behind b = behind(trail, cursor);
  std::ostringstream out;
  out << trail.pixels << " trail pixels, their middle " << std::lround(b.along) << " px behind the player and "
      << std::lround(b.aside) << " px aside (at top speed about " << std::lround(kTopSpeedTrail / 2) << " behind)";
  return out.str();
}

class PointerOutside : public GameTest {
 protected:
  // Steers from window pixel `cursor` until the trail stops growing, 10 s at the most, and returns
  // that trail. The player turns by a fixed step a frame, so how soon it runs at its new speed,
  // and its trail of the last second shows that speed alone, depends on the frame rate.
  Trail steerFrom(Vec cursor) {
    x.movePointer(window, static_cast<int>(std::lround(cursor.x)), static_cast<int>(std::lround(cursor.y)));
    const Clock::time_point end = Clock::now() + 10s;
    Trail trail = trailIn(lookAfter(kTrailLife));
    while (Clock::now() < end) {
      const Trail next = trailIn(lookAfter(250ms));
      const bool settled = std::abs(behind(next, cursor).along - behind(trail, cursor).along) < 3;
      trail = next;
      if (settled) break;
    }
    return trail;
  }
};

// Before each point outside, the player runs back the other way at top speed from a point inside
// the window: the level's sheet stays around the start, and that run shows what top speed looks
// like on this machine.
TEST_F(PointerOutside, FarAroundTheWindowItSteersTheRealGameAtTopSpeed) {
  ASSERT_NO_FATAL_FAILURE(launch());
  loaded();
  ASSERT_TRUE(pilot->waitForSheet(30s)) << "the sheet does not show";
  const ScreenRect screen = x.screen(), placed = x.placement(window);
  ASSERT_TRUE(screen.width > placed.width && screen.height > placed.height)
      << "the test steers from points of the screen outside the game's window and needs a screen larger than "
      << "the window (scripts/test makes 1920 x 1080); this screen is " << screen.width << " x " << screen.height
      << ", the window " << placed.width << " x " << placed.height;
  // Screen points beside the window: right and below, right and above, left and below, straight below.
  const Vec points[] = {{1900, 1070}, {1900, 10}, {10, 1070}, {683, 1060}};
  for (const Vec& p : points) {
    const bool onScreen = p.x < screen.width && p.y < screen.height;
    const bool inWindow =
        p.x >= placed.x && p.x < placed.x + placed.width && p.y >= placed.y && p.y < placed.y + placed.height;
    ASSERT_TRUE(onScreen && !inWindow) << "the point (" << p.x << ", " << p.y << ") must lie on the " << screen.width
                                       << " x " << screen.height << " screen outside the window at (" << placed.x
                                       << ", " << placed.y << ")";
  }

  for (const Vec& p : points) {
    const Vec outside{p.x - placed.x, p.y - placed.y};
    const Vec away = groundOffset(outside);
    const Vec inside = cursorFor({-away.x, -away.y}, kTopSpeed);
    const Trail back = steerFrom(inside);
    const Trail out = steerFrom(outside);
    const Behind reference = behind(back, inside), steered = behind(out, outside);
    SCOPED_TRACE(testing::Message() << "screen point (" << p.x << ", " << p.y << "); from inside the window, "
                                    << describe(back, inside) << "; from outside, " << describe(out, outside));
    // The trail as top speed draws it on this machine; without it there is nothing to compare with.
    ASSERT_GT(reference.along, kTopSpeedTrail / 2 * 0.6) << "steered from inside the window, the trail is too short";
    EXPECT_GT(steered.along, reference.along * 0.8) << "steered from outside, the player is slower than at top speed";
    EXPECT_LT(std::abs(steered.aside), kTopSpeedTrail / 2 * 0.3) << "the player does not go towards the pointer";
  }
  pilot->rest();
  EXPECT_EQ(quit(), 0);
}

}  // namespace
}  // namespace e2e
