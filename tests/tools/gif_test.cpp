// Gif: animations written frame by frame with their own palettes, read back as a viewer shows them.
#include "tools/Gif.h"
#include "tests/tools/PictureFiles.h"
#include "tools/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tools {
namespace {

TEST(Gif, FramesReadBackAsShownWithTheirDelaysOnlyTheChangesRedrawn) {
  const std::vector<Image> frames = {stripedFrame(2, 3), stripedFrame(10, 5), stripedFrame(10, 5)};
  const ScratchFile file;
  ASSERT_TRUE(writeGif(frames, {10, 20, 150}, file.path));
  const ReadGif back = readGif(file.path);
  EXPECT_EQ(back.width, 40);
  EXPECT_EQ(back.height, 30);
  EXPECT_TRUE(back.loopsForEver);
  EXPECT_EQ(back.centiseconds, (std::vector<int>{10, 20, 150}));
  ASSERT_EQ(back.frames.size(), 3u);
  // Colours go through 5 bits a channel on their way to the palette.
  for (std::size_t f = 0; f < 3; ++f) EXPECT_LE(largestDifference(back.frames[f], frames[f]), 8) << "frame " << f;
  // The first frame whole, the second only where the block left and arrived, the third a pixel that changes nothing.
  EXPECT_EQ(back.areas, (std::vector<std::array<int, 4>>{{0, 0, 40, 30}, {2, 3, 14, 6}, {0, 0, 1, 1}}));
  // Readable by others as any new file is, not by its owner only.
  const std::string plain = file.folder + "/plain";
  std::ofstream(plain) << "x";
  EXPECT_EQ(std::filesystem::status(file.path).permissions(), std::filesystem::status(plain).permissions());
}

// The trail's cyan, the sparks' gold and their orange rim, 3 x 3 pixels each at (x, y).
struct Spot {
  const char* name;
  int x, y;
  std::uint8_t rgb[3];
};
constexpr Spot kSpots[] = {
    {"cyan", 20, 30, {64, 204, 255}}, {"gold", 90, 60, {232, 196, 24}}, {"orange", 130, 100, {255, 115, 25}}};

// The sheet as the game draws it, shrunk: black, and lines every fourth pixel in
// hundreds of shades of green, and the spots moved by (dx, dy).
Image spotsOnSheet(int dx, int dy) {
  Image frame{160, 120, std::vector<std::uint8_t>(160 * 120 * 3, 0)};
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x)
      if (x % 4 == 0 || y % 4 == 0) {
        std::uint8_t* p = frame.at(x, y);
        p[1] = static_cast<std::uint8_t>(60 + (x * 7 + y * 3) % 180);
        p[0] = static_cast<std::uint8_t>(p[1] / 8), p[2] = static_cast<std::uint8_t>((x + y) % 24);
      }
  for (const Spot& spot : kSpots)
    for (int y = spot.y + dy; y < spot.y + dy + 3; ++y)
      for (int x = spot.x + dx; x < spot.x + dx + 3; ++x) std::copy(spot.rgb, spot.rgb + 3, frame.at(x, y));
  return frame;
}

TEST(Gif, EachFramesPaletteKeepsTheTrailsCyanAndTheSwarmsGold) {
  // The second frame moves the spots: its palette is made for what it redraws.
  const Image frames[] = {spotsOnSheet(0, 0), spotsOnSheet(3, 5)};
  const ScratchFile file;
  ASSERT_TRUE(writeGif({frames[0], frames[1]}, {5, 5}, file.path));
  const ReadGif back = readGif(file.path);
  ASSERT_EQ(back.frames.size(), 2u);
  // Within 6 of each channel: a colour of their own in the palette, not merged with their dim surroundings.
  for (const Spot& spot : kSpots)
    for (int f = 0; f < 2; ++f) {
      const std::uint8_t* p = back.frames[f].at(spot.x + 1 + 3 * f, spot.y + 1 + 5 * f);
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(p[c], spot.rgb[c], 6) << spot.name << " in frame " << f << ", channel " << c;
    }
  // The lines stay near too, hundreds of shades in a palette of a few dozen.
  for (int f = 0; f < 2; ++f) EXPECT_LE(largestDifference(back.frames[f], frames[f]), 16) << "frame " << f;
}

TEST(Gif, ChangesWithinTheKeptDifferenceAreLeftAsShown) {
  struct Case {
    const char* name;
    int change;
    std::array<int, 4> area;
  };
  // One pixel of the second frame changed by `change` in its green: redrawn only beyond kGifKept.
  const Case cases[] = {{"unchanged", 0, {0, 0, 1, 1}},
                        {"just within", kGifKept, {0, 0, 1, 1}},
                        {"just beyond", kGifKept + 1, {7, 9, 1, 1}},
                        {"far beyond", 100, {7, 9, 1, 1}}};
  for (const Case& c : cases) {
    const Image first = stripedFrame(2, 3);
    Image second = first;
    second.at(7, 9)[1] = static_cast<std::uint8_t>(second.at(7, 9)[1] + c.change);
    const ScratchFile file;
    ASSERT_TRUE(writeGif({first, second}, {10, 10}, file.path)) << c.name;
    const ReadGif back = readGif(file.path);
    ASSERT_EQ(back.areas.size(), 2u) << c.name;
    EXPECT_EQ(back.areas[1], c.area) << c.name;
    EXPECT_LE(largestDifference(back.frames[1], second), kGifKept) << c.name;
  }
}

TEST(Gif, FramesThatDoNotFitTogetherAreRefused) {
  const ScratchFile file;
  const Image frame = stripedFrame(0, 0);
  EXPECT_FALSE(writeGif({}, {}, file.path));
  EXPECT_FALSE(writeGif({frame, frame}, {10}, file.path));
  EXPECT_FALSE(writeGif({frame, shrink(frame, 2)}, {10, 10}, file.path));
  EXPECT_FALSE(writeGif({frame}, {10}, file.folder + "/no-such-folder/film.gif"));
}

}  // namespace
}  // namespace tools
