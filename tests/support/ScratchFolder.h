// ScratchFolder: a fresh folder in the system's temporary folder for one test, removed with everything in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

// Named kanu-<tag>-<random>, made only if no such folder exists yet, so tests run together never
// share one. A folder that cannot be made throws, which fails the test that asked for it.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& tag) {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 draw((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
      const std::filesystem::path candidate = base / ("kanu-" + tag + "-" + std::to_string(draw() % 1000000000));
      std::error_code error;
      // False without an error: the name is taken; draw another.
      if (std::filesystem::create_directory(candidate, error)) {
        path = candidate;
      } else if (error) {
        throw std::runtime_error("cannot make a scratch folder " + candidate.string() + ": " + error.message());
      }
    }
    if (path.empty()) throw std::runtime_error("no free scratch folder name under " + base.string());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Makes the folder the working directory until the folder is removed, when the one before comes back.
  void enter() {
    if (previous_.empty()) previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }
  // Writes `text` to `relative` in the folder, parent folders made as needed.
  void write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  std::filesystem::path path;

 private:
  std::filesystem::path previous_;
};

}  // namespace testsupport
