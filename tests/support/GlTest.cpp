// The GL fixtures: the context checked at the start of a case, its errors and state changes dealt with at the end.
#include "tests/support/GlTest.h"

#include "render/ParticleSystem.h"
#include "tests/support/GlState.h"
#include "tests/support/GlWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {
namespace {

// Fails the running test, one line per item, if the state is not the initial one, and puts it back.
void expectInitialState() {
  const std::vector<std::string> lines = GlState::capture().differencesFrom(initialState());
  if (lines.empty()) return;
  std::string all;
  for (const std::string& line : lines) all += "\n  " + line;
  ADD_FAILURE() << "GL state changed since the last GL test's tear-down put it back"
                << " (by a destructor that runs after it, or by code outside a GlTest):" << all;
  initialState().restore();
}

}  // namespace

void GlTest::SetUp() {
  ASSERT_NE(window(), nullptr) << "GL tests need a context; they are never skipped";
  expectInitialState();
}

void GlTest::TearDown() {
  if (window() == nullptr) return;
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) ADD_FAILURE() << "glGetError: " << e;
  // The game's own binds leave their program, blend and depth state on by design, and a test may
  // switch the polygon mode or the clear colour: the next test must not start from any of it.
  initialState().restore();
}

void ParticleStoreTest::SetUp() {
  GlTest::SetUp();
  if (HasFatalFailure()) return;
  gParticles = std::make_unique<ParticleSystem>();
}

void ParticleStoreTest::TearDown() {
  gParticles.reset();
  GlTest::TearDown();
}

}  // namespace testsupport
