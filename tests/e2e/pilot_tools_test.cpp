// The pilot's own parts without a game: PNG and GIF files, the film and its camera, the picture analysis, the steering model and the process runner.
#include "tests/e2e/Camera.h"
#include "tests/e2e/Film.h"
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/Gif.h"
#include "tests/e2e/Image.h"
#include "tests/e2e/Vision.h"
#include "tests/e2e/XSession.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SteeringCases.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

// Last: its macros (None, Bool, Status) would clash with names in the headers above.
#include <X11/Xlib.h>

namespace e2e {
namespace {

using namespace std::chrono_literals;

// --- PNG -----------------------------------------------------------------

// A file name in a fresh temporary directory, removed with it.
struct TempFile {
  testsupport::ScratchFolder scratch{"png"};
  const std::string folder = scratch.path.string();
  const std::string path = folder + "/picture.png";
};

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
        if (y % 3 == 0) p[0] = p[1] = p[2] = 0;
        else if (y % 3 == 1) p[0] = 0, p[1] = static_cast<std::uint8_t>(x % 20 < 3 ? 128 : 0), p[2] = 0;
        else p[0] = static_cast<std::uint8_t>(noise >> 24), p[1] = static_cast<std::uint8_t>(noise >> 16),
             p[2] = static_cast<std::uint8_t>(x + y);
      }
    const TempFile file;
    ASSERT_TRUE(writePng(image, file.path)) << c.name;
    // The signature, then the header: its size, name, width, height, bit depth 8 and colour type 2 (RGB).
    const std::vector<std::uint8_t> bytes = bytesOf(file.path);
    ASSERT_GE(bytes.size(), 26u) << c.name;
    const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + 16);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D',
                                               'R'}))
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
  const TempFile file;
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

// --- Animations ----------------------------------------------------------

struct ReadGif {
  int width = 0, height = 0;
  // The pictures a viewer shows, each frame drawn over the one before.
  std::vector<Image> frames;
  std::vector<int> centiseconds;
  // Where each frame's own pixels lie: left, top, width, height.
  std::vector<std::array<int, 4>> areas;
  bool loopsForEver = false;
};

// Reads a GIF back through giflib and composites its frames as a viewer does (no disposal, transparency).
ReadGif readGif(const std::string& path) {
  ReadGif out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    ADD_FAILURE() << "giflib cannot open " << path;
    return out;
  }
  if (DGifSlurp(gif) != GIF_OK) ADD_FAILURE() << "giflib cannot read " << path;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  Image canvas{out.width, out.height, std::vector<std::uint8_t>(static_cast<std::size_t>(out.width) * out.height * 3)};
  for (int f = 0; f < gif->ImageCount; ++f) {
    const SavedImage& frame = gif->SavedImages[f];
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, f, &control), GIF_OK);
    out.centiseconds.push_back(control.DelayTime);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    const GifImageDesc& d = frame.ImageDesc;
    out.areas.push_back({d.Left, d.Top, d.Width, d.Height});
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int index = frame.RasterBits[y * d.Width + x];
        if (index == control.TransparentColor) continue;
        std::uint8_t* p = canvas.at(d.Left + x, d.Top + y);
        p[0] = map->Colors[index].Red, p[1] = map->Colors[index].Green, p[2] = map->Colors[index].Blue;
      }
    out.frames.push_back(canvas);
    for (int e = 0; e + 1 < frame.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = frame.ExtensionBlocks[e];
      const ExtensionBlock& next = frame.ExtensionBlocks[e + 1];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" && next.ByteCount == 3)
        out.loopsForEver = next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0;
    }
  }
  DGifCloseFile(gif, &error);
  return out;
}

// The largest difference of any channel of any pixel.
int largestDifference(const Image& a, const Image& b) {
  int most = 0;
  for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) most = std::max(most, std::abs(a.rgb[i] - b.rgb[i]));
  return most;
}

// A dark frame with green stripes and an orange block at (x, y).
Image stripedFrame(int blockX, int blockY) {
  Image image{40, 30, std::vector<std::uint8_t>(40 * 30 * 3, 0)};
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      std::uint8_t* p = image.at(x, y);
      if (x % 5 == 0) p[1] = 160;
      if (x >= blockX && x < blockX + 6 && y >= blockY && y < blockY + 4) p[0] = 250, p[1] = 140, p[2] = 30;
    }
  return image;
}

TEST(Gif, FramesReadBackAsShownWithTheirDelaysOnlyTheChangesRedrawn) {
  const std::vector<Image> frames = {stripedFrame(2, 3), stripedFrame(10, 5), stripedFrame(10, 5)};
  const TempFile file;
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
constexpr Spot kSpots[] = {{"cyan", 20, 30, {64, 204, 255}}, {"gold", 90, 60, {232, 196, 24}},
                           {"orange", 130, 100, {255, 115, 25}}};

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
  const TempFile file;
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
    const TempFile file;
    ASSERT_TRUE(writeGif({first, second}, {10, 10}, file.path)) << c.name;
    const ReadGif back = readGif(file.path);
    ASSERT_EQ(back.areas.size(), 2u) << c.name;
    EXPECT_EQ(back.areas[1], c.area) << c.name;
    EXPECT_LE(largestDifference(back.frames[1], second), kGifKept) << c.name;
  }
}

TEST(Gif, FramesThatDoNotFitTogetherAreRefused) {
  const TempFile file;
  const Image frame = stripedFrame(0, 0);
  EXPECT_FALSE(writeGif({}, {}, file.path));
  EXPECT_FALSE(writeGif({frame, frame}, {10}, file.path));
  EXPECT_FALSE(writeGif({frame, shrink(frame, 2)}, {10, 10}, file.path));
  EXPECT_FALSE(writeGif({frame}, {10}, file.folder + "/no-such-folder/film.gif"));
}

TEST(Film, KeepsTheLastSecondsInItsRingShownAsLongAsTheyLasted) {
  using namespace std::chrono;
  struct Case {
    const char* name;
    int interval;            // milliseconds
    std::vector<int> taken;  // milliseconds
    std::vector<int> kept;
    std::vector<int> centiseconds;
  };
  std::vector<int> steady;
  for (int ms = 0; ms <= 480; ms += 40) steady.push_back(ms);
  // The last 300 ms of frames taken every 40 ms: 200 to 480. A ring sized for
  // 100 ms frames holds five of them; a frame taken late is shown longer.
  const Case cases[] = {
      {"at the pace", 40, steady, {200, 240, 280, 320, 360, 400, 440, 480}, {4, 4, 4, 4, 4, 4, 4, 100}},
      {"more than the ring holds", 100, steady, {320, 360, 400, 440, 480}, {4, 4, 4, 4, 100}},
      {"one late", 40, {0, 40, 80, 120, 160, 200, 330, 370}, {80, 120, 160, 200, 330, 370}, {4, 4, 4, 13, 4, 100}},
  };
  for (const Case& c : cases) {
    Film film(milliseconds(300), milliseconds(c.interval));
    const Clock::time_point t0{};
    for (int ms : c.taken) film.keep(stripedFrame(ms / 40, 0), t0 + milliseconds(ms));
    ASSERT_EQ(film.size(), c.kept.size()) << c.name;
    const TempFile file;
    ASSERT_TRUE(film.writeGif(file.path, milliseconds(1000))) << c.name;
    const ReadGif back = readGif(file.path);
    EXPECT_EQ(back.width, 40) << c.name;
    EXPECT_EQ(back.height, 30) << c.name;
    EXPECT_EQ(back.centiseconds, c.centiseconds) << c.name;
    ASSERT_EQ(back.frames.size(), c.kept.size()) << c.name;
    for (std::size_t f = 0; f < c.kept.size(); ++f)
      EXPECT_LE(largestDifference(back.frames[f], stripedFrame(c.kept[f] / 40, 0)), kGifKept)
          << c.name << ", frame " << f;
    film.clear();
    EXPECT_EQ(film.size(), 0u);
    EXPECT_FALSE(film.writeGif(file.path, milliseconds(1000)));
  }
}

// A plain window of one colour on the X server, shown until destroyed.
class ColourWindow {
 public:
  ColourWindow(int width, int height, unsigned long rgb) : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, width, height, 0, 0, rgb);
    XMapWindow(display_, window);
    XSync(display_, False);
    // Mapped by the server once it has handled the request: no window manager here to delay it.
    XWindowAttributes attributes;
    for (int i = 0; i < 100 && XGetWindowAttributes(display_, window, &attributes) && attributes.map_state != IsViewable;
         ++i)
      std::this_thread::sleep_for(10ms);
  }
  ~ColourWindow() {
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window);
    XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }
  Window window = 0;

 private:
  Display* display_;
};

TEST(Camera, FilmsTheWindowAtHalfItsSizeThroughSharedMemoryUntilStopped) {
  // A 24-bit TrueColor visual, as Xvfb's default screen has: 0xRRGGBB is the pixel.
  const ColourWindow shown(200, 100, 0x40CCFF);
  ASSERT_TRUE(shown.ok()) << "needs an X display (DISPLAY)";
  XSession x;
  Image grabbed;
  ASSERT_TRUE(x.grab(shown.window, grabbed));
  EXPECT_EQ(grabbed.width, 200);
  EXPECT_EQ(grabbed.height, 100);
  EXPECT_EQ(std::vector<std::uint8_t>(grabbed.at(150, 70), grabbed.at(150, 70) + 3),
            (std::vector<std::uint8_t>{0x40, 0xCC, 0xFF}));
  // Grabbed again into the same storage, as the camera does every frame.
  const std::uint8_t* storage = grabbed.rgb.data();
  ASSERT_TRUE(x.grab(shown.window, grabbed));
  EXPECT_EQ(grabbed.rgb.data(), storage);
  EXPECT_TRUE(grabbed.rgb == x.screenshot(shown.window).rgb) << "shared memory and the connection see the same";
  Image half;
  ASSERT_TRUE(x.grab(shown.window, half, 2));
  EXPECT_EQ(half.width, 100);
  EXPECT_EQ(half.height, 50);
  EXPECT_TRUE(half.rgb == shrink(grabbed, 2).rgb);

  Film film(1s, 20ms);
  Camera camera(shown.window, film, 2);
  // A few frames, however slowly this machine runs today.
  for (int i = 0; i < 500 && camera.taken() < 3; ++i) std::this_thread::sleep_for(10ms);
  camera.stop();
  const int taken = camera.taken();
  ASSERT_GE(taken, 3);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(camera.taken(), taken) << "stopped";
  EXPECT_EQ(film.size(), static_cast<std::size_t>(std::min(taken, 1000 / 20 + 2)));
  const TempFile file;
  ASSERT_TRUE(film.writeGif(file.path, 500ms));
  const ReadGif back = readGif(file.path);
  EXPECT_EQ(back.width, 100);
  EXPECT_EQ(back.height, 50);
  ASSERT_FALSE(back.frames.empty());
  EXPECT_EQ(std::vector<std::uint8_t>(back.frames.back().at(60, 30), back.frames.back().at(60, 30) + 3),
            (std::vector<std::uint8_t>{0x40, 0xCC, 0xFF}));
  EXPECT_FALSE(x.grab(0x7fffffff, grabbed)) << "no such window";
  EXPECT_EQ(grabbed.width, 0);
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

// --- Picture analysis and steering ---------------------------------------

TEST(Steering, CursorGivesTheGamesTargetVelocity) {
  for (const testcases::Steering& c : testcases::kSteering) {
    const Vec v = velocityFor({c.x, c.y});
    EXPECT_NEAR(v.x, c.target.x, c.tolerance) << c.what;
    EXPECT_NEAR(v.y, c.target.y, c.tolerance) << c.what;
  }
  // Outside the window it still steers.
  const Vec outside = velocityFor({-500, 384});
  EXPECT_NEAR(outside.x, 3.75, 1e-3);
  EXPECT_NEAR(outside.y, 0, 1e-3);
}

TEST(Steering, CursorForAsksForTheDirectionAndSpeedWithinTheWindow) {
  const Vec directions[] = {{1, 0}, {0, -1}, {-10, 40}, {3, 3}, {-0.01, -0.02}};
  for (const Vec& d : directions) {
    for (double speed : {3.75, 2.0, 0.8}) {
      const Vec cursor = cursorFor(d, speed);
      EXPECT_GE(cursor.y, 0);
      EXPECT_LE(cursor.y, 768);
      const Vec v = velocityFor(cursor);
      EXPECT_NEAR(std::hypot(v.x, v.y), speed, 0.02) << d.x << "," << d.y;
      // Same direction: no cross component beyond the game's single precision.
      EXPECT_NEAR((v.x * d.y - v.y * d.x) / std::hypot(d.x, d.y), 0, 1e-6);
      EXPECT_GT(v.x * d.x + v.y * d.y, 0);
    }
  }
  // No wish, or one below the least speed outside the dead zone, still steers or stops plainly.
  EXPECT_NEAR(cursorFor({0, 0}, 3).x, 683, 1e-9);
  EXPECT_NEAR(std::hypot(velocityFor(cursorFor({1, 0}, 0.1)).x, velocityFor(cursorFor({1, 0}, 0.1)).y), 0.765, 0.01);
}

TEST(Steering, ScreenFollowsTheCameraLookingDown) {
  // One unit towards world -x lies 0.05625 of the half width right of the centre; ten units up the top edge.
  const Vec right = groundOffset({683 + 0.05625 * 683, 384});
  EXPECT_NEAR(right.x, -1, 0.002);
  EXPECT_NEAR(right.y, 0, 1e-9);
  const Vec top = groundOffset({683, 0});
  EXPECT_NEAR(top.x, 0, 1e-9);
  EXPECT_NEAR(top.y, 10, 1e-9);
}

TEST(Colours, SparksTrailAndSheetAreToldApart) {
  struct Case {
    std::uint8_t rgb[3];
    bool spark, trail, sheet;
  };
  const Case cases[] = {
      {{255, 115, 25}, true, false, false},    // orange rim
      {{232, 196, 24}, true, false, false},    // golden, over a line
      {{147, 178, 36}, true, false, true},     // faint spark over a bright line: both
      {{255, 242, 217}, false, false, false},  // warm white heart: too pale to tell
      {{169, 228, 231}, false, true, false},   // trail, white
      {{54, 122, 146}, false, true, false},    // trail rim, faint
      {{64, 204, 255}, false, true, false},    // trail, cyan
      {{0, 128, 0}, false, false, true},       // sheet line
      {{0, 0, 0}, false, false, false},        // background
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSpark(c.rgb), c.spark) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
    EXPECT_EQ(isTrail(c.rgb), c.trail) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
    EXPECT_EQ(isSheet(c.rgb), c.sheet) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
  }
}

// A synthetic frame: a dark screen with the sheet's lines and particles as round dots.
class Frame {
 public:
  Frame() : image{1366, 768, std::vector<std::uint8_t>(1366 * 768 * 3, 0)} {}

  void grid(double bend) {
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1366; ++x) {
        const double wy = y + bend * std::sin(x / 60.0), wx = x + bend * std::sin(y / 60.0);
        if (std::fmod(wy, 19.2) < 2 || std::fmod(wx, 19.2) < 2) set(x, y, 0, 128, 0);
      }
  }
  void dot(double cx, double cy, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (int y = int(cy) - 4; y <= int(cy) + 4; ++y)
      for (int x = int(cx) - 4; x <= int(cx) + 4; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 16) set(x, y, r, g, b);
  }
  // `count` sparks scattered (deterministically) within `radius` pixels of (cx, cy).
  void swarm(double cx, double cy, int count, double radius = 77) {
    std::uint32_t s = 7;
    for (int i = 0; i < count; ++i) {
      s = s * 1664525u + 1013904223u;
      const double a = (s >> 8) / double(1 << 24) * 6.2831853;
      s = s * 1664525u + 1013904223u;
      const double r = radius * std::sqrt((s >> 8) / double(1 << 24));
      dot(cx + r * std::cos(a), cy + r * std::sin(a), 255, 150, 40);
    }
  }
  void trail(double dx, double dy) {
    for (int i = 0; i < 40; ++i) dot(683 + dx * i / 40, 384 + dy * i / 40, 120, 230, 255);
  }

  Image image;

 private:
  void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    std::uint8_t* p = image.at(x, y);
    p[0] = r, p[1] = g, p[2] = b;
  }
};

// The swarm's true centre is symmetric in these scatters only up to sampling: allow a dot's width or so.
constexpr double kCentreTolerance = 12;

TEST(Swarm, FoundAtItsCentreAmongTrailSheetAndStraySparks) {
  struct Case {
    const char* name;
    double cx, cy;
    Vec trail;
  };
  const Case cases[] = {
      {"ahead, up and right", 900, 150, {-60, 120}},
      {"around the player", 700, 380, {-100, 40}},
      {"below left", 200, 650, {150, 0}},
  };
  for (const Case& c : cases) {
    Frame f;
    f.grid(0);
    f.trail(c.trail.x, c.trail.y);
    f.swarm(c.cx, c.cy, 60);
    // Two sparks that flew out of the swarm's reach.
    f.dot(c.cx > 683 ? 100 : 1200, 60, 255, 150, 40);
    f.dot(c.cx > 683 ? 130 : 1250, 700, 255, 150, 40);
    const Swarm s = findSwarm(f.image);
    EXPECT_TRUE(s.seen) << c.name;
    EXPECT_NEAR(s.centre.x, c.cx, kCentreTolerance) << c.name;
    EXPECT_NEAR(s.centre.y, c.cy, kCentreTolerance) << c.name;
  }
}

TEST(Swarm, PartlyOffScreenIsSeenOnItsSide) {
  Frame f;
  f.grid(0);
  f.swarm(1366 + 20, 300, 80);
  const Swarm s = findSwarm(f.image);
  EXPECT_TRUE(s.seen);
  EXPECT_GT(s.centre.x, 1366 - 77);
  EXPECT_NEAR(s.centre.y, 300, 25);
}

TEST(Swarm, NotSeenInTrailSheetOrAFewSparks) {
  Frame empty;
  empty.grid(6);
  empty.trail(0, 140);
  EXPECT_FALSE(findSwarm(empty.image).seen);
  Frame few = empty;
  // One spark is no swarm.
  few.dot(300, 300, 255, 150, 40);
  EXPECT_FALSE(findSwarm(few.image).seen);
}

TEST(Sheet, StraightRowsTellASheetAtRestFromABentOne) {
  Frame rest, bent;
  rest.grid(0);
  rest.trail(0, 100);
  bent.grid(8);
  EXPECT_GE(straightRows(rest.image), 60);
  EXPECT_EQ(straightRows(bent.image), 0);
}

// --- Process runner ------------------------------------------------------

TEST(Process, LinesComeTimedInOrderAndErrorsApart) {
  GameProcess p("/bin/sh", "/", {});
  // A child given no arguments reads its script from standard input.
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.writeStdin("echo one; echo oops >&2; sleep 0.3; pwd; printf tail; exit 3\n"));
  EXPECT_EQ(p.waitExit(10s), 3);
  const std::vector<Line> lines = p.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "one");
  EXPECT_EQ(lines[1].text, "/");
  EXPECT_EQ(lines[2].text, "tail");
  EXPECT_GE(lines[1].time - lines[0].time, 250ms);
  EXPECT_EQ(p.errors(), "oops\n");
}

// The Windows game under Wine ends its lines with CR LF; a CR elsewhere is the line's own.
TEST(Process, ACarriageReturnBeforeTheLineFeedIsPartOfTheLineEnd) {
  GameProcess p("/bin/sh", "/", {});
  ASSERT_TRUE(p.writeStdin("printf 'dos\\r\\nmid\\rdle\\n\\r\\n'; exit 0\n"));
  EXPECT_EQ(p.waitExit(10s), 0);
  const std::vector<Line> lines = p.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "dos");
  EXPECT_EQ(lines[1].text, "mid\rdle");
  EXPECT_EQ(lines[2].text, "");
}

TEST(Process, WaitsForWhatIsAskedAndNoLonger) {
  GameProcess p("/bin/sh", "/tmp", {"KANU_PROBE=seen"});
  ASSERT_TRUE(p.writeStdin("echo $KANU_PROBE; pwd; read x; echo got $x\n"));
  const std::optional<Line> second = p.waitForLine(1, 10s);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text, "/tmp");
  EXPECT_EQ(p.lines().front().text, "seen");
  // The child waits on its input: nothing more comes, and the waits time out.
  const Clock::time_point before = Clock::now();
  EXPECT_FALSE(p.waitForLine(2, 300ms));
  EXPECT_FALSE(p.waitForPrefix("got", 0, 100ms));
  EXPECT_GE(Clock::now() - before, 400ms);
  EXPECT_TRUE(p.running());
  EXPECT_FALSE(p.waitExit(100ms));

  ASSERT_TRUE(p.writeStdin("word\n"));
  const std::optional<Line> got = p.waitForPrefix("got", 0, 10s);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->text, "got word");
  ASSERT_TRUE(p.writeStdin("exit 0\n"));
  EXPECT_EQ(p.waitExit(10s), 0);
  EXPECT_FALSE(p.running());
}

TEST(Process, KilledMissingAndHomelessChildrenReportWhy) {
  {
    GameProcess p("/bin/sh", "/");
    ASSERT_TRUE(p.writeStdin("sleep 30\n"));
    p.kill();
    EXPECT_EQ(p.waitExit(10s), 128 + 9);
  }
  {
    GameProcess p("/nonexistent/kanu", "/");
    EXPECT_EQ(p.waitExit(10s), 127);
  }
  {
    GameProcess p("/bin/sh", "/nonexistent-directory");
    EXPECT_EQ(p.waitExit(10s), 126);
  }
}

}  // namespace
}  // namespace e2e
