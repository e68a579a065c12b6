// The game's Renderer built with standard input fed and standard output captured.
#include "tests/support/QuietRenderer.h"

#include "render/Renderer.h"
#include "testing/StdoutCapture.h"
#include "tests/support/StandardInput.h"

namespace testsupport {

std::unique_ptr<Renderer> quietRenderer() {
  feedStdin("\n\n\n");
  StdoutCapture quiet;
  return std::make_unique<Renderer>();
}

}  // namespace testsupport
