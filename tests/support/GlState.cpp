// Test support: GlState's table of context items, each with how it is read and how it is put back.
#include "tests/support/GlState.h"

#include <iterator>
#include <sstream>

namespace testsupport {
namespace {

using Values = std::vector<double>;

// Everything is read as double so that enums, object names, flags and floats share one list type;
// 32-bit integers and floats fit a double exactly, so no value is rounded. `count` must be at
// least the number of values the GL writes for `name`, such as 4 for GL_VIEWPORT, or glGetDoublev
// writes past the end of the vector. A query the GL rejects writes nothing and leaves the -1.0 in
// place.
Values doubles(GLenum name, int count) {
  Values v(static_cast<std::size_t>(count), -1.0);
  glGetDoublev(name, v.data());
  return v;
}

// The flag becomes exactly 1.0 or 0.0, in a one-element list that enable() takes back.
Values enabled(GLenum capability) { return {glIsEnabled(capability) == GL_TRUE ? 1.0 : 0.0}; }

void enable(GLenum capability, const Values& v) {
  if (v[0] != 0.0) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

// These four turn a stored double back into the type a GL setter takes. A value that came from the
// GL as that type returns unchanged, as a double holds every 32-bit integer and every float
// exactly.
GLenum e(double v) { return static_cast<GLenum>(v); }
GLint i(double v) { return static_cast<GLint>(v); }
GLuint u(double v) { return static_cast<GLuint>(v); }
GLfloat f(double v) { return static_cast<GLfloat>(v); }

// The attribute arrays of the bound vertex array; the game and the tests use the first few.
constexpr GLuint kAttributes = 8;

// The two members are plain function pointers, so the lambdas in the table can't capture anything.
// `write` is handed the list that `read` made, so both must agree on how many values there are and
// in which order.
struct Item {
  const char* name;
  Values (*read)();
  void (*write)(const Values&);
};

// Put back in this order: the vertex array before the attribute arrays it holds.
const Item kItems[] = {
    {"polygon mode", [] { return doubles(GL_POLYGON_MODE, 2); },
     [](const Values& v) { glPolygonMode(GL_FRONT_AND_BACK, e(v[0])); }},
    {"blend enabled", [] { return enabled(GL_BLEND); }, [](const Values& v) { enable(GL_BLEND, v); }},
    {"blend equations",
     [] {
       // RGB goes to index 0 and alpha to index 1, the order in which the write below passes them
       // on.
       Values v = doubles(GL_BLEND_EQUATION_RGB, 1);
       v.push_back(doubles(GL_BLEND_EQUATION_ALPHA, 1)[0]);
       return v;
     },
     [](const Values& v) { glBlendEquationSeparate(e(v[0]), e(v[1])); }},
    {"blend factors",
     [] {
       Values v;
       // The order is that of glBlendFuncSeparate's parameters: source and destination for RGB,
       // then for alpha.
       for (GLenum n : {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA})
         v.push_back(doubles(n, 1)[0]);
       return v;
     },
     [](const Values& v) { glBlendFuncSeparate(e(v[0]), e(v[1]), e(v[2]), e(v[3])); }},
    {"depth test enabled", [] { return enabled(GL_DEPTH_TEST); }, [](const Values& v) { enable(GL_DEPTH_TEST, v); }},
    {"depth function", [] { return doubles(GL_DEPTH_FUNC, 1); }, [](const Values& v) { glDepthFunc(e(v[0])); }},
    {"depth write mask", [] { return doubles(GL_DEPTH_WRITEMASK, 1); },
     [](const Values& v) { glDepthMask(v[0] != 0.0 ? GL_TRUE : GL_FALSE); }},
    {"face culling enabled", [] { return enabled(GL_CULL_FACE); }, [](const Values& v) { enable(GL_CULL_FACE, v); }},
    {"scissor test enabled", [] { return enabled(GL_SCISSOR_TEST); },
     [](const Values& v) { enable(GL_SCISSOR_TEST, v); }},
    {"program point size enabled", [] { return enabled(GL_PROGRAM_POINT_SIZE); },
     [](const Values& v) { enable(GL_PROGRAM_POINT_SIZE, v); }},
    {"program in use", [] { return doubles(GL_CURRENT_PROGRAM, 1); }, [](const Values& v) { glUseProgram(u(v[0])); }},
    {"vertex array", [] { return doubles(GL_VERTEX_ARRAY_BINDING, 1); },
     [](const Values& v) { glBindVertexArray(u(v[0])); }},
    {"attribute arrays enabled",
     [] {
       Values v;
       // These flags belong to the bound vertex array, not to the context, so the list describes
       // whichever array is bound at the time of the capture.
       for (GLuint a = 0; a < kAttributes; ++a) {
         GLint on = 0;
         glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
         v.push_back(on);
       }
       return v;
     },
     [](const Values& v) {
       // By now the vertex array item has bound the captured array again, so the flags land in
       // that one. Done earlier, this would change the array a test had left bound.
       for (GLuint a = 0; a < kAttributes; ++a) {
         if (v[a] != 0.0) {
           glEnableVertexAttribArray(a);
         } else {
           glDisableVertexAttribArray(a);
         }
       }
     }},
    {"array buffer", [] { return doubles(GL_ARRAY_BUFFER_BINDING, 1); },
     [](const Values& v) { glBindBuffer(GL_ARRAY_BUFFER, u(v[0])); }},
    {"draw framebuffer", [] { return doubles(GL_DRAW_FRAMEBUFFER_BINDING, 1); },
     [](const Values& v) { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, u(v[0])); }},
    {"read framebuffer", [] { return doubles(GL_READ_FRAMEBUFFER_BINDING, 1); },
     [](const Values& v) { glBindFramebuffer(GL_READ_FRAMEBUFFER, u(v[0])); }},
    {"renderbuffer", [] { return doubles(GL_RENDERBUFFER_BINDING, 1); },
     [](const Values& v) { glBindRenderbuffer(GL_RENDERBUFFER, u(v[0])); }},
    {"viewport", [] { return doubles(GL_VIEWPORT, 4); },
     [](const Values& v) { glViewport(i(v[0]), i(v[1]), i(v[2]), i(v[3])); }},
    {"clear colour", [] { return doubles(GL_COLOR_CLEAR_VALUE, 4); },
     [](const Values& v) { glClearColor(f(v[0]), f(v[1]), f(v[2]), f(v[3])); }},
    {"clear depth", [] { return doubles(GL_DEPTH_CLEAR_VALUE, 1); }, [](const Values& v) { glClearDepth(v[0]); }},
    {"colour write mask", [] { return doubles(GL_COLOR_WRITEMASK, 4); },
     [](const Values& v) { glColorMask(v[0] != 0.0, v[1] != 0.0, v[2] != 0.0, v[3] != 0.0); }},
    {"pack alignment", [] { return doubles(GL_PACK_ALIGNMENT, 1); },
     [](const Values& v) { glPixelStorei(GL_PACK_ALIGNMENT, i(v[0])); }},
    {"unpack alignment", [] { return doubles(GL_UNPACK_ALIGNMENT, 1); },
     [](const Values& v) { glPixelStorei(GL_UNPACK_ALIGNMENT, i(v[0])); }},
    {"line width", [] { return doubles(GL_LINE_WIDTH, 1); }, [](const Values& v) { glLineWidth(f(v[0])); }},
    {"point size", [] { return doubles(GL_POINT_SIZE, 1); }, [](const Values& v) { glPointSize(f(v[0])); }},
};

}  // namespace

// The lists are appended in table order, so values_[n] belongs to kItems[n]; comparing and
// restoring both rely on that index.
GlState GlState::capture() {
  GlState state;
  for (const Item& item : kItems) state.values_.push_back(item.read());
  return state;
}

// Both snapshots must come from capture(): a default-constructed one has no lists, and indexing it
// would read out of bounds.
std::vector<std::string> GlState::differencesFrom(const GlState& wanted) const {
  std::vector<std::string> lines;
  for (std::size_t n = 0; n < std::size(kItems); ++n) {
    // The comparison is exact, without a tolerance, and an item counts as different if even one of
    // its values is.
    if (values_[n] == wanted.values_[n]) continue;
    std::ostringstream line;
    // With blending left on, this item's line reads "blend enabled: 1, want 0": this snapshot's
    // values come first, then the wanted ones.
    line << kItems[n].name << ":";
    for (double v : values_[n]) line << " " << v;
    line << ", want";
    for (double v : wanted.values_[n]) line << " " << v;
    lines.push_back(line.str());
  }
  return lines;
}

// Every item is written, changed or not, in table order. Objects are put back by name only, so a
// program, buffer or framebuffer bound at the capture must still exist here.
void GlState::restore() const {
  for (std::size_t n = 0; n < std::size(kItems); ++n) kItems[n].write(values_[n]);
}

}  // namespace testsupport
