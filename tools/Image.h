// An RGB picture of a window, its scaled-down copies, and PNG files of it through libpng.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// Pixels row by row from the top-left, three bytes (red, green, blue) each.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  std::uint8_t* at(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// `image` made `factor` times smaller: each pixel the mean of a factor x factor
// block; columns and rows left over at the right and the bottom are dropped.
Image shrink(const Image& image, int factor);
// The same into `small`, whose pixels are reused: nothing is allocated once it has the size.
void shrinkInto(const Image& image, int factor, Image& small);

// Pixels as another library lays them out: rows `rowBytes` apart, `pixelBytes`
// bytes a pixel, the red, green and blue bytes at those offsets in a pixel.
struct PixelRows {
  const std::uint8_t* data = nullptr;
  int width = 0, height = 0;
  std::size_t rowBytes = 0;
  int pixelBytes = 3;
  int red = 0, green = 1, blue = 2;
};
// `rows` made `factor` times smaller into `small` as shrinkInto does, in one pass.
void shrinkRows(const PixelRows& rows, int factor, Image& small);

// Writes `image` to `path` as an 8-bit RGB PNG at zlib's best compression;
// false when the file cannot be written or the image is empty.
bool writePng(const Image& image, const std::string& path);
// The picture in the PNG file at `path` as 8-bit RGB, whatever its own format;
// nothing when the file cannot be read or is no PNG.
std::optional<Image> readPng(const std::string& path);

}  // namespace tools
