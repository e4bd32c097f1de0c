#pragma once
// Random choices: drawing without replacement, and by weights. Draws come
// from the current runtime's random source.
#include <cstdint>
#include <vector>

namespace zor {

// Draws each of 0 .. count-1 once, in random order.
class SequenceRandom {
 public:
  explicit SequenceRandom(int count);
  // A positive count replaces the old one; the sequence is refilled.
  void Reset(int newCount);
  bool IsReady() const { return !indexes.empty(); }
  // Logs "Popped all items" and returns -1 when exhausted.
  int RandomPop();

  std::vector<int> indexes;
  int count = 0;
};

// Picks index i with probability weight i / total.
class WeightsIntRandom {
 public:
  explicit WeightsIntRandom(const std::vector<int>& weights);
  // Throws std::runtime_error "WeightsRandom could not found res " + the draw
  // when nothing can be chosen (all weights 0).
  int Random() const;
  // The draw, 0 <= r < total, given from outside (tests).
  int IndexFor(int r) const;
  const std::vector<int>& Thresholds() const { return thresholds; }

 private:
  std::vector<int> thresholds;
};

class WeightsFloatRandom {
 public:
  explicit WeightsFloatRandom(const std::vector<float>& weights);
  int Random() const;
  int IndexFor(float r) const;
  const std::vector<float>& Thresholds() const { return thresholds; }

  std::vector<float> thresholds;
};

}  // namespace zor
