// Scene and the levels: the order of one frame's work, the win line, and the wave schedules' edges.
#include "app/GameFlow.h"
#include "levels/Worlds.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "testing/StdoutCapture.h"
#include "tests/support/GlTest.h"
#include "tests/support/GlWindow.h"
#include "tests/support/QuietRenderer.h"

#include <GLFW/glfw3.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <memory>
#include <string>

namespace {

using Physics::Ring;
using Physics::RingPair;
using Physics::Swell;

class SceneTest : public testsupport::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    renderer = testsupport::quietRenderer();
  }
  std::unique_ptr<Renderer> renderer;
};

// A wave that pushes every point by (1, 0) per second.
struct Drift {
  glm::vec2 operator()(glm::vec2) const { return {1.0f, 0.0f}; }
};

TEST_F(SceneTest, OneFrameCarriesThePlayerAfterTheCameraFollowedIt) {
  Scene scene(testsupport::window(), *renderer, Goal{{40, 60}, 2});
  scene.grid.applyWave(Drift{}, 0.1f);
  const std::size_t before = gParticles->particles.size();
  EXPECT_FALSE(scene.update(0.1f));
  EXPECT_FLOAT_EQ(scene.elapsed, 0.1f);
  // The camera stands over the position before the carry (the player had no velocity).
  EXPECT_EQ(renderer->camera.eye.x, 50.0f);
  EXPECT_EQ(renderer->camera.eye.z, 20.0f);
  // Every point moved 0.1 and relaxed back 0.007; the player is carried by that.
  EXPECT_NEAR(scene.player.position.x, 50.093f, 1e-5f);
  EXPECT_EQ(scene.player.position.y, 20.0f);
  // One trail particle and one spark per update.
  EXPECT_EQ(gParticles->particles.size(), before + 2);
}

TEST_F(SceneTest, TheCarryThatBringsThePlayerInWinsThatFrame) {
  // 2.05 from the centre before the carry, about 1.957 after it.
  Scene scene(testsupport::window(), *renderer, Goal{{52.05f, 20.0f}, 2.0f});
  scene.grid.applyWave(Drift{}, 0.1f);
  testsupport::StdoutCapture out;
  EXPECT_TRUE(scene.update(0.1f));
  EXPECT_EQ(out.finish(), "Finished level in: 0.1\n");
}

TEST_F(SceneTest, ZeroFrameTimeStillRunsEveryStep) {
  Scene scene(testsupport::window(), *renderer, Goal{{50.0f, 21.0f}, 2.0f});
  scene.player.targetVelocity = {1.0f, 0.0f};
  const std::size_t before = gParticles->particles.size();
  testsupport::StdoutCapture out;
  EXPECT_TRUE(scene.update(0.0f)) << "the goal test is still made";
  EXPECT_EQ(out.finish(), "Finished level in: 0\n");
  EXPECT_EQ(scene.player.position, glm::vec2(50.0f, 20.0f));
  EXPECT_FLOAT_EQ(scene.player.velocity.x, 0.1f) << "the velocity still steers";
  EXPECT_EQ(gParticles->particles.size(), before + 2);
  EXPECT_EQ(scene.sun.time, 0.0f);
}

TEST_F(SceneTest, WinLineWritesTheElapsedTimeInDefaultNotation) {
  const struct {
    float elapsed;
    float dt;
    const char* line;
  } cases[] = {
      {7.0f, 0.5f, "Finished level in: 7.5\n"},
      {9.5f, 0.5f, "Finished level in: 10\n"},
      {123.0f, 0.456f, "Finished level in: 123.456\n"},
      {1234567.0f, 0.0f, "Finished level in: 1.23457e+06\n"},
  };
  for (const auto& c : cases) {
    Scene scene(testsupport::window(), *renderer, Goal{{50.0f, 20.0f}, 2.0f});
    scene.elapsed = c.elapsed;
    testsupport::StdoutCapture out;
    EXPECT_TRUE(scene.update(c.dt));
    EXPECT_EQ(out.finish(), c.line);
  }
}

TEST_F(SceneTest, ExactlyAtTheRadiusIsNotAWin) {
  Scene scene(testsupport::window(), *renderer, Goal{{50.0f, 22.0f}, 2.0f});
  testsupport::StdoutCapture out;
  EXPECT_FALSE(scene.update(0.0f));
  EXPECT_EQ(out.finish(), "");
}

// The grid a level leaves after one update must equal a fresh grid given
// exactly the expected waves and the same relaxation.
void expectWaves(Scene& level, float e, float dt, const std::vector<WaveFunction>& waves, const char* what) {
  level.elapsed = e;
  level.update(dt);
  WaveGrid reference(0.5f);
  for (const WaveFunction& w : waves) reference.applyWave(w, dt);
  reference.measureDistances(level.player.position.x, level.player.position.y);
  reference.settle(dt);
  EXPECT_TRUE(level.grid.positions == reference.positions) << what;
}

TEST_F(SceneTest, WorldOneRingOnlyStrictlyBetweenOneAndThirtyPointFiveSeconds) {
  const float dt = 0.25f;
  const struct {
    float e;
    bool ring;
  } cases[] = {{0.0f, false},  {1.0f, false},  {1.001f, true}, {15.0f, true},
               {30.49f, true}, {30.5f, false}, {40.0f, false}};
  for (const auto& c : cases) {
    World01 level(testsupport::window(), *renderer);
    std::vector<WaveFunction> waves;
    if (c.ring) waves.push_back(Ring{{50.1f, 50.1f}, c.e});
    expectWaves(level, c.e, dt, waves, ("World01 at e = " + std::to_string(c.e)).c_str());
  }
}

TEST_F(SceneTest, WorldTwoSwellsAlwaysWithPhaseE) {
  for (float e : {0.0f, 2.5f, 100.0f}) {
    World02 level(testsupport::window(), *renderer);
    expectWaves(level, e, 0.25f, {Swell{{80.1f, 50.1f}, e}}, "World02");
  }
}

TEST_F(SceneTest, WorldThreeAddsTheFasterPairOnlyAfterFourPointFive) {
  const glm::vec2 a(50.1f, 50.1f), b(30.1f, 45.1f);
  for (float e : {0.0f, 4.5f, 4.6f, 10.0f}) {
    World03 level(testsupport::window(), *renderer);
    std::vector<WaveFunction> waves{RingPair{Ring{a, e * 1.2f}, Ring{b, e * 1.2f}}};
    if (e > 4.5f) waves.push_back(RingPair{Ring{a, e * 1.4f - 4.5f}, Ring{b, e * 1.4f - 4.5f}});
    expectWaves(level, e, 0.25f, waves, ("World03 at e = " + std::to_string(e)).c_str());
  }
}

TEST_F(SceneTest, ZeroFrameTimeWavesMoveNothing) {
  World03 level(testsupport::window(), *renderer);
  level.elapsed = 6.0f;
  level.update(0.0f);
  EXPECT_TRUE(level.grid.positions == level.grid.restPositions);
}

// Puts `to` where `from` stands: the sheet, the player and the level clock (the waves follow from `elapsed`).
void copyPlay(const Scene& from, Scene& to) {
  to.elapsed = from.elapsed;
  to.grid.positions = from.grid.positions;
  to.grid.lastPositions = from.grid.lastPositions;
  to.player = from.player;
}

// One update with nobody steering: the cursor, wherever it is, asks for no speed.
float stepUnsteered(Scene& level, float dt) {
  const glm::vec2 before = level.player.position;
  level.update(dt);
  level.player.targetVelocity = {0.0f, 0.0f};
  return glm::length(level.player.position - before);
}

TEST_F(SceneTest, AStallCountsAsAQuarterSecondAndNoLongerThrowsThePlayer) {
  // World03 played unsteered at 10 frames per second to 16.5 s, where a ten second stop used to win it.
  World03 played(testsupport::window(), *renderer);
  while (played.elapsed < 16.5f) stepUnsteered(played, frameSeconds(0, 100));

  // A quarter second of play from there, at 40 frames per second.
  World03 quarter(testsupport::window(), *renderer);
  copyPlay(played, quarter);
  const glm::vec2 start = quarter.player.position;
  for (int i = 0; i < 10; ++i) stepUnsteered(quarter, frameSeconds(0, 25));
  const float quarterOfPlay = glm::length(quarter.player.position - start);

  // The same moment followed by a ten second stop, as the loop hands it on and as the raw clock measures it.
  World03 capped(testsupport::window(), *renderer);
  copyPlay(played, capped);
  const float cappedStall = stepUnsteered(capped, frameSeconds(0, 10000));
  World03 raw(testsupport::window(), *renderer);
  copyPlay(played, raw);
  const float rawStall = stepUnsteered(raw, 10.0f);

  EXPECT_LT(cappedStall, 1.0f);
  EXPECT_NEAR(cappedStall, quarterOfPlay, 1.0f);
  // The raw frame's relaxation overshoots sixfold: the carry throws the player tens of units.
  EXPECT_GT(rawStall, 10.0f) << "the raw stall no longer shows the fault the cap prevents";
}

TEST_F(SceneTest, LevelsAreBuiltByIndexFreshEachTime) {
  std::unique_ptr<Scene> first = buildLevel(0, testsupport::window(), *renderer);
  ASSERT_NE(dynamic_cast<World01*>(first.get()), nullptr);
  first->elapsed = 12.0f;
  first->player.position = {1, 1};
  std::unique_ptr<Scene> again = buildLevel(0, testsupport::window(), *renderer);
  EXPECT_EQ(again->elapsed, 0.0f);
  EXPECT_EQ(again->player.position, glm::vec2(50, 20));
  EXPECT_EQ(again->goal.position, glm::vec2(40, 60));
  EXPECT_EQ(again->goal.radius, 2.0f);
  EXPECT_NE(dynamic_cast<World02*>(buildLevel(1, testsupport::window(), *renderer).get()), nullptr);
  EXPECT_NE(dynamic_cast<World03*>(buildLevel(2, testsupport::window(), *renderer).get()), nullptr);
  EXPECT_EQ(buildLevel(3, testsupport::window(), *renderer), nullptr);
  EXPECT_EQ(buildLevel(-1, testsupport::window(), *renderer), nullptr);
}

}  // namespace
