// Player: the fixed-step steering, the trail particle it drops and the move that follows.
#include "actors/Player.h"
#include "render/ParticleSystem.h"
#include "tests/support/GlTest.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace {

// Each test gets a fresh global store, which needs the GL context.
using PlayerTest = testsupport::ParticleStoreTest;

TEST_F(PlayerTest, StartsAtItsPointAtRest) {
  Player player(50.0f, 20.0f);
  EXPECT_EQ(player.position, glm::vec2(50.0f, 20.0f));
  EXPECT_EQ(player.velocity, glm::vec2(0.0f));
  EXPECT_EQ(player.targetVelocity, glm::vec2(0.0f));
}

// A gap of 0.25 along an axis closes by 0.1 twice, then the 0.05 left stays.
TEST_F(PlayerTest, AxisGapClosesInFixedStepsThenStops) {
  const glm::vec2 axes[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const glm::vec2 axis : axes) {
    Player player(0.0f, 0.0f);
    player.targetVelocity = axis * 0.25f;
    const float gaps[] = {0.15f, 0.05f, 0.05f, 0.05f};
    for (const float gap : gaps) {
      player.update(0.016f);
      const glm::vec2 d = player.targetVelocity - player.velocity;
      EXPECT_NEAR(glm::dot(d, axis), gap, 1e-7f) << axis.x << "," << axis.y;
      EXPECT_EQ(glm::dot(d, glm::vec2(axis.y, axis.x)), 0.0f);
    }
    // Once inside 0.1 nothing changes any more, not even by rounding.
    const glm::vec2 settled = player.velocity;
    for (int i = 0; i < 5; ++i) player.update(0.016f);
    EXPECT_EQ(player.velocity, settled);
  }
}

TEST_F(PlayerTest, GapOfExactlyTheStepIsLeftAlone) {
  Player player(0.0f, 0.0f);
  player.targetVelocity = {0.1f, 0.0f};
  // The float length of this gap is 0.1f itself, so the strict test keeps it.
  ASSERT_EQ(static_cast<float>(std::sqrt(static_cast<double>(0.1f * 0.1f + 0.0f * 0.0f))), 0.1f);
  player.update(1.0f);
  EXPECT_EQ(player.velocity, glm::vec2(0.0f));
  EXPECT_EQ(player.position, glm::vec2(0.0f));
}

TEST_F(PlayerTest, SmallDriftIsNotSnappedToTheTarget) {
  Player player(10.0f, 10.0f);
  player.velocity = {0.05f, 0.0f};
  for (int i = 0; i < 4; ++i) player.update(0.5f);
  EXPECT_EQ(player.velocity, glm::vec2(0.05f, 0.0f));
  EXPECT_NEAR(player.position.x, 10.1f, 1e-5f);
  EXPECT_EQ(player.position.y, 10.0f);
}

// The step is per call: dt scales only the move, never the steering.
TEST_F(PlayerTest, LongGapTurnsByOneTenthAlongItsDirectionWhateverDt) {
  for (const float dt : {0.0f, 0.016f, 0.25f, 3.0f}) {
    Player player(50.0f, 20.0f);
    player.velocity = {1.0f, -1.0f};
    player.targetVelocity = {4.0f, 3.0f};  // gap (3, 4), length 5
    player.update(dt);
    const glm::vec2 change = player.velocity - glm::vec2(1.0f, -1.0f);
    EXPECT_NEAR(change.x, 0.06f, 1e-7f) << dt;
    EXPECT_NEAR(change.y, 0.08f, 1e-7f) << dt;
    // The new velocity carries the player this frame.
    EXPECT_FLOAT_EQ(player.position.x, 50.0f + player.velocity.x * dt) << dt;
    EXPECT_FLOAT_EQ(player.position.y, 20.0f + player.velocity.y * dt) << dt;
  }
}

TEST_F(PlayerTest, ZeroDtSteersAndDropsTheTrailButDoesNotMove) {
  Player player(50.0f, 20.0f);
  player.targetVelocity = {0.0f, 2.0f};
  player.update(0.0f);
  EXPECT_EQ(player.velocity, glm::vec2(0.0f, 0.1f));
  EXPECT_EQ(player.position, glm::vec2(50.0f, 20.0f));
  EXPECT_EQ(gParticles->particles.size(), 1u);
}

TEST_F(PlayerTest, TrailParticleMarksThePositionBeforeTheMoveAndLivesOneSecond) {
  gParticles->update(5.25f);
  Player player(50.0f, 20.0f);
  player.velocity = {2.0f, -4.0f};
  player.targetVelocity = {2.0f, -4.0f};
  player.update(0.5f);
  EXPECT_EQ(player.position, glm::vec2(51.0f, 18.0f));
  player.update(0.5f);
  EXPECT_EQ(player.position, glm::vec2(52.0f, 16.0f));
  ASSERT_EQ(gParticles->particles.size(), 2u);
  const Particle& first = gParticles->particles[0];
  const Particle& second = gParticles->particles[1];
  EXPECT_EQ(first.position, glm::vec3(50.0f, 0.0f, 20.0f));
  EXPECT_EQ(second.position, glm::vec3(51.0f, 0.0f, 18.0f));
  EXPECT_EQ(first.velocity, glm::vec3(0.0f));
  EXPECT_EQ(first.expiry, 6.25f);
  EXPECT_EQ(second.expiry, 6.25f);
}

TEST_F(PlayerTest, PlayerAtRestDropsOneParticlePerFrameOnTheSameSpot) {
  Player player(50.0f, 20.0f);
  for (int i = 0; i < 3; ++i) player.update(0.016f);
  ASSERT_EQ(gParticles->particles.size(), 3u);
  for (const Particle& p : gParticles->particles) EXPECT_EQ(p.position, glm::vec3(50.0f, 0.0f, 20.0f));
}

}  // namespace
