// WaveGrid: the sheet's layout, pushes, relaxation, the carry of the nearest points, and the line mesh in GL.
#include "physics/WaveGrid.h"
#include "render/Shader.h"
#include "testing/StdoutCapture.h"
#include "tests/support/GlTest.h"
#include "tests/support/PrimitiveCount.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Target.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace glm {
// Readable failures for the vectors compared below.
inline void PrintTo(const vec2& v, std::ostream* out) { *out << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const vec3& v, std::ostream* out) { *out << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace glm

namespace {

constexpr int kSide = WaveGrid::kSide;
constexpr int kPoints = WaveGrid::kPoints;
constexpr std::size_t kVertices = WaveGrid::kMeshVertices;

class WaveGridTest : public testsupport::GlTest {};

int column(int i) { return i % kSide; }
int row(int i) { return i / kSide; }

// Makes the next settle record the motion (column, row) for every point while
// leaving the sheet where it is: only "where it stood last frame" moves, so
// every distance to the player stays exact and the carry names the points taken.
void tagMotions(WaveGrid& grid) {
  for (int i = 0; i < kPoints; ++i) grid.lastPositions[i] = grid.restPositions[i] - glm::vec2(column(i), row(i));
}

bool sheetAtRest(const WaveGrid& grid) { return grid.positions == grid.restPositions; }

TEST_F(WaveGridTest, ConstructionLaysEveryPointAtRestAndMakesTheBuffer) {
  struct Case {
    float spacing;
    int point;
    glm::vec2 rest;
  };
  const Case cases[] = {{0.5f, 0, {0, 0}},       {0.5f, 257, {0.5f, 0.5f}},
                        {0.5f, 300, {22, 0.5f}}, {0.5f, 65535, {127.5f, 127.5f}},
                        {1.0f, 511, {255, 1}},   {0.25f, 65280, {0, 63.75f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    GLuint name = 0;
    {
      WaveGrid grid(c.spacing);
      name = grid.mesh.buffer;
      GLint bound = 0;
      glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
      EXPECT_NE(name, 0u);
      EXPECT_EQ(static_cast<GLuint>(bound), name);
      EXPECT_TRUE(grid.mesh.vertices.empty());
      ASSERT_EQ(grid.restPositions.size(), std::size_t(kPoints));
      ASSERT_EQ(grid.motions.size(), std::size_t(kPoints));
      EXPECT_EQ(grid.restPositions[c.point], c.rest);
      EXPECT_TRUE(sheetAtRest(grid));
      EXPECT_EQ(grid.lastPositions, grid.restPositions);
      int dirty = 0;
      for (const PointMotion& m : grid.motions) dirty += m.dx != 0 || m.dy != 0 || m.distSq != 0;
      EXPECT_EQ(dirty, 0);
    }
    EXPECT_FALSE(glIsBuffer(name));
  }
}

TEST_F(WaveGridTest, ApplyWaveSamplesAtRestAndAddsTheRateTimesDt) {
  WaveGrid grid(0.5f);
  // Displace the sheet first: the push must still depend on the rest position only.
  for (glm::vec2& p : grid.positions) p += glm::vec2(10, 20);
  const auto field = [](glm::vec2 p) { return glm::vec2(p.x, -2 * p.y); };
  grid.applyWave(field, 0.5f);
  grid.applyWave(field, 0.25f);
  // All values are multiples of 1/16 below 1024: exact in float.
  int wrong = 0;
  for (int i = 0; i < kPoints; ++i) {
    const glm::vec2 r = grid.restPositions[i];
    wrong += grid.positions[i] != r + glm::vec2(10, 20) + glm::vec2(r.x * 0.75f, -1.5f * r.y);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(grid.lastPositions, grid.restPositions);

  EXPECT_THROW(grid.applyWave(WaveFunction(), 0.1f), std::bad_function_call);
}

// A wave type derived from one of the level's shapes, with a call of its own:
// it must be called point by point, never given its base's kernel.
struct DoubleRing : Physics::Ring {
  glm::vec2 operator()(glm::vec2 p) const { return Physics::Ring::operator()(p) * 2.0f; }
};

TEST_F(WaveGridTest, DerivedWaveGoesThroughItsOwnCall) {
  const DoubleRing wave{{glm::vec2(50.1f, 50.1f), 12.0f}};
  for (bool wrapped : {false, true}) {
    SCOPED_TRACE(wrapped ? "in a WaveFunction" : "plain");
    WaveGrid grid(0.5f);
    wrapped ? grid.applyWave(WaveFunction(wave), 0.25f) : grid.applyWave(wave, 0.25f);
    int wrong = 0;
    for (int i = 0; i < kPoints; ++i) {
      const glm::vec2 v = wave(grid.restPositions[i]);
      const glm::vec2 expected(grid.restPositions[i].x + v.x * 0.25f, v.y * 0.25f + grid.restPositions[i].y);
      wrong += std::memcmp(&grid.positions[i], &expected, sizeof expected) != 0;
    }
    EXPECT_EQ(wrong, 0) << "points pushed by another formula than the wave's own";
  }
}

TEST_F(WaveGridTest, MeasureDistancesWritesOnlySquaredDistances) {
  WaveGrid grid(0.5f);
  for (PointMotion& m : grid.motions) m = {7, -7, -1};
  grid.positions[1] = {3, 4};
  grid.measureDistances(1.25f, 2.0f);
  EXPECT_EQ(grid.motions[0].distSq, 5.5625f);    // 1.25² + 2²
  EXPECT_EQ(grid.motions[1].distSq, 7.0625f);    // 2² + (3 - 1.25)²: the current position counts
  EXPECT_EQ(grid.motions[257].distSq, 2.8125f);  // 0.75² + 1.5²
  int touched = 0;
  for (const PointMotion& m : grid.motions) touched += m.dx != 7 || m.dy != -7;
  EXPECT_EQ(touched, 0);
}

TEST_F(WaveGridTest, SheetWithoutWavesStaysExactlyAtRest) {
  WaveGrid grid(0.5f);
  const glm::vec2 players[] = {{50, 100}, {63.3f, 10.7f}, {-40, 300}, {0, 0}, {127.5f, 127.5f}};
  for (const glm::vec2& player : players) {
    for (float dt : {0.016f, 0.1f, 2.5f}) {
      grid.measureDistances(player.x, player.y);
      EXPECT_EQ(grid.settle(dt), glm::vec2(0, 0));
    }
  }
  EXPECT_TRUE(sheetAtRest(grid));
  EXPECT_EQ(grid.lastPositions, grid.restPositions);
}

TEST_F(WaveGridTest, UniformPushIsCarriedLessItsRelaxation) {
  WaveGrid grid(0.5f);
  grid.applyWave([](glm::vec2) { return glm::vec2(1, 0); }, 0.1f);
  grid.measureDistances(64.2f, 64.2f);
  const glm::vec2 carry = grid.settle(0.1f);
  // Pushed 0.1, pulled back 0.1 * 0.1 * 0.7 = 0.007.
  EXPECT_NEAR(carry.x, 0.093f, 2e-5f);
  EXPECT_EQ(carry.y, 0.0f);
  int off = 0;
  for (int i = 0; i < kPoints; ++i) {
    const glm::vec2 moved = grid.positions[i] - grid.restPositions[i];
    off += std::abs(moved.x - 0.093f) > 2e-5f || moved.y != 0;
  }
  EXPECT_EQ(off, 0);
  EXPECT_EQ(grid.lastPositions, grid.positions);
  for (const PointMotion& m : grid.motions) ASSERT_NEAR(m.dx, 0.093f, 2e-5f);
}

// Point 0 (rest at the origin) is pulled out to (1, -2) and the player stands
// on it, so it is taken first; the other three nearest are at rest.
TEST_F(WaveGridTest, RelaxationScalesTheOffsetByOneMinusPointSevenDt) {
  struct Case {
    float dt;
    float factor;  // 1 - 0.7 dt
  };
  // Below 1/0.7 s the offset shrinks; above it overshoots rest; above 2/0.7 s it grows.
  for (const Case& c : {Case{0.5f, 0.65f}, Case{2.0f, -0.4f}, Case{3.0f, -1.1f}}) {
    SCOPED_TRACE(c.dt);
    WaveGrid grid(0.5f);
    grid.positions[0] = {1, -2};
    grid.measureDistances(1, -2);
    const glm::vec2 offset = c.factor * glm::vec2(1, -2);
    const glm::vec2 carry = grid.settle(c.dt);
    EXPECT_NEAR(grid.positions[0].x, offset.x, 1e-6f);
    EXPECT_NEAR(grid.positions[0].y, offset.y, 1e-6f);
    // The first motion is measured from rest.
    EXPECT_NEAR(carry.x, offset.x / 4, 1e-6f);
    EXPECT_NEAR(carry.y, offset.y / 4, 1e-6f);

    // The next frame's motion is only what happened since this settle.
    grid.measureDistances(offset.x, offset.y);
    const glm::vec2 next = grid.settle(c.dt);
    EXPECT_NEAR(next.x, (c.factor * offset.x - offset.x) / 4, 1e-5f);
    EXPECT_NEAR(next.y, (c.factor * offset.y - offset.y) / 4, 1e-5f);
  }
}

// The player stands on point (column 100, row 200) of a sheet at rest; its four
// neighbours all lie at distSq 0.25. Traced by hand through the heap build: the
// chain of small records climbs the tree as
//   right (101, 200) under the centre, then the left (99, 200) under it;
//   the upper (100, 201) joins at their common ancestor 6 levels from the root,
//   the lower (100, 199) at 3 levels;
// and ends as root = centre, slot 2 = upper, slot 5 = right, slot 11 = left,
// slot 23 = lower. The removals then take centre, upper, right, left: the
// lower neighbour is left out, so the carry is
//   ((100 + 100 + 101 + 99) / 4, (200 + 201 + 200 + 200) / 4) = (100, 200.25).
TEST_F(WaveGridTest, EqualNeighboursAreTakenInTheHeapsTieOrder) {
  WaveGrid grid(0.5f);
  for (int frame = 0; frame < 2; ++frame) {
    // The second frame starts from the slots the first one scrambled.
    SCOPED_TRACE(frame);
    tagMotions(grid);
    grid.measureDistances(50, 100);
    EXPECT_EQ(grid.settle(0.016f), glm::vec2(100, 200.25f));
    EXPECT_TRUE(sheetAtRest(grid));
  }
}

TEST_F(WaveGridTest, PlayerOffTheSheetIsCarriedByTheNearestEdgePoints) {
  struct Case {
    const char* what;
    glm::vec2 player;
    glm::vec2 carry;  // mean (column, row) of the four nearest points
  };
  const Case cases[] = {
      // distSq 200, 210.25 twice, 220.5; next is 221.
      {"beyond the first corner", {-10, -10}, {0.5f, 0.5f}},
      // Column 0, rows 120, 121, 119, 122 (9.04, 9.09, 9.49, 9.64); next 10.44.
      {"left of the sheet", {-3, 60.2f}, {0, 120.5f}},
      // Row 0, columns 128, 129, 127, 130; next 26.21.
      {"below the sheet", {64.1f, -5}, {128.5f, 0}},
      // The corner, its two neighbours, then (254, 254) at 10658 against 10658.5.
      {"beyond the last corner", {200, 200}, {254.5f, 254.5f}},
  };
  WaveGrid grid(0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tagMotions(grid);
    grid.measureDistances(c.player.x, c.player.y);
    EXPECT_EQ(grid.settle(0.016f), c.carry);
  }
}

// A pass-through program that declares the three uniforms the sheet sets and
// uses them all, so none is optimised away.
const char* const kProbeVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 MVP;
void main() { gl_Position = MVP * vec4(position, 1.0); }
)";
const char* const kProbeGeometry = R"(#version 330 core
layout(lines) in;
layout(line_strip, max_vertices = 2) out;
uniform float uThickness;
void main() {
  for (int i = 0; i < 2; ++i) {
    gl_Position = gl_in[i].gl_Position + vec4(0.0, 0.0, uThickness, 0.0);
    EmitVertex();
  }
  EndPrimitive();
}
)";
const char* const kProbeFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 colour;
void main() { colour = uColor; }
)";

// Loads the probe through Shader from a scratch shader/ folder, as the game loads "beam".
Shader loadProbe() {
  testsupport::ScratchFolder dir{"shader"};
  dir.enter();
  dir.write("shader/probe.vs", kProbeVertex);
  dir.write("shader/probe.gs", kProbeGeometry);
  dir.write("shader/probe.ps", kProbeFragment);
  testsupport::StdoutCapture quiet;
  Shader shader("probe", BlendMode{GL_FUNC_ADD, GL_SRC_ALPHA, GL_SRC_ALPHA}, GL_ALWAYS);
  const std::string log = quiet.finish();
  GLint linked = GL_FALSE;
  if (shader.program != 0) glGetProgramiv(shader.program, GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE) << log;
  return shader;
}

glm::vec3 ground(glm::vec2 p) { return {p.x, 0, p.y}; }

TEST_F(WaveGridTest, DrawUploadsEverySegmentInLatticeOrderAndSetsTheUniforms) {
  Shader probe = loadProbe();
  ASSERT_NE(probe.program, 0u);
  WaveGrid grid(0.5f);
  // Far from rest and all different, so any misplaced vertex shows.
  for (int i = 0; i < kPoints; ++i) grid.positions[i] = {static_cast<float>(i) * 0.25f, -static_cast<float>(i)};
  glm::mat4 mvp(0.0f);
  for (int k = 0; k < 16; ++k) glm::value_ptr(mvp)[k] = static_cast<float>(k + 1) / 64.0f;

  glUseProgram(probe.program);
  const GLuint primitives = testsupport::primitivesDuring([&] { grid.draw(probe, mvp); });
  // 255 rows of 255 right-hand and 256 upward segments, drawn as lines.
  EXPECT_EQ(primitives, 130'305u);

  ASSERT_EQ(grid.mesh.vertices.size(), kVertices);
  GLint bound = 0, size = 0, usage = 0, attribBuffer = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), grid.mesh.buffer);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribBuffer);
  EXPECT_EQ(size, 3'127'320);
  EXPECT_EQ(usage, GL_DYNAMIC_DRAW);
  EXPECT_EQ(static_cast<GLuint>(attribBuffer), grid.mesh.buffer);

  std::vector<glm::vec3> uploaded(kVertices);
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, uploaded.data());
  // Row r starts at vertex 1022 r (511 segments); point c of the row at 4 c,
  // its right-hand segment first, then the upward one; column 255 has only the upward one.
  int misplaced = 0, firstMisplaced = -1;
  for (int i = 0; i < kPoints - kSide; ++i) {
    const std::size_t at = static_cast<std::size_t>(row(i)) * 1022 + 4 * static_cast<std::size_t>(column(i));
    std::vector<glm::vec3> expected;
    if (column(i) != kSide - 1) expected = {ground(grid.positions[i]), ground(grid.positions[i + 1])};
    expected.push_back(ground(grid.positions[i]));
    expected.push_back(ground(grid.positions[i + kSide]));
    const bool same = std::equal(expected.begin(), expected.end(), uploaded.begin() + static_cast<std::ptrdiff_t>(at));
    if (!same && misplaced++ == 0) firstMisplaced = i;
  }
  EXPECT_EQ(misplaced, 0) << "first at point " << firstMisplaced;
  EXPECT_EQ(uploaded, grid.mesh.vertices);

  const GLint mvpAt = glGetUniformLocation(probe.program, "MVP");
  const GLint colorAt = glGetUniformLocation(probe.program, "uColor");
  const GLint thicknessAt = glGetUniformLocation(probe.program, "uThickness");
  float matrix[16] = {}, color[4] = {}, thickness = 0;
  glGetUniformfv(probe.program, mvpAt, matrix);
  glGetUniformfv(probe.program, colorAt, color);
  glGetUniformfv(probe.program, thicknessAt, &thickness);
  // Not transposed: GL holds the columns as glm does.
  EXPECT_EQ(std::memcmp(matrix, glm::value_ptr(mvp), sizeof matrix), 0);
  EXPECT_EQ(std::vector<float>(color, color + 4), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.5f}));
  EXPECT_EQ(thickness, 0.02f);
}

TEST_F(WaveGridTest, DrawPaintsTheSheetWhereItsPointsAre) {
  Shader probe = loadProbe();
  ASSERT_NE(probe.program, 0u);
  WaveGrid grid(0.5f);
  testsupport::Target target;
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // World (x, 0, z) to clip (x / 127.5 - 1, z / 63.75 - 1): the sheet fills the left half.
  glm::mat4 mvp(0.0f);
  mvp[0][0] = 1.0f / 127.5f;
  mvp[2][1] = 1.0f / 63.75f;
  mvp[3] = glm::vec4(-1, -1, 0, 1);
  glUseProgram(probe.program);
  glEnableVertexAttribArray(0);
  grid.draw(probe, mvp);
  glDisableVertexAttribArray(0);

  const std::vector<unsigned char> pixels = target.pixels();
  int leftGreen = 0, rightLit = 0;
  for (int y = 0; y < target.height; ++y) {
    for (int x = 0; x < target.width; ++x) {
      const unsigned char* px = &pixels[4 * (static_cast<std::size_t>(y) * target.width + x)];
      // Blending is off here: the pixel is uColor itself, alpha 0.5 stored as 127 or 128.
      const bool green = px[0] == 0 && px[1] == 255 && px[2] == 0 && (px[3] == 127 || px[3] == 128);
      const bool lit = px[0] | px[1] | px[2] | px[3];
      if (x < target.width / 2 - 2) leftGreen += green;
      if (x > target.width / 2 + 2) rightLit += lit;
    }
  }
  EXPECT_GT(leftGreen, target.width / 2 * target.height / 4);
  EXPECT_EQ(rightLit, 0);
}

TEST_F(WaveGridTest, DrawNeitherBindsTheProgramNorTouchesAttributeZero) {
  Shader probe = loadProbe();
  Shader bound = loadProbe();
  ASSERT_NE(probe.program, 0u);
  ASSERT_NE(bound.program, 0u);
  // The same source gives the same locations, so the uniforms land harmlessly
  // in whatever program the caller bound.
  for (const char* name : {"MVP", "uColor", "uThickness"})
    ASSERT_EQ(glGetUniformLocation(probe.program, name), glGetUniformLocation(bound.program, name)) << name;
  WaveGrid grid(0.5f);
  glUseProgram(bound.program);
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled);
    if (enabled)
      glEnableVertexAttribArray(0);
    else
      glDisableVertexAttribArray(0);
    grid.draw(probe, glm::mat4(1.0f));
    GLint current = 0, nowEnabled = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &nowEnabled);
    EXPECT_EQ(static_cast<GLuint>(current), bound.program);
    EXPECT_EQ(nowEnabled != 0, enabled);
  }
  glDisableVertexAttribArray(0);
}

TEST_F(WaveGridTest, LaterDrawsRefillTheSameVertexStorage) {
  Shader probe = loadProbe();
  ASSERT_NE(probe.program, 0u);
  WaveGrid grid(0.5f);
  glUseProgram(probe.program);
  grid.draw(probe, glm::mat4(1.0f));
  const glm::vec3* storage = grid.mesh.vertices.data();
  const std::size_t capacity = grid.mesh.vertices.capacity();

  // However far the waves push, the mesh keeps its vertex count and storage.
  grid.applyWave(Physics::CircularWave<Physics::Single>{{50.1f, 50.1f}, 3}, 40.0f);
  grid.positions[0] = {-1000, 5000};
  grid.draw(probe, glm::mat4(1.0f));
  EXPECT_EQ(grid.mesh.vertices.data(), storage);
  EXPECT_EQ(grid.mesh.vertices.capacity(), capacity);
  ASSERT_EQ(grid.mesh.vertices.size(), kVertices);
  // Point 0 still ends its right-hand and upward segments.
  EXPECT_EQ(grid.mesh.vertices[0], glm::vec3(-1000, 0, 5000));
  EXPECT_EQ(grid.mesh.vertices[2], glm::vec3(-1000, 0, 5000));
  EXPECT_EQ(grid.mesh.vertices[3], ground(grid.positions[256]));
  GLint size = 0;
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  EXPECT_EQ(size, 3'127'320);
}

}  // namespace
