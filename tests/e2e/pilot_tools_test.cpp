// The pilot's own parts without a game: PNG output, the picture analysis, the steering model and the process runner.
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/Image.h"
#include "tests/e2e/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace e2e {
namespace {

using namespace std::chrono_literals;

// --- PNG -----------------------------------------------------------------

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Inflates a zlib stream of fixed-Huffman blocks (RFC 1950/1951), the only kind the writer makes.
std::vector<std::uint8_t> inflateFixed(const std::vector<std::uint8_t>& z) {
  std::size_t bit = 16;
  auto take = [&](int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit) {
      if (bit / 8 >= z.size()) throw std::runtime_error("stream ends early");
      v |= ((z[bit / 8] >> (bit % 8)) & 1u) << i;
    }
    return v;
  };
  auto codeBits = [&](int n, std::uint32_t start) {
    for (int i = 0; i < n; ++i) start = (start << 1) | take(1);
    return start;
  };
  static constexpr int base[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr int extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static constexpr int distBase[] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                     193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  std::vector<std::uint8_t> out;
  for (bool last = false; !last;) {
    last = take(1);
    if (take(2) != 1) throw std::runtime_error("not a fixed-Huffman block");
    for (;;) {
      std::uint32_t c = codeBits(7, 0);
      int symbol;
      if (c <= 0x17) symbol = 256 + c;
      else if ((c = codeBits(1, c)) >= 0x30 && c <= 0xBF) symbol = c - 0x30;
      else if (c >= 0xC0 && c <= 0xC7) symbol = 280 + (c - 0xC0);
      else symbol = 144 + (codeBits(1, c) - 0x190);
      if (symbol < 256) {
        out.push_back(static_cast<std::uint8_t>(symbol));
        continue;
      }
      if (symbol == 256) break;
      const int length = base[symbol - 257] + static_cast<int>(take(extra[symbol - 257]));
      const std::uint32_t d = codeBits(5, 0);
      const int distance = distBase[d] + static_cast<int>(take(d < 4 ? 0 : static_cast<int>(d / 2 - 1)));
      if (distance > static_cast<int>(out.size())) throw std::runtime_error("reference before the start");
      for (int i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }
  }
  const std::size_t end = (bit + 7) / 8;
  if (be32(z, end) != adler32(out.data(), out.size())) throw std::runtime_error("Adler-32 mismatch");
  return out;
}

// Reads back what encodePng wrote: every chunk's CRC, the header, the Sub filter undone.
Image decodePng(const std::vector<std::uint8_t>& png) {
  static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
  Image image;
  std::vector<std::uint8_t> idat;
  std::vector<std::string> types;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t size = be32(png, at);
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    types.push_back(type);
    EXPECT_EQ(be32(png, at + 8 + size), crc32(&png[at + 4], size + 4)) << type;
    if (type == "IHDR") {
      image.width = static_cast<int>(be32(png, at + 8));
      image.height = static_cast<int>(be32(png, at + 12));
      EXPECT_EQ(std::vector<std::uint8_t>(png.begin() + at + 16, png.begin() + at + 21),
                (std::vector<std::uint8_t>{8, 2, 0, 0, 0}));
    }
    if (type == "IDAT") idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + size);
    at += 12 + size;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  const std::vector<std::uint8_t> raw = inflateFixed(idat);
  const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
  EXPECT_EQ(raw.size(), (stride + 1) * image.height);
  image.rgb.resize(stride * image.height);
  for (int y = 0; y < image.height; ++y) {
    EXPECT_EQ(raw[y * (stride + 1)], 1) << "row " << y << " is not Sub-filtered";
    for (std::size_t i = 0; i < stride; ++i)
      image.rgb[y * stride + i] =
          static_cast<std::uint8_t>(raw[y * (stride + 1) + 1 + i] + (i >= 3 ? image.rgb[y * stride + i - 3] : 0));
  }
  return image;
}

TEST(Png, ChecksumsMatchTheirStandardCheckValues) {
  const std::string digits = "123456789";
  EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0xCBF43926u);
  const std::string word = "Wikipedia";
  EXPECT_EQ(adler32(reinterpret_cast<const std::uint8_t*>(word.data()), word.size()), 0x11E60398u);
  EXPECT_EQ(adler32(nullptr, 0), 1u);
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
    const std::vector<std::uint8_t> png = encodePng(image);
    const Image back = decodePng(png);
    EXPECT_EQ(back.width, c.width) << c.name;
    EXPECT_EQ(back.height, c.height) << c.name;
    EXPECT_TRUE(back.rgb == image.rgb) << c.name;
  }
}

// --- Picture analysis and steering ---------------------------------------

TEST(Steering, CursorGivesTheGamesTargetVelocity) {
  struct Case {
    Vec cursor, velocity;
  };
  const Case cases[] = {
      {{683, 384}, {0, 0}},           // centre
      {{759, 384}, {0, 0}},           // 76 pixels: inside the dead zone
      {{760, 384}, {-0.752, 0}},      // 77 pixels right: just outside
      {{683, 307}, {0, 0.752}},       // 77 pixels up
      {{683, 0}, {0, 3.75}},          // half the window height up: top speed
      {{0, 0}, {3.2688, 1.8378}},     // top-left corner: saturated
      {{-500, 384}, {3.75, 0}},       // outside the window still steers
  };
  for (const Case& c : cases) {
    const Vec v = velocityFor(c.cursor);
    EXPECT_NEAR(v.x, c.velocity.x, 1e-3) << c.cursor.x << "," << c.cursor.y;
    EXPECT_NEAR(v.y, c.velocity.y, 1e-3) << c.cursor.x << "," << c.cursor.y;
  }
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
      // Same direction: no cross component.
      EXPECT_NEAR((v.x * d.y - v.y * d.x) / std::hypot(d.x, d.y), 0, 1e-9);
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
