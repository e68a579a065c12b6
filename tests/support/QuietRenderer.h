// The game's Renderer with the real shaders, made without a word on the console.
#pragma once

#include <memory>

class Renderer;

namespace testsupport {

// The game's Renderer with the real shaders (run from the repository root),
// built with its console lines swallowed. Standard input is fed first, so a
// missing source fails the test instead of waiting for a key.
std::unique_ptr<Renderer> quietRenderer();

}  // namespace testsupport
