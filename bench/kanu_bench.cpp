// kanu_bench: the sheet's stages and whole frames of each level, with the references they are divided by.
#include "bench/Registry.h"
#include "bench/TableReporter.h"
#include "bench/WarmLevel.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "render/VertexArray.h"
#include "testing/HiddenWindow.h"
#include "testing/StdoutCapture.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The game's Renderer with the real shaders from shader/, its console lines dropped. Standard input
// is emptied first, so a source that fails to open does not wait for a key.
std::unique_ptr<Renderer> quietRenderer() {
  if (std::freopen("/dev/null", "r", stdin) == nullptr) return nullptr;
  const testsupport::StdoutCapture quiet;
  return std::make_unique<Renderer>();
}

// A program that fails to link still has a name, so the name alone does not tell.
bool linked(const Shader& shader) {
  GLint ok = GL_FALSE;
  if (shader.program != 0) glGetProgramiv(shader.program, GL_LINK_STATUS, &ok);
  return ok == GL_TRUE;
}

// A hidden window's pixels may belong to nobody, and a driver may then skip the drawing: the
// drawn frame would time nothing. A cleared back buffer that reads back its colour rules that out.
bool drawsWhileHidden() {
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char rgba[4] = {};
  glReadBuffer(GL_BACK);
  glReadPixels(683, 384, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return rgba[0] == 0 && rgba[1] == 255 && rgba[2] == 0;
}

int fail(const char* message) {
  std::fprintf(stderr, "kanu_bench: %s\n", message);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!std::filesystem::is_directory("shader")) return fail("run it from the repository root: it reads shader/");

  const testsupport::HiddenWindow hidden = testsupport::openHiddenWindow("ka nu bench", false);
  if (hidden.window == nullptr) return fail(("needs an X display with OpenGL 3.3 core: " + hidden.failure).c_str());
  {
    // The game binds one vertex array for the whole run; like every GL object here it goes before GLFW.
    const VertexArray vertexArray;
    if (!drawsWhileHidden()) return fail("the hidden window is not drawn into, so a drawn frame would time nothing");
    std::unique_ptr<Renderer> renderer = quietRenderer();
    if (renderer == nullptr || !linked(renderer->shaders[0]) || !linked(renderer->shaders[1]) ||
        !linked(renderer->shaders[2]))
      return fail("the game's shaders in shader/ did not build");

    bench::gContext = {hidden.window, renderer.get()};
    bench::registerReferenceBenchmarks();
    bench::registerStageBenchmarks();
    bench::registerFrameBenchmarks();
    TableReporter table;
    // A filter still runs the references, or no ratio could be shown.
    const std::string filter = benchmark::GetBenchmarkFilter();
    const bool all = filter.empty() || filter == "." || filter == "all";
    benchmark::RunSpecifiedBenchmarks(&table, all ? filter : "(" + filter + ")|^memcpy/|^sines/");

    // As the game ends: every GL object goes while the context is current, GLFW last.
    bench::releaseWarmLevels();
    renderer.reset();
    gParticles.reset();
  }
  glfwTerminate();
  benchmark::Shutdown();
  return 0;
}
