// Standard input fed from a string, so code that waits for a key reads one instead.
#pragma once

#include <string>

namespace testsupport {

// Feeds `text` to standard input (stdin's FILE and fd 0) for the rest of the process.
void feedStdin(const std::string& text);

}  // namespace testsupport
