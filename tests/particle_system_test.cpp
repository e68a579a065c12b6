// ParticleSystem: expiry against the advanced clock, stable removal, motion, the clock's wrap, storage and the upload.
#include "render/ParticleSystem.h"
#include "tests/support/GlTest.h"
#include "tests/support/PrimitiveCount.h"
#include "tests/support/Program.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

class ParticleStore : public testsupport::GlTest {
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
    return testsupport::primitivesDuring([&] { store->draw(); });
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
  testsupport::Program program(testsupport::kScaledVertex, testsupport::kWhiteFragment);
  EXPECT_EQ(drawCounted(), 0u);
  GLint bound = 0, size = -1;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), store->vertexBuffer.buffer);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  EXPECT_EQ(size, 0);
}

TEST_F(ParticleStore, DrawUploadsThePositionsOldestFirstAndDrawsOnePointEach) {
  testsupport::Program program(testsupport::kScaledVertex, testsupport::kWhiteFragment);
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
  testsupport::Program program(testsupport::kScaledVertex, testsupport::kWhiteFragment);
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

// The store's original clock, a float that only grows: the reference for the first 1024 s.
struct PlainStore {
  void emit(const glm::vec3& position, const glm::vec3& velocity, float lifetime) {
    particles.push_back(Particle{position, velocity, time + lifetime});
  }
  void update(float dt) {
    time += dt;
    std::erase_if(particles, [this](const Particle& p) { return time >= p.expiry; });
    for (Particle& p : particles) p.position = p.position + p.velocity * dt;
  }
  float time = 0.0f;
  std::vector<Particle> particles;
};

// One frame's producers in play: a motionless trail particle for 1 s and a spark flying for 2 s.
template <typename Store>
void emitLikePlay(Store& store, int frame) {
  const float f = static_cast<float>(frame % 1000);
  store.emit({f, 0, 7}, {0, 0, 0}, 1.0f);
  store.emit({40, 0, 60}, {0.5f, 0, -0.25f}, 2.0f);
}

bool sameBits(const std::vector<Particle>& a, const std::vector<Particle>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].position != b[i].position || a[i].velocity != b[i].velocity || a[i].expiry != b[i].expiry) return false;
  return true;
}

TEST_F(ParticleStore, TheFirst1024SecondsAreThePlainClockBitForBitAndTheWrapIsExact) {
  PlainStore plain;
  // Frames of 1 to 40 whole milliseconds, as the game loop measures them, in a fixed jumble.
  unsigned jumble = 12345;
  int frame = 0;
  float dt = 0.0f;
  for (;; ++frame) {
    jumble = jumble * 1103515245u + 12345u;
    dt = static_cast<float>(static_cast<double>(1 + (jumble >> 16) % 40) / 1000.0);
    if (plain.time + dt >= 1024.0f) break;
    store->update(dt);
    plain.update(dt);
    ASSERT_EQ(store->time, plain.time) << "frame " << frame;
    ASSERT_TRUE(sameBits(store->particles, plain.particles)) << "frame " << frame;
    emitLikePlay(*store, frame);
    emitLikePlay(plain, frame);
  }
  // The frame that reaches 1024 s: both clocks and every expiry go back by exactly 1024 s.
  store->update(dt);
  plain.update(dt);
  EXPECT_EQ(store->time, plain.time - 1024.0f);
  ASSERT_EQ(store->particles.size(), plain.particles.size());
  EXPECT_GT(store->particles.size(), 100u);
  for (std::size_t i = 0; i < plain.particles.size(); ++i) {
    EXPECT_EQ(store->particles[i].position, plain.particles[i].position) << i;
    EXPECT_EQ(store->particles[i].expiry, plain.particles[i].expiry - 1024.0f) << i;
  }
}

// One update of any length, from a clock at 100 s holding a 1 s particle and a long-lived one.
TEST_F(ParticleStore, OneUpdateOfAnyLengthLeavesTheClockBelow1024AndExpiresOnTime) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Jump {
    const char* what;
    float dt;
    float longLifetime;
    float timeAfter;
    // Seconds the long-lived particle has left after the jump; 0: it is gone.
    float longLeft;
  };
  const Jump jumps[] = {
      {"exactly one period", 1024.0f, 1034.0f, 100.0f, 10.0f},
      // 2147.5 s: one period back.
      {"nearly two periods", 2047.5f, 2057.5f, 99.5f, 10.0f},
      // 5100 s: four periods back.
      {"five thousand seconds", 5000.0f, 5010.0f, 1004.0f, 10.0f},
      // 100 + 1e9 rounds to 1000000128 (a float step is 64 s there), 976562 periods and 640 s.
      {"thirty years", 1e9f, 2e9f, 640.0f, 1e9f},
      // A clock this large is itself whole periods.
      {"near the largest float", 3e38f, 1e38f, 0.0f, 0.0f},
      {"infinite", inf, 1e38f, 0.0f, 0.0f},
      {"NaN", nan, 1e38f, 0.0f, 0.0f},
  };
  for (const Jump& j : jumps) {
    SCOPED_TRACE(j.what);
    store = std::make_unique<ParticleSystem>();
    store->update(100.0f);
    store->emit({1, 0, 0}, {0, 0, 0}, 1.0f);
    store->emit({2, 0, 0}, {0, 0, 0}, j.longLifetime);
    store->update(j.dt);
    EXPECT_EQ(store->time, j.timeAfter);
    if (j.longLeft == 0.0f) {
      EXPECT_TRUE(store->particles.empty());
      continue;
    }
    ASSERT_EQ(store->particles.size(), 1u);
    EXPECT_EQ(store->particles[0].position, glm::vec3(2, 0, 0));
    EXPECT_EQ(store->particles[0].expiry - store->time, j.longLeft);
    // It lives until its last second is spent, not a frame longer.
    store->update(j.longLeft * 0.5f);
    EXPECT_EQ(store->particles.size(), 1u);
    store->update(j.longLeft * 0.5f);
    EXPECT_TRUE(store->particles.empty());
    EXPECT_GE(store->time, 0.0f);
    EXPECT_LT(store->time, 1024.0f);
  }
}

// Frames of 1 ms, as on a fast card without vertical sync. `time += 0.001` stops for good
// once the clock passes 32768 s, after about seven hours; past that nothing would expire.
TEST_F(ParticleStore, HoursOfMillisecondFramesLeaveTheCountBoundedAndExpiryOnTime) {
  constexpr float kFrame = 0.001f;
  for (long i = 0; i < 8L * 3600 * 1000; ++i) store->update(kFrame);
  // On to just below the wrap, so that play crosses it.
  while (store->time < 1021.0f) store->update(kFrame);

  // Six seconds of play; the first 2000 frames fill the store.
  float lastTime = store->time;
  int wraps = 0;
  std::size_t fewest = SIZE_MAX, most = 0;
  // When each tagged trail particle (x = 1000 + tag) was emitted, and how many frames it lived.
  std::vector<int> born, lived;
  for (int frame = 0; frame < 6000; ++frame) {
    store->update(kFrame);
    wraps += store->time < lastTime;
    lastTime = store->time;
    for (std::size_t tag = 0; tag < born.size(); ++tag) {
      if (lived[tag] >= 0) continue;
      const float x = 1000.0f + static_cast<float>(tag);
      const bool alive = std::any_of(store->particles.begin(), store->particles.end(),
                                     [x](const Particle& p) { return p.position.x == x; });
      if (!alive) lived[tag] = frame - born[tag];
    }
    if (frame >= 2000) {
      fewest = std::min(fewest, store->particles.size());
      most = std::max(most, store->particles.size());
    }
    emitLikePlay(*store, frame);
    if (frame % 500 == 0) {
      store->emit({1000.0f + static_cast<float>(born.size()), 0, 0}, {0, 0, 0}, 1.0f);
      born.push_back(frame);
      lived.push_back(-1);
    }
  }
  EXPECT_EQ(wraps, 1);
  // Three times the frame rate, give or take one frame's particles and the tagged ones. Near 1024 s
  // the clock's step rounds 1 ms down to 0.977 ms, so particles then live up to 2.4 % more frames.
  EXPECT_GE(fewest, 2990u);
  EXPECT_LE(most, 3100u);
  ASSERT_EQ(born.size(), 12u);
  for (std::size_t tag = 0; tag + 2 < born.size(); ++tag)
    EXPECT_NEAR(lived[tag], 1000, 25) << "particle emitted in frame " << born[tag];
}

}  // namespace
