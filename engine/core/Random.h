#pragma once
// Seedable random source.
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eedULL) : engine_(seed) {}
  void seed(uint64_t seed) { engine_.seed(seed); }
  // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  float range(float minInclusive, float maxInclusive);
  // Float in [0, 1].
  float value() { return range(0.0f, 1.0f); }
  std::mt19937_64& generator() { return engine_; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
