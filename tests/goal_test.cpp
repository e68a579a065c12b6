// Goal, its spark generator and the Sun marker: seeded sparks, the strict radius, and the marker's draw.
#include "actors/Goal.h"
#include "actors/RandomGenerator.h"
#include "actors/Sun.h"
#include "render/ParticleSystem.h"
#include "tests/support/GlTest.h"
#include "tests/support/PrimitiveCount.h"
#include "tests/support/Program.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Each Goal test gets a fresh global store, which needs the GL context.
using GoalTest = testsupport::ParticleStoreTest;

// Declared first: in its own process (ctest) and in a plain run alike, this
// is the run's first call of Goal::reached, so it sees the first spark.
TEST_F(GoalTest, FirstSparkOfTheRunFliesInTheSeededDirection) {
  Goal goal{{40.0f, 60.0f}, 2.0f};
  EXPECT_FALSE(goal.reached(0.016f, 50.0f, 20.0f));
  ASSERT_EQ(gParticles->particles.size(), 1u);
  const Particle& spark = gParticles->particles[0];
  EXPECT_NEAR(spark.velocity.x, -0.6578854f, 1e-7f);
  EXPECT_NEAR(spark.velocity.y, -0.7484844f, 1e-7f);
  EXPECT_NEAR(spark.velocity.z, -0.0834138f, 1e-7f);
  EXPECT_EQ(spark.position, glm::vec3(40.0f, 0.0f, 60.0f));
  EXPECT_EQ(spark.expiry, 2.0f);
}

TEST_F(GoalTest, EveryCallThrowsOneSparkLivingRadiusSecondsIncludingTheWin) {
  gParticles->update(1.25f);
  Goal goal{{10.0f, 20.0f}, 3.5f};
  EXPECT_FALSE(goal.reached(0.016f, 0.0f, 0.0f));
  EXPECT_FALSE(goal.reached(0.016f, 14.0f, 20.0f));
  EXPECT_TRUE(goal.reached(0.016f, 11.0f, 21.0f));
  ASSERT_EQ(gParticles->particles.size(), 3u);
  for (const Particle& spark : gParticles->particles) {
    EXPECT_EQ(spark.position, glm::vec3(10.0f, 0.0f, 20.0f));
    EXPECT_EQ(spark.expiry, 4.75f);
  }
}

TEST_F(GoalTest, InsideMeansStrictlyWithinTheRadius) {
  Goal goal{{40.0f, 60.0f}, 2.0f};
  struct Case {
    float x, y;
    bool inside;
  } cases[] = {
      {40.0f, 60.0f, true},
      {41.5f, 60.0f, true},
      {40.0f, 58.5f, true},
      {std::nextafter(42.0f, 0.0f), 60.0f, true},
      // Exactly 2 away on each axis: on the rim, not inside.
      {42.0f, 60.0f, false},
      {38.0f, 60.0f, false},
      {40.0f, 62.0f, false},
      {40.0f, 58.0f, false},
      {41.5f, 61.5f, false},
      {100.0f, -5.0f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(goal.reached(0.0f, c.x, c.y), c.inside) << c.x << ", " << c.y;
}

TEST_F(GoalTest, SparksFlyAtUnitSpeedAndEndWithinTheRadius) {
  Goal goal{{40.0f, 60.0f}, 2.0f};
  const glm::vec3 centre(40.0f, 0.0f, 60.0f);
  const int count = 300;
  for (int i = 0; i < count; ++i) goal.reached(0.016f, 0.0f, 0.0f);
  ASSERT_EQ(gParticles->particles.size(), static_cast<std::size_t>(count));
  // Directions come from the whole cube, not a corner or a plane of it.
  int negative[3] = {}, positive[3] = {};
  for (const Particle& spark : gParticles->particles) {
    EXPECT_NEAR(glm::length(spark.velocity), 1.0f, 1e-6f);
    for (int k = 0; k < 3; ++k) (spark.velocity[k] < 0.0f ? negative : positive)[k]++;
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_GT(negative[k], count / 4) << k;
    EXPECT_GT(positive[k], count / 4) << k;
  }
  // Age them to just short of their 2 s: 1.5 + 0.4375 = 1.9375 units out.
  gParticles->update(1.5f);
  gParticles->update(0.4375f);
  ASSERT_EQ(gParticles->particles.size(), static_cast<std::size_t>(count));
  for (const Particle& spark : gParticles->particles) {
    const float distance = glm::length(spark.position - centre);
    EXPECT_LE(distance, 2.0f + 1e-5f);
    EXPECT_NEAR(distance, 1.9375f, 1e-5f);
  }
  gParticles->update(0.0625f);
  EXPECT_TRUE(gParticles->particles.empty());
}

TEST(RandomGenerator, SeedLeavesTheKnownStateAndTheNextDraws) {
  RandomGenerator generator;
  generator.seed(2472457u);
  EXPECT_EQ(generator.x, 0xC9225B65u);
  EXPECT_EQ(generator.y, 0x16A4B1B9u);
  EXPECT_EQ(generator.z, 0x49C53171u);
  EXPECT_EQ(generator.w, 0xFBF9FBFFu);
  EXPECT_EQ(generator.uniform(-1.0f, 1.0f), -0.743303478f);
  EXPECT_EQ(generator.uniform(-1.0f, 1.0f), -0.845665634f);
  EXPECT_EQ(generator.uniform(-1.0f, 1.0f), -0.0942440033f);
}

TEST(RandomGenerator, StepShiftsTheWordsWithLogicalShiftsAndWraps) {
  struct Case {
    std::uint32_t x, w, nextW;
  } cases[] = {
      // t = 1 ^ 0x800 = 0x801; w' = 4 ^ 0 ^ 0x801 ^ 0x8.
      {1u, 4u, 0x80Du},
      // x << 11 drops the high bits: t = 0x7FF.
      {0xFFFFFFFFu, 0u, 0x7F8u},
      // w >> 19 brings in zeros, not copies of the top bit.
      {0u, 0x80000000u, 0x80001000u},
  };
  for (const Case& c : cases) {
    RandomGenerator generator;
    generator.x = c.x;
    generator.y = 2u;
    generator.z = 3u;
    generator.w = c.w;
    generator.step();
    EXPECT_EQ(generator.x, 2u);
    EXPECT_EQ(generator.y, 3u);
    EXPECT_EQ(generator.z, c.w);
    EXPECT_EQ(generator.w, c.nextW) << std::hex << c.x << " " << c.w;
  }
}

TEST(RandomGenerator, UniformMapsTheNewWordOntoTheRangeUpperBoundIncluded) {
  struct Case {
    std::uint32_t w;
    float lo, hi, expected;
  } cases[] = {
      {0u, -1.0f, 1.0f, -1.0f},
      {0x80000000u, -1.0f, 1.0f, 0.0f},
      // The 64 largest words land on 1 after rounding; the one below does not.
      {0xFFFFFFC0u, -1.0f, 1.0f, 1.0f},
      {0xFFFFFFFFu, -1.0f, 1.0f, 1.0f},
      {0xFFFFFFBFu, -1.0f, 1.0f, std::nextafter(1.0f, 0.0f)},
      {0x80000000u, 2.0f, 5.0f, 3.5f},
      {0x40000000u, 0.0f, 1.0f, 0.25f},
  };
  for (const Case& c : cases) {
    // With x = 0 the step yields w ^ (w >> 19); that is c.w when w = c.w ^ (c.w >> 19).
    RandomGenerator generator;
    generator.w = c.w ^ (c.w >> 19);
    EXPECT_EQ(generator.uniform(c.lo, c.hi), c.expected) << std::hex << c.w;
    EXPECT_EQ(generator.w, c.w);
  }
}

// The marker's uniforms in use, so they can be read back after a draw.
const char* const kSunFragment =
    "#version 330 core\nuniform vec2 iResolution;\nuniform float iGlobalTime;\nout vec4 colour;\n"
    "void main() { colour = vec4(iResolution / 2000.0, fract(iGlobalTime), 1.0); }\n";

// Points that reached the primitive stage during one draw of the marker.
GLuint drawCounted(Sun& sun, GLuint program) {
  return testsupport::primitivesDuring([&] { sun.drawWith(program); });
}

using SunTest = testsupport::GlTest;

TEST_F(SunTest, StartsWithOnePointAtOneOneAndItsOwnClock) {
  Sun sun;
  EXPECT_EQ(sun.time, 0.0f);
  ASSERT_EQ(sun.points.size(), 1u);
  EXPECT_EQ(sun.points[0], glm::vec2(1.0f, 1.0f));
  ASSERT_NE(sun.vertexBuffer.buffer, 0u);
  GLint bound = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), sun.vertexBuffer.buffer);
  sun.update(0.25f);
  sun.update(0.5f);
  EXPECT_EQ(sun.time, 0.75f);
}

TEST_F(SunTest, DrawsOnePointAtWorldOneZeroOneAndFeedsResolutionAndTime) {
  testsupport::Program program(testsupport::kScaledVertex, kSunFragment);
  Sun sun;
  sun.update(1.25f);
  // Drawn twice: the second draw refills the list rather than adding to it.
  EXPECT_EQ(drawCounted(sun, program.program), 1u);
  sun.update(0.5f);
  EXPECT_EQ(drawCounted(sun, program.program), 1u);

  glBindBuffer(GL_ARRAY_BUFFER, sun.vertexBuffer.buffer);
  GLint size = 0;
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  ASSERT_EQ(size, 12);
  float vertex[3] = {};
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof vertex, vertex);
  EXPECT_EQ(vertex[0], 1.0f);
  EXPECT_EQ(vertex[1], 0.0f);
  EXPECT_EQ(vertex[2], 1.0f);

  float resolution[2] = {}, time = 0.0f;
  const GLint resolutionAt = glGetUniformLocation(program.program, "iResolution");
  const GLint timeAt = glGetUniformLocation(program.program, "iGlobalTime");
  ASSERT_NE(resolutionAt, -1);
  ASSERT_NE(timeAt, -1);
  glGetUniformfv(program.program, resolutionAt, resolution);
  glGetUniformfv(program.program, timeAt, &time);
  EXPECT_EQ(resolution[0], 1366.0f);
  EXPECT_EQ(resolution[1], 768.0f);
  EXPECT_EQ(time, 1.75f);
}

TEST_F(SunTest, ProgramWithoutTheUniformsStillDraws) {
  testsupport::Program program(testsupport::kScaledVertex, testsupport::kWhiteFragment);
  ASSERT_EQ(glGetUniformLocation(program.program, "iResolution"), -1);
  Sun sun;
  EXPECT_EQ(drawCounted(sun, program.program), 1u);
}

}  // namespace
