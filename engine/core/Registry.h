#pragma once
// Registry of behaviour types, records and enums by their exact names, with
// fields the scene loader can fill and methods callable by name.
//
// Beside each class, in its .cpp:
//
//   ENGINE_REGISTER_TYPE(LevelMananger, "LevelMananger") {
//     type.field("MoneyText", &LevelMananger::MoneyText)
//         .fieldElement("Level1Time", &LevelMananger::LevelTime, 0)
//         .method("TimeLose", &LevelMananger::TimeLose);
//   }
//   ENGINE_REGISTER_RECORD(AdUnit, "zor.ad.AdUnit") { type.field("key", &AdUnit::key); }
//   ENGINE_REGISTER_ENUM(VehicleType, "VehicleType") {
//     type.value("Car", VehicleType::Car).value("Bus", VehicleType::Bus);
//   }
//
// A derived behaviour names its registered base with `type.base<Base>()`
// so the base's fields and methods are found too.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateRef.h"
#include "engine/core/Value.h"

namespace engine {

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Vec4,
  Color,
  Quat,  // written as Euler degrees [x, y, z] or as {"x","y","z","w"}
  Enum,
  Ref,          // Ref<SceneObject>, Ref<Transform> or Ref<SomeComponent>: "@id"
  Template,     // TemplateRef: a template file path
  Asset,        // std::shared_ptr<Asset>: a content path, loaded by the asset's loader
  List,         // std::vector<E>
  Record,       // a registered plain struct, written as an object
  Actions,      // ActionList
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
  bool lookup(std::string_view n, int& out) const;
};

struct FieldType {
  FieldKind kind;
  std::string cppName;
  // Ref: which object or component a scene object stands for, and assignment.
  Object* (*refPick)(SceneObject&) = nullptr;
  void (*refAssign)(void* field, Object* target) = nullptr;
  // Enum.
  const std::type_info* enumType = nullptr;
  void (*enumAssign)(void* field, int value) = nullptr;
  // Asset: loads the file at `path` (relative to content/) into the field.
  bool (*assetAssign)(void* field, const std::string& path, std::string& error) = nullptr;
  // List.
  const FieldType* element = nullptr;
  size_t (*listSize)(const void* list) = nullptr;
  void (*listResize)(void* list, size_t n) = nullptr;
  void* (*listAt)(void* list, size_t i) = nullptr;
  // Record.
  const std::type_info* recordType = nullptr;
};

struct FieldInfo {
  std::string name;
  const FieldType* type = nullptr;
  std::function<void*(void*)> address;  // object -> field
};

struct MethodInfo {
  std::string name;
  bool takesArgument = false;
  // Calls the method on `self`; false with `error` set when the argument
  // cannot be converted to the parameter type.
  std::function<bool(void* self, const Value& arg, std::string& error)> call;
};

struct TypeInfo {
  std::string name;
  const std::type_info* cppType = nullptr;
  const std::type_info* baseType = nullptr;
  bool isComponent = false;
  std::function<std::unique_ptr<Component>()> create;      // components
  std::function<Component&(SceneObject&)> addTo;           // components: adds with hooks
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const TypeInfo* base() const;
  const FieldInfo* findField(std::string_view name) const;    // includes bases
  const MethodInfo* findMethod(std::string_view name) const;  // includes bases
  bool isA(const TypeInfo& other) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(const std::type_info& type) const;
  const EnumInfo* findEnum(const std::type_info& type) const;
  const EnumInfo* findEnum(std::string_view name) const;
  std::vector<const TypeInfo*> all() const;

  TypeInfo& addType(std::string name, const std::type_info& type);
  EnumInfo& addEnum(std::string name, const std::type_info& type);

 private:
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::unordered_map<std::string, std::unique_ptr<EnumInfo>> enumsByName_;
  std::unordered_map<std::type_index, EnumInfo*> enumsByType_;
};

// Calls a registered method by name on a component; false when it has none.
bool invokeMethod(Component& target, std::string_view method, const Value& arg,
                  std::string* error = nullptr);
bool hasMethod(const Component& target, std::string_view method);

// ---- asset loaders: modules register one per asset type ----
class AssetLoaders {
 public:
  using LoadFn = std::function<std::shared_ptr<void>(const std::string& path, std::string& error)>;
  static AssetLoaders& instance();
  void add(const std::type_info& type, LoadFn fn) { loaders_[std::type_index(type)] = std::move(fn); }
  // Cached by (type, path); nullptr with `error` set on failure.
  std::shared_ptr<void> load(const std::type_info& type, const std::string& path, std::string& error);
  template <class T>
  std::shared_ptr<T> load(const std::string& path, std::string& error) {
    return std::static_pointer_cast<T>(load(typeid(T), path, error));
  }
  void clearCache() { cache_.clear(); }
  // Lets go of the assets nothing but the cache holds (and of what only
  // they held): called when a scene has replaced the last, so its own
  // assets are freed while those the two share are not read again.
  void releaseUnused();

 private:
  std::unordered_map<std::type_index, LoadFn> loaders_;
  std::unordered_map<std::string, std::shared_ptr<void>> cache_;
};

// ---- field types from C++ types ----
namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
  using Element = T;
};
}  // namespace detail

template <class T>
const FieldType* fieldTypeOf() {
  static const FieldType type = [] {
    FieldType t{FieldKind::Record, typeid(T).name()};
    if constexpr (std::is_same_v<T, bool>) {
      t.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<T, int32_t>) {
      t.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<T, float>) {
      t.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<T, std::string>) {
      t.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<T, Vec2>) {
      t.kind = FieldKind::Vec2;
    } else if constexpr (std::is_same_v<T, Vec3>) {
      t.kind = FieldKind::Vec3;
    } else if constexpr (std::is_same_v<T, Vec4>) {
      t.kind = FieldKind::Vec4;
    } else if constexpr (std::is_same_v<T, Color>) {
      t.kind = FieldKind::Color;
    } else if constexpr (std::is_same_v<T, Quat>) {
      t.kind = FieldKind::Quat;
    } else if constexpr (std::is_enum_v<T>) {
      t.kind = FieldKind::Enum;
      t.enumType = &typeid(T);
      t.enumAssign = [](void* f, int v) { *static_cast<T*>(f) = static_cast<T>(v); };
    } else if constexpr (detail::IsRef<T>::value) {
      using Target = typename detail::IsRef<T>::Target;
      t.kind = FieldKind::Ref;
      t.cppName = typeid(Target).name();
      t.refPick = [](SceneObject& o) -> Object* {
        if constexpr (std::is_same_v<Target, SceneObject>) {
          return &o;
        } else if constexpr (std::is_same_v<Target, Transform>) {
          return &o.transform();
        } else {
          return o.getComponent<Target>();
        }
      };
      t.refAssign = [](void* f, Object* target) {
        static_cast<T*>(f)->resetObject(target);
      };
    } else if constexpr (std::is_same_v<T, TemplateRef>) {
      t.kind = FieldKind::Template;
    } else if constexpr (std::is_same_v<T, ActionList>) {
      t.kind = FieldKind::Actions;
    } else if constexpr (detail::IsSharedPtr<T>::value) {
      using Asset = typename detail::IsSharedPtr<T>::Element;
      t.kind = FieldKind::Asset;
      t.cppName = typeid(Asset).name();
      t.assetAssign = [](void* f, const std::string& path, std::string& error) {
        auto loaded = AssetLoaders::instance().load<Asset>(path, error);
        if (!loaded) return false;
        *static_cast<T*>(f) = std::move(loaded);
        return true;
      };
    } else if constexpr (detail::IsVector<T>::value) {
      using E = typename detail::IsVector<T>::Element;
      t.kind = FieldKind::List;
      t.element = fieldTypeOf<E>();
      t.listSize = [](const void* l) { return static_cast<const T*>(l)->size(); };
      t.listResize = [](void* l, size_t n) { static_cast<T*>(l)->resize(n); };
      t.listAt = [](void* l, size_t i) -> void* { return &(*static_cast<T*>(l))[i]; };
    } else {
      static_assert(std::is_class_v<T>, "unsupported field type");
      t.kind = FieldKind::Record;
      t.recordType = &typeid(T);
    }
    return t;
  }();
  return &type;
}

// ---- methods by name ----
namespace detail {
template <class P>
bool convertArg(const Value& v, P& out) {
  using D = std::decay_t<P>;
  if constexpr (std::is_same_v<D, bool>) {
    return v.toBool(out);
  } else if constexpr (std::is_same_v<D, int32_t>) {
    return v.toInt(out);
  } else if constexpr (std::is_same_v<D, float>) {
    return v.toFloat(out);
  } else if constexpr (std::is_same_v<D, std::string>) {
    return v.toString(out);
  } else if constexpr (std::is_pointer_v<D>) {
    out = dynamic_cast<D>(v.toObject());
    return v.isNone() || out != nullptr;
  } else {
    static_assert(sizeof(D) == 0, "unsupported parameter type");
  }
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F>
  TypeBuilder& field(std::string name, F T::*member) {
    info_.fields.push_back(
        {std::move(name), fieldTypeOf<F>(), [member](void* o) -> void* { return &(static_cast<T*>(o)->*member); }});
    return *this;
  }
  // One element of an array member, under its own name (Level7Time).
  template <class F, size_t N>
  TypeBuilder& fieldElement(std::string name, std::array<F, N> T::*member, size_t index) {
    info_.fields.push_back({std::move(name), fieldTypeOf<F>(), [member, index](void* o) -> void* {
                              return &(static_cast<T*>(o)->*member)[index];
                            }});
    return *this;
  }
  template <class F, size_t N>
  TypeBuilder& fieldElement(std::string name, F (T::*member)[N], size_t index) {
    info_.fields.push_back({std::move(name), fieldTypeOf<F>(), [member, index](void* o) -> void* {
                              return &(static_cast<T*>(o)->*member)[index];
                            }});
    return *this;
  }
  template <class C>
  TypeBuilder& method(std::string name, void (C::*fn)()) {
    info_.methods.push_back({std::move(name), false, [fn](void* self, const Value&, std::string&) {
                               (static_cast<T*>(static_cast<Component*>(self))->*fn)();
                               return true;
                             }});
    return *this;
  }
  template <class C, class P>
  TypeBuilder& method(std::string name, void (C::*fn)(P)) {
    std::string n = name;
    info_.methods.push_back(
        {std::move(name), true, [fn, n](void* self, const Value& arg, std::string& error) {
           std::decay_t<P> p{};
           if (!detail::convertArg(arg, p)) {
             error = "method " + n + " cannot take " + arg.describe();
             return false;
           }
           (static_cast<T*>(static_cast<Component*>(self))->*fn)(p);
           return true;
         }});
    return *this;
  }
  template <class B>
  TypeBuilder& base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.baseType = &typeid(B);
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class E>
class EnumBuilder {
 public:
  explicit EnumBuilder(EnumInfo& info) : info_(info) {}
  EnumBuilder& value(std::string name, E v) {
    info_.values.emplace_back(std::move(name), static_cast<int>(v));
    return *this;
  }

 private:
  EnumInfo& info_;
};

template <class T>
TypeBuilder<T> registerType(std::string name) {
  TypeInfo& info = TypeRegistry::instance().addType(std::move(name), typeid(T));
  if constexpr (std::is_base_of_v<Component, T>) {
    info.isComponent = true;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      info.create = [] { return std::unique_ptr<Component>(new T()); };
      info.addTo = [](SceneObject& o) -> Component& { return o.addComponent<T>(); };
    }
  }
  return TypeBuilder<T>(info);
}

template <class E>
EnumBuilder<E> registerEnum(std::string name) {
  return EnumBuilder<E>(TypeRegistry::instance().addEnum(std::move(name), typeid(E)));
}

#define ENGINE_REG_CONCAT2(a, b) a##b
#define ENGINE_REG_CONCAT(a, b) ENGINE_REG_CONCAT2(a, b)

// Registers at program start; the body sees `type` (a TypeBuilder<Class>).
#define ENGINE_REGISTER_TYPE(Class, Name)                                             \
  static void ENGINE_REG_CONCAT(engineRegister_, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<Class> type); \
  static const bool ENGINE_REG_CONCAT(engineRegistered_, __LINE__) = [] {             \
    ENGINE_REG_CONCAT(engineRegister_, __LINE__)(::engine::registerType<Class>(Name)); \
    return true;                                                                      \
  }();                                                                                \
  static void ENGINE_REG_CONCAT(engineRegister_, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<Class> type)

#define ENGINE_REGISTER_RECORD(Class, Name) ENGINE_REGISTER_TYPE(Class, Name)

#define ENGINE_REGISTER_ENUM(Enum, Name)                                              \
  static void ENGINE_REG_CONCAT(engineRegister_, __LINE__)([[maybe_unused]] ::engine::EnumBuilder<Enum> type); \
  static const bool ENGINE_REG_CONCAT(engineRegistered_, __LINE__) = [] {             \
    ENGINE_REG_CONCAT(engineRegister_, __LINE__)(::engine::registerEnum<Enum>(Name)); \
    return true;                                                                      \
  }();                                                                                \
  static void ENGINE_REG_CONCAT(engineRegister_, __LINE__)([[maybe_unused]] ::engine::EnumBuilder<Enum> type)

// Registers an asset loader at program start.
#define ENGINE_REGISTER_ASSET(Class, Fn)                                                 \
  static const bool ENGINE_REG_CONCAT(engineAssetRegistered_, __LINE__) = [] {         \
    ::engine::AssetLoaders::instance().add(                                             \
        typeid(Class), [](const std::string& path, std::string& error) -> std::shared_ptr<void> { \
          return Fn(path, error);                                                       \
        });                                                                             \
    return true;                                                                        \
  }();

}  // namespace engine
