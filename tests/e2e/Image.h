// An RGB picture of a window and a PNG writer for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// Pixels row by row from the top-left, three bytes (red, green, blue) each.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  std::uint8_t* at(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// The checksums of PNG chunks (CRC-32, continuing from `crc`) and of zlib streams (Adler-32).
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t adler32(const std::uint8_t* data, std::size_t size);

// The PNG file's bytes: 8-bit RGB, no interlace, each row Sub-filtered, the
// zlib stream made of fixed-Huffman deflate blocks with runs as back-references.
std::vector<std::uint8_t> encodePng(const Image& image);
// Writes encodePng(image) to `path`; false when the file cannot be written.
bool writePng(const Image& image, const std::string& path);

}  // namespace e2e
