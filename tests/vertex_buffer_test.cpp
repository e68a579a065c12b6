// VertexBuffer: ownership of the GL name and what an upload leaves in GL.
#include "render/VertexBuffer.h"
#include "tests/support/GlTest.h"

#include <type_traits>

namespace {

using testsupport::GlTest;

// Checks that a VertexBuffer owns its GL buffer through moves, and that upload() copies its
// vertices into that buffer and points attribute 0 at them. Results are read back from GL, mostly
// through whatever is bound to GL_ARRAY_BUFFER, so the tests rely on the object leaving its buffer
// bound. The first test checks the context the others run in.
static_assert(!std::is_copy_constructible_v<VertexBuffer> && !std::is_copy_assignable_v<VertexBuffer>);
static_assert(std::is_nothrow_move_constructible_v<VertexBuffer> && std::is_nothrow_move_assignable_v<VertexBuffer>);

TEST_F(GlTest, ContextIsAtLeast33CoreWithSamplesReadBack) {
  GLint major = 0, minor = 0, mask = 0, samples = -1;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
  glGetIntegerv(GL_SAMPLES, &samples);
  // Version 3.3 gives 33 and 4.0 gives 40, so one comparison covers both numbers.
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_GE(samples, 0);
}

TEST_F(GlTest, ConstructionMakesAndBindsOneBufferDestructionDeletesIt) {
  GLuint name = 0;
  {
    VertexBuffer vb;
    name = vb.buffer;
    ASSERT_NE(name, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), name);
    EXPECT_TRUE(vb.vertices.empty());
  }
  EXPECT_FALSE(glIsBuffer(name));
}

TEST_F(GlTest, MoveHandsOverTheNameAndLeavesZero) {
  VertexBuffer a;
  GLuint name = a.buffer;
  VertexBuffer b(std::move(a));
  EXPECT_EQ(a.buffer, 0u);
  EXPECT_EQ(b.buffer, name);
  VertexBuffer c;
  GLuint replaced = c.buffer;
  c = std::move(b);
  EXPECT_EQ(c.buffer, name);
  EXPECT_EQ(b.buffer, 0u);
  EXPECT_FALSE(glIsBuffer(replaced));
  EXPECT_TRUE(glIsBuffer(name));
}

TEST_F(GlTest, UploadRespecifiesTheWholeStoreAndPointsAttributeZero) {
  VertexBuffer vb;
  vb.vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  vb.upload();
  GLint size = 0, usage = 0;
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
  // Three vertices of three 4-byte floats: 3 * 3 * 4 = 36 bytes.
  EXPECT_EQ(size, 36);
  EXPECT_EQ(usage, GL_DYNAMIC_DRAW);
  // normalised and stride start at values the checks reject, so a query that wrote nothing would
  // fail.
  GLint attribBuffer = 0, components = 0, type = 0, normalised = 1, stride = -1;
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribBuffer);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &components);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalised);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
  EXPECT_EQ(static_cast<GLuint>(attribBuffer), vb.buffer);
  EXPECT_EQ(components, 3);
  EXPECT_EQ(type, GL_FLOAT);
  EXPECT_EQ(normalised, GL_FALSE);
  // Stride 0 tells GL the vertices are tightly packed, here 12 bytes apart.
  EXPECT_EQ(stride, 0);
  float back[9] = {};
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof back, back);
  // Index 4 is the second vertex's y: three floats of the first, then 4, then 5.
  EXPECT_EQ(back[4], 5.0f);

  const std::size_t capacity = vb.vertices.capacity();
  // An empty upload must shrink the store from 36 bytes to 0, not leave the old vertices there,
  // while the vector keeps its allocation for refilling.
  vb.vertices.clear();
  vb.upload();
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(vb.vertices.capacity(), capacity);
}

}  // namespace
