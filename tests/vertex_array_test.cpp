// VertexArray: ownership of the one vertex array name and its binding.
#include "render/VertexArray.h"
#include "tests/support/GlTest.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace {

// Checks that a VertexArray owns its GL name from construction to destruction, and that a move
// passes the name on without deleting it. Each step is seen from two sides: the object's name
// field, and GL's own answers to glIsVertexArray and the binding query. The fixture notes what is
// bound after the base set-up and rebinds it before the base tear-down.
static_assert(!std::is_copy_constructible_v<VertexArray> && !std::is_copy_assignable_v<VertexArray>);
static_assert(std::is_nothrow_move_constructible_v<VertexArray> && std::is_nothrow_move_assignable_v<VertexArray>);

GLuint boundVertexArray() {
  GLint bound = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
  return static_cast<GLuint>(bound);
}

// Deleting the bound vertex array unbinds it: the harness's own goes back in place after each test.
class VertexArrayTest : public testsupport::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    harness = boundVertexArray();
  }
  void TearDown() override {
    glBindVertexArray(harness);
    GlTest::TearDown();
  }
  GLuint harness = 0;
};

TEST_F(VertexArrayTest, ConstructionMakesAndBindsOneNameDestructionDeletesIt) {
  GLuint name = 0;
  {
    const VertexArray vertexArray;
    name = vertexArray.name;
    ASSERT_NE(name, 0u);
    EXPECT_NE(name, harness);
    EXPECT_EQ(boundVertexArray(), name);
    // GL counts a generated name as a vertex array only once it has been bound.
    EXPECT_TRUE(glIsVertexArray(name));
  }
  EXPECT_FALSE(glIsVertexArray(name));
  EXPECT_EQ(boundVertexArray(), 0u);
}

TEST_F(VertexArrayTest, MoveHandsOverTheNameAndTheEmptiedOwnerDeletesNothing) {
  std::optional<VertexArray> a(std::in_place);
  const GLuint name = a->name;
  VertexArray b(std::move(*a));
  EXPECT_EQ(a->name, 0u);
  EXPECT_EQ(b.name, name);
  // Destroys the moved-from object, whose name is 0, while b still owns the real one.
  a.reset();
  EXPECT_TRUE(glIsVertexArray(name));
  EXPECT_EQ(boundVertexArray(), name);
}

TEST_F(VertexArrayTest, MoveAssignmentDeletesTheReplacedNameAndKeepsItsOwnOnSelfMove) {
  VertexArray a;
  const GLuint name = a.name;
  VertexArray c;
  const GLuint replaced = c.name;
  c = std::move(a);
  EXPECT_EQ(c.name, name);
  EXPECT_EQ(a.name, 0u);
  EXPECT_FALSE(glIsVertexArray(replaced));
  EXPECT_TRUE(glIsVertexArray(name));
  // Source and target are one object here: deleting the old name before taking the new would lose
  // both.
  VertexArray& same = c;
  c = std::move(same);
  EXPECT_EQ(c.name, name);
  EXPECT_TRUE(glIsVertexArray(name));
}

}  // namespace
