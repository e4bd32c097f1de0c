#pragma once
#include <optional>
#include <utility>
#include <vector>

namespace zor {

class ListExtensions {
 public:
  // Removes and returns the first element; none when the list is empty.
  template <class T>
  static std::optional<T> Pop(std::vector<T>& list) {
    if (list.empty()) return std::nullopt;
    T first = std::move(list.front());
    list.erase(list.begin());
    return first;
  }
};

}  // namespace zor
