// Renderer: the camera, the three shader programs and the fixed order of one frame.
#pragma once

#include "render/Camera.h"
#include "render/Shader.h"

#include <vector>

struct GLFWwindow;
class WaveGrid;
class Sun;

class Renderer {
 public:
  // Builds the camera, replaces gParticles and loads "beam", "sun", "particle".
  Renderer();

  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer() = default;

  // Clear, sheet, marker, particles, then swap and poll.
  void renderFrame(GLFWwindow* window, WaveGrid& grid, Sun& sun);
  // 2 rasterises polygons as outlines, any other number fills them.
  void setPolygonMode(int mode);

  int polygonMode = 0;
  Camera camera;
  // Room for four is reserved before the first is built: the list never
  // reallocates, so the Shaders never move.
  std::vector<Shader> shaders;
};
