// MotionHeap: the in-place min-heap on distSq that finds the sheet's points nearest to the player.
#pragma once

#include <cstddef>
#include <span>

// Scratch record for the nearest-point search; slot i holds point i only
// between the writes of measureDistances/settle and the heap build.
struct PointMotion {
  float dx;
  float dy;
  float distSq;
};

// The classic array heap, smallest distSq at the root:
//
//                 [0]                 slot h has children 2h + 1 and 2h + 2,
//            /          \             and parent (h - 1) / 2
//         [1]            [2]
//        /   \          /   \         an even length leaves the last inner
//      [3]   [4]      [5]   [6]       slot (here 5) a single child
//      / \   / \      /
//    [7] [8][9][10] [11]
//
// Ties on distSq are everywhere on a regular lattice, so the sift order below
// decides which of several equally near points carries the player; keep it.
namespace motion_heap {

// Places `value` into the hole at `hole` of the heap range [0, length): the
// hole first sinks to the bottom, always into the nearer child and into the
// right one on a tie; then `value` climbs back towards `hole` past parents
// that are strictly farther.
inline void sift(std::span<PointMotion> records, std::size_t hole, std::size_t length, PointMotion value) {
  const std::size_t top = hole;
  while (2 * hole + 2 < length) {
    std::size_t child = 2 * hole + 2;
    if (records[child].distSq > records[child - 1].distSq) --child;
    records[hole] = records[child];
    hole = child;
  }
  // Only the last inner slot of an even range has a single child.
  if (2 * hole + 2 == length) {
    records[hole] = records[2 * hole + 1];
    hole = 2 * hole + 1;
  }
  while (hole > top) {
    const std::size_t parent = (hole - 1) / 2;
    if (!(records[parent].distSq > value.distSq)) break;
    records[hole] = records[parent];
    hole = parent;
  }
  records[hole] = value;
}

// Turns the whole span into a heap, sifting each inner slot in from the last one back to the root.
inline void build(std::span<PointMotion> records) {
  const std::size_t length = records.size();
  if (length < 2) return;
  for (std::size_t slot = (length - 2) / 2 + 1; slot-- > 0;) sift(records, slot, length, records[slot]);
}

// Moves the root of the heap range [0, length) to slot length - 1 and restores
// the heap over [0, length - 1). A range of fewer than two records is left as it is.
inline void pop(std::span<PointMotion> records, std::size_t length) {
  if (length < 2) return;
  const PointMotion last = records[length - 1];
  records[length - 1] = records[0];
  sift(records, 0, length - 1, last);
}

}  // namespace motion_heap
