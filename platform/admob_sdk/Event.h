#pragma once
// A multicast event of the simulated SDK. Handlers may subscribe, unsubscribe
// or destroy the object that owns the event while it is being raised.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform::admob {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = uint64_t;

  Token subscribe(Handler handler) {
    Token t = next_++;
    handlers_.push_back({t, std::move(handler)});
    return t;
  }
  void unsubscribe(Token token) {
    for (size_t i = 0; i < handlers_.size(); ++i)
      if (handlers_[i].first == token) {
        handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  void clear() { handlers_.clear(); }
  size_t size() const { return handlers_.size(); }

  // Calls a copy of the handler list: the owner may be gone after any call,
  // so nothing of `this` is touched once the first handler has run.
  void raise(Args... args) const {
    auto handlers = handlers_;
    for (auto& h : handlers)
      if (h.second) h.second(args...);
  }

 private:
  std::vector<std::pair<Token, Handler>> handlers_;
  Token next_ = 1;
};

}  // namespace platform::admob
