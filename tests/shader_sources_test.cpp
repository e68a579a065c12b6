// The game's nine shader sources: clean loads, the uniforms the game sets, and what they draw.
#include "render/Shader.h"
#include "render/VertexBuffer.h"
#include "testing/StdoutCapture.h"
#include "tests/support/GlTest.h"
#include "tests/support/StandardInput.h"
#include "tests/support/Target.h"
#include "tools/StartUpLines.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Names the cases apart from other GL tests.
class ShaderSources : public testsupport::GlTest {};

// The three programs as the game builds them, in its order; loaded from the repository's shader/.
struct GameShaders {
  Shader beam{"beam", {GL_FUNC_ADD, GL_SRC_ALPHA, GL_SRC_ALPHA}, GL_ALWAYS};
  Shader sun{"sun", {GL_FUNC_ADD, GL_ONE, GL_ONE}, GL_ALWAYS};
  Shader particle{"particle", {GL_FUNC_ADD, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, GL_ALWAYS};
};

// Run from elsewhere than the repository root, a missing file would wait for a key; give it some.
void neverWaitForAKey() { testsupport::feedStdin("\n\n\n\n\n\n"); }

// The game's view: straight down from height 10 over the origin, world +z up the screen and
// -x to the right. World (x, 0, z) lands on pixel ((1 - 0.05625 x) * 683, (1 + z / 10) * 384).
glm::mat4 topDown() {
  const glm::mat4 projection = glm::perspective(glm::radians(90.0f), 16.0f / 9.0f, 0.1f, 100.0f);
  return projection * glm::lookAt(glm::vec3(0, 10, 0), glm::vec3(0, 9, 0), glm::vec3(0, 0, 1));
}

void clearToBlack() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void setMvp(GLuint program, const glm::mat4& mvp) {
  glUniformMatrix4fv(glGetUniformLocation(program, "MVP"), 1, GL_FALSE, glm::value_ptr(mvp));
}

void draw(VertexBuffer& mesh, std::vector<glm::vec3> vertices, GLenum mode) {
  mesh.vertices = std::move(vertices);
  mesh.upload();
  mesh.drawArrays(mode);
}

bool black(const std::vector<unsigned char>& rgba) { return rgba[0] == 0 && rgba[1] == 0 && rgba[2] == 0; }

TEST_F(ShaderSources, TheThreeGameProgramsLoadCleanlyInOrder) {
  neverWaitForAKey();
  testsupport::StdoutCapture capture;
  GameShaders shaders;
  // Mesa reports nothing for clean sources, so any log text here is a warning or an error.
  EXPECT_EQ(capture.finish(), tools::startUpText());
}

struct UniformCase {
  const char* shader;
  std::vector<const char*> uniforms;
};

TEST_F(ShaderSources, EveryProgramLinksAndKeepsTheUniformsTheGameSets) {
  neverWaitForAKey();
  GameShaders shaders;
  const std::vector<std::pair<const Shader*, UniformCase>> table = {
      {&shaders.beam, {"beam", {"MVP", "uColor", "uThickness"}}},
      {&shaders.sun, {"sun", {"MVP", "CAM_POS", "iResolution", "iGlobalTime"}}},
      {&shaders.particle, {"particle", {"MVP", "uAspectRatio"}}},
  };
  for (const auto& [shader, expected] : table) {
    SCOPED_TRACE(expected.shader);
    ASSERT_NE(shader->program, 0u);
    GLint linked = GL_FALSE;
    glGetProgramiv(shader->program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // The game sets uniforms by name and never checks: one the linker dropped would be silently lost.
    for (const char* uniform : expected.uniforms)
      EXPECT_NE(glGetUniformLocation(shader->program, uniform), -1) << uniform;
    GLint attributes = 0;
    glGetProgramiv(shader->program, GL_ACTIVE_ATTRIBUTES, &attributes);
    EXPECT_EQ(attributes, 1);
    EXPECT_EQ(glGetAttribLocation(shader->program, "position"), 0);
  }
}

TEST_F(ShaderSources, ParticlesAreRoundBrightSpotsAtTheirProjectedPoints) {
  neverWaitForAKey();
  GameShaders shaders;
  testsupport::Target target;
  VertexBuffer mesh;
  clearToBlack();
  shaders.particle.bind();
  setMvp(shaders.particle.program, topDown());
  glUniform1f(glGetUniformLocation(shaders.particle.program, "uAspectRatio"), 1366.0f / 768.0f);
  // (2, 0, 3) lands on pixel (606.2, 499.2); (-5, 0, -4) on (875.1, 230.4).
  draw(mesh, {{2, 0, 3}, {-5, 0, -4}}, GL_POINTS);

  for (auto [x, y] : {std::pair{606, 499}, std::pair{875, 230}}) {
    const auto centre = target.pixel(x, y);
    EXPECT_GE(centre[0], 200) << x << "," << y;
    EXPECT_GE(centre[1], 150) << x << "," << y;
  }
  EXPECT_TRUE(black(target.pixel(100, 700)));
  EXPECT_TRUE(black(target.pixel(683, 384)));

  // The lit run through the first spot's centre is as long across as it is up: the aspect is honoured.
  auto litRun = [&](int dx, int dy) {
    int run = 0;
    for (int step = -40; step <= 40; ++step) run += target.pixel(606 + step * dx, 499 + step * dy)[0] > 0;
    return run;
  };
  const int across = litRun(1, 0), up = litRun(0, 1);
  EXPECT_GE(up, 3);
  EXPECT_LE(std::abs(across - up), 2) << across << " across, " << up << " up";
}

struct BeamCase {
  float thickness;
  glm::vec4 colour;
  // Expected core pixel on black: the blend scales the colour by its alpha.
  int red, green, blue;
  // Rows off the line's centre that must be lit (thick) or black (thin).
  int litOffset, blackOffset;
};

TEST_F(ShaderSources, BeamDrawsTheSegmentAsALineOfItsColourAndThickness) {
  neverWaitForAKey();
  GameShaders shaders;
  testsupport::Target target;
  VertexBuffer mesh;
  const BeamCase cases[] = {
      // The game's thin green: 0.02 units are under a pixel, yet the line shows, a few pixels wide at most.
      {0.02f, {0, 1, 0, 0.5f}, 0, 128, 0, 0, 6},
      // One unit is 38.4 pixels wide on screen; opaque blue adds at full strength.
      {1.0f, {0, 0, 1, 1}, 0, 0, 255, 12, 30},
  };
  for (const BeamCase& c : cases) {
    SCOPED_TRACE(c.thickness);
    clearToBlack();
    shaders.beam.bind();
    setMvp(shaders.beam.program, topDown());
    glUniform4f(glGetUniformLocation(shaders.beam.program, "uColor"), c.colour.r, c.colour.g, c.colour.b, c.colour.a);
    glUniform1f(glGetUniformLocation(shaders.beam.program, "uThickness"), c.thickness);
    // From pixel (798.3, 345.6) to (567.7, 345.6).
    draw(mesh, {{-3, 0, -1}, {3, 0, -1}}, GL_LINES);

    for (int x : {600, 683, 760}) {
      SCOPED_TRACE(x);
      // Row 345's centre, 345.5, is 0.1 pixel off the line: inside the core.
      const auto core = target.pixel(x, 345);
      EXPECT_NEAR(core[0], c.red, 1);
      EXPECT_NEAR(core[1], c.green, 1);
      EXPECT_NEAR(core[2], c.blue, 1);
      if (c.litOffset > 0) {
        EXPECT_FALSE(black(target.pixel(x, 345 + c.litOffset)));
        EXPECT_FALSE(black(target.pixel(x, 345 - c.litOffset)));
      }
      // However thin in the world, on screen the line carries at least a full pixel row of its core.
      int crossSection = 0;
      for (int y = 345 - c.blackOffset; y <= 345 + c.blackOffset; ++y) {
        const auto rgba = target.pixel(x, y);
        crossSection += rgba[1] + rgba[2];
      }
      EXPECT_GE(crossSection, c.green + c.blue);
      EXPECT_TRUE(black(target.pixel(x, 345 + c.blackOffset)));
      EXPECT_TRUE(black(target.pixel(x, 345 - c.blackOffset)));
    }
    // Beyond the segment's ends.
    EXPECT_TRUE(black(target.pixel(520, 345)));
    EXPECT_TRUE(black(target.pixel(850, 345)));
  }
}

TEST_F(ShaderSources, TheSunIsARoundAnimatedGlowAroundItsPoint) {
  neverWaitForAKey();
  GameShaders shaders;
  testsupport::Target target;
  VertexBuffer mesh;
  auto frame = [&](float time) {
    clearToBlack();
    shaders.sun.bind();
    setMvp(shaders.sun.program, topDown());
    glUniform3f(glGetUniformLocation(shaders.sun.program, "CAM_POS"), 0, 0, 8);
    glUniform2f(glGetUniformLocation(shaders.sun.program, "iResolution"), 1366, 768);
    glUniform1f(glGetUniformLocation(shaders.sun.program, "iGlobalTime"), time);
    // The origin lands on the screen's centre, pixel (683, 384).
    draw(mesh, {{0, 0, 0}}, GL_POINTS);
    return target.pixels();
  };
  const auto early = frame(0.0f);
  const auto centre = target.pixel(683, 384);
  EXPECT_GE(centre[0], 200);
  EXPECT_GE(centre[1], 150);
  // The square it is painted in (61.4 pixels to each side) must not show: black just inside its
  // edges, at its corners and beyond.
  for (auto [x, y] :
       {std::pair{683, 384 + 59}, std::pair{683 - 59, 384}, std::pair{683 + 52, 384 + 52},
        std::pair{683 - 52, 384 - 52}, std::pair{683, 384 + 70}, std::pair{683 + 70, 384}, std::pair{100, 100}}) {
    EXPECT_TRUE(black(target.pixel(x, y))) << x << "," << y;
  }
  const auto later = frame(1.5f);
  EXPECT_NE(early, later) << "iGlobalTime moves nothing";
}

}  // namespace
