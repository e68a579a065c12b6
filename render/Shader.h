// Shader: one linked GL program loaded from shader/<name>.{vs,ps,gs}, with the blend and depth state it is used with.
#pragma once

#include <GL/glew.h>

struct BlendMode {
  GLenum equation;
  GLenum sourceFactor;
  GLenum destinationFactor;
};

// Owns its program; move-only, and a moved-from Shader holds program 0, so no
// program name is ever deleted twice. After a failed file open `program` is 0.
class Shader {
 public:
  // Loads, compiles and links, reporting progress and logs on standard output.
  Shader(const char* name, BlendMode blend, GLenum depthFunction);
  ~Shader();

  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;
  Shader(Shader&& other) noexcept;
  Shader& operator=(Shader&& other) noexcept;

  // Re-issues program, blending, depth state and attribute 0 every time; nothing is cached.
  void bind() const;

  GLuint program = 0;
  BlendMode blend;
  GLenum depthFunction;
};
