// Beam cull: bands off screen, across the edges and through the view look the same with and without the cull.
#include "physics/WaveGrid.h"
#include "physics/Waves.h"
#include "render/Camera.h"
#include "render/Shader.h"
#include "render/VertexBuffer.h"
#include "testing/StdoutCapture.h"
#include "tests/support/GlTest.h"
#include "tests/support/PrimitiveCount.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/StandardInput.h"
#include "tests/support/Target.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

class BeamCull : public testsupport::GlTest {};

constexpr int kWidth = 1366;
constexpr int kHeight = 768;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << path << " (tests run from the repository root)";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The "beam" program as the game loads it, from the repository's shader/ folder; with `defines`, from a
// scratch copy whose geometry stage has them right after its #version line.
Shader loadBeam(const std::string& defines = "") {
  testsupport::feedStdin("\n\n\n");
  std::optional<testsupport::ScratchFolder> scratch;
  if (!defines.empty()) {
    std::string geometry = readFile("shader/beam.gs");
    const std::size_t version = geometry.find("#version");
    EXPECT_NE(version, std::string::npos);
    geometry.insert(geometry.find('\n', version) + 1, defines);
    const std::string vertex = readFile("shader/beam.vs"), fragment = readFile("shader/beam.ps");
    scratch.emplace("shader");
    scratch->enter();
    scratch->write("shader/beam.vs", vertex);
    scratch->write("shader/beam.ps", fragment);
    scratch->write("shader/beam.gs", geometry);
  }
  testsupport::StdoutCapture console;
  Shader beam("beam", BlendMode{GL_FUNC_ADD, GL_SRC_ALPHA, GL_SRC_ALPHA}, GL_ALWAYS);
  // Four progress lines and no driver log: the sources compile cleanly with these defines.
  EXPECT_EQ(console.finish(),
            "Compiling shader : shader/beam.vs\nCompiling shader : shader/beam.ps\n"
            "Compiling shader : shader/beam.gs\nLinking program\n")
      << defines;
  return beam;
}

const char* const kDrawAll = "#define DRAW_OFFSCREEN\n";

struct Picture {
  std::vector<unsigned char> rgba;
  // Triangles the geometry stage emitted: two a drawn band.
  GLuint primitives = 0;
};

// One frame of the sheet's part: cleared to black, `beam` bound as the game binds it, then `draw`.
Picture render(const Shader& beam, const glm::mat4& mvp, int samples, const std::function<void()>& draw) {
  testsupport::Target target;
  // Several samples per pixel, like the game's window, resolved into `target` after the draw.
  std::optional<testsupport::Target> multisample;
  if (samples > 1) multisample.emplace(kWidth, kHeight, samples);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  beam.bind();
  glUniformMatrix4fv(glGetUniformLocation(beam.program, "MVP"), 1, GL_FALSE, glm::value_ptr(mvp));
  Picture picture;
  picture.primitives = testsupport::primitivesDuring(draw);
  if (multisample) multisample->resolveInto(target);
  picture.rgba = target.pixels();
  glDisableVertexAttribArray(0);
  return picture;
}

struct Segment {
  glm::vec3 a, b;
};

// Draws loose segments with the game's colour and the given world thickness.
std::function<void()> drawSegments(const Shader& beam, const std::vector<Segment>& segments, float thickness) {
  return [&beam, &segments, thickness] {
    VertexBuffer mesh;
    for (const Segment& s : segments) mesh.vertices.insert(mesh.vertices.end(), {s.a, s.b});
    glUniform4f(glGetUniformLocation(beam.program, "uColor"), 0.0f, 1.0f, 0.0f, 0.5f);
    glUniform1f(glGetUniformLocation(beam.program, "uThickness"), thickness);
    mesh.upload();
    mesh.drawArrays(GL_LINES);
  };
}

// The ground point (y = 0) that `mvp` shows at pixel (x, y), counted from the bottom-left corner.
glm::vec3 groundAt(const glm::mat4& mvp, float x, float y) {
  const glm::mat4 inverse = glm::inverse(mvp);
  const float nx = x / (0.5f * kWidth) - 1.0f, ny = y / (0.5f * kHeight) - 1.0f;
  glm::vec4 near = inverse * glm::vec4(nx, ny, -1.0f, 1.0f);
  glm::vec4 far = inverse * glm::vec4(nx, ny, 1.0f, 1.0f);
  near /= near.w;
  far /= far.w;
  const float t = near.y / (near.y - far.y);
  return glm::vec3(near + (far - near) * t) * glm::vec3(1, 0, 1);
}

// Segments laid out in pixels around all four edges of the view, `beyond` pixels past each edge, plus the
// corners, segments that straddle an edge and long ones through the view, all put on the ground under `mvp`.
//
//   along an edge, per distance d:  ====   parallel   |  pointing away   /  slanted away
//                                 ---------------------------------------- edge of the view
std::vector<Segment> edgeScene(const glm::mat4& mvp, const std::vector<float>& beyond, float slot, float length) {
  std::vector<glm::vec2> ends;
  // u runs along an edge, v outwards from it: a point in pixels for each of the four edges.
  auto put = [&](float u, float v, float u2, float v2) {
    for (int edge = 0; edge < 4; ++edge) {
      auto pixel = [edge](float along, float out) {
        switch (edge) {
          case 0: return glm::vec2(along, kHeight + out);
          case 1: return glm::vec2(along, -out);
          case 2: return glm::vec2(-out, along);
          default: return glm::vec2(kWidth + out, along);
        }
      };
      ends.push_back(pixel(u, v));
      ends.push_back(pixel(u2, v2));
    }
  };
  for (std::size_t k = 0; k < beyond.size(); ++k) {
    const float u = 20.0f + slot * static_cast<float>(k), d = beyond[k];
    put(u, d, u + length, d);
    put(u + 1.2f * length, d, u + 1.2f * length, d + length);
    put(u + 1.5f * length, d, u + 2.0f * length, d + 0.5f * length);
    // A point-like segment: its band has no length to take a direction from.
    put(u + 2.4f * length, d, u + 2.4f * length, d);
  }
  // Straddling an edge, in and out.
  put(700.0f, -6.0f, 707.0f, 25.0f);
  put(730.0f, 0.4f, 736.0f, -0.4f);
  auto line = [&ends](float x0, float y0, float x1, float y1) {
    ends.push_back({x0, y0});
    ends.push_back({x1, y1});
  };
  // Around the corners: beyond both edges, and from one edge's side to the other's.
  for (float d : beyond) {
    line(-d, kHeight + d, -d - 20.0f, kHeight + d + 6.0f);
    line(kWidth + d, -d, kWidth + d + 6.0f, -d - 20.0f);
    line(-d - 10.0f, -d, -d, -d - 10.0f);
    line(kWidth + d + 10.0f, kHeight + d, kWidth + d, kHeight + d + 10.0f);
  }
  line(-30.0f, kHeight - 28.0f, 30.0f, kHeight + 32.0f);
  line(kWidth - 3.0f, -2.0f, kWidth + 2.0f, 3.0f);
  // Long segments whose ends lie off screen on different edges yet cross the view, and one that misses it.
  line(-100.0f, 300.0f, kWidth + 134.0f, 420.0f);
  line(600.0f, -50.0f, 700.0f, kHeight + 132.0f);
  line(-50.0f, -50.0f, kWidth + 50.0f, kHeight + 50.0f);
  line(-300.0f, 400.0f, 500.0f, kHeight + 232.0f);
  line(-200.0f, kHeight + 300.0f, kWidth + 200.0f, kHeight + 260.0f);

  std::vector<Segment> segments;
  for (std::size_t i = 0; i < ends.size(); i += 2)
    segments.push_back({groundAt(mvp, ends[i].x, ends[i].y), groundAt(mvp, ends[i + 1].x, ends[i + 1].y)});
  return segments;
}

// Straight down from height 10 over ground point (x, y), as the game's camera follows the player.
glm::mat4 followingCamera(float x, float y) {
  Camera camera(glm::vec3(0, 10, 0), glm::vec3(10, 0, 10));
  camera.follow(x, y);
  return camera.mvp;
}

// The camera as built, before it follows: looking down at a slant, in perspective.
glm::mat4 slantedCamera(glm::vec3 eye, glm::vec3 target) { return Camera(eye, target).mvp; }

int differingPixels(const Picture& a, const Picture& b) {
  int count = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4)
    count += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2] ||
             a.rgba[i + 3] != b.rgba[i + 3];
  return count;
}

// Lit pixels within `rim` pixels of the view's edges: bands reaching in from outside show here.
int litNearTheEdges(const Picture& p, int rim) {
  int lit = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (x < rim || y < rim || x >= kWidth - rim || y >= kHeight - rim)
        lit += p.rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4 + 1] != 0;
  return lit;
}

int lit(const Picture& p) {
  int count = 0;
  for (std::size_t i = 1; i < p.rgba.size(); i += 4) count += p.rgba[i] != 0;
  return count;
}

struct LooseScene {
  const char* name;
  glm::mat4 mvp;
  std::vector<Segment> segments;
  float thickness;
};

std::vector<LooseScene> looseScenes() {
  const glm::mat4 down = followingCamera(40.0f, 60.0f);
  const glm::mat4 slanted = slantedCamera({40, 10, 60}, {42, 0, 65});
  // The game's 0.02 is under a pixel: a 0.75 pixel core and 1.5 of glow. A whole unit is about 19 pixels each side.
  const std::vector<float> thin = {0.1f, 0.3f, 0.6f, 1.0f, 1.3f, 1.7f, 2.2f, 3.0f, 3.9f, 4.1f, 6.0f, 12.0f};
  const std::vector<float> thick = {1.0f, 8.0f, 15.0f, 19.0f, 21.0f, 30.0f, 39.0f, 41.0f, 60.0f};
  // Under the eye at height 10, with the near plane 0.1 and the far plane 100 below it, and behind it.
  std::vector<Segment> depths;
  for (float y : {9.95f, 10.5f, -95.0f, -89.9f}) depths.push_back({{39.99f, y, 59.99f}, {40.01f, y, 60.01f}});
  depths.push_back({{40.0f, 9.95f, 60.0f}, {40.3f, 5.0f, 60.4f}});
  depths.push_back({{40.0f, -85.0f, 60.0f}, {45.0f, -95.0f, 70.0f}});
  depths.push_back({{40.0f, 9.95f, 60.0f}, {40.0f, 10.5f, 60.0f}});
  return {
      {"thin, from above", down, edgeScene(down, thin, 60.0f, 10.0f), 0.02f},
      {"thick, from above", down, edgeScene(down, thick, 110.0f, 40.0f), 1.0f},
      {"thin, slanted", slanted, edgeScene(slanted, thin, 60.0f, 10.0f), 0.02f},
      {"thick, slanted", slanted, edgeScene(slanted, thick, 110.0f, 40.0f), 1.0f},
      {"near and far planes", down, depths, 1.0f},
  };
}

TEST_F(BeamCull, LooseSegmentsOffAndAcrossEveryEdgeLookTheSameWithAndWithoutTheCull) {
  const Shader culled = loadBeam();
  const Shader all = loadBeam(kDrawAll);
  ASSERT_NE(culled.program, 0u);
  ASSERT_NE(all.program, 0u);
  for (const LooseScene& scene : looseScenes()) {
    for (int samples : {1, 4}) {
      SCOPED_TRACE(testing::Message() << scene.name << ", " << samples << " samples");
      const Picture with = render(culled, scene.mvp, samples, drawSegments(culled, scene.segments, scene.thickness));
      const Picture without = render(all, scene.mvp, samples, drawSegments(all, scene.segments, scene.thickness));
      EXPECT_EQ(differingPixels(with, without), 0);
      EXPECT_GT(lit(with), 1000) << "the segments through the view show";
      // Bands from outside reach in at every edge, so a cull that drops them would show.
      EXPECT_GT(litNearTheEdges(without, 2), 40);
      EXPECT_LT(with.primitives, without.primitives) << "nothing was culled";
    }
  }
}

// The segments of the sheet's mesh (as its last rebuild laid them out) whose ends both lie more than
// `margin` pixels past the same edge of the view.
int segmentsBeyond(const WaveGrid& grid, const glm::mat4& mvp, float margin) {
  auto pixel = [&mvp](const glm::vec3& p) {
    const glm::vec4 clip = mvp * glm::vec4(p, 1.0f);
    return glm::vec2(clip.x / clip.w + 1.0f, clip.y / clip.w + 1.0f) * glm::vec2(0.5f * kWidth, 0.5f * kHeight);
  };
  int beyond = 0;
  const std::vector<glm::vec3>& ends = grid.mesh.vertices;
  for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
    const glm::vec2 a = pixel(ends[i]);
    const glm::vec2 b = pixel(ends[i + 1]);
    beyond += std::min(a.x, b.x) > kWidth + margin || std::max(a.x, b.x) < -margin ||
              std::min(a.y, b.y) > kHeight + margin || std::max(a.y, b.y) < -margin;
  }
  return beyond;
}

TEST_F(BeamCull, TheSheetLooksTheSameFromEveryCameraWithAndWithoutTheCull) {
  const Shader culled = loadBeam();
  const Shader all = loadBeam(kDrawAll);
  ASSERT_NE(culled.program, 0u);
  ASSERT_NE(all.program, 0u);
  WaveGrid grid(0.5f);
  // Bent and stretched, so segments cross the edges at every slant. Like the levels' waves, this one is centred
  // off the lattice points: at its very centre it has no direction.
  for (int k = 0; k < 40; ++k) grid.applyWave(Physics::Swell{{60.1f, 50.1f}, 0.3f * static_cast<float>(k)}, 0.05f);
  constexpr int kSegments = 130'305;
  const struct {
    const char* name;
    glm::mat4 mvp;
    bool fromAbove;
  } views[] = {
      {"the start", followingCamera(50.0f, 20.0f), true},
      {"a corner", followingCamera(0.0f, 0.0f), true},
      {"the far corner", followingCamera(127.5f, 127.5f), true},
      {"mid sheet", followingCamera(64.3f, 70.1f), true},
      {"off the sheet", followingCamera(-15.0f, 60.0f), true},
      {"past the top edge", followingCamera(10.2f, 128.9f), true},
      {"the camera as built", slantedCamera({0, 10, 0}, {10, 0, 10}), false},
      {"slanted over the middle", slantedCamera({64, 10, 30}, {66, 0, 40}), false},
      {"slanted out of the sheet", slantedCamera({20, 10, 20}, {10, 0, 10}), false},
  };
  grid.buildMesh();
  for (const auto& view : views) {
    // The game's band reaches 3 pixels from its ends (0.75 of core and 2.25 of half width): every segment
    // nearer than that to the view is drawn, and any more than a few pixels past an edge is dropped.
    const int farBeyond = segmentsBeyond(grid, view.mvp, 5.0f);
    const int nearBeyond = segmentsBeyond(grid, view.mvp, 3.0f);
    for (int samples : {1, 4}) {
      SCOPED_TRACE(testing::Message() << view.name << ", " << samples << " samples");
      const Picture with = render(culled, view.mvp, samples, [&] { grid.draw(culled, view.mvp); });
      const Picture without = render(all, view.mvp, samples, [&] { grid.draw(all, view.mvp); });
      EXPECT_EQ(differingPixels(with, without), 0);
      EXPECT_GT(lit(with), 10'000);
      if (!view.fromAbove) continue;
      // From above every end is in front of the eye, so without the cull every segment becomes a band.
      EXPECT_EQ(without.primitives, 2u * kSegments);
      EXPECT_GE(with.primitives, 2u * (kSegments - nearBeyond));
      EXPECT_LE(with.primitives, 2u * (kSegments - farBeyond));
      EXPECT_LT(with.primitives, 2u * kSegments / 10) << "most of the sheet lies off screen";
    }
  }
}

TEST_F(BeamCull, ACullThatForgetsTheBandsWidthChangesThePicture) {
  // The slack is in pixels on top of the band's reach (3 pixels for the game's thin band, about 40 for a
  // unit-thick one): these leave out bands that still reach into the view.
  const struct {
    const char* defines;
    std::size_t scene;
  } eager[] = {
      {"#define CULL_SLACK -3.0\n", 0},
      {"#define CULL_SLACK -2.0\n", 0},
      {"#define CULL_SLACK -30.0\n", 1},
      {"#define CULL_SLACK -3.0\n", 2},
  };
  const Shader all = loadBeam(kDrawAll);
  const std::vector<LooseScene> scenes = looseScenes();
  for (const auto& c : eager) {
    const LooseScene& scene = scenes[c.scene];
    SCOPED_TRACE(testing::Message() << scene.name << ": " << c.defines);
    const Shader tooEager = loadBeam(c.defines);
    ASSERT_NE(tooEager.program, 0u);
    const Picture with = render(tooEager, scene.mvp, 4, drawSegments(tooEager, scene.segments, scene.thickness));
    const Picture without = render(all, scene.mvp, 4, drawSegments(all, scene.segments, scene.thickness));
    EXPECT_GT(differingPixels(with, without), 0);
  }
}

}  // namespace
