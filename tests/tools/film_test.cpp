// Film: the ring of the last seconds of play and the GIF it makes.
#include "tools/Film.h"
#include "tests/tools/PictureFiles.h"
#include "tools/Gif.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tools {
namespace {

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
    const ScratchFile file;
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

}  // namespace
}  // namespace tools
