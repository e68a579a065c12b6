// Shader: reading, compiling and linking one program from its three source files, and binding it.
#include "render/Shader.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every line is appended as "\n" + line: the source starts with a newline and
// has none after its last line, so a final newline in the file makes no difference.
// Only a regular file (or a link to one) counts as opened: a directory opens but reads as nothing, and
// opening a FIFO would wait for a writer that never comes. Nor does a file larger than any shader
// can be: read whole it would take the memory and the time of its size, with the window unpolled.
bool readSource(const std::string& path, std::string& source) {
  constexpr std::uintmax_t largestSource = 1 << 20;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > largestSource) return false;
  std::ifstream file(path);
  if (!file.is_open()) return false;
  std::string line;
  while (std::getline(file, line)) source += "\n" + line;
  return true;
}

// Reports the file and waits for a key (Enter in a console) so the message can be read.
void reportMissing(const std::string& path) {
  // NOLINTNEXTLINE(performance-avoid-endl): the line must show before getchar blocks, and reach a pipe at once
  std::cout << "Could not open: " << path << std::endl;
  std::getchar();
}

// The log is printed whenever GL reports any length, even 1 (the terminator alone).
void printLog(GLint length, const auto& fetch) {
  if (length <= 0) return;
  std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
  fetch(length, log.data());
  std::printf("%s\n", log.data());
  std::fflush(stdout);
}

}  // namespace

Shader::Shader(const char* name, BlendMode blendMode, GLenum depth) : blend(blendMode), depthFunction(depth) {
  const std::string base = std::string("shader/") + name;
  const std::string paths[3] = {base + ".vs", base + ".ps", base + ".gs"};
  const GLuint stages[3] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER),
                            glCreateShader(GL_GEOMETRY_SHADER)};
  // Nothing refers to the stages after a failed open; delete them so they do not leak.
  auto dropStages = [&stages] {
    for (const GLuint stage : stages) glDeleteShader(stage);
  };

  std::string sources[3];
  if (!readSource(paths[0], sources[0])) {
    reportMissing(paths[0]);
    dropStages();
    return;
  }
  // A missing fragment file is not reported here; the driver's logs say what follows.
  readSource(paths[1], sources[1]);
  if (!readSource(paths[2], sources[2])) {
    reportMissing(paths[2]);
    dropStages();
    return;
  }

  for (int i = 0; i < 3; ++i) {
    std::cout << "Compiling shader : " << paths[i] << "\n" << std::flush;
    const char* text = sources[i].c_str();
    glShaderSource(stages[i], 1, &text, nullptr);
    glCompileShader(stages[i]);
    GLint length = 0;
    glGetShaderiv(stages[i], GL_INFO_LOG_LENGTH, &length);
    printLog(length, [&](GLint size, char* out) { glGetShaderInfoLog(stages[i], size, nullptr, out); });
  }

  std::cout << "Linking program\n" << std::flush;
  const GLuint linked = glCreateProgram();
  glAttachShader(linked, stages[0]);
  glAttachShader(linked, stages[2]);
  glAttachShader(linked, stages[1]);
  glLinkProgram(linked);
  GLint length = 0;
  glGetProgramiv(linked, GL_INFO_LOG_LENGTH, &length);
  printLog(length, [&](GLint size, char* out) { glGetProgramInfoLog(linked, size, nullptr, out); });

  for (const GLuint stage : stages) glDetachShader(linked, stage);
  dropStages();
  program = linked;
}

Shader::~Shader() {
  if (program != 0) glDeleteProgram(program);
}

Shader::Shader(Shader&& other) noexcept
    : program(std::exchange(other.program, 0)), blend(other.blend), depthFunction(other.depthFunction) {}

Shader& Shader::operator=(Shader&& other) noexcept {
  if (this != &other) {
    if (program != 0) glDeleteProgram(program);
    program = std::exchange(other.program, 0);
    blend = other.blend;
    depthFunction = other.depthFunction;
  }
  return *this;
}

void Shader::bind() const {
  glUseProgram(program);
  glEnable(GL_BLEND);
  glBlendEquation(blend.equation);
  glBlendFunc(blend.sourceFactor, blend.destinationFactor);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(depthFunction);
  glEnableVertexAttribArray(0);
}
