// Steady play allocates nothing: every global operator new of this program is counted across many frames of each level.
#include "levels/Worlds.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "tests/support/GlTest.h"
#include "tests/support/GlWindow.h"
#include "tests/support/QuietRenderer.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

std::atomic<long> gNews{0};

void* allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
  gNews.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  void* p = alignment <= alignof(std::max_align_t)
                ? std::malloc(size)
                : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

// Every form of the global operator new of this test program goes through the counter.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

class SteadyAllocationTest : public testsupport::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    renderer = testsupport::quietRenderer();
  }
  void TearDown() override {
    renderer.reset();
    gParticles.reset();
    GlTest::TearDown();
  }
  std::unique_ptr<Renderer> renderer;
};

// Three seconds of warm-up fill the particle store to its steady size (the
// longest particles live two seconds) and size every vertex list; then four
// seconds of each level, waves and all, and a few drawn frames must not call
// operator new once.
TEST_F(SteadyAllocationTest, FramesOfEveryLevelAllocateNothing) {
  constexpr float kDt = 1.0f / 60.0f;
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE(level);
    const long unbuilt = gNews.load();
    std::unique_ptr<Scene> scene = buildLevel(level, testsupport::window(), *renderer);
    ASSERT_NE(scene, nullptr);
    ASSERT_GT(gNews.load(), unbuilt) << "the counter misses the level's own arrays";
    // Finishing the level writes a console line; keep the check to frames of play.
    const auto frame = [&](bool drawn) {
      scene->update(kDt);
      scene->grid.buildMesh();
      if (drawn) scene->draw(testsupport::window());
    };
    for (int f = 0; f < 180; ++f) frame(f % 30 == 0);

    const long before = gNews.load();
    for (int f = 0; f < 240; ++f) frame(false);
    const long updating = gNews.load() - before;
    for (int f = 0; f < 10; ++f) frame(true);
    const long drawing = gNews.load() - before - updating;
    EXPECT_EQ(updating, 0) << "operator new calls in 240 frames of update and mesh";
    EXPECT_EQ(drawing, 0) << "operator new calls in 10 drawn frames";
  }
}

}  // namespace
