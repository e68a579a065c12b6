// ParticleSystem: expiry against the advanced clock, stable removal, motion, storage reuse and the points upload.
#include "render/ParticleSystem.h"
#include "tests/support/GlContext.h"
#include "tests/support/PrimitiveCount.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class ParticleStore : public testgl::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    store = std::make_unique<ParticleSystem>();
  }
  void TearDown() override {
    store.reset();
    GlTest::TearDown();
  }

  // Points that reached the primitive stage during `draw`.
  GLuint drawCounted() {
    return testgl::primitivesDuring([&] { store->draw(); });
  }

  std::unique_ptr<ParticleSystem> store;
};

TEST_F(ParticleStore, StartsEmptyAtTimeZeroWithItsBufferBound) {
  EXPECT_EQ(store->time, 0.0f);
  EXPECT_TRUE(store->particles.empty());
  ASSERT_NE(store->vertexBuffer.buffer, 0u);
  GLint bound = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), store->vertexBuffer.buffer);
}

TEST_F(ParticleStore, EmitStoresAnAbsoluteExpiry) {
  store->update(1.5f);
  store->emit({1, 2, 3}, {4, 5, 6}, 2.0f);
  ASSERT_EQ(store->particles.size(), 1u);
  const Particle& p = store->particles[0];
  EXPECT_EQ(p.position, glm::vec3(1, 2, 3));
  EXPECT_EQ(p.velocity, glm::vec3(4, 5, 6));
  EXPECT_EQ(p.expiry, 3.5f);
}

TEST_F(ParticleStore, ParticleMovesEachUpdateAndDropsWhenTheClockReachesExpiry) {
  store->emit({10, 0, 20}, {1, -2, 0.5f}, 1.0f);
  store->update(0.25f);
  ASSERT_EQ(store->particles.size(), 1u);
  EXPECT_EQ(store->particles[0].position, glm::vec3(10.25f, -0.5f, 20.125f));
  store->update(0.5f);
  ASSERT_EQ(store->particles.size(), 1u);
  EXPECT_EQ(store->particles[0].position, glm::vec3(10.75f, -1.5f, 20.375f));
  // The clock lands exactly on the expiry of 1.0: equal already drops.
  store->update(0.25f);
  EXPECT_EQ(store->time, 1.0f);
  EXPECT_TRUE(store->particles.empty());
}

TEST_F(ParticleStore, ZeroLifetimeDropsAtTheNextUpdateEvenWithoutTimePassing) {
  store->update(3.0f);
  store->emit({0, 0, 0}, {0, 0, 0}, 0.0f);
  store->emit({1, 0, 0}, {0, 0, 0}, 0.5f);
  store->update(0.0f);
  ASSERT_EQ(store->particles.size(), 1u);
  EXPECT_EQ(store->particles[0].position.x, 1.0f);
}

TEST_F(ParticleStore, RemovalKeepsEmissionOrderAndMovesOnlySurvivors) {
  // Even indices live 3 s, odd ones 1 s; every one starts at x = index and flies along z.
  for (int i = 0; i < 7; ++i)
    store->emit({static_cast<float>(i), 0, 0}, {0, 0, static_cast<float>(i + 1)}, i % 2 == 0 ? 3.0f : 1.0f);
  store->update(0.5f);
  ASSERT_EQ(store->particles.size(), 7u);
  store->update(0.5f);
  ASSERT_EQ(store->particles.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    const float index = static_cast<float>(2 * k);
    EXPECT_EQ(store->particles[k].position, glm::vec3(index, 0, index + 1)) << k;
  }
}

TEST_F(ParticleStore, MotionlessParticleStaysUntilItExpires) {
  store->emit({3, 0, 4}, {0, 0, 0}, 1.0f);
  for (float dt : {0.1f, 0.3f, 0.2f}) {
    store->update(dt);
    ASSERT_EQ(store->particles.size(), 1u);
    EXPECT_EQ(store->particles[0].position, glm::vec3(3, 0, 4));
  }
  store->update(0.5f);
  EXPECT_TRUE(store->particles.empty());
}

TEST_F(ParticleStore, UpdateWithNoParticlesOnlyAdvancesTheClock) {
  store->update(0.25f);
  store->update(0.5f);
  EXPECT_EQ(store->time, 0.75f);
  EXPECT_TRUE(store->particles.empty());
}

TEST_F(ParticleStore, SteadyPlayReusesTheParticleStorage) {
  for (int i = 0; i < 32; ++i) store->emit({0, 0, 0}, {0, 0, 0}, 1.0f);
  const std::size_t capacity = store->particles.capacity();
  const Particle* data = store->particles.data();
  store->update(1.0f);
  EXPECT_TRUE(store->particles.empty());
  EXPECT_EQ(store->particles.capacity(), capacity);
  for (int i = 0; i < 32; ++i) store->emit({0, 0, 0}, {0, 0, 0}, 1.0f);
  EXPECT_EQ(store->particles.data(), data);
}

TEST_F(ParticleStore, DrawWithNoParticlesUploadsNothingAndDrawsNoPoint) {
  testgl::Program program(testgl::kScaledVertex, testgl::kWhiteFragment);
  EXPECT_EQ(drawCounted(), 0u);
  GLint bound = 0, size = -1;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), store->vertexBuffer.buffer);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  EXPECT_EQ(size, 0);
}

TEST_F(ParticleStore, DrawUploadsThePositionsOldestFirstAndDrawsOnePointEach) {
  testgl::Program program(testgl::kScaledVertex, testgl::kWhiteFragment);
  store->emit({1, 2, 3}, {0, 0, 0}, 5.0f);
  store->emit({4, 5, 6}, {0, 0, 0}, 5.0f);
  store->emit({7, 8, 9}, {0, 0, 0}, 5.0f);
  EXPECT_EQ(drawCounted(), 3u);
  glBindBuffer(GL_ARRAY_BUFFER, store->vertexBuffer.buffer);
  GLint size = 0;
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  ASSERT_EQ(size, 36);
  float back[9] = {};
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof back, back);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(back[i], static_cast<float>(i + 1)) << i;
}

TEST_F(ParticleStore, RedrawRefillsTheVertexListInPlace) {
  testgl::Program program(testgl::kScaledVertex, testgl::kWhiteFragment);
  for (int i = 0; i < 5; ++i) store->emit({static_cast<float>(i), 0, 0}, {0, 0, 0}, i < 3 ? 1.0f : 2.0f);
  EXPECT_EQ(drawCounted(), 5u);
  const std::size_t capacity = store->vertexBuffer.vertices.capacity();
  const glm::vec3* data = store->vertexBuffer.vertices.data();
  store->update(1.0f);
  EXPECT_EQ(drawCounted(), 2u);
  EXPECT_EQ(store->vertexBuffer.vertices.size(), 2u);
  EXPECT_EQ(store->vertexBuffer.vertices.capacity(), capacity);
  EXPECT_EQ(store->vertexBuffer.vertices.data(), data);
  float back[6] = {};
  glBindBuffer(GL_ARRAY_BUFFER, store->vertexBuffer.buffer);
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof back, back);
  EXPECT_EQ(back[0], 3.0f);
  EXPECT_EQ(back[3], 4.0f);
}

}  // namespace
