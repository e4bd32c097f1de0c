/*
 * Draws random indexes in two ways. SequenceRandom keeps the undrawn numbers in a list and erases
 * each one as it is popped, until Reset refills the list. The weighted classes turn their weights
 * into running sums; Random draws up to the last sum and IndexFor finds the first sum above the
 * draw.
 */
#include "game/ads/util/RandomUtil.h"

#include <stdexcept>
#include <string>

#include "engine/core/Runtime.h"
#include "game/ads/util/CLog.h"

namespace zor {

namespace {
engine::Random& random() {
  return engine::Runtime::current().random();
}

std::string floatText(float f) {
  // std::to_string writes six decimals, so 2.5 arrives as "2.500000" and is trimmed to "2.5",
  // while 3 ends as "3".
  std::string s = std::to_string(f);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}
}  // namespace

SequenceRandom::SequenceRandom(int count_) : count(count_) {
  Reset(0);
}

void SequenceRandom::Reset(int newCount) {
  // Zero or a negative number keeps the old count, so Reset(0) simply refills.
  if (newCount > 0) count = newCount;
  indexes.clear();
  for (int i = 0; i < count; ++i) indexes.push_back(i);
}

int SequenceRandom::RandomPop() {
  if (!IsReady()) {
    CLog::Err("Popped all items");
    return -1;
  }
  int position = random().range(0, static_cast<int>(indexes.size()));
  int value = indexes[static_cast<size_t>(position)];
  indexes.erase(indexes.begin() + position);
  return value;
}

WeightsIntRandom::WeightsIntRandom(const std::vector<int>& weights) {
  int sum = 0;
  // Weights 1, 0, 3 give the sums 1, 1, 4: a draw of 0 picks index 0, draws 1 to 3 pick index 2,
  // and the zero weight is never picked.
  for (int w : weights) thresholds.push_back(sum += w);
}

int WeightsIntRandom::IndexFor(int r) const {
  for (size_t i = 0; i < thresholds.size(); ++i)
    if (thresholds[i] > r) return static_cast<int>(i);
  throw std::runtime_error("WeightsRandom could not found res " + std::to_string(r));
}

int WeightsIntRandom::Random() const {
  int total = thresholds.empty() ? 0 : thresholds.back();
  return IndexFor(random().range(0, total));
}

WeightsFloatRandom::WeightsFloatRandom(const std::vector<float>& weights) {
  float sum = 0;
  for (float w : weights) thresholds.push_back(sum += w);
}

int WeightsFloatRandom::IndexFor(float r) const {
  for (size_t i = 0; i < thresholds.size(); ++i)
    if (thresholds[i] > r) return static_cast<int>(i);
  throw std::runtime_error("WeightsRandom could not found res " + floatText(r));
}

int WeightsFloatRandom::Random() const {
  float total = thresholds.empty() ? 0.0f : thresholds.back();
  return IndexFor(random().range(0.0f, total));
}

}  // namespace zor
