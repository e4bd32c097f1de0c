#pragma once
// Singleton bases. MonoSingleton<T> is a behaviour that exists once and
// survives scene changes; SimpleSingleton<T> is a plain object made on first use.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/ads/util/CLog.h"

namespace zor {

template <class T>
class MonoSingleton : public engine::Behaviour {
 public:
  static T* Instance() {
    if (!_instance) {
      engine::Scene& scene = engine::Runtime::current().scene();
      T* found = scene.findComponent<T>();
      if (!found) {
        engine::SceneObject& o = scene.createObject(CLog::ShortTypeName(typeid(T).name()));
        found = &o.addComponent<T>();
      }
      _instance = found;
      found->object().markSurviveSceneChange();
    }
    return _instance.get();
  }

  void onCreate() override { OnSingletonCreate(); }

  // Derived classes may extend it; call the base first.
  virtual void OnSingletonCreate() {
    if (!_instance) {
      _instance = static_cast<T*>(this);
      object().markSurviveSceneChange();
    } else if (_instance.get() != this) {
      object().scene().destroy(object());
    }
  }

 protected:
  static engine::Ref<T> _instance;
};

template <class T>
engine::Ref<T> MonoSingleton<T>::_instance;

template <class T>
class SimpleSingleton {
 public:
  static T& Instance() {
    if (!_instance) _instance = std::make_unique<T>();
    return *_instance;
  }

 protected:
  static std::unique_ptr<T> _instance;
};

template <class T>
std::unique_ptr<T> SimpleSingleton<T>::_instance;

}  // namespace zor
