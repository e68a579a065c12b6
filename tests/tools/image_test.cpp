// Image: PNG files written and read back, and pictures made smaller.
#include "tools/Image.h"
#include "tests/tools/PictureFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace tools {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Png, PicturesReadBackExactly) {
  struct Case {
    const char* name;
    int width, height;
  };
  for (const Case& c : {Case{"one pixel", 1, 1}, Case{"screen", 1366, 768}, Case{"odd", 7, 300}}) {
    Image image{c.width, c.height, {}};
    image.rgb.resize(static_cast<std::size_t>(c.width) * c.height * 3);
    // Dark runs longer than one back-reference can cover, stripes, and noise that repeats nothing.
    std::uint32_t noise = 12345;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        std::uint8_t* p = image.at(x, y);
        noise = noise * 1103515245u + 12345u;
        if (y % 3 == 0)
          p[0] = p[1] = p[2] = 0;
        else if (y % 3 == 1)
          p[0] = 0, p[1] = static_cast<std::uint8_t>(x % 20 < 3 ? 128 : 0), p[2] = 0;
        else
          p[0] = static_cast<std::uint8_t>(noise >> 24), p[1] = static_cast<std::uint8_t>(noise >> 16),
          p[2] = static_cast<std::uint8_t>(x + y);
      }
    const ScratchFile file;
    ASSERT_TRUE(writePng(image, file.path)) << c.name;
    // The signature, then the header: its size, name, width, height, bit depth 8 and colour type 2 (RGB).
    const std::vector<std::uint8_t> bytes = bytesOf(file.path);
    ASSERT_GE(bytes.size(), 26u) << c.name;
    const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + 16);
    EXPECT_EQ(head,
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}))
        << c.name;
    EXPECT_EQ((bytes[16] << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19]), c.width) << c.name;
    EXPECT_EQ((bytes[20] << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23]), c.height) << c.name;
    EXPECT_EQ(bytes[24], 8) << c.name;
    EXPECT_EQ(bytes[25], 2) << c.name;
    const std::optional<Image> back = readPng(file.path);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(back->width, c.width) << c.name;
    EXPECT_EQ(back->height, c.height) << c.name;
    EXPECT_TRUE(back->rgb == image.rgb) << c.name;
  }
}

TEST(Png, WhatCannotBeWrittenOrReadIsRefused) {
  const ScratchFile file;
  const Image pixel{1, 1, {1, 2, 3}};
  EXPECT_FALSE(writePng(pixel, file.folder + "/no-such-folder/picture.png"));
  EXPECT_FALSE(writePng(Image{}, file.path));
  EXPECT_FALSE(writePng(Image{2, 1, {1, 2, 3}}, file.path)) << "fewer bytes than pixels";
  EXPECT_FALSE(readPng(file.folder + "/missing.png"));
  std::ofstream(file.path, std::ios::binary) << "not a picture";
  EXPECT_FALSE(readPng(file.path));
  // A file cut short after its header is refused rather than read as a partial picture.
  ASSERT_TRUE(writePng(Image{64, 64, std::vector<std::uint8_t>(64 * 64 * 3, 200)}, file.path));
  const std::vector<std::uint8_t> whole = bytesOf(file.path);
  std::ofstream(file.path, std::ios::binary).write(reinterpret_cast<const char*>(whole.data()), 40);
  EXPECT_FALSE(readPng(file.path));
}

TEST(Shrink, EachPixelIsTheRoundedMeanOfItsBlock) {
  Image image{5, 3, std::vector<std::uint8_t>(5 * 3 * 3, 0)};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) image.at(x, y)[0] = static_cast<std::uint8_t>(10 * x + y), image.at(x, y)[2] = 255;
  const Image small = shrink(image, 2);
  EXPECT_EQ(small.width, 2);
  EXPECT_EQ(small.height, 1);
  // (0 + 10 + 1 + 11) / 4 = 5.5 and (20 + 30 + 21 + 31) / 4 = 25.5, rounded up; the fifth column and third row are dropped.
  EXPECT_EQ(small.rgb, (std::vector<std::uint8_t>{6, 0, 255, 26, 0, 255}));
  // A third as large: (0 + 10 + 20) * 3 + (0 + 1 + 2) * 3 = 99 over nine pixels.
  EXPECT_EQ(shrink(image, 3).rgb, (std::vector<std::uint8_t>{11, 0, 255}));
  // The same from the 32-bit blue, green, red, pad pixels of an X server, rows padded to 24 bytes.
  std::vector<std::uint8_t> bgrx(24 * 3, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      for (int c = 0; c < 3; ++c) bgrx[y * 24 + x * 4 + (2 - c)] = image.at(x, y)[c];
  Image fromRows;
  shrinkRows({bgrx.data(), 5, 3, 24, 4, 2, 1, 0}, 2, fromRows);
  EXPECT_EQ(fromRows.width, 2);
  EXPECT_EQ(fromRows.height, 1);
  EXPECT_EQ(fromRows.rgb, small.rgb);
  // Into an image of another size, then again into the same one, which keeps its pixels' storage.
  Image into{7, 7, std::vector<std::uint8_t>(7 * 7 * 3, 9)};
  shrinkInto(image, 2, into);
  EXPECT_EQ(into.width, 2);
  EXPECT_EQ(into.height, 1);
  EXPECT_EQ(into.rgb, small.rgb);
  const std::uint8_t* storage = into.rgb.data();
  shrinkInto(image, 2, into);
  EXPECT_EQ(into.rgb.data(), storage);
  EXPECT_EQ(into.rgb, small.rgb);
}

}  // namespace
}  // namespace tools
