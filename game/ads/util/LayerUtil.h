/*
 * Tests and sets single bits of a 32-bit layer mask, and holds a layer index behind a
 * range-checking setter.
 */
#pragma once
#include <cstdint>

namespace zor {

class LayerMaskUtil {
 public:
  static bool ContainLayer(int32_t mask, int layer) {
    // Only the low five bits of layer count, so 33 acts as 1.
    return (static_cast<uint32_t>(mask) >> (static_cast<uint32_t>(layer) & 31u) & 1u) != 0;
  }
  static int32_t AddLayer(int32_t mask, int layer) {
    return static_cast<int32_t>(static_cast<uint32_t>(mask) |
                                (1u << (static_cast<uint32_t>(layer) & 31u)));
  }
};

// One layer index, 1 .. 31; other values are refused.
class SingleLayer {
 public:
  int LayerIndex() const { return layerIndex; }
  void LayerIndex(int index) {
    // A refused index leaves the old one in place, so From(40) yields 0.
    if (index >= 1 && index <= 31) layerIndex = index;
  }
  static SingleLayer From(int index) {
    SingleLayer layer;
    layer.LayerIndex(index);
    return layer;
  }

  int layerIndex = 0;
};

}  // namespace zor
