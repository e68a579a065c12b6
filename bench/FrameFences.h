// FrameFences: while one lives, the game's clear, its sheet's draw call and its buffer swap are fenced with glFinish and timed.
#pragma once

namespace bench {

// The drawn frame's own code (Scene::draw, Renderer::renderFrame) runs unchanged: kanu_bench
// interposes glClear, glDrawArrays and glfwSwapBuffers, and while an instance is armed those calls
// finish the GL's queue before and after themselves, so each part's time holds its own GL work;
// disarmed, they pass straight through.
class FrameFences {
 public:
  // Per-part sums in seconds over every frame fenced while armed.
  struct Parts {
    // The level's update (added by the caller) and, in the draw, everything between the clear and
    // the sheet's draw call: uniforms, the vertex rebuild and its upload.
    double cpuWork = 0.0;
    // glClear of colour and depth, over every sample, and its GL work.
    double clear = 0.0;
    // The sheet's glDrawArrays(GL_LINES) and the GL's work for it.
    double sheetDraw = 0.0;
    // glfwSwapBuffers (the multisample resolve and the copy to the window) and its GL work.
    double swap = 0.0;
  };

  // Only one instance may live at a time; it starts disarmed.
  FrameFences() = default;
  ~FrameFences() { disarm(); }
  FrameFences(const FrameFences&) = delete;
  FrameFences& operator=(const FrameFences&) = delete;

  void arm();
  void disarm();

  // Seconds since an arbitrary fixed point, on the clock the parts are timed with.
  static double now();

  Parts parts;
  // When the clear's fence ended in the frame under way; the CPU work runs from there to the sheet's draw.
  double clearedAt = 0.0;
};

}  // namespace bench
