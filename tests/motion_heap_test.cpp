// MotionHeap: the sift order on small hand-traced arrays, where ties decide which record comes out first.
#include "physics/MotionHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Records tagged by dx = their starting slot, so a layout reads as a list of tags.
std::vector<PointMotion> tagged(const std::vector<float>& keys) {
  std::vector<PointMotion> records;
  for (std::size_t i = 0; i < keys.size(); ++i) records.push_back({static_cast<float>(i), 0.0f, keys[i]});
  return records;
}

std::vector<int> tags(const std::vector<PointMotion>& records) {
  std::vector<int> out;
  for (const PointMotion& r : records) out.push_back(static_cast<int>(r.dx));
  return out;
}

struct BuildCase {
  const char* what;
  std::vector<float> keys;
  std::vector<int> layout;
};

// Traced by hand from the sift rules.
TEST(MotionHeap, BuildFollowsTheSiftOrder) {
  const BuildCase cases[] = {
      // The hole sinks to slot 1 whatever the value; the value climbs back only
      // past a strictly farther parent.
      {"value climbs back past a farther parent", {0, 1, 2}, {0, 1, 2}},
      {"an equal parent stops the climb", {1, 1, 2}, {1, 0, 2}},
      // Two equal children: the hole goes right.
      {"tie goes to the right child", {2, 1, 1}, {2, 1, 0}},
      // Slot 2 has only child 5 and swaps with it although both are 2; slot 1
      // takes its right child 4 on the tie; the root then takes 4 up and, on
      // the tie between 3 and 1, the right one (1).
      {"even length, single last child", {3, 1, 2, 1, 1, 2}, {4, 1, 5, 3, 0, 2}},
      {"one record", {7}, {0}},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PointMotion> records = tagged(c.keys);
    motion_heap::build(records);
    EXPECT_EQ(tags(records), c.layout);
  }
}

TEST(MotionHeap, PopsTheNearestFirstAndBreaksTiesByTheSiftOrder) {
  std::vector<PointMotion> records = tagged({3, 1, 2, 1, 1, 2});
  motion_heap::build(records);
  std::vector<int> order;
  for (std::size_t length = records.size(); length >= 2; --length) {
    order.push_back(static_cast<int>(records[0].dx));
    motion_heap::pop(records, length);
  }
  // Traced by hand: the three records at 1 leave as 4, 1, 3, then the 2s as 5, 2.
  EXPECT_EQ(order, (std::vector<int>{4, 1, 3, 5, 2}));
  // Each pop parks its root at the end of the shrinking range.
  EXPECT_EQ(tags(records), (std::vector<int>{0, 2, 5, 3, 1, 4}));

  // A range of one is left alone.
  motion_heap::pop(records, 1);
  EXPECT_EQ(tags(records), (std::vector<int>{0, 2, 5, 3, 1, 4}));
}

// libstdc++'s heap with a "farther than" comparison sifts by the same rules,
// ties included, so it checks the layouts on arrays too long to trace by hand.
TEST(MotionHeap, MatchesLibstdcxxHeapOnTieHeavyArrays) {
  const auto farther = [](const PointMotion& a, const PointMotion& b) { return a.distSq > b.distSq; };
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> key(0, 3);
  for (std::size_t size : {2u, 3u, 7u, 8u, 31u, 64u, 1000u, 65536u}) {
    SCOPED_TRACE(size);
    std::vector<float> keys(size);
    for (float& k : keys) k = static_cast<float>(key(random));
    std::vector<PointMotion> ours = tagged(keys);
    std::vector<PointMotion> theirs = ours;
    motion_heap::build(ours);
    std::make_heap(theirs.begin(), theirs.end(), farther);
    ASSERT_EQ(tags(ours), tags(theirs));
    for (std::size_t length = size; length >= 2 && length + 8 > size; --length) {
      motion_heap::pop(ours, length);
      std::pop_heap(theirs.begin(), theirs.begin() + static_cast<std::ptrdiff_t>(length), farther);
      ASSERT_EQ(tags(ours), tags(theirs)) << "after popping down to " << length - 1;
    }
  }
}

}  // namespace
