// Timings of the sheet's frame: wave pushes, the nearest-point search, the mesh rebuild and upload.
#include "physics/WaveGrid.h"
#include "physics/Waves.h"
#include "render/Shader.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

using Ring = Physics::CircularWave<Physics::Single>;
using Ripple = Physics::CircularWave<Physics::Sinus>;
using RingPair = Physics::WavePack<Ring, Ring>;

// Times the sheet's wave pushes, settling and drawing with waves written out here instead of taken
// from a level's schedule. The BENCHMARK macros register the cases before main starts; main then
// makes a GL context current, binds a vertex array and sets gLines, which the drawing cases
// dereference, and only after that runs them. Each case builds its grid ahead of its timed loop,
// and the grid carries its state from one iteration to the next.
constexpr float kDt = 1.0f / 60.0f;

// Set up once in main: the hidden window's context and a pass-through line program.
Shader* gLines = nullptr;

// One applyWave per iteration with the wave `make(e)` builds as the level's clock e runs on.
template <class Make>
void BM_Apply(benchmark::State& state, Make make) {
  WaveGrid grid(0.5f);
  // The clock is not reset inside the loop, so the waves depend on the iteration count: 600
  // iterations take e from 5 to about 15.
  float e = 5.0f;
  for (auto _ : state) {
    grid.applyWave(make(e), kDt);
    e += kDt;
    benchmark::DoNotOptimize(grid.positions.data());
  }
  // Counting points as items makes the report show points per second.
  state.SetItemsProcessed(state.iterations() * WaveGrid::kPoints);
}
BENCHMARK_CAPTURE(BM_Apply, SingleRing, [](float e) { return Ring{{50.1f, 50.1f}, e}; });
BENCHMARK_CAPTURE(BM_Apply, Sinus, [](float e) { return Ripple{{80.1f, 50.1f}, e}; });
// Both rings get the same 1.2 e, so at the starting clock of 5 each is given 6.
BENCHMARK_CAPTURE(BM_Apply, WavePack,
                  [](float e) { return RingPair{{{50.1f, 50.1f}, e * 1.2f}, {{30.1f, 45.1f}, e * 1.2f}}; });

void BM_MeasureAndSettle(benchmark::State& state) {
  WaveGrid grid(0.5f);
  // One push with a step of 0.5 s, 30 times kDt, bends the sheet before timing. No wave follows,
  // so each settle starts from what the previous one left.
  grid.applyWave(Ring{{50.1f, 50.1f}, 20.0f}, 0.5f);
  for (auto _ : state) {
    grid.measureDistances(63.3f, 61.7f);
    benchmark::DoNotOptimize(grid.settle(kDt));
  }
  state.SetItemsProcessed(state.iterations() * WaveGrid::kPoints);
}
BENCHMARK(BM_MeasureAndSettle);

// Rasterising is the beam shader's cost, not the sheet's: discard it and wait
// for the upload and the vertex work to finish.
void BM_Draw(benchmark::State& state) {
  WaveGrid grid(0.5f);
  glUseProgram(gLines->program);
  glEnable(GL_RASTERIZER_DISCARD);
  for (auto _ : state) {
    grid.draw(*gLines, glm::mat4(1.0f));
    glFinish();
  }
  // The discard is context state and would outlive this benchmark, so it is switched off for
  // whatever runs next.
  glDisable(GL_RASTERIZER_DISCARD);
  // Items here are 260,610 per iteration, not WaveGrid::kPoints, so this rate does not compare
  // with those of the cases above.
  state.SetItemsProcessed(state.iterations() * 260'610);
}
BENCHMARK(BM_Draw)->Unit(benchmark::kMillisecond);

// The heaviest level's frame for the sheet: two ring pairs, the search, the mesh.
void BM_SheetFrame(benchmark::State& state) {
  WaveGrid grid(0.5f);
  glUseProgram(gLines->program);
  glEnable(GL_RASTERIZER_DISCARD);
  float e = 5.0f;
  for (auto _ : state) {
    grid.applyWave(RingPair{{{50.1f, 50.1f}, e * 1.2f}, {{30.1f, 45.1f}, e * 1.2f}}, kDt);
    // The second pair starts behind the first, 2.5 against 6 at e = 5, but grows faster: they meet
    // at 27 when e is 22.5, after 1,050 iterations.
    const float later = e * 1.4f - 4.5f;
    grid.applyWave(RingPair{{{50.1f, 50.1f}, later}, {{30.1f, 45.1f}, later}}, kDt);
    grid.measureDistances(63.3f, 61.7f);
    benchmark::DoNotOptimize(grid.settle(kDt));
    grid.draw(*gLines, glm::mat4(1.0f));
    glFinish();
    e += kDt;
  }
  glDisable(GL_RASTERIZER_DISCARD);
}
BENCHMARK(BM_SheetFrame)->Unit(benchmark::kMillisecond);

// Shader reads shader/<name>.* from the working directory, so the pass-through
// sources go into a scratch directory that is current only while loading.
std::unique_ptr<Shader> loadLines() {
  // mkdtemp writes the final name over the six X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/kanu_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return nullptr;
  const std::filesystem::path dir(pattern);
  std::filesystem::create_directory(dir / "shader");
  // Each ofstream is a temporary that closes at the end of its statement, so the source is on disk
  // before Shader opens it.
  std::ofstream(dir / "shader/lines.vs") << "#version 330 core\n"
                                            "layout(location = 0) in vec3 position;\n"
                                            "uniform mat4 MVP;\n"
                                            "void main() { gl_Position = MVP * vec4(position, 1.0); }\n";
  // Using uThickness here, like MVP and uColor in the other two stages, keeps it an active
  // uniform; a linker may drop one that is unused.
  std::ofstream(dir / "shader/lines.gs") << "#version 330 core\n"
                                            "layout(lines) in;\n"
                                            "layout(line_strip, max_vertices = 2) out;\n"
                                            "uniform float uThickness;\n"
                                            "void main() {\n"
                                            "  for (int i = 0; i < 2; ++i) {\n"
                                            "    gl_Position = gl_in[i].gl_Position + vec4(0.0, uThickness, 0.0, 0.0);\n"
                                            "    EmitVertex();\n"
                                            "  }\n"
                                            "  EndPrimitive();\n"
                                            "}\n";
  std::ofstream(dir / "shader/lines.ps") << "#version 330 core\n"
                                            "uniform vec4 uColor;\n"
                                            "out vec4 colour;\n"
                                            "void main() { colour = uColor; }\n";
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const BlendMode beamBlend{GL_FUNC_ADD, GL_SRC_ALPHA, GL_SRC_ALPHA};
  auto shader = std::make_unique<Shader>("lines", beamBlend, GL_ALWAYS);
  // Go back before deleting, so the process is not left in a removed directory and later relative
  // paths resolve from where it was started.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
  return shader;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!glfwInit()) {
    std::fprintf(stderr, "kanu_bench needs an X display for its GL context\n");
    return 1;
  }
  // Hints affect only windows created after them, and glfwInit resets them to defaults, so they
  // belong between those two calls.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  GLFWwindow* window = glfwCreateWindow(1366, 768, "ka nu bench", nullptr, nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "kanu_bench could not get an OpenGL 3.3 core context\n");
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  // Must be set before glewInit, which also needs the context current; it has GLEW load entry
  // points that a core profile's driver may not advertise in the old way.
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) {
    std::fprintf(stderr, "glewInit failed\n");
    return 1;
  }
  // A core profile has no default vertex array to draw with, and the attribute enable below is
  // stored in whichever one is bound.
  GLuint vertexArray = 0;
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  // As Shader::bind leaves it in the game.
  glEnableVertexAttribArray(0);
  {
    // The inner block destroys the Shader before the window and its context go.
    std::unique_ptr<Shader> lines = loadLines();
    if (lines == nullptr || lines->program == 0) {
      std::fprintf(stderr, "could not build the line program\n");
      return 1;
    }
    // gLines only borrows the Shader that lines owns, so it is cleared before lines leaves scope.
    gLines = lines.get();
    benchmark::RunSpecifiedBenchmarks();
    gLines = nullptr;
  }
  glDeleteVertexArrays(1, &vertexArray);
  glfwDestroyWindow(window);
  glfwTerminate();
  benchmark::Shutdown();
  return 0;
}
