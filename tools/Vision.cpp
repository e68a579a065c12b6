// Screen geometry of the game's top-down camera, its steering rule, and the spark-swarm finder.
#include "tools/Vision.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tools {

namespace {

// Cursor offsets are measured in window heights.
constexpr double kHeight = 768.0;

// Spark pixels further than this from the swarm's centre are not part of it: the
// sparks fly 2 units (77 pixels) from the goal, a little more when they rise towards the camera.
constexpr double kReach = 120.0;
// Cells of the coarse density map that seeds the search.
constexpr int kCell = 32;
// The least spark pixels within reach that make a swarm.
constexpr int kSwarmPixels = 60;

}  // namespace

Vec groundOffset(Vec p) {
  return {(InputController::kCentreX - p.x) / kPixelsPerUnit, (InputController::kCentreY - p.y) / kPixelsPerUnit};
}

Vec velocityFor(Vec cursor) {
  const glm::vec2 v = InputController::targetVelocityFor(cursor.x, cursor.y);
  return {v.x, v.y};
}

Vec cursorFor(Vec direction, double speed) {
  const double norm = std::hypot(direction.x, direction.y);
  if (norm == 0 || speed <= 0) return {InputController::kCentreX, InputController::kCentreY};
  // Just outside the dead zone at the least, just inside the saturation at the most, so the cursor stays in the window.
  const double deadZoneLength = std::sqrt(static_cast<double>(InputController::kDeadZone));
  const double length =
      std::clamp(speed / InputController::kSpeed, deadZoneLength * 1.02, InputController::kSaturation * 0.998) *
      kHeight;
  return {InputController::kCentreX - direction.x / norm * length,
          InputController::kCentreY - direction.y / norm * length};
}

bool isSpark(const std::uint8_t* rgb) { return rgb[0] >= 140 && rgb[0] >= rgb[2] + 70; }

bool isTrail(const std::uint8_t* rgb) { return rgb[2] >= 50 && rgb[2] >= rgb[0]; }

bool isSheet(const std::uint8_t* rgb) { return rgb[1] >= 60 && rgb[1] >= rgb[0] + 30 && rgb[1] >= rgb[2] + 30; }

int countPixels(const Image& image, bool (*test)(const std::uint8_t*)) {
  int n = 0;
  for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) n += test(&image.rgb[i]);
  return n;
}

int straightRows(const Image& image) {
  int rows = 0;
  for (int y = 0; y < image.height; ++y) {
    int sheet = 0;
    for (int x = 0; x < image.width; ++x) sheet += isSheet(image.at(x, y));
    rows += sheet * 10 >= image.width * 9;
  }
  return rows;
}

Swarm findSwarm(const Image& image) {
  struct Point {
    int x, y;
  };
  std::vector<Point> points;
  const int columns = (image.width + kCell - 1) / kCell;
  const int rows = (image.height + kCell - 1) / kCell;
  std::vector<int> cells(static_cast<std::size_t>(columns) * rows, 0);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (isSpark(image.at(x, y))) {
        points.push_back({x, y});
        ++cells[(y / kCell) * columns + x / kCell];
      }
  Swarm swarm;
  if (static_cast<int>(points.size()) < kSwarmPixels) return swarm;

  // Seed: the densest 5 x 5 block of cells, about a swarm's width.
  int best = -1;
  Vec seed;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      int sum = 0;
      for (int dr = -2; dr <= 2; ++dr)
        for (int dc = -2; dc <= 2; ++dc) {
          const int rr = r + dr, cc = c + dc;
          if (rr >= 0 && rr < rows && cc >= 0 && cc < columns) sum += cells[rr * columns + cc];
        }
      if (sum > best) {
        best = sum;
        seed = {(c + 0.5) * kCell, (r + 0.5) * kCell};
      }
    }

  // A few mean-shift steps: the centroid of the spark pixels within reach of the last estimate.
  Vec centre = seed;
  int count = 0;
  for (int step = 0; step < 4; ++step) {
    double sx = 0, sy = 0;
    count = 0;
    for (const Point& p : points) {
      const double dx = p.x - centre.x, dy = p.y - centre.y;
      if (dx * dx + dy * dy <= kReach * kReach) {
        sx += p.x;
        sy += p.y;
        ++count;
      }
    }
    if (count == 0) return swarm;
    centre = {sx / count, sy / count};
  }
  swarm.seen = count >= kSwarmPixels;
  swarm.centre = centre;
  return swarm;
}

}  // namespace tools
