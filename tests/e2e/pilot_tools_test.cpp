// The pilot's own parts without a game: PNG files, the picture analysis, the steering model and the process runner.
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/Image.h"
#include "tests/e2e/Vision.h"
#include "tests/support/SteeringCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>

namespace e2e {
namespace {

using namespace std::chrono_literals;

// --- PNG -----------------------------------------------------------------

// A file name in a fresh temporary directory, removed with it.
class TempFile {
 public:
  TempFile() {
    char pattern[] = "/tmp/kanu-png-XXXXXX";
    folder = mkdtemp(pattern);
    path = folder + "/picture.png";
  }
  ~TempFile() { std::filesystem::remove_all(folder); }
  std::string folder, path;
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
  const Vec back = screenPixel(groundOffset({100, 700}));
  EXPECT_NEAR(back.x, 100, 1e-9);
  EXPECT_NEAR(back.y, 700, 1e-9);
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
  EXPECT_GE(lines[0].time, p.startTime());
  EXPECT_EQ(p.errors(), "oops\n");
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
