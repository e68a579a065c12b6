// Renderer: start-up output, the gParticles hand-over, polygon modes and what one frame leaves on screen and in GL.
#include "render/Renderer.h"
#include "actors/Sun.h"
#include "physics/WaveGrid.h"
#include "render/ParticleSystem.h"
#include "testing/StdoutCapture.h"
#include "tests/support/GlTest.h"
#include "tests/support/GlWindow.h"
#include "tests/support/StandardInput.h"
#include "tests/support/Target.h"
#include "tools/StartUpLines.h"

#include <cstdlib>
#include <string>

namespace {

using testsupport::GlTest;

// Loads the real shaders from the repository's shader/ folder.
class RendererTest : public GlTest {
 protected:
  // The base SetUp runs first. One newline stands ready for each of the Renderer's three shaders,
  // since a failed load reads a single character.
  void SetUp() override {
    GlTest::SetUp();
    // A missing source would wait for a key; never let a test hang on it.
    testsupport::feedStdin("\n\n\n");
  }
};

TEST_F(RendererTest, StartupPrintsTheTwelveLinesOfThreeCleanLoads) {
  // The capture has to exist before the Renderer, whose constructor does the printing: three
  // compile lines and one link line for each of three shaders.
  testsupport::StdoutCapture out;
  Renderer renderer;
  EXPECT_EQ(out.finish(), tools::startUpText());
  // This stops the test early because the loop below indexes shaders 0 to 2.
  ASSERT_EQ(renderer.shaders.size(), 3u);
  EXPECT_GE(renderer.shaders.capacity(), 4u);
  EXPECT_EQ(renderer.polygonMode, 0);
  EXPECT_EQ(renderer.camera.eye, glm::vec3(0, 10, 0));
  // Rows follow the order of renderer.shaders (beam, sun, particle), each holding the source
  // factor and then the destination factor.
  const GLenum factors[3][2] = {
      {GL_SRC_ALPHA, GL_SRC_ALPHA}, {GL_ONE, GL_ONE}, {GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}};
  for (int i = 0; i < 3; ++i) {
    const Shader& s = renderer.shaders[i];
    EXPECT_NE(s.program, 0u);
    EXPECT_EQ(s.blend.equation, static_cast<GLenum>(GL_FUNC_ADD));
    EXPECT_EQ(s.blend.sourceFactor, factors[i][0]);
    EXPECT_EQ(s.blend.destinationFactor, factors[i][1]);
    EXPECT_EQ(s.depthFunction, static_cast<GLenum>(GL_ALWAYS));
  }
}

TEST_F(RendererTest, ConstructionReplacesTheParticleStore) {
  gParticles = std::make_unique<ParticleSystem>();
  // One live particle makes the later emptiness check meaningful, as an untouched old store would
  // fail it.
  gParticles->emit({1, 0, 1}, {0, 0, 0}, 5.0f);
  const ParticleSystem* old = gParticles.get();
  // The buffer name is copied now because `old` dangles once the Renderer is built; after that the
  // pointer may only be compared.
  const GLuint oldBuffer = old->vertexBuffer.buffer;
  Renderer renderer;
  ASSERT_NE(gParticles, nullptr);
  // Made while the old one still lived, so it cannot share its address or buffer.
  EXPECT_NE(gParticles.get(), old);
  EXPECT_NE(gParticles->vertexBuffer.buffer, oldBuffer);
  EXPECT_TRUE(gParticles->particles.empty());
  EXPECT_FALSE(glIsBuffer(oldBuffer));
}

TEST_F(RendererTest, PolygonModeTwoOutlinesEveryOtherNumberFills) {
  Renderer renderer;
  // Modes 1, 0 and -1 each follow a 2, so fill has to be set anew and cannot be left over. The
  // closing pair of 2s shows that a repeat does not toggle back.
  const struct {
    int mode;
    GLint gl;
  } cases[] = {{2, GL_LINE},  {1, GL_FILL}, {2, GL_LINE}, {0, GL_FILL}, {2, GL_LINE},
               {-1, GL_FILL}, {3, GL_FILL}, {2, GL_LINE}, {2, GL_LINE}};
  for (const auto& c : cases) {
    renderer.setPolygonMode(c.mode);
    GLint mode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], c.gl) << "mode " << c.mode;
    EXPECT_EQ(renderer.polygonMode, c.mode);
  }
}

// Members are built in this order, so the Renderer has already installed an empty gParticles when
// the grid and sun are made, and it is destroyed last.
struct Frame {
  Renderer renderer;
  WaveGrid grid{0.5f};
  Sun sun;
};

// Green must lead both other channels by more than 20: (0, 128, 0) passes, while grey (128, 128,
// 128) fails.
bool isGreen(const std::vector<unsigned char>& p) { return p[1] > 40 && p[1] > p[0] + 20 && p[1] > p[2] + 20; }
int brightness(const std::vector<unsigned char>& p) { return p[0] + p[1] + p[2]; }

TEST_F(RendererTest, FrameShowsTheSheetAndEndsWithAttributesDisabled) {
  Frame f;
  testsupport::Target target;
  f.renderer.camera.follow(40.0f, 60.0f);
  f.renderer.renderFrame(testsupport::window(), f.grid, f.sun);

  std::vector<unsigned char> all = target.pixels();
  // Pixels are four bytes each, hence the step of 4. The count must exceed 52454, a twentieth of
  // the window's 1049088 pixels.
  int green = 0;
  for (std::size_t i = 0; i < all.size(); i += 4)
    if (isGreen({all[i], all[i + 1], all[i + 2]})) ++green;
  // The sheet's lattice lines cover a good part of the window seen from height 10.
  EXPECT_GT(green, 1366 * 768 / 20);

  // Shader::bind() enables attribute 0, so the frame has to switch it off again after drawing.
  for (GLuint a = 0; a < 3; ++a) {
    GLint enabled = 1;
    glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE) << "attribute " << a;
  }
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(static_cast<GLuint>(program), f.renderer.shaders[2].program) << "particles are drawn last";
}

TEST_F(RendererTest, MarkerOverSheetAndParticlesOverMarker) {
  Frame f;
  testsupport::Target target;
  // Above the marker's point (1, 1): compare the centre pixel as each layer is added.
  f.renderer.camera.follow(1.0f, 1.0f);
  // Without points the first frame gives the baseline; the camera then stays put, so each later
  // frame differs by one added layer.
  f.sun.points.clear();
  f.renderer.renderFrame(testsupport::window(), f.grid, f.sun);
  const std::vector<unsigned char> sheetOnly = target.pixel(683, 384);

  f.sun.points.push_back({1.0f, 1.0f});
  f.renderer.renderFrame(testsupport::window(), f.grid, f.sun);
  const std::vector<unsigned char> withMarker = target.pixel(683, 384);
  EXPECT_GT(brightness(withMarker), brightness(sheetOnly)) << "the additive marker lights the centre";

  gParticles->emit({1.0f, 0.0f, 1.0f}, {0, 0, 0}, 1.0f);
  f.renderer.renderFrame(testsupport::window(), f.grid, f.sun);
  const std::vector<unsigned char> withParticle = target.pixel(683, 384);
  // Only a difference is asked for, because this blend scales both sides by one minus alpha and
  // can darken: at alpha 0.75, white over 200 gives about 114.
  EXPECT_NE(withParticle, withMarker) << "a particle is drawn over the marker";
}

}  // namespace
