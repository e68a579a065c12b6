// The fixtures of the GL tests: a context that must be there, put back as it was after every case; a fresh particle store.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// Fixture for tests that need GL: fails (never skips) without a context. Every test starts
// from the fresh context's state (GlState): the tear-down puts back whatever the test changed,
// and the set-up fails, naming the items, if something changed it after that.
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// For tests of code that feeds gParticles: a fresh store per test, released after it.
class ParticleStoreTest : public GlTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace testsupport
