// Test support: the hidden window, the debug hook, offscreen targets, the quiet Renderer and fed standard input.
#include "tests/support/GlContext.h"

#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "render/VertexArray.h"
#include "tests/support/GlState.h"
#include "tests/support/HiddenWindow.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace testgl {
namespace {

void GLAPIENTRY onDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei,
                               const GLchar* message, const void*) {
  // Mesa also reports performance notes; only errors are faults.
  if (type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH)
    ADD_FAILURE() << "GL error: " << message;
}

// The state every GL test starts from: the fresh context with the game's one vertex array bound.
const GlState& initialState() {
  static const GlState state = GlState::capture();
  return state;
}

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

GLFWwindow* create() {
  const HiddenWindow hidden = openHiddenWindow("ka nu tests", true);
  if (hidden.window == nullptr) {
    ADD_FAILURE() << hidden.failure;
    return nullptr;
  }
  // The game binds one vertex array for the whole run; this one is never deleted, as the context
  // outlives every test. The static pointer keeps it reachable for the leak checker.
  [[maybe_unused]] static const VertexArray* const vertexArray = new VertexArray;
  glEnable(GL_DEBUG_OUTPUT);
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallback(onDebugMessage, nullptr);
  initialState();
  // No glfwTerminate at exit: unloading the driver would hide its own
  // allocations from the leak checker's suppressions.
  return hidden.window;
}

}  // namespace

GLFWwindow* window() {
  static GLFWwindow* w = create();
  return w;
}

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

const char* const kScaledVertex =
    "#version 330 core\nlayout(location = 0) in vec3 position;\n"
    "void main() { gl_Position = vec4(position * 0.001, 1.0); }\n";
const char* const kWhiteFragment = "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

Program::Program(const char* vertex, const char* fragment) {
  program = glCreateProgram();
  for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok) << "test shader did not compile";
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  EXPECT_TRUE(ok) << "test program did not link";
  glUseProgram(program);
  glEnableVertexAttribArray(0);
}

Program::~Program() {
  glUseProgram(0);
  glDeleteProgram(program);
}

Target::Target(int w, int h, int samples) : width(w), height(h) {
  const auto storage = [&](GLenum format) {
    if (samples > 1) {
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    } else {
      glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    }
  };
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  storage(GL_RGBA8);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  storage(GL_DEPTH24_STENCIL8);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, w, h);
}

Target::~Target() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &depth);
  glDeleteRenderbuffers(1, &colour);
  glDeleteFramebuffers(1, &framebuffer);
}

void Target::resolveInto(const Target& single) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, single.framebuffer);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

std::vector<unsigned char> Target::pixel(int x, int y) const {
  std::vector<unsigned char> rgba(4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

std::vector<unsigned char> Target::pixels() const {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

std::unique_ptr<Renderer> quietRenderer() {
  feedStdin("\n\n\n");
  StdoutCapture quiet;
  return std::make_unique<Renderer>();
}

void feedStdin(const std::string& text) {
  char name[] = "/tmp/kanu-stdin-XXXXXX";
  int fd = mkstemp(name);
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ADD_FAILURE() << "stdin fixture";
  close(fd);
  if (std::freopen(name, "r", stdin) == nullptr) ADD_FAILURE() << "freopen stdin";
  std::filesystem::remove(name);
}

TempDir::TempDir() {
  previous_ = std::filesystem::current_path().string();
  char name[] = "/tmp/kanu-test-XXXXXX";
  path = mkdtemp(name);
  std::filesystem::current_path(path);
}

TempDir::~TempDir() {
  std::filesystem::current_path(previous_);
  std::filesystem::remove_all(path);
}

void TempDir::write(const std::string& relative, const std::string& text) const {
  std::filesystem::path file = std::filesystem::path(path) / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace testgl
