// Camera: the projection's entries, the starting view and where the following view puts ground points.
#include "render/Camera.h"

#include <gtest/gtest.h>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cmath>

namespace {

// Checks a Camera built from one fixed eye and target, first as constructed and then after
// follow() and reAim() have changed it. Matrices that should come out identical are compared
// exactly, while points pushed through them get a small tolerance. The follow() cases run once per
// ground position, and the last tests call the methods in sequence to pin down which members each
// one may change.
const glm::vec3 kEye(0.0f, 10.0f, 0.0f);
const glm::vec3 kTarget(10.0f, 0.0f, 10.0f);

// Exact comparison with no tolerance, so a single differing bit in a nonzero entry fails; a NaN
// entry also never matches.
bool sameMatrix(const glm::mat4& a, const glm::mat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (a[c][r] != b[c][r]) return false;
  return true;
}

TEST(Camera, ProjectionHasExactlyTheFiveEntriesAndZerosElsewhere) {
  Camera camera(kEye, kTarget);
  glm::mat4 expected(0.0f);
  expected[0][0] = 0.5625f;
  expected[1][1] = 1.0f;
  // The depth entries fit a near plane of 0.1 and a far plane of 100: -(100.1 / 99.9) here and -(2
  // * 100 * 0.1 / 99.9) below. Dividing as doubles rounds to float only once, which the exact
  // comparison depends on.
  expected[2][2] = static_cast<float>(-1001.0 / 999.0);
  // glm indexes column first, so this is column 2, row 3: it makes w the distance in front of the
  // eye.
  expected[2][3] = -1.0f;
  expected[3][2] = static_cast<float>(-200.0 / 999.0);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_EQ(camera.projection[c][r], expected[c][r]) << "[" << c << "][" << r << "]";
}

// Where a world point lands in the view's frame (x right, y up, looking down -z).
glm::vec3 inView(const Camera& camera, glm::vec3 world) { return glm::vec3(camera.view * glm::vec4(world, 1.0f)); }

void expectNear(glm::vec3 got, glm::vec3 want, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << ", coordinate " << i;
}

TEST(Camera, ConstructionLooksFromEyeToTargetWithYUp) {
  Camera camera(kEye, kTarget);
  EXPECT_EQ(camera.eye, kEye);
  EXPECT_EQ(camera.initialEye, kEye);
  EXPECT_EQ(camera.initialTarget, kTarget);
  EXPECT_TRUE(sameMatrix(camera.mvp, camera.projection * camera.view));
  // The eye at the view's origin, the target straight ahead sqrt(300) away.
  expectNear(inView(camera, kEye), glm::vec3(0.0f), "the eye");
  expectNear(inView(camera, kTarget), glm::vec3(0.0f, 0.0f, -std::sqrt(300.0f)), "the target");
  // Right is (target - eye) x up, normalised: world (-1, 0, 1) from the eye, sqrt(2) away.
  expectNear(inView(camera, kEye + glm::vec3(-1.0f, 0.0f, 1.0f)), glm::vec3(std::sqrt(2.0f), 0.0f, 0.0f),
             "a point to the right");
  // World up tilts towards the view's up: one unit above the eye is up and behind.
  const glm::vec3 above = inView(camera, kEye + glm::vec3(0.0f, 1.0f, 0.0f));
  EXPECT_NEAR(above.x, 0.0f, 1e-5f);
  EXPECT_NEAR(above.y, std::sqrt(2.0f / 3.0f), 1e-5f);
  EXPECT_NEAR(above.z, std::sqrt(1.0f / 3.0f), 1e-5f);
  // Through the projection, the target is the screen's centre.
  const glm::vec4 centre = camera.mvp * glm::vec4(kTarget, 1.0f);
  EXPECT_NEAR(centre.x / centre.w, 0.0f, 1e-6f);
  EXPECT_NEAR(centre.y / centre.w, 0.0f, 1e-6f);
  EXPECT_NEAR(centre.w, std::sqrt(300.0f), 1e-4f);
}

// A ground position: y here is world z, as the eye check in the test below shows.
struct FollowCase {
  float x, y;
};

class CameraFollow : public ::testing::TestWithParam<FollowCase> {};

TEST_P(CameraFollow, GroundPointUnderThePlayerIsTheScreenCentre) {
  const auto [x, y] = GetParam();
  Camera camera(kEye, kTarget);
  camera.follow(x, y);
  EXPECT_EQ(camera.eye, glm::vec3(x, 10.0f, y));
  EXPECT_TRUE(sameMatrix(camera.mvp, camera.projection * camera.view));

  const glm::vec4 centre = camera.mvp * glm::vec4(x, 0.0f, y, 1.0f);
  EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
  // At view z = -10 the depth is 10 * 1001/999 - 200/999 = 9.81982, and w is the height, 10.
  EXPECT_NEAR(centre.z, 9.81982f, 1e-5f);
  EXPECT_NEAR(centre.w, 10.0f, 1e-5f);
  EXPECT_NEAR(centre.z / centre.w, 0.981982f, 1e-6f);

  // World +z is the screen's up: ten units ahead is the top edge at height 10.
  const glm::vec4 top = camera.mvp * glm::vec4(x, 0.0f, y + 10.0f, 1.0f);
  EXPECT_NEAR(top.x / top.w, 0.0f, 1e-6f);
  EXPECT_NEAR(top.y / top.w, 1.0f, 1e-6f);

  // World -x is the screen's right.
  const glm::vec4 right = camera.mvp * glm::vec4(x - 1.0f, 0.0f, y, 1.0f);
  // One unit sideways at distance 10, scaled by the projection: 0.5625 * 1 / 10.
  EXPECT_NEAR(right.x / right.w, 0.05625f, 1e-6f);
  EXPECT_NEAR(right.y / right.w, 0.0f, 1e-6f);
}

// The origin alone would hide a missing translation; the unequal pairs also expose swapped axes.
INSTANTIATE_TEST_SUITE_P(Positions, CameraFollow,
                         ::testing::Values(FollowCase{0.0f, 0.0f}, FollowCase{50.0f, 20.0f}, FollowCase{40.0f, 60.0f},
                                           FollowCase{127.5f, 3.25f}));

TEST(Camera, FollowKeepsTheHeightItFinds) {
  Camera camera(kEye, kTarget);
  camera.eye.y = 20.0f;
  camera.follow(5.0f, 6.0f);
  EXPECT_EQ(camera.eye, glm::vec3(5.0f, 20.0f, 6.0f));
  const glm::vec4 centre = camera.mvp * glm::vec4(5.0f, 0.0f, 6.0f, 1.0f);
  EXPECT_NEAR(centre.w, 20.0f, 1e-5f);
}

TEST(Camera, FollowIsRepeatableAndNeverTouchesTheProjection) {
  Camera camera(kEye, kTarget);
  const glm::mat4 projection = camera.projection;
  camera.follow(12.5f, 33.0f);
  // Copies, since the second follow() writes the same members again.
  const glm::mat4 view = camera.view, mvp = camera.mvp;
  camera.follow(12.5f, 33.0f);
  EXPECT_TRUE(sameMatrix(camera.view, view));
  EXPECT_TRUE(sameMatrix(camera.mvp, mvp));
  EXPECT_TRUE(sameMatrix(camera.projection, projection));
}

TEST(Camera, ReAimRestoresOnlyTheEyeAndTheNextFollowIsUnchanged) {
  Camera camera(kEye, kTarget);
  camera.follow(50.0f, 20.0f);
  const glm::mat4 view = camera.view, mvp = camera.mvp, projection = camera.projection;
  // view and mvp still show the followed position after this, so eye and view disagree until the
  // next follow().
  camera.reAim();
  EXPECT_EQ(camera.eye, kEye);
  EXPECT_TRUE(sameMatrix(camera.view, view));
  EXPECT_TRUE(sameMatrix(camera.mvp, mvp));
  EXPECT_TRUE(sameMatrix(camera.projection, projection));
  // Holding key 0 while following every frame shows the same picture.
  camera.follow(50.0f, 20.0f);
  EXPECT_TRUE(sameMatrix(camera.view, view));
  EXPECT_TRUE(sameMatrix(camera.mvp, mvp));
}

}  // namespace
