// What the pilot reads from a screenshot and how it turns a wish into a cursor position: pure functions, no X.
#pragma once

#include "actors/InputController.h"
#include "tools/Image.h"

namespace tools {

// The camera looks down on the player, kept at the window's centre, from 10
// units up with a 90-degree vertical view: 10 units span 384 pixels.
inline constexpr double kPixelsPerUnit = 38.4;
// The speed the cursor asks for at half a window height from the centre and beyond.
inline constexpr double kTopSpeed = InputController::kSaturation * InputController::kSpeed;

// Ground-plane offsets (x, y) in lattice units, or window pixels (x right, y down).
struct Vec {
  double x = 0;
  double y = 0;
};

// Ground offset from the player to screen pixel `p`: world +x points left on the screen, +y up.
Vec groundOffset(Vec p);

// The target velocity the game derives from cursor pixel `cursor`, by the game's own rule.
Vec velocityFor(Vec cursor);
// The cursor pixel that asks for `speed` (at most the top speed) along ground direction `direction`.
Vec cursorFor(Vec direction, double speed);

// A spark: golden or orange, far more red than blue; the green sheet has
// no red and the trail particles are cyan-white, bluer than red.
bool isSpark(const std::uint8_t* rgb);

// A trail particle: cyan to white, or grey where a fast frame rate piles its
// sprites up (over a black window, without the sheet, from about (80, 86, 88)
// to (135, 140, 142), the darker the faster); never redder than blue, not black.
bool isTrail(const std::uint8_t* rgb);
// A pixel of the green sheet.
bool isSheet(const std::uint8_t* rgb);

// How many pixels of `image` pass `test`.
int countPixels(const Image& image, bool (*test)(const std::uint8_t*));
// Pixel rows that are sheet from edge to edge (at least 90 % of their pixels):
// a sheet at rest shows dozens, one that the waves have bent shows none.
int straightRows(const Image& image);

struct Swarm {
  bool seen = false;
  // Centroid in window pixels.
  Vec centre;
};

// The centre of the spark swarm: seeded at the densest 5 x 5 block of coarse
// cells, then moved by four mean-shift steps to the centroid of the spark
// pixels within a swarm's reach, so a few stray sparks do not pull it away.
// Seen when at least 60 spark pixels lie within that reach: a spark
// shows some 20 when filled, 2 or 3 as an outline (key 1), and none flies
// further than the swarm's edge.
Swarm findSwarm(const Image& image);

}  // namespace tools
