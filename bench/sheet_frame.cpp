// kanu_sheet_frame: World02's sheet work per frame and the sine loop under it, timed on this machine, GL-free (Linux against Wine).
#include "physics/kernels/Settle.h"
#include "physics/kernels/SheetKernels.h"
#include "testing/ReferenceSheet.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double medianMicros(std::vector<double>& times) {
  const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
  std::nth_element(times.begin(), middle, times.end());
  return times[times.size() / 2];
}

}  // namespace

// After 8 s of World02's schedule at 60 frames a second, 300 frames of its sheet work (the swell,
// the distances to a player at (50, 20), the settle, the vertex rebuild) are timed one by one, each
// followed by the reference: 65,536 std::sin(double), one per point, the floor of the swell.
int main() {
  const sheet_kernels::Table& table = sheet_kernels::active();
  const testsupport::reference::Sheet start;
  std::vector<glm::vec2> rest = start.rest, positions = start.positions, last = start.last;
  std::vector<PointMotion> motions(rest.size());
  std::vector<glm::vec3> vertices(sheet_kernels::kMeshVertices);
  const std::size_t n = rest.size();
  constexpr float dt = 1 / 60.0f;
  float elapsed = 0.0f;
  std::vector<double> frames, sines;
  volatile double sink = 0.0;
  for (int frame = 0; frame < 780; ++frame) {
    const testsupport::reference::Wave wave = testsupport::reference::levelWaves(1, elapsed).front();
    const Clock::time_point begin = Clock::now();
    table.pushSwell(Physics::Swell{wave.center, wave.radius}, rest.data(), positions.data(), n, dt);
    table.measure(positions.data(), motions.data(), n, 50.0f, 20.0f);
    sheet_kernels::settle(table, rest, positions, last, motions, dt);
    table.mesh(positions.data(), vertices.data());
    const Clock::time_point between = Clock::now();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += std::sin(static_cast<double>(elapsed + rest[i].x + rest[i].y));
    sink = sink + sum;
    const Clock::time_point end = Clock::now();
    if (frame >= 480) {
      frames.push_back(std::chrono::duration<double, std::micro>(between - begin).count());
      sines.push_back(std::chrono::duration<double, std::micro>(end - between).count());
    }
    elapsed += dt;
  }
  const double frame = medianMicros(frames), sine = medianMicros(sines);
  std::printf("World02 sheet frame %.0f us, sine loop %.0f us, %.2f x sin (%s kernels)\n", frame, sine, frame / sine,
              sheet_kernels::preferred().name);
  return 0;
}
