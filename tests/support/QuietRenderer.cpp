// The game's Renderer built with standard input fed and standard output captured.
#include "tests/support/QuietRenderer.h"

#include "render/Renderer.h"
#include "tests/support/StandardInput.h"
#include "tools/StdoutCapture.h"

namespace testsupport {

std::unique_ptr<Renderer> quietRenderer() {
  feedStdin("\n\n\n");
  tools::StdoutCapture quiet;
  return std::make_unique<Renderer>();
}

}  // namespace testsupport
