// Scaling down, and PNG files through libpng: the full interface to choose the compression, the simplified one to read.
#include "tools/Image.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>

namespace tools {

namespace {

// libpng reports an error by a long jump back here, so nothing with a
// destructor may live in this frame or between it and libpng.
bool encode(png_structp png, png_infop info, std::FILE* file, const Image& image) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  // zlib's level 9: the pictures are written once and kept.
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) png_write_row(png, image.at(0, y));
  png_write_end(png, nullptr);
  return true;
}

// Sums of a row of blocks, kept per thread so that shrinking allocates nothing once it has the width.
std::vector<int>& scratch(std::size_t size) {
  thread_local std::vector<int> sums;
  sums.resize(size);
  return sums;
}

// Halving, which the pilot's camera does to every frame it films, with the pixel's size known to the compiler.
template <int kBytes>
void halve(const PixelRows& rows, Image& small) {
  constexpr std::ptrdiff_t kStep = std::ptrdiff_t{2} * kBytes;
  const int r = rows.red, g = rows.green, b = rows.blue;
  for (int y = 0; y < small.height; ++y) {
    const std::uint8_t* top = rows.data + static_cast<std::size_t>(2 * y) * rows.rowBytes;
    const std::uint8_t* bottom = top + rows.rowBytes;
    std::uint8_t* out = small.at(0, y);
    for (int x = 0; x < small.width; ++x, top += kStep, bottom += kStep, out += 3) {
      // Rounded to the nearest.
      out[0] = static_cast<std::uint8_t>((top[r] + top[kBytes + r] + bottom[r] + bottom[kBytes + r] + 2) / 4);
      out[1] = static_cast<std::uint8_t>((top[g] + top[kBytes + g] + bottom[g] + bottom[kBytes + g] + 2) / 4);
      out[2] = static_cast<std::uint8_t>((top[b] + top[kBytes + b] + bottom[b] + bottom[kBytes + b] + 2) / 4);
    }
  }
}

}  // namespace

Image shrink(const Image& image, int factor) {
  Image small;
  shrinkInto(image, factor, small);
  return small;
}

void shrinkInto(const Image& image, int factor, Image& small) {
  shrinkRows({image.rgb.data(), image.width, image.height, static_cast<std::size_t>(image.width) * 3}, factor, small);
}

void shrinkRows(const PixelRows& rows, int factor, Image& small) {
  small.width = rows.width / factor;
  small.height = rows.height / factor;
  small.rgb.resize(static_cast<std::size_t>(small.width) * small.height * 3);
  if (factor == 2 && rows.pixelBytes == 4) return halve<4>(rows, small);
  if (factor == 2 && rows.pixelBytes == 3) return halve<3>(rows, small);
  const int area = factor * factor;
  std::vector<int>& sums = scratch(static_cast<std::size_t>(small.width) * 3);
  for (int y = 0; y < small.height; ++y) {
    std::ranges::fill(sums, 0);
    for (int dy = 0; dy < factor; ++dy) {
      const std::uint8_t* in = rows.data + static_cast<std::size_t>(y * factor + dy) * rows.rowBytes;
      int* sum = sums.data();
      for (int x = 0; x < small.width; ++x, sum += 3)
        for (int dx = 0; dx < factor; ++dx, in += rows.pixelBytes)
          sum[0] += in[rows.red], sum[1] += in[rows.green], sum[2] += in[rows.blue];
    }
    std::uint8_t* out = small.at(0, y);
    // Rounded to the nearest.
    for (std::size_t i = 0; i < sums.size(); ++i) out[i] = static_cast<std::uint8_t>((sums[i] + area / 2) / area);
  }
}

bool writePng(const Image& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3)
    return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool written = info != nullptr && encode(png, info, file, image);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && written;
}

std::optional<Image> readPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  // On failure libpng frees what it took for `png` itself.
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return std::nullopt;
  png.format = PNG_FORMAT_RGB;
  Image image{static_cast<int>(png.width), static_cast<int>(png.height),
              std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png))};
  if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) return std::nullopt;
  return image;
}

}  // namespace tools
