#pragma once
// Base of everything a scene holds (objects, transforms, components) and the
// weak handle that refers to it. A handle reads as empty once its target is
// destroyed, so stale references are detected instead of followed.
#include <memory>
#include <string>

namespace engine {

class Object {
 public:
  Object() : alive_(std::make_shared<char>(0)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  std::weak_ptr<char> aliveToken() const { return alive_; }
  // Ends every handle to this object now; used when it is destroyed.
  void invalidateHandles() { alive_.reset(); }
  bool handlesValid() const { return alive_ != nullptr; }

 private:
  std::shared_ptr<char> alive_;
};

// Type-erased part of Ref<T>, used by the data loader to assign any handle.
class RefBase {
 public:
  void resetObject(Object* o) {
    if (o) {
      ptr_ = o;
      token_ = o->aliveToken();
    } else {
      ptr_ = nullptr;
      token_.reset();
    }
  }
  Object* object() const { return token_.expired() ? nullptr : ptr_; }
  explicit operator bool() const { return object() != nullptr; }

 protected:
  Object* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { resetObject(p); }
  Ref& operator=(T* p) {
    resetObject(p);
    return *this;
  }
  T* get() const { return static_cast<T*>(object()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { resetObject(nullptr); }
};

}  // namespace engine
