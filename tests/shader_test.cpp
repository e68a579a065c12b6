// Shader: what loading prints and reads, the program it leaves, binding, and ownership of the program.
#include "render/Shader.h"
#include "testing/StdoutCapture.h"
#include "tests/support/GlTest.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/StandardInput.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

class ShaderLoad : public testsupport::GlTest {};

static_assert(!std::is_copy_constructible_v<Shader> && !std::is_copy_assignable_v<Shader>);
static_assert(std::is_nothrow_move_constructible_v<Shader> && std::is_nothrow_move_assignable_v<Shader>);

const BlendMode kAdd{GL_FUNC_ADD, GL_ONE, GL_ONE};

const char* const kVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 position;\n"
    "void main() { gl_Position = vec4(position, 1.0); }\n";
const char* const kFragment =
    "#version 330 core\n"
    "out vec4 colour;\n"
    "void main() { colour = vec4(1.0); }\n";
const char* const kGeometry =
    "#version 330 core\n"
    "layout(points) in;\n"
    "layout(points, max_vertices = 1) out;\n"
    "void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); }\n";

// Mesa also posts compiler diagnostics as debug errors; where a test wants them they are no fault.
class CompilerComplaintsExpected {
 public:
  CompilerComplaintsExpected() { set(GL_FALSE); }
  ~CompilerComplaintsExpected() { set(GL_TRUE); }

 private:
  static void set(GLboolean on) {
    glDebugMessageControl(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, on);
  }
};

// Writes shader/x.{vs,ps,gs} into the test's directory; an empty optional leaves that file out.
void writeX(const testsupport::ScratchFolder& dir, std::optional<std::string> vs, std::optional<std::string> ps,
            std::optional<std::string> gs) {
  if (vs) dir.write("shader/x.vs", *vs);
  if (ps) dir.write("shader/x.ps", *ps);
  if (gs) dir.write("shader/x.gs", *gs);
}

std::string compiling(const char* extension) { return std::string("Compiling shader : shader/x") + extension + "\n"; }

// The line a driver log becomes on the console: the log and a newline, or nothing without a log.
std::string logLine(const std::string& log) { return log.empty() ? "" : log + "\n"; }

// What the driver itself says about compiling `source` as a stage of `type`.
std::string driverLog(GLenum type, const std::string& source) {
  const GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(length > 0 ? length : 0, '\0');
  if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
  glDeleteShader(shader);
  return log.c_str();
}

// The text between two markers of the captured output (the end marker excluded).
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const auto start = text.find(from);
  if (start == std::string::npos) return "<" + from + " missing>";
  const auto end = text.find(to, start + from.size());
  if (end == std::string::npos) return "<" + to + " missing>";
  return text.substr(start + from.size(), end - start - from.size());
}

// Loads shader/x without its lines reaching the console (test failures must still get there).
Shader quietly(BlendMode blend, GLenum depth) {
  testsupport::StdoutCapture capture;
  return Shader("x", blend, depth);
}

GLint programValue(GLuint program, GLenum name) {
  GLint value = -1;
  glGetProgramiv(program, name, &value);
  return value;
}

TEST_F(ShaderLoad, CleanLoadPrintsFourLinesAndLeavesALinkedProgramWithItsStagesLetGo) {
  testsupport::ScratchFolder dir{"shader"};
  dir.enter();
  writeX(dir, kVertex, kFragment, kGeometry);
  testsupport::StdoutCapture capture;
  const Shader shader("x", {GL_FUNC_ADD, GL_SRC_ALPHA, GL_SRC_ALPHA}, GL_ALWAYS);
  EXPECT_EQ(capture.finish(), compiling(".vs") + compiling(".ps") + compiling(".gs") + "Linking program\n");

  ASSERT_TRUE(glIsProgram(shader.program));
  EXPECT_EQ(programValue(shader.program, GL_LINK_STATUS), GL_TRUE);
  EXPECT_EQ(programValue(shader.program, GL_ATTACHED_SHADERS), 0);
  // Only a program linked with the geometry stage answers these.
  EXPECT_EQ(programValue(shader.program, GL_GEOMETRY_INPUT_TYPE), GL_POINTS);
  EXPECT_EQ(programValue(shader.program, GL_GEOMETRY_VERTICES_OUT), 1);
  EXPECT_EQ(shader.blend.equation, static_cast<GLenum>(GL_FUNC_ADD));
  EXPECT_EQ(shader.blend.sourceFactor, static_cast<GLenum>(GL_SRC_ALPHA));
  EXPECT_EQ(shader.blend.destinationFactor, static_cast<GLenum>(GL_SRC_ALPHA));
  EXPECT_EQ(shader.depthFunction, static_cast<GLenum>(GL_ALWAYS));
}

// The whole of a source file may be a mebibyte: the clean vertex stage, padded to that by a comment.
TEST_F(ShaderLoad, ASourceFileOfAMebibyteIsStillRead) {
  testsupport::ScratchFolder dir{"shader"};
  dir.enter();
  std::string vertex = std::string(kVertex) + "// ";
  vertex.resize(std::size_t{1} << 20, 'x');
  writeX(dir, vertex, kFragment, kGeometry);
  ASSERT_EQ(std::filesystem::file_size("shader/x.vs"), std::uintmax_t{1} << 20);
  testsupport::StdoutCapture capture;
  const Shader shader("x", kAdd, GL_ALWAYS);
  EXPECT_EQ(capture.finish(), compiling(".vs") + compiling(".ps") + compiling(".gs") + "Linking program\n");
  ASSERT_TRUE(glIsProgram(shader.program));
  EXPECT_EQ(programValue(shader.program, GL_LINK_STATUS), GL_TRUE);
}

// What stands at a source file's path: the file, nothing, something that is not a regular file, or a
// file larger than any shader can be (a byte over a mebibyte).
enum class Entry { File, Missing, Directory, Fifo, OverAMebibyte };

// Puts `entry` at `relative` in the test's directory, the file holding `text`.
void place(const testsupport::ScratchFolder& dir, const std::string& relative, Entry entry, const std::string& text) {
  const std::filesystem::path path = std::filesystem::path(dir.path) / relative;
  std::filesystem::create_directories(path.parent_path());
  if (entry == Entry::File) dir.write(relative, text);
  if (entry == Entry::Directory) std::filesystem::create_directory(path);
  if (entry == Entry::Fifo) {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
  }
  // Text, not a sparse file's zeros: read, those would end the source at its first byte.
  if (entry == Entry::OverAMebibyte) dir.write(relative, std::string((std::size_t{1} << 20) + 1, 'x'));
}

struct MissingCase {
  const char* label;
  Entry vs, ps, gs;
  const char* reported;
};

// A directory, a FIFO or a file larger than any shader in place of a file is no source: it is reported
// like a missing file, and reading a FIFO would wait for a writer for ever, a huge file take its size
// in memory.
TEST_F(ShaderLoad, AMissingVertexOrGeometryFileIsReportedOnceWaitsForOneKeyAndBuildsNothing) {
  using enum Entry;
  const MissingCase cases[] = {
      {"no .vs", Missing, File, File, "shader/x.vs"},
      {"no .gs", File, File, Missing, "shader/x.gs"},
      {"no .vs, no .gs", Missing, File, Missing, "shader/x.vs"},
      {"no .vs, no .ps", Missing, Missing, File, "shader/x.vs"},
      {"no .ps, no .gs", File, Missing, Missing, "shader/x.gs"},
      {".vs a directory", Directory, File, File, "shader/x.vs"},
      {".vs a FIFO", Fifo, File, File, "shader/x.vs"},
      {".gs a directory", File, File, Directory, "shader/x.gs"},
      {".gs a FIFO", File, File, Fifo, "shader/x.gs"},
      {".ps a FIFO, .gs a directory", File, Fifo, Directory, "shader/x.gs"},
      {".vs over a mebibyte", OverAMebibyte, File, File, "shader/x.vs"},
      {".gs over a mebibyte", File, File, OverAMebibyte, "shader/x.gs"},
      {".ps over a mebibyte, no .gs", File, OverAMebibyte, Missing, "shader/x.gs"},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::ScratchFolder dir{"shader"};
    dir.enter();
    place(dir, "shader/x.vs", c.vs, kVertex);
    place(dir, "shader/x.ps", c.ps, kFragment);
    place(dir, "shader/x.gs", c.gs, kGeometry);
    testsupport::feedStdin("ab");
    testsupport::StdoutCapture capture;
    const Shader shader("x", {GL_FUNC_ADD, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, GL_LEQUAL);
    EXPECT_EQ(capture.finish(), std::string("Could not open: ") + c.reported + "\n");
    // Exactly one character was waited for.
    EXPECT_EQ(std::getchar(), 'b');
    EXPECT_EQ(shader.program, 0u);
    EXPECT_EQ(shader.blend.sourceFactor, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(shader.depthFunction, static_cast<GLenum>(GL_LEQUAL));

    // The failed Shader still binds its state, with no program current.
    shader.bind();
    GLint current = -1, depth = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glGetIntegerv(GL_DEPTH_FUNC, &depth);
    EXPECT_EQ(current, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(depth, GL_LEQUAL);
  }
}

TEST_F(ShaderLoad, AMissingFragmentFileIsSilentAndTheEmptySourceIsCompiledAndLinked) {
  CompilerComplaintsExpected complaints;
  const std::string emptyLog = driverLog(GL_FRAGMENT_SHADER, "");
  // A directory, a FIFO or a file over a mebibyte there reads as no file at all.
  const std::pair<const char*, Entry> cases[] = {{"no .ps", Entry::Missing},
                                                 {".ps a directory", Entry::Directory},
                                                 {".ps a FIFO", Entry::Fifo},
                                                 {".ps over a mebibyte", Entry::OverAMebibyte}};
  for (const auto& [label, entry] : cases) {
    SCOPED_TRACE(label);
    testsupport::ScratchFolder dir{"shader"};
    dir.enter();
    writeX(dir, kVertex, std::nullopt, kGeometry);
    place(dir, "shader/x.ps", entry, "");
    testsupport::StdoutCapture capture;
    const Shader shader("x", kAdd, GL_ALWAYS);
    const std::string out = capture.finish();

    const std::string head =
        compiling(".vs") + compiling(".ps") + logLine(emptyLog) + compiling(".gs") + "Linking program\n";
    EXPECT_EQ(out.substr(0, head.size()), head);
    EXPECT_EQ(out.find("Could not open"), std::string::npos);
    // A program without a fragment main cannot link cleanly, and the linker says so after the last line.
    EXPECT_GT(out.size(), head.size());
    EXPECT_TRUE(glIsProgram(shader.program));
    EXPECT_EQ(programValue(shader.program, GL_ATTACHED_SHADERS), 0);
  }
}

TEST_F(ShaderLoad, ASourceThatFailsToCompileIsLoggedAndStillEndsInAProgram) {
  CompilerComplaintsExpected complaints;
  testsupport::ScratchFolder dir{"shader"};
  dir.enter();
  writeX(dir, "#version 330 core\nvoid main() { nope; }\n", kFragment, kGeometry);
  testsupport::StdoutCapture capture;
  const Shader shader("x", kAdd, GL_ALWAYS);
  const std::string out = capture.finish();

  const std::string log = driverLog(GL_VERTEX_SHADER, "\n#version 330 core\nvoid main() { nope; }");
  ASSERT_FALSE(log.empty());
  const std::string head = compiling(".vs") + log + "\n" + compiling(".ps") + compiling(".gs") + "Linking program\n";
  EXPECT_EQ(out.substr(0, head.size()), head);
  EXPECT_GT(out.size(), head.size()) << "the linker's complaint is printed too";
  ASSERT_TRUE(glIsProgram(shader.program));
  EXPECT_EQ(programValue(shader.program, GL_LINK_STATUS), GL_FALSE);
}

TEST_F(ShaderLoad, LinesAreJoinedAfterANewlineEachWithNoneAfterTheLast) {
  CompilerComplaintsExpected complaints;
  // An unterminated #if is reported at the end of the source, so the log tells where that end is;
  // the blank line and the leading newline shift the line it names.
  const std::string lines = "#version 330 core\n\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n#if 1";
  const std::string joined = "\n" + lines;
  const std::string expected = driverLog(GL_FRAGMENT_SHADER, joined);
  ASSERT_FALSE(expected.empty());
  // The driver tells the wrong joinings apart, so the comparison below can fail.
  EXPECT_NE(expected, driverLog(GL_FRAGMENT_SHADER, joined + "\n"));
  EXPECT_NE(expected, driverLog(GL_FRAGMENT_SHADER, lines));

  for (const std::string& file : {lines, lines + "\n"}) {
    SCOPED_TRACE(file.back() == '\n' ? "with a final newline" : "without a final newline");
    testsupport::ScratchFolder dir{"shader"};
    dir.enter();
    writeX(dir, kVertex, file, kGeometry);
    testsupport::StdoutCapture capture;
    const Shader shader("x", kAdd, GL_ALWAYS);
    EXPECT_EQ(between(capture.finish(), compiling(".ps"), compiling(".gs")), expected + "\n");
  }
}

struct BindCase {
  const char* label;
  BlendMode blend;
  GLenum depth;
};

// Puts GL far from every case so that each bind has to set everything again.
void scramble() {
  glUseProgram(0);
  glDisable(GL_BLEND);
  glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
  glBlendFunc(GL_DST_COLOR, GL_ZERO);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_NEVER);
  glDisableVertexAttribArray(0);
}

void expectBound(const Shader& shader, const BindCase& c) {
  auto integer = [](GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return static_cast<GLenum>(value);
  };
  EXPECT_EQ(integer(GL_CURRENT_PROGRAM), shader.program);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), c.blend.equation);
  EXPECT_EQ(integer(GL_BLEND_EQUATION_ALPHA), c.blend.equation);
  EXPECT_EQ(integer(GL_BLEND_SRC_RGB), c.blend.sourceFactor);
  EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), c.blend.sourceFactor);
  EXPECT_EQ(integer(GL_BLEND_DST_RGB), c.blend.destinationFactor);
  EXPECT_EQ(integer(GL_BLEND_DST_ALPHA), c.blend.destinationFactor);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(integer(GL_DEPTH_FUNC), c.depth);
  for (GLuint attribute : {0u, 1u, 2u}) {
    GLint enabled = -1;
    glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, attribute == 0 ? GL_TRUE : GL_FALSE) << "attribute " << attribute;
  }
}

TEST_F(ShaderLoad, EveryBindSetsProgramBlendDepthAndAttributeZeroAgain) {
  const BindCase cases[] = {
      {"beam", {GL_FUNC_ADD, GL_SRC_ALPHA, GL_SRC_ALPHA}, GL_ALWAYS},
      {"sun", {GL_FUNC_ADD, GL_ONE, GL_ONE}, GL_ALWAYS},
      {"particle", {GL_FUNC_ADD, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, GL_ALWAYS},
      // Neither the equation, unequal factors nor the depth function is fixed inside bind().
      {"other", {GL_FUNC_SUBTRACT, GL_SRC_COLOR, GL_ONE_MINUS_DST_ALPHA}, GL_LEQUAL},
  };
  testsupport::ScratchFolder dir{"shader"};
  dir.enter();
  writeX(dir, kVertex, kFragment, kGeometry);
  for (const BindCase& c : cases) {
    SCOPED_TRACE(c.label);
    const Shader shader = quietly(c.blend, c.depth);
    ASSERT_NE(shader.program, 0u);
    for (int time = 0; time < 2; ++time) {
      SCOPED_TRACE(time == 0 ? "first bind" : "second bind");
      scramble();
      shader.bind();
      expectBound(shader, c);
    }
  }
  glUseProgram(0);
}

TEST_F(ShaderLoad, MovingHandsTheProgramOverAndItIsDeletedOnce) {
  testsupport::ScratchFolder dir{"shader"};
  dir.enter();
  writeX(dir, kVertex, kFragment, kGeometry);
  GLuint name = 0;
  {
    Shader a = quietly({GL_FUNC_ADD, GL_SRC_ALPHA, GL_SRC_ALPHA}, GL_LEQUAL);
    name = a.program;
    ASSERT_TRUE(glIsProgram(name));
    Shader b(std::move(a));
    EXPECT_EQ(a.program, 0u);
    EXPECT_EQ(b.program, name);
    EXPECT_EQ(b.blend.destinationFactor, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(b.depthFunction, static_cast<GLenum>(GL_LEQUAL));

    Shader c = quietly(kAdd, GL_ALWAYS);
    const GLuint replaced = c.program;
    c = std::move(b);
    EXPECT_FALSE(glIsProgram(replaced));
    EXPECT_EQ(c.program, name);
    EXPECT_EQ(b.program, 0u);
    EXPECT_EQ(c.blend.sourceFactor, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(c.depthFunction, static_cast<GLenum>(GL_LEQUAL));
    EXPECT_TRUE(glIsProgram(name));
  }
  // Deleting it a second time would be a GL error, which fails the test.
  EXPECT_FALSE(glIsProgram(name));
}

}  // namespace
