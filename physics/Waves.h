// The wave shapes: fields over the ground plane that push the sheet, and WaveFunction, their type-erased holder.
#pragma once

#include <glm/vec2.hpp>

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>

namespace Physics {

// Shape tags: empty types that only select the formula of a CircularWave.
struct Single {};
struct Sinus {};

// A radial wave spreading from `center`. For Single, `radius` is the ring's
// radius; for Sinus it is a phase in radians added to the distance.
// The result is a rate in lattice units per second.
template <class Shape>
struct CircularWave {
  glm::vec2 center;
  float radius;

  glm::vec2 operator()(glm::vec2 p) const;
};

template <>
glm::vec2 CircularWave<Single>::operator()(glm::vec2 p) const;
template <>
glm::vec2 CircularWave<Sinus>::operator()(glm::vec2 p) const;

// Two waves added together, componentwise in single precision.
template <class A, class B>
struct WavePack {
  A first;
  B second;

  glm::vec2 operator()(glm::vec2 p) const { return first(p) + second(p); }
};

// The three waves the levels raise.
using Ring = CircularWave<Single>;
using Swell = CircularWave<Sinus>;
using RingPair = WavePack<Ring, Ring>;

}  // namespace Physics

// A copyable callable from vec2 to vec2 holding its own copy of one wave.
// Unlike std::function it keeps every wave inline, so building one per frame
// never touches the heap. Calling an empty one throws std::bad_function_call.
class WaveFunction {
 public:
  WaveFunction() = default;

  template <class Wave>
    requires(!std::is_same_v<std::remove_cvref_t<Wave>, WaveFunction>)
  WaveFunction(const Wave& wave) : call_(&invoke<Wave>) {
    static_assert(
        std::is_trivially_copyable_v<Wave> && sizeof(Wave) <= kCapacity && alignof(Wave) <= alignof(std::max_align_t),
        "a wave is a small plain value");
    ::new (static_cast<void*>(storage_)) Wave(wave);
  }

  glm::vec2 operator()(glm::vec2 p) const {
    if (call_ == nullptr) throw std::bad_function_call();
    return call_(storage_, p);
  }

  explicit operator bool() const { return call_ != nullptr; }

  // The held wave if it is a Wave, else nullptr (also when empty).
  template <class Wave>
  const Wave* target() const {
    if (call_ != &invoke<Wave>) return nullptr;
    return std::launder(reinterpret_cast<const Wave*>(storage_));
  }

 private:
  // Room for the largest wave, a pack of two rings (six floats).
  static constexpr std::size_t kCapacity = 32;

  template <class Wave>
  static glm::vec2 invoke(const unsigned char* storage, glm::vec2 p) {
    return (*std::launder(reinterpret_cast<const Wave*>(storage)))(p);
  }

  alignas(std::max_align_t) unsigned char storage_[kCapacity] = {};
  glm::vec2 (*call_)(const unsigned char*, glm::vec2) = nullptr;
};
